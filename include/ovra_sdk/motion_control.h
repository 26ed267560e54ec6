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

/// Motion commands of one robot arm: joint, linear, circular, spline, servo and speed moves, path
/// buffers.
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

    /// The controller's equivalent radius.
    double getEqradius();
    /// Fraction of the programmed speeds the robot runs at, 0 to 1.
    double getSpeedFraction();
    /// Sets the speed fraction (0 to 1 is meaningful; the controller judges the value).
    int setSpeedFraction(double fraction);
    /// Marks the speed fraction as critical (or not).
    int speedFractionCritical(bool enable);
    /// Whether the speed fraction is marked critical.
    bool isSpeedFractionCritical();
    /// Switches the path offset on.
    int pathOffsetEnable();
    /// `type` selects how the controller applies `offset` (its own codes).
    int pathOffsetSet(const std::vector<double> &offset, int type);
    /// Switches the path offset off.
    int pathOffsetDisable();
    /// Switches the joint offset on.
    int jointOffsetEnable();
    /// Sets the joint offset; `type` selects how the controller applies it (its own codes).
    int jointOffsetSet(const std::vector<double> &offset, int type);
    /// Switches the joint offset off.
    int jointOffsetDisable();
    /// Number of entries in the trajectory queue.
    int getTrajectoryQueueSize();
    /// Number of motions in the planning queue.
    int getQueueSize();
    /// Id of the motion being executed, -1 when none runs.
    int getExecId();
    /// Planned duration in seconds of the motion with this id.
    double getDuration(int id);
    /// Seconds left of the motion with this id.
    double getMotionLeftTime(int id);
    /// Progress of the motion being executed.
    double getProgress();
    /// Holds the work object of module `module_name` at `mounting_pose`.
    int setWorkObjectHold(const std::string &module_name, const std::vector<double> &mounting_pose);
    /// The held work object's module name and mounting pose.
    std::tuple<std::string, std::vector<double>> getWorkObjectHold();
    /// Joint positions where the motion paused.
    std::vector<double> getPauseJointPositions();
    /// Sample period in seconds of the future path points.
    int setFuturePointSamplePeriod(double sample_time);
    /// The future path points, each a list of joint positions.
    std::vector<std::vector<double>> getFuturePathPointsJoint();

    // Servo, speed and move commands. `a` is an acceleration, `v` a speed, `t`, `duration` and
    // `lookahead_time` are seconds; a duration of 0 leaves the timing to `a` and `v`.

    /// Switches servo mode on or off.
    int setServoMode(bool enable);
    /// Whether servo mode is on.
    bool isServoModeEnabled();
    /// Servo command towards joint positions `q`.
    int servoJoint(const std::vector<double> &q, double a, double v, double t, double lookahead_time,
                   double gain);
    /// Follows the joint target `q`.
    int followJoint(const std::vector<double> &q);
    /// Follows the tool target `pose`.
    int followLine(const std::vector<double> &pose);
    /// Joint speeds `qd` reached with acceleration `a`, held for `t` seconds.
    int speedJoint(const std::vector<double> &qd, double a, double t);
    /// The resume form of speedJoint.
    int resumeSpeedJoint(const std::vector<double> &qd, double a, double t);
    /// Cartesian tool speed `xd` reached with acceleration `a`, held for `t` seconds.
    int speedLine(const std::vector<double> &xd, double a, double t);
    /// The resume form of speedLine.
    int resumeSpeedLine(const std::vector<double> &xd, double a, double t);
    /// Spline move through joint positions `q`.
    int moveSpline(const std::vector<double> &q, double a, double v, double duration);
    /// Joint move to `q`.
    int moveJoint(const std::vector<double> &q, double a, double v, double blend_radius, double duration);
    /// The resume form of moveJoint (no blend radius).
    int resumeMoveJoint(const std::vector<double> &q, double a, double v, double duration);
    /// Linear move of the tool to `pose`.
    int moveLine(const std::vector<double> &pose, double a, double v, double blend_radius, double duration);
    /// Process move of the tool to `pose`.
    int moveProcess(const std::vector<double> &pose, double a, double v, double blend_radius);
    /// The resume form of moveLine (no blend radius).
    int resumeMoveLine(const std::vector<double> &pose, double a, double v, double duration);
    /// Circular move through `via_pose` to `end_pose`.
    int moveCircle(const std::vector<double> &via_pose, const std::vector<double> &end_pose, double a,
                   double v, double blend_radius, double duration);
    /// Sets the path mode of circular moves (the controller's codes).
    int setCirclePathMode(int mode);
    /// Circular move described by a record (helix, spiral, loops included).
    int moveCircle2(const CircleParameters &param);
    /// Intersection move along `poses`, shaped by the two pipe radii and the normal distance and
    /// angle.
    int moveIntersection(const std::vector<std::vector<double>> &poses, double a, double v,
                         double main_pipe_radius, double sub_pipe_radius, double normal_distance,
                         double normal_alpha);

    // Path buffers, stopping, weaving and conveyor tracking.

    /// Allocates the path buffer `name` of `size` waypoints; `type` is the controller's code.
    int pathBufferAlloc(const std::string &name, int type, int size);
    /// Appends waypoints to the path buffer `name`.
    int pathBufferAppend(const std::string &name, const std::vector<std::vector<double>> &waypoints);
    /// `a` and `v` are lists (per joint), not single numbers.
    int pathBufferEval(const std::string &name, const std::vector<double> &a, const std::vector<double> &v,
                       double t);
    /// Whether the buffer is ready to move along.
    bool pathBufferValid(const std::string &name);
    /// Frees the path buffer `name`.
    int pathBufferFree(const std::string &name);
    /// Names of the allocated path buffers.
    std::vector<std::string> pathBufferList();
    /// Moves along the path buffer `name`.
    int movePathBuffer(const std::string &name);
    /// Stops in joint space with deceleration `acc`.
    int stopJoint(double acc);
    /// The resume form of stopJoint.
    int resumeStopJoint(double acc);
    /// Stops in tool space with decelerations `acc` (linear) and `acc_rot` (rotational).
    int stopLine(double acc, double acc_rot);
    /// The resume form of stopLine.
    int resumeStopLine(double acc, double acc_rot);
    /// `params` is the weaving configuration text, passed to the controller as it is.
    int weaveStart(const std::string &params);
    /// Ends weaving.
    int weaveEnd();
    /// Stores the current path (restored by restoPath).
    int storePath(bool keep_sync);
    /// Stops the motion; `quick` asks for a quick stop, `all_tasks` stops every task.
    int stopMove(bool quick, bool all_tasks);
    /// Starts motion again after stopMove.
    int startMove();
    /// Clears the planned path.
    int clearPath();
    /// Restores the path stored by storePath.
    int restoPath();
    /// Tracks a circular conveyor read by encoder `encoder_id`.
    int conveyorTrackCircle(int encoder_id, const std::vector<double> &center, int tick_per_revo,
                            bool rotate_tool);
    /// Tracks a linear conveyor read by encoder `encoder_id`.
    int conveyorTrackLine(int encoder_id, const std::vector<double> &direction, int tick_per_meter);
    /// Stops conveyor tracking with deceleration `a`.
    int conveyorTrackStop(double a);
};

} // namespace common_interface
} // namespace kest
