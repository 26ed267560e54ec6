#pragma once

// What the legacy moves share: the joint target of a pose found by repeated inverse kinematics,
// offsets of a MoveRelative as base-frame poses, the joint move with the profile's limits in the
// controller's unit, and a motion sent under the controller's path offset.

#include <chrono>
#include <vector>

#include "foundation/request_veto.h"
#include "foundation/urgent_requests.h"
#include "legacy/service/guard.h"
#include "legacy/service/service_impl.h"
#include "legacy/service/value_groups.h"
#include "ovra_sdk/legacy/records.h"
#include "ovra_sdk/robot_interface.h"

namespace kest {
namespace legacy {

/// Attempts of inverse kinematics to find the joint target of a pose, and the pause between two.
constexpr int kJointTargetAttempts = 12;
constexpr std::chrono::milliseconds kJointTargetPause{1};

/// The joint target of `pose`: up to 12 inverse-kinematics attempts, 1 ms apart (time seam), each
/// near the joints read afresh. An attempt succeeds with a code of 0 or more and at least six
/// values, whose first six go to `joints`. False (and `joints` untouched) when every attempt
/// fails. Remote failures throw.
bool jointTargetOf(common_interface::RobotInterface &robot, const std::vector<double> &pose,
                   std::vector<double> &joints);

/// The pose [x, y, z, roll, pitch, yaw] of an offset: its position widened to double and
/// ServiceInterface::quaternionToRPY of its orientation.
std::vector<double> offsetPose(const ovra_robot_namespace::MoveRelative &relative);

/// The offset of `relative` given in the user frame of `coord`'s calibration method and points,
/// as a base-frame offset; when no user frame can be built the frame is the identity (the plain
/// offset). Remote failures throw.
std::vector<double>
relativeOffsetUserToBase(common_interface::RobotInterface &robot,
                         const ovra_robot_namespace::MoveRelative &relative,
                         const ovra_robot_namespace::CoordCalibrateByJointAngleAndTool &coord);

/// A joint limit of the move profile, kept in degrees per second (or per second squared) as its
/// setters take it, in the radians the controller's joint commands take.
inline double jointLimitInRadians(double degrees) { return degrees * 3.141592653589793 / 180.0; }

/// What a joint move sends besides its target: the first joint's limits, kept in degrees, and the
/// blend radius.
struct JointMoveLimits
{
    double acc;
    double velc;
    float blendRadius;
};

/// The limits of the global profile of `d` as they are now, taken together.
inline JointMoveLimits profileLimits(const ServiceInterface::Impl &d)
{
    const ProfileValues profile = profileValues(d);
    return {profile.jointAcc[0], profile.jointVelc[0], profile.blendRadius};
}

/// moveJoint to `q` with `limits` (the joint limits in radians) and no duration: the controller's
/// result. Remote failures throw.
inline int moveJointWithLimits(common_interface::MotionControl &motion, const std::vector<double> &q,
                               const JointMoveLimits &limits)
{
    return motion.moveJoint(q, jointLimitInRadians(limits.acc), jointLimitInRadians(limits.velc),
                            limits.blendRadius, 0.0);
}

/// moveJoint to `q` with the limits of the profile `d` (profileLimits()).
inline int moveJointWithProfile(const ServiceInterface::Impl &d, common_interface::MotionControl &motion,
                                const std::vector<double> &q)
{
    return moveJointWithLimits(motion, q, profileLimits(d));
}

/// Sends a motion while the controller's path offset `offset` (type 1) is enabled: pathOffsetEnable,
/// pathOffsetSet, `body` (which sends the motion and returns 0 or its failure code), then
/// pathOffsetDisable whenever the enable may have taken effect: when it was accepted, also when a
/// later step was refused or threw (what was thrown then reaches the caller), and when the enable
/// itself got no readable answer (late, lost, unreadable: the controller may have enabled it; its
/// failure is thrown on). Only the controller's refusal of the enable (a non-zero result or its
/// error reply) needs no disable. A refused enable or set gives 10001 and `body` does not run; a
/// refused disable gives 10001 when all before it succeeded; otherwise body's result. The disable
/// is never kept back: it goes out also in a call that a stop ended, and waits for the link as a
/// stop does, ahead of other threads' requests.
template <class Body>
int withPathOffset(common_interface::MotionControl &motion, const std::vector<double> &offset, Body &&body)
{
    const auto disable = [&motion] {
        const RequestVeto::Lifted undoing;
        const UrgentRequests urgent;
        return motion.pathOffsetDisable();
    };
    const auto disableAfterFailure = [&disable] {
        try {
            disable();
        } catch (...) {
            // The first failure is the one reported.
        }
    };
    int enabled = 0;
    try {
        enabled = motion.pathOffsetEnable();
    } catch (const common_interface::OvraException &e) {
        if (mayHaveTakenEffect(e))
            disableAfterFailure();
        throw;
    }
    if (enabled != 0)
        return ovra_robot_namespace::ERR_FAILED;
    int r = ovra_robot_namespace::ERR_SUCCESS;
    try {
        r = motion.pathOffsetSet(offset, 1) != 0 ? static_cast<int>(ovra_robot_namespace::ERR_FAILED)
                                                 : body();
    } catch (...) {
        disableAfterFailure();
        throw;
    }
    const int disabled = disable();
    return r == ovra_robot_namespace::ERR_SUCCESS && disabled != 0
               ? static_cast<int>(ovra_robot_namespace::ERR_FAILED)
               : r;
}

} // namespace legacy
} // namespace kest
