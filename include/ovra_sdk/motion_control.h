#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "ovra_sdk/handle.h"
#include "ovra_sdk/records.h"

namespace kest {
namespace jsonrpc_client {
class MotionControlImpl;
} // namespace jsonrpc_client

namespace common_interface {

/// Motion commands of one robot arm: joint, linear, circular, spline, servo and speed moves, path buffers.
///
/// Every method is one remote call, made on the caller's thread; it blocks until the reply
/// arrives or the client's request time-out passes, and throws OvraException on failure.
/// Arguments go to the controller unchanged: it plans and runs every motion and decides what
/// the values mean. An `int` result is the controller's answer, 0 when it accepted the command.
/// Joint lists are in radians, poses are {x, y, z, rx, ry, rz} in metres and radians.
class OVRA_SDK_API MotionControl : public Handle<jsonrpc_client::MotionControlImpl>
{
public:
    using Handle::Handle;

    // Speed fraction, offsets and motion queries.

    double getEqradius();
    /// Fraction of the programmed speeds the robot runs at, 0 to 1.
    double getSpeedFraction();
    int setSpeedFraction(double fraction);
    int speedFractionCritical(bool enable);
    bool isSpeedFractionCritical();
    int pathOffsetEnable();
    /// `type` selects how the controller applies `offset` (its own codes).
    int pathOffsetSet(const std::vector<double> &offset, int type);
    int pathOffsetDisable();
    int jointOffsetEnable();
    int jointOffsetSet(const std::vector<double> &offset, int type);
    int jointOffsetDisable();
    int getTrajectoryQueueSize();
    int getQueueSize();
    /// Id of the motion being executed, -1 when none runs.
    int getExecId();
    /// Planned duration in seconds of the motion with this id.
    double getDuration(int id);
    /// Seconds left of the motion with this id.
    double getMotionLeftTime(int id);
    double getProgress();
    int setWorkObjectHold(const std::string &module_name, const std::vector<double> &mounting_pose);
    /// The held work object's module name and mounting pose.
    std::tuple<std::string, std::vector<double>> getWorkObjectHold();
    std::vector<double> getPauseJointPositions();
    /// Sample period in seconds of the future path points.
    int setFuturePointSamplePeriod(double sample_time);
    std::vector<std::vector<double>> getFuturePathPointsJoint();

    // Servo, speed and move commands. `a` is an acceleration, `v` a speed, `t`, `duration` and
    // `lookahead_time` are seconds; a duration of 0 leaves the timing to `a` and `v`.

    int setServoMode(bool enable);
    bool isServoModeEnabled();
    int servoJoint(const std::vector<double> &q, double a, double v, double t, double lookahead_time, double gain);
    int followJoint(const std::vector<double> &q);
    int followLine(const std::vector<double> &pose);
    /// Joint speeds `qd` reached with acceleration `a`, held for `t` seconds.
    int speedJoint(const std::vector<double> &qd, double a, double t);
    int resumeSpeedJoint(const std::vector<double> &qd, double a, double t);
    /// Cartesian tool speed `xd` reached with acceleration `a`, held for `t` seconds.
    int speedLine(const std::vector<double> &xd, double a, double t);
    int resumeSpeedLine(const std::vector<double> &xd, double a, double t);
    int moveSpline(const std::vector<double> &q, double a, double v, double duration);
    int moveJoint(const std::vector<double> &q, double a, double v, double blend_radius, double duration);
    int resumeMoveJoint(const std::vector<double> &q, double a, double v, double duration);
    int moveLine(const std::vector<double> &pose, double a, double v, double blend_radius, double duration);
    int moveProcess(const std::vector<double> &pose, double a, double v, double blend_radius);
    int resumeMoveLine(const std::vector<double> &pose, double a, double v, double duration);
    int moveCircle(const std::vector<double> &via_pose, const std::vector<double> &end_pose, double a, double v,
                   double blend_radius, double duration);
    int setCirclePathMode(int mode);
    int moveCircle2(const CircleParameters &param);
    int moveIntersection(const std::vector<std::vector<double>> &poses, double a, double v, double main_pipe_radius,
                         double sub_pipe_radius, double normal_distance, double normal_alpha);

    // Path buffers, stopping, weaving and conveyor tracking.

    int pathBufferAlloc(const std::string &name, int type, int size);
    int pathBufferAppend(const std::string &name, const std::vector<std::vector<double>> &waypoints);
    /// `a` and `v` are lists (per joint), not single numbers.
    int pathBufferEval(const std::string &name, const std::vector<double> &a, const std::vector<double> &v,
                       double t);
    /// Whether the buffer is ready to move along.
    bool pathBufferValid(const std::string &name);
    int pathBufferFree(const std::string &name);
    std::vector<std::string> pathBufferList();
    int movePathBuffer(const std::string &name);
    int stopJoint(double acc);
    int resumeStopJoint(double acc);
    int stopLine(double acc, double acc_rot);
    int resumeStopLine(double acc, double acc_rot);
    /// `params` is the weaving configuration text, passed to the controller as it is.
    int weaveStart(const std::string &params);
    int weaveEnd();
    int storePath(bool keep_sync);
    int stopMove(bool quick, bool all_tasks);
    int startMove();
    int clearPath();
    /// Restores the path stored by storePath.
    int restoPath();
    int conveyorTrackCircle(int encoder_id, const std::vector<double> &center, int tick_per_revo, bool rotate_tool);
    int conveyorTrackLine(int encoder_id, const std::vector<double> &direction, int tick_per_meter);
    int conveyorTrackStop(double a);
};

} // namespace common_interface
} // namespace kest
