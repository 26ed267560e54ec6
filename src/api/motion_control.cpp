/*
 * Gives one robot's motion commands as MotionControl member functions: queued joint, line, circle
 * and spline moves, servo and speed streaming, offsets, path buffers, stopping and conveyor
 * tracking. Each body calls impl() once, passes every argument in declared order and returns what
 * it gets, so this file adds no checks, defaults or state. No order of calls is enforced here,
 * whether between the offset enable, set and disable calls or among the path buffer calls.
 */
#include "ovra_sdk/motion_control.h"

#include "remote/motion_control_impl.h"

namespace kest {
namespace common_interface {

double MotionControl::getEqradius() { return impl().getEqradius(); }
double MotionControl::getSpeedFraction() { return impl().getSpeedFraction(); }
// The setter returns impl()'s int rather than the fraction it stored; read the value back with
// getSpeedFraction if it is needed.
int MotionControl::setSpeedFraction(double fraction) { return impl().setSpeedFraction(fraction); }
int MotionControl::speedFractionCritical(bool enable) { return impl().speedFractionCritical(enable); }
bool MotionControl::isSpeedFractionCritical() { return impl().isSpeedFractionCritical(); }
// The path offset trio and the joint offset trio share one shape: an enable call, a set call
// taking a vector and an int type, and a disable call, each returning impl()'s int.
int MotionControl::pathOffsetEnable() { return impl().pathOffsetEnable(); }
int MotionControl::pathOffsetSet(const std::vector<double> &offset, int type) { return impl().pathOffsetSet(offset, type); }
int MotionControl::pathOffsetDisable() { return impl().pathOffsetDisable(); }
int MotionControl::jointOffsetEnable() { return impl().jointOffsetEnable(); }
int MotionControl::jointOffsetSet(const std::vector<double> &offset, int type) { return impl().jointOffsetSet(offset, type); }
int MotionControl::jointOffsetDisable() { return impl().jointOffsetDisable(); }
int MotionControl::getTrajectoryQueueSize() { return impl().getTrajectoryQueueSize(); }
int MotionControl::getQueueSize() { return impl().getQueueSize(); }
int MotionControl::getExecId() { return impl().getExecId(); }
// getDuration and getMotionLeftTime both take an int id; nothing here checks it against the value
// getExecId returns.
double MotionControl::getDuration(int id) { return impl().getDuration(id); }
double MotionControl::getMotionLeftTime(int id) { return impl().getMotionLeftTime(id); }
double MotionControl::getProgress() { return impl().getProgress(); }
int MotionControl::setWorkObjectHold(const std::string &module_name, const std::vector<double> &mounting_pose) { return impl().setWorkObjectHold(module_name, mounting_pose); }
// Returns a tuple of module name and mounting pose, the same two values setWorkObjectHold takes,
// so a value read here can be unpacked and passed straight back to the setter.
std::tuple<std::string, std::vector<double>> MotionControl::getWorkObjectHold() { return impl().getWorkObjectHold(); }
std::vector<double> MotionControl::getPauseJointPositions() { return impl().getPauseJointPositions(); }
int MotionControl::setFuturePointSamplePeriod(double sample_time) { return impl().setFuturePointSamplePeriod(sample_time); }
std::vector<std::vector<double>> MotionControl::getFuturePathPointsJoint() { return impl().getFuturePathPointsJoint(); }
int MotionControl::setServoMode(bool enable) { return impl().setServoMode(enable); }
bool MotionControl::isServoModeEnabled() { return impl().isServoModeEnabled(); }
// After q, all five parameters are plain doubles in the order a, v, t, lookahead_time, gain;
// swapping two at a call site still compiles, so keep callers aligned with this order.
int MotionControl::servoJoint(const std::vector<double> &q, double a, double v, double t, double lookahead_time, double gain) { return impl().servoJoint(q, a, v, t, lookahead_time, gain); }
int MotionControl::followJoint(const std::vector<double> &q) { return impl().followJoint(q); }
int MotionControl::followLine(const std::vector<double> &pose) { return impl().followLine(pose); }
int MotionControl::speedJoint(const std::vector<double> &qd, double a, double t) { return impl().speedJoint(qd, a, t); }
// Each resume variant mirrors its plain counterpart: resumeSpeedJoint and resumeStopJoint take the
// same lists, while resumeMoveJoint and resumeMoveLine drop blend_radius. Only the impl() method
// called differs.
int MotionControl::resumeSpeedJoint(const std::vector<double> &qd, double a, double t) { return impl().resumeSpeedJoint(qd, a, t); }
int MotionControl::speedLine(const std::vector<double> &xd, double a, double t) { return impl().speedLine(xd, a, t); }
int MotionControl::resumeSpeedLine(const std::vector<double> &xd, double a, double t) { return impl().resumeSpeedLine(xd, a, t); }
int MotionControl::moveSpline(const std::vector<double> &q, double a, double v, double duration) { return impl().moveSpline(q, a, v, duration); }
int MotionControl::moveJoint(const std::vector<double> &q, double a, double v, double blend_radius, double duration) { return impl().moveJoint(q, a, v, blend_radius, duration); }
int MotionControl::resumeMoveJoint(const std::vector<double> &q, double a, double v, double duration) { return impl().resumeMoveJoint(q, a, v, duration); }
int MotionControl::moveLine(const std::vector<double> &pose, double a, double v, double blend_radius, double duration) { return impl().moveLine(pose, a, v, blend_radius, duration); }
int MotionControl::moveProcess(const std::vector<double> &pose, double a, double v, double blend_radius) { return impl().moveProcess(pose, a, v, blend_radius); }
int MotionControl::resumeMoveLine(const std::vector<double> &pose, double a, double v, double duration) { return impl().resumeMoveLine(pose, a, v, duration); }
int MotionControl::moveCircle(const std::vector<double> &via_pose, const std::vector<double> &end_pose, double a, double v, double blend_radius, double duration) { return impl().moveCircle(via_pose, end_pose, a, v, blend_radius, duration); }
int MotionControl::setCirclePathMode(int mode) { return impl().setCirclePathMode(mode); }
// moveCircle2 takes all its inputs in one CircleParameters value; setCirclePathMode is a separate
// call and nothing here ties the mode to a later circle move.
int MotionControl::moveCircle2(const CircleParameters &param) { return impl().moveCircle2(param); }
int MotionControl::moveIntersection(const std::vector<std::vector<double>> &poses, double a, double v, double main_pipe_radius, double sub_pipe_radius, double normal_distance, double normal_alpha) { return impl().moveIntersection(poses, a, v, main_pipe_radius, sub_pipe_radius, normal_distance, normal_alpha); }
// Every path buffer call passes the name string unchanged, so all calls on one buffer must use
// exactly the same string.
int MotionControl::pathBufferAlloc(const std::string &name, int type, int size) { return impl().pathBufferAlloc(name, type, size); }
int MotionControl::pathBufferAppend(const std::string &name, const std::vector<std::vector<double>> &waypoints) { return impl().pathBufferAppend(name, waypoints); }
int MotionControl::pathBufferEval(const std::string &name, const std::vector<double> &a, const std::vector<double> &v, double t) { return impl().pathBufferEval(name, a, v, t); }
bool MotionControl::pathBufferValid(const std::string &name) { return impl().pathBufferValid(name); }
int MotionControl::pathBufferFree(const std::string &name) { return impl().pathBufferFree(name); }
std::vector<std::string> MotionControl::pathBufferList() { return impl().pathBufferList(); }
int MotionControl::movePathBuffer(const std::string &name) { return impl().movePathBuffer(name); }
int MotionControl::stopJoint(double acc) { return impl().stopJoint(acc); }
int MotionControl::resumeStopJoint(double acc) { return impl().resumeStopJoint(acc); }
int MotionControl::stopLine(double acc, double acc_rot) { return impl().stopLine(acc, acc_rot); }
int MotionControl::resumeStopLine(double acc, double acc_rot) { return impl().resumeStopLine(acc, acc_rot); }
int MotionControl::weaveStart(const std::string &params) { return impl().weaveStart(params); }
int MotionControl::weaveEnd() { return impl().weaveEnd(); }
int MotionControl::storePath(bool keep_sync) { return impl().storePath(keep_sync); }
// Both flags are forwarded separately; storePath, stopMove, startMove, clearPath and restoPath are
// independent calls with no sequencing in this file.
int MotionControl::stopMove(bool quick, bool all_tasks) { return impl().stopMove(quick, all_tasks); }
int MotionControl::startMove() { return impl().startMove(); }
int MotionControl::clearPath() { return impl().clearPath(); }
int MotionControl::restoPath() { return impl().restoPath(); }
// The two conveyor tracking calls differ in their scale parameter: ticks per revolution around a
// center, versus ticks per meter along a direction.
int MotionControl::conveyorTrackCircle(int encoder_id, const std::vector<double> &center, int tick_per_revo, bool rotate_tool) { return impl().conveyorTrackCircle(encoder_id, center, tick_per_revo, rotate_tool); }
int MotionControl::conveyorTrackLine(int encoder_id, const std::vector<double> &direction, int tick_per_meter) { return impl().conveyorTrackLine(encoder_id, direction, tick_per_meter); }
int MotionControl::conveyorTrackStop(double a) { return impl().conveyorTrackStop(a); }

} // namespace common_interface
} // namespace kest
