/*
 * Motion requests for one robot: speed scaling, offsets, queue queries, servo and speed streaming,
 * point and path moves, path buffers, stops, weaving and conveyor tracking. Each member is one
 * remote call that sends its arguments as named entries and reads the reply as the declared type,
 * with no state kept between calls. The client does not track motion itself, so progress is known
 * only through the query members such as getExecId, getProgress and getQueueSize.
 */
#pragma once

#include "jsonrpc/remote_call.h"
#include "ovra_sdk/motion_control.h"
#include "remote/service_object.h"

namespace kest {
namespace jsonrpc_client {

// Vec carries joint values or a pose alike. Vecs is a list of them, sent as nested number lists.
class MotionControlImpl : public RemoteService
{
public:
    using RemoteService::RemoteService;
    using Vec = std::vector<double>;
    using Vecs = std::vector<std::vector<double>>;

    // Speed fraction, offsets and motion queries.
    double getEqradius() { return call<double>("getEqradius"); }
    double getSpeedFraction() { return call<double>("getSpeedFraction"); }
    // fraction is passed through unchecked, so 1.5 or -0.1 reach the controller as given.
    int setSpeedFraction(double fraction) { return call<int>("setSpeedFraction", {{"fraction", fraction}}); }
    int speedFractionCritical(bool enable) { return call<int>("speedFractionCritical", {{"enable", enable}}); }
    bool isSpeedFractionCritical() { return call<bool>("isSpeedFractionCritical"); }
    int pathOffsetEnable() { return call<int>("pathOffsetEnable"); }
    // type is an opaque int chosen by the caller, and offset may be any length. jointOffsetSet has
    // the same shape.
    int pathOffsetSet(const Vec &offset, int type) { return call<int>("pathOffsetSet", {{"offset", offset}, {"type", type}}); }
    int pathOffsetDisable() { return call<int>("pathOffsetDisable"); }
    int jointOffsetEnable() { return call<int>("jointOffsetEnable"); }
    int jointOffsetSet(const Vec &offset, int type) { return call<int>("jointOffsetSet", {{"offset", offset}, {"type", type}}); }
    int jointOffsetDisable() { return call<int>("jointOffsetDisable"); }
    int getTrajectoryQueueSize() { return call<int>("getTrajectoryQueueSize"); }
    int getQueueSize() { return call<int>("getQueueSize"); }
    // Reads the id fresh each time. No id is stored on the client.
    int getExecId() { return call<int>("getExecId"); }
    // id is sent as given. The caller must supply it, since no earlier id is remembered here.
    double getDuration(int id) { return call<double>("getDuration", {{"id", id}}); }
    double getMotionLeftTime(int id) { return call<double>("getMotionLeftTime", {{"id", id}}); }
    double getProgress() { return call<double>("getProgress"); }
    int setWorkObjectHold(const std::string &module_name, const Vec &mounting_pose) { return call<int>("setWorkObjectHold", {{"module_name", module_name}, {"mounting_pose", mounting_pose}}); }
    // Returns the module name and the mounting pose as one tuple, the reading side of
    // setWorkObjectHold's two arguments.
    std::tuple<std::string, Vec> getWorkObjectHold() { return call<std::tuple<std::string, Vec>>("getWorkObjectHold"); }
    Vec getPauseJointPositions() { return call<Vec>("getPauseJointPositions"); }
    int setFuturePointSamplePeriod(double sample_time) { return call<int>("setFuturePointSamplePeriod", {{"sample_time", sample_time}}); }
    // Returns a list of joint vectors. Nothing on the client ties it to the period set by
    // setFuturePointSamplePeriod.
    Vecs getFuturePathPointsJoint() { return call<Vecs>("getFuturePathPointsJoint"); }

    // Servo, speed and move commands.
    int setServoMode(bool enable) { return call<int>("setServoMode", {{"enable", enable}}); }
    bool isServoModeEnabled() { return call<bool>("isServoModeEnabled"); }
    // Six entries go out per servo step. Nothing batches steps, so at a high rate every step is a
    // full request and reply.
    int servoJoint(const Vec &q, double a, double v, double t, double lookahead_time, double gain) { return call<int>("servoJoint", {{"q", q}, {"a", a}, {"v", v}, {"t", t}, {"lookahead_time", lookahead_time}, {"gain", gain}}); }
    // Only the target goes out, with none of servoJoint's timing entries.
    int followJoint(const Vec &q) { return call<int>("followJoint", {{"q", q}}); }
    int followLine(const Vec &pose) { return call<int>("followLine", {{"pose", pose}}); }
    // t is sent as a plain number. The client runs no timer to end the speed command.
    int speedJoint(const Vec &qd, double a, double t) { return call<int>("speedJoint", {{"qd", qd}, {"a", a}, {"t", t}}); }
    int resumeSpeedJoint(const Vec &qd, double a, double t) { return call<int>("resumeSpeedJoint", {{"qd", qd}, {"a", a}, {"t", t}}); }
    int speedLine(const Vec &xd, double a, double t) { return call<int>("speedLine", {{"xd", xd}, {"a", a}, {"t", t}}); }
    int resumeSpeedLine(const Vec &xd, double a, double t) { return call<int>("resumeSpeedLine", {{"xd", xd}, {"a", a}, {"t", t}}); }
    // duration is an entry of its own and is sent even when zero. The client supplies no defaults.
    int moveSpline(const Vec &q, double a, double v, double duration) { return call<int>("moveSpline", {{"q", q}, {"a", a}, {"v", v}, {"duration", duration}}); }
    // blend_radius and duration both go out on every call, whatever their values.
    int moveJoint(const Vec &q, double a, double v, double blend_radius, double duration) { return call<int>("moveJoint", {{"q", q}, {"a", a}, {"v", v}, {"blend_radius", blend_radius}, {"duration", duration}}); }
    int resumeMoveJoint(const Vec &q, double a, double v, double duration) { return call<int>("resumeMoveJoint", {{"q", q}, {"a", a}, {"v", v}, {"duration", duration}}); }
    int moveLine(const Vec &pose, double a, double v, double blend_radius, double duration) { return call<int>("moveLine", {{"pose", pose}, {"a", a}, {"v", v}, {"blend_radius", blend_radius}, {"duration", duration}}); }
    // Has no duration entry, unlike moveLine.
    int moveProcess(const Vec &pose, double a, double v, double blend_radius) { return call<int>("moveProcess", {{"pose", pose}, {"a", a}, {"v", v}, {"blend_radius", blend_radius}}); }
    int resumeMoveLine(const Vec &pose, double a, double v, double duration) { return call<int>("resumeMoveLine", {{"pose", pose}, {"a", a}, {"v", v}, {"duration", duration}}); }
    // via_pose and end_pose are told apart only by argument position, so swapping the arguments
    // swaps the entries.
    int moveCircle(const Vec &via_pose, const Vec &end_pose, double a, double v, double blend_radius, double duration) { return call<int>("moveCircle", {{"via_pose", via_pose}, {"end_pose", end_pose}, {"a", a}, {"v", v}, {"blend_radius", blend_radius}, {"duration", duration}}); }
    int setCirclePathMode(int mode) { return call<int>("setCirclePathMode", {{"mode", mode}}); }
    // The record's members travel inside the one entry "param", not as entries of their own.
    int moveCircle2(const common_interface::CircleParameters &param) { return call<int>("moveCircle2", {{"param", param}}); }
    // poses is a list of pose vectors. The four pipe and normal values are plain numbers with no
    // check here.
    int moveIntersection(const Vecs &poses, double a, double v, double main_pipe_radius, double sub_pipe_radius, double normal_distance, double normal_alpha) { return call<int>("moveIntersection", {{"poses", poses}, {"a", a}, {"v", v}, {"main_pipe_radius", main_pipe_radius}, {"sub_pipe_radius", sub_pipe_radius}, {"normal_distance", normal_distance}, {"normal_alpha", normal_alpha}}); }

    // Path buffers, stopping, weaving and conveyor tracking.
    int pathBufferAlloc(const std::string &name, int type, int size) { return call<int>("pathBufferAlloc", {{"name", name}, {"type", type}, {"size", size}}); }
    // name ties this call to a buffer made by pathBufferAlloc. The client keeps no buffer list, so
    // an unknown name reaches the controller.
    int pathBufferAppend(const std::string &name, const Vecs &waypoints) { return call<int>("pathBufferAppend", {{"name", name}, {"waypoints", waypoints}}); }
    // a and v are vectors here, not the single numbers the move commands take.
    int pathBufferEval(const std::string &name, const Vec &a, const Vec &v, double t) { return call<int>("pathBufferEval", {{"name", name}, {"a", a}, {"v", v}, {"t", t}}); }
    bool pathBufferValid(const std::string &name) { return call<bool>("pathBufferValid", {{"name", name}}); }
    int pathBufferFree(const std::string &name) { return call<int>("pathBufferFree", {{"name", name}}); }
    // The only listing of buffers, because the client holds none of its own.
    std::vector<std::string> pathBufferList() { return call<std::vector<std::string>>("pathBufferList"); }
    int movePathBuffer(const std::string &name) { return call<int>("movePathBuffer", {{"name", name}}); }
    // acc is one number. stopLine takes a second number for rotation.
    int stopJoint(double acc) { return call<int>("stopJoint", {{"acc", acc}}); }
    int resumeStopJoint(double acc) { return call<int>("resumeStopJoint", {{"acc", acc}}); }
    int stopLine(double acc, double acc_rot) { return call<int>("stopLine", {{"acc", acc}, {"acc_rot", acc_rot}}); }
    int resumeStopLine(double acc, double acc_rot) { return call<int>("resumeStopLine", {{"acc", acc}, {"acc_rot", acc_rot}}); }
    // The weaving text is one string entry named "params"; the client never parses it.
    int weaveStart(const std::string &params) { return call<int>("weaveStart", {{"params", params}}); }
    // Sends no entries.
    int weaveEnd() { return call<int>("weaveEnd"); }
    int storePath(bool keep_sync) { return call<int>("storePath", {{"keep_sync", keep_sync}}); }
    // Both flags go out on every call.
    int stopMove(bool quick, bool all_tasks) { return call<int>("stopMove", {{"quick", quick}, {"all_tasks", all_tasks}}); }
    int startMove() { return call<int>("startMove"); }
    int clearPath() { return call<int>("clearPath"); }
    // The request text must match the remote name character for character.
    int restoPath() { return call<int>("restoPath"); }
    // encoder_id and tick_per_revo are ints, center a vector of any length, and rotate_tool a
    // bool.
    int conveyorTrackCircle(int encoder_id, const Vec &center, int tick_per_revo, bool rotate_tool) { return call<int>("conveyorTrackCircle", {{"encoder_id", encoder_id}, {"center", center}, {"tick_per_revo", tick_per_revo}, {"rotate_tool", rotate_tool}}); }
    int conveyorTrackLine(int encoder_id, const Vec &direction, int tick_per_meter) { return call<int>("conveyorTrackLine", {{"encoder_id", encoder_id}, {"direction", direction}, {"tick_per_meter", tick_per_meter}}); }
    // a is the only entry.
    int conveyorTrackStop(double a) { return call<int>("conveyorTrackStop", {{"a", a}}); }
};

using MotionControl1 = ServiceObject<common_interface::MotionControl, MotionControlImpl>;

} // namespace jsonrpc_client
} // namespace kest
