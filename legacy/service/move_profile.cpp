// The global move profile that every legacy move reads and the global way-point list.

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

#include "legacy/service/guard.h"
#include "legacy/service/kinematics.h"
#include "legacy/service/output_sink.h"
#include "legacy/service/service_impl.h"
#include "legacy/service/value_groups.h"

using namespace ovra_robot_namespace;
using kest::common_interface::RobotInterface;
using kest::legacy::changeProfile;
using kest::legacy::ProfileValues;
using kest::legacy::Stream;
using kest::legacy::writeLine;

namespace {

// Defaults written by robotServiceInitGlobalMoveProfile: 25 into each of the six joint
// acceleration and velocity limits, and 3 into the end's line acceleration and velocity limits.
// Joint limits are kept in degrees and become radians only when a joint move is sent (moves.h).
constexpr double kDefaultJointLimit = 25.0;
constexpr double kDefaultEndLineLimit = 3.0;
// These bounds apply to magnitudes, because both setters compare fabs of the value. A joint limit
// of -180 passes just as 180 does, and -2.5 fails the end bound.
constexpr double kJointLimitBound = 180.0;
constexpr double kEndLimitBound = 2.0;
// This is the upper bound of the blend radius. robotServiceSetGlobalBlendRadius also refuses
// negatives.
constexpr float kBlendRadiusBound = 0.05f;

// These texts are printed on Stream::Out when a setter refuses. The two end texts serve both the
// line setters and the angle setters.
const char *const kJointAccRefused = "moveMaxAcc is greater than 180°/s2!";
const char *const kJointVelcRefused = "moveMaxVelc is greater than 180°/s!";
const char *const kEndAccRefused = "moveMaxAcc is greater than 2m/s2!";
const char *const kEndVelcRefused = "moveMaxVelc is greater than 2m/s!";

// The identity rotation, written w, x, y, z. It is used for the cleared relative offset and for
// the tool orientation.
constexpr Ori kIdentity{1.0, 0.0, 0.0, 0.0};

// Six joint limits of at most 180 in magnitude replace the profile's `limits`; others print
// `refusal`.
int setJointLimits(ServiceInterface::Impl &d, std::array<double, 6> ProfileValues::*limits,
                   const JointVelcAccParam &values, const char *refusal)
{
    // All six values must pass. fabs(NaN) <= 180 is false, so one NaN refuses the whole set and
    // the profile keeps all six old values.
    const bool accepted = std::all_of(std::begin(values.values), std::end(values.values),
                                      [](double v) { return std::fabs(v) <= kJointLimitBound; });
    if (!accepted) {
        writeLine(Stream::Out, refusal);
        return ERR_MOTION_VARIABLE;
    }
    // The assignment goes through the pointer-to-member, so one function serves both jointAcc and
    // jointVelc.
    changeProfile(d, [&](ProfileValues &p) { p.*limits = kest::legacy::sixOf(values.values); });
    return ERR_SUCCESS;
}

// An end limit of at most 2 in magnitude replaces the profile's `limit` (NaN is refused); others
// print `refusal`.
int setEndLimit(ServiceInterface::Impl &d, double ProfileValues::*limit, double value, const char *refusal)
{
    // The negated form is what refuses NaN: fabs(NaN) <= 2 is false, so the negation sends it to
    // the refusal.
    if (!(std::fabs(value) <= kEndLimitBound)) {
        writeLine(Stream::Out, refusal);
        return ERR_MOTION_VARIABLE;
    }
    changeProfile(d, [&](ProfileValues &p) { p.*limit = value; });
    return ERR_SUCCESS;
}

void copyOut(const kest::legacy::Guarded<std::array<double, 6>> &limits, JointVelcAccParam &out)
{
    // The guarded array is converted once into a local copy, so the six values copied out come
    // from a single reading.
    const std::array<double, 6> kept = limits;
    std::copy(kept.begin(), kept.end(), out.values);
}

} // namespace

int ServiceInterface::robotServiceInitGlobalMoveProfile()
{
    Impl &d = *d_;
    // The way-point lock is held across the whole reset, so no add can land between the clear and
    // the profile change.
    std::lock_guard<std::mutex> lock(d.waypoint_mutex);
    d.global_waypoints.clear();
    d.circular_loop_times = 0;
    // The fields reset here are: joint limits 25, line limits 3, blend radius 0, no relative
    // offset with identity orientation, and a zero tool offset with identity orientation.
    changeProfile(d, [](ProfileValues &p) {
        p.jointAcc.fill(kDefaultJointLimit);
        p.jointVelc.fill(kDefaultJointLimit);
        p.lineVelc = kDefaultEndLineLimit;
        p.lineAcc = kDefaultEndLineLimit;
        p.blendRadius = 0.0f;
        p.relative = MoveRelative{false, {0.0f, 0.0f, 0.0f}, kIdentity};
        p.tool = ToolInEndDesc{Pos{0.0, 0.0, 0.0}, kIdentity};
        p.relativeCoord.frame_type = 0;
    });
    return ERR_SUCCESS;
}

int ServiceInterface::robotServiceSetGlobalMoveJointMaxAcc(const JointVelcAccParam &acc)
{
    return setJointLimits(*d_, &ProfileValues::jointAcc, acc, kJointAccRefused);
}

int ServiceInterface::robotServiceSetGlobalMoveJointMaxVelc(const JointVelcAccParam &velc)
{
    return setJointLimits(*d_, &ProfileValues::jointVelc, velc, kJointVelcRefused);
}

void ServiceInterface::robotServiceGetGlobalMoveJointMaxAcc(JointVelcAccParam &acc)
{
    copyOut(d_->joint_max_acc, acc);
}

void ServiceInterface::robotServiceGetGlobalMoveJointMaxVelc(JointVelcAccParam &velc)
{
    copyOut(d_->joint_max_velc, velc);
}

int ServiceInterface::robotServiceSetGlobalMoveEndMaxLineAcc(double acc)
{
    return setEndLimit(*d_, &ProfileValues::lineAcc, acc, kEndAccRefused);
}

int ServiceInterface::robotServiceSetGlobalMoveEndMaxLineVelc(double velc)
{
    return setEndLimit(*d_, &ProfileValues::lineVelc, velc, kEndVelcRefused);
}

int ServiceInterface::robotServiceSetGlobalMoveEndMaxAngleAcc(double acc)
{
    return setEndLimit(*d_, &ProfileValues::angleAcc, acc, kEndAccRefused);
}

int ServiceInterface::robotServiceSetGlobalMoveEndMaxAngleVelc(double velc)
{
    return setEndLimit(*d_, &ProfileValues::angleVelc, velc, kEndVelcRefused);
}

void ServiceInterface::robotServiceGetGlobalMoveEndMaxLineAcc(double &acc) { acc = d_->end_max_line_acc; }

void ServiceInterface::robotServiceGetGlobalMoveEndMaxLineVelc(double &velc) { velc = d_->end_max_line_velc; }

void ServiceInterface::robotServiceGetGlobalMoveEndMaxAngleAcc(double &acc) { acc = d_->end_max_angle_acc; }

void ServiceInterface::robotServiceGetGlobalMoveEndMaxAngleVelc(double &velc)
{
    velc = d_->end_max_angle_velc;
}

int ServiceInterface::robotServiceSetJerkAccRatio(double ratio)
{
    // The ratio is stored as given, with no range check, unlike the limit setters.
    d_->jerk_ratio = ratio;
    return ERR_SUCCESS;
}

void ServiceInterface::robotServiceGetJerkAccRatio(double &ratio) { ratio = d_->jerk_ratio; }

void ServiceInterface::robotServiceClearGlobalWayPointVector()
{
    std::lock_guard<std::mutex> lock(d_->waypoint_mutex);
    d_->global_waypoints.clear();
}

int ServiceInterface::robotServiceAddGlobalWayPoint(const wayPoint_S &wayPoint)
{
    std::lock_guard<std::mutex> lock(d_->waypoint_mutex);
    d_->global_waypoints.push_back(wayPoint);
    return ERR_SUCCESS;
}

int ServiceInterface::robotServiceAddGlobalWayPoint(const double *jointAngle)
{
    // Null is refused before the robot is touched. Otherwise six doubles are read from jointAngle.
    if (!jointAngle)
        return ERR_PARAMETER;
    return kest::legacy::withRobot(d_->robot, [&](RobotInterface &robot) {
        const std::vector<double> q(jointAngle, jointAngle + 6);
        std::vector<double> pose;
        int code = 0;
        // The pose comes back as [x, y, z, roll, pitch, yaw]. Any answer but Solved fails the add
        // and leaves the list unchanged.
        if (kest::legacy::forwardKinematics(robot, q, pose, code) != kest::legacy::Answer::Solved)
            return static_cast<int>(ERR_FAILED);
        wayPoint_S wayPoint;
        wayPoint.position = Pos{pose[0], pose[1], pose[2]};
        RPYToQuaternion(Rpy{pose[3], pose[4], pose[5]}, wayPoint.orientation);
        std::copy(q.begin(), q.end(), wayPoint.joint_angles);
        // This goes through the overload above, which takes the way-point lock only now. The lock
        // is therefore not held while waiting on the controller's kinematics.
        return robotServiceAddGlobalWayPoint(wayPoint);
    });
}

void ServiceInterface::robotServiceGetGlobalWayPointVector(std::vector<wayPoint_S> &wayPoints)
{
    std::lock_guard<std::mutex> lock(d_->waypoint_mutex);
    // The copy is taken under the lock, so it never sees an add half done.
    wayPoints = d_->global_waypoints;
}

float ServiceInterface::robotServiceGetGlobalBlendRadius() { return d_->blend_radius; }

int ServiceInterface::robotServiceSetGlobalBlendRadius(float radius)
{
    // The positive form makes NaN fail as well. Radii from 0 to 0.05 inclusive pass: 0.05 passes,
    // while 0.051 and -0.01 are refused.
    if (!(radius >= 0.0f && radius <= kBlendRadiusBound)) {
        writeLine(Stream::Out, "Blend Radius is out of range!");
        return ERR_MOTION_VARIABLE;
    }
    changeProfile(*d_, [radius](ProfileValues &p) { p.blendRadius = radius; });
    return ERR_SUCCESS;
}

double ServiceInterface::robotServiceGetTrackPlaybackCycle() { return d_->track_playback_cycle; }

int ServiceInterface::robotServiceSetTrackPlaybackCycle(double cycle)
{
    d_->track_playback_cycle = cycle;
    return ERR_SUCCESS;
}

int ServiceInterface::robotServiceGetGlobalCircularLoopTimes() { return d_->circular_loop_times; }

void ServiceInterface::robotServiceSetGlobalCircularLoopTimes(int times) { d_->circular_loop_times = times; }

int ServiceInterface::robotServiceSetMoveRelativeParam(const MoveRelative &relative)
{
    // frame_type 0: the base frame
    return robotServiceSetMoveRelativeParam(relative, CoordCalibrateByJointAngleAndTool{});
}

int ServiceInterface::robotServiceSetMoveRelativeParam(const MoveRelative &relative,
                                                       const CoordCalibrateByJointAngleAndTool &coord)
{
    // The offset and its frame are written in the same changeProfile call.
    changeProfile(*d_, [&](ProfileValues &p) {
        p.relative = relative;
        p.relativeCoord = coord;
    });
    return ERR_SUCCESS;
}

int ServiceInterface::robotServiceSetNoArrivalAhead()
{
    // Mode 0 turns arrival-ahead off. The stored distance, time and blend distance are kept.
    d_->arrival_ahead_mode = 0;
    return ERR_SUCCESS;
}

int ServiceInterface::robotServiceSetArrivalAheadDistanceMode(double distance)
{
    d_->arrival_ahead_distance = distance;
    // The distance is stored first, then mode 1 is selected.
    d_->arrival_ahead_mode = 1;
    return ERR_SUCCESS;
}

int ServiceInterface::robotServiceSetArrivalAheadTimeMode(double time)
{
    // Only the time is stored; arrival_ahead_mode is left as it was.
    d_->arrival_ahead_time = time;
    return ERR_SUCCESS;
}

int ServiceInterface::robotServiceSetArrivalAheadBlendDistanceMode(double distance)
{
    d_->arrival_ahead_blend_distance = distance;
    return ERR_SUCCESS;
}

int ServiceInterface::robotServiceSetTeachCoordinateSystem(const CoordCalibrateByJointAngleAndTool &coord)
{
    // The teach coordinate system is stored as given, outside the move profile.
    d_->teach_coord = coord;
    return ERR_SUCCESS;
}
