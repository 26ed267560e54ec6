// Joint, line and follow-mode moves to targets given as joint angles, with the global relative
// offset or a per-call profile.

#include <algorithm>
#include <tuple>
#include <vector>

#include "legacy/service/arrival_waits.h"
#include "legacy/service/guard.h"
#include "legacy/service/kinematics.h"
#include "legacy/service/moves.h"
#include "legacy/service/pose_arithmetic.h"
#include "legacy/service/sent_motions.h"
#include "legacy/service/service_impl.h"
#include "legacy/service/value_groups.h"

using namespace ovra_robot_namespace;
using kest::common_interface::RobotInterface;
using kest::legacy::Answer;
using kest::legacy::withRobot;

namespace {

std::vector<double> anglesOf(const double *angles) { return std::vector<double>(angles, angles + 6); }

// The forward kinematics of `q` into `pose`: 0, 10011 when refused, 10010 when short.
int targetPose(RobotInterface &robot, const std::vector<double> &q, std::vector<double> &pose)
{
    int code = 0;
    switch (kest::legacy::forwardKinematics(robot, q, pose, code)) {
    case Answer::Solved:
        return ERR_SUCCESS;
    case Answer::Refused:
        return ERR_FORWARD_KIN;
    case Answer::Short:
        break;
    }
    return ERR_RESOLVE_RESPONSE;
}

// The joints of `pose` near the current ones, one attempt: 0 (q holds them), 21104 when refused,
// 10010 when short.
int jointsOf(RobotInterface &robot, const std::vector<double> &pose, std::vector<double> &q)
{
    std::vector<double> answer;
    int code = 0;
    std::tie(answer, code) =
        robot.getRobotAlgorithm()->inverseKinematics(robot.getRobotState()->getJointPositions(), pose);
    if (code != 0)
        return ERR_NO_IK_SOLUTION;
    return kest::legacy::firstValues(answer, 6, q) ? ERR_SUCCESS : ERR_RESOLVE_RESPONSE;
}

// Applies the global relative offset, when enabled, to the joint target `q`.
int applyGlobalOffset(ServiceInterface::Impl &d, RobotInterface &robot, std::vector<double> &q)
{
    // The offset and its frame as one setting wrote them.
    const kest::legacy::ProfileValues profile = kest::legacy::profileValues(d);
    const MoveRelative &relative = profile.relative;
    if (!relative.enabled)
        return ERR_SUCCESS;
    if (!kest::legacy::isRotation(relative.orientation_offset))
        return ERR_PARAMETER;
    const CoordCalibrateByJointAngleAndTool &coord = profile.relativeCoord;
    const auto offset = coord.frame_type == 2 ? kest::legacy::relativeOffsetUserToBase(robot, relative, coord)
                                              : kest::legacy::offsetPose(relative);
    std::vector<double> pose;
    const int r = targetPose(robot, q, pose);
    if (r != ERR_SUCCESS)
        return r;
    const auto target =
        coord.frame_type == 1 ? pose::composePoses(pose, offset) : pose::composePoses(offset, pose);
    return jointsOf(robot, target, q);
}

// Sends the joint move to `q` (global offset applied) with `limits` through `sent`: 0, 10001 when
// refused, or the offset's code.
int sendJointMove(ServiceInterface::Impl &d, RobotInterface &robot, kest::legacy::SentMotions &sent,
                  std::vector<double> q, const kest::legacy::JointMoveLimits &limits)
{
    const int r = applyGlobalOffset(d, robot, q);
    if (r != ERR_SUCCESS)
        return r;
    const auto motion = robot.getMotionControl();
    return sent.send([&] { return kest::legacy::moveJointWithLimits(*motion, q, limits); }) == 0
               ? static_cast<int>(ERR_SUCCESS)
               : static_cast<int>(ERR_FAILED);
}

} // namespace

int ServiceInterface::robotServiceJointMove(const wayPoint_S &wayPoint, bool isBlock)
{
    Impl &d = *d_;
    return withRobot(d.robot, [&](RobotInterface &robot) {
        kest::legacy::SentMotions sent(*this);
        const int r = kest::legacy::guarded([&] {
            return sendJointMove(d, robot, sent, anglesOf(wayPoint.joint_angles),
                                 kest::legacy::profileLimits(d));
        });
        return sent.finish(r, isBlock);
    });
}

int ServiceInterface::robotServiceJointMove(const double *jointAngle, bool isBlock)
{
    if (jointAngle == nullptr)
        return ERR_PARAMETER;
    wayPoint_S wayPoint{};
    std::copy(jointAngle, jointAngle + 6, wayPoint.joint_angles);
    return robotServiceJointMove(wayPoint, isBlock);
}

int ServiceInterface::robotServiceJointMove(const MoveProfile_t &moveProfile, const double *jointAngle,
                                            bool isBlock)
{
    if (jointAngle == nullptr || !kest::legacy::isRotation(moveProfile.relative_move.orientation_offset))
        return ERR_PARAMETER;
    Impl &d = *d_;
    const MoveRelative global = kest::legacy::profileValues(d).relative;
    if (global.enabled && !kest::legacy::isRotation(global.orientation_offset))
        return ERR_PARAMETER; // the global offset is applied too
    kest::legacy::changeProfile(d, [&](kest::legacy::ProfileValues &p) {
        p.jointAcc = kest::legacy::sixOf(moveProfile.joint_max_acc);
        p.jointVelc = kest::legacy::sixOf(moveProfile.joint_max_velc);
        p.blendRadius = static_cast<float>(moveProfile.blend_radius);
        p.tool = moveProfile.tool;
    });
    // The move sends this profile's limits, not the global ones read later: another thread may set
    // those meanwhile.
    const kest::legacy::JointMoveLimits limits{moveProfile.joint_max_acc[0], moveProfile.joint_max_velc[0],
                                               static_cast<float>(moveProfile.blend_radius)};
    return withRobot(d.robot, [&](RobotInterface &robot) {
        kest::legacy::SentMotions sent(*this);
        const int r = kest::legacy::guarded([&] {
            auto offset = kest::legacy::relativeOffsetUserToBase(robot, moveProfile.relative_move,
                                                                 moveProfile.relative_move_coord);
            if (moveProfile.relative_move_coord.frame_type != 2)
                offset = kest::legacy::offsetPose(moveProfile.relative_move);
            std::vector<double> pose;
            const int fk = targetPose(robot, anglesOf(jointAngle), pose);
            if (fk != ERR_SUCCESS)
                return fk;
            std::vector<double> q;
            if (moveProfile.relative_move_coord.frame_type == 1) {
                const int found = jointsOf(robot, pose::composePoses(pose, offset), q);
                return found != ERR_SUCCESS ? found : sendJointMove(d, robot, sent, q, limits);
            }
            // The controller applies the offset while it is enabled: the arm does not end at the
            // joint target, so a blocking move waits for the motion's end, not for the joints; also
            // when the disable after an accepted motion fails.
            return kest::legacy::withPathOffset(*robot.getMotionControl(), offset, [&] {
                const int found = jointsOf(robot, pose, q);
                return found != ERR_SUCCESS ? found : sendJointMove(d, robot, sent, q, limits);
            });
        });
        return sent.finish(r, isBlock);
    });
}

int ServiceInterface::robotServiceLineMove(const wayPoint_S &wayPoint, bool isBlock)
{
    Impl &d = *d_;
    return withRobot(d.robot, [&](RobotInterface &robot) {
        kest::legacy::SentMotions sent(*this);
        const int r = kest::legacy::guarded([&] {
            auto q = anglesOf(wayPoint.joint_angles);
            int found = applyGlobalOffset(d, robot, q);
            if (found != ERR_SUCCESS)
                return found;
            std::vector<double> pose;
            found = targetPose(robot, q, pose);
            if (found != ERR_SUCCESS)
                return found;
            const kest::legacy::ProfileValues profile = kest::legacy::profileValues(d);
            const auto motion = robot.getMotionControl();
            return sent.send([&] {
                return motion->moveLine(pose, profile.lineAcc, profile.lineVelc, profile.blendRadius, 0.0);
            }) == 0
                       ? static_cast<int>(ERR_SUCCESS)
                       : static_cast<int>(ERR_FAILED);
        });
        return sent.finish(r, isBlock);
    });
}

int ServiceInterface::robotServiceLineMove(const double *jointAngle, bool isBlock)
{
    if (jointAngle == nullptr)
        return ERR_PARAMETER;
    wayPoint_S wayPoint{};
    std::copy(jointAngle, jointAngle + 6, wayPoint.joint_angles);
    return robotServiceLineMove(wayPoint, isBlock);
}

int ServiceInterface::robotServiceLineMove(const MoveProfile_t &moveProfile, const double *jointAngle,
                                           bool isBlock)
{
    if (jointAngle == nullptr || !kest::legacy::isRotation(moveProfile.relative_move.orientation_offset))
        return ERR_PARAMETER;
    Impl &d = *d_;
    kest::legacy::changeProfile(d, [&](kest::legacy::ProfileValues &p) {
        p.lineAcc = moveProfile.end_max_line_acc;
        p.lineVelc = moveProfile.end_max_line_velc;
        p.blendRadius = static_cast<float>(moveProfile.blend_radius);
        p.tool = moveProfile.tool;
    });
    // This profile's limits, as the joint move with a profile sends its own.
    const float blendRadius = static_cast<float>(moveProfile.blend_radius);
    return withRobot(d.robot, [&](RobotInterface &robot) {
        kest::legacy::SentMotions sent(*this);
        std::vector<double> target;
        const int r = kest::legacy::guarded([&] {
            const auto offset = kest::legacy::relativeOffsetUserToBase(robot, moveProfile.relative_move,
                                                                       moveProfile.relative_move_coord);
            const int fk = targetPose(robot, anglesOf(jointAngle), target);
            if (fk != ERR_SUCCESS)
                return fk;
            for (std::size_t i = 0; i < target.size(); ++i)
                target[i] += offset[i];
            const auto motion = robot.getMotionControl();
            return sent.send([&] {
                return motion->moveLine(target, moveProfile.end_max_line_acc, moveProfile.end_max_line_velc,
                                        blendRadius, 0.0);
            }) == 0
                       ? static_cast<int>(ERR_SUCCESS)
                       : static_cast<int>(ERR_FAILED);
        });
        if (r != ERR_SUCCESS || !isBlock)
            return sent.finish(r, isBlock);
        // The wait begins with the search for the joints to wait for.
        std::vector<double> q;
        const int found =
            kest::legacy::guarded([&] { return kest::legacy::searchJointTarget(d, robot, target, q); });
        if (found == ERR_SUCCESS)
            return kest::legacy::waitJointArrive(d, robot, q);
        // The arm must not run on towards a target no joint wait can follow (no solution, or
        // readings that kept failing): stopped, it is waited for until its motion has ended.
        if (kest::legacy::linkUp(d))
            robotMoveStop();
        return kest::legacy::waitAfterFailure(*this, found);
    });
}

int ServiceInterface::robotServiceFollowModeJointMove(const double *jointAngle)
{
    if (jointAngle == nullptr)
        return ERR_PARAMETER;
    kest::legacy::SentMotions sent(*this);
    const int r = withRobot(d_->robot, [&](RobotInterface &robot) {
        const auto motion = robot.getMotionControl();
        return sent.send([&] { return motion->followJoint(anglesOf(jointAngle)); });
    });
    return sent.finish(r, false);
}
