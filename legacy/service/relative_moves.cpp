// Moves by a relative offset from where the arm stands, applied by the controller's path offset,
// and moves to a target position keeping the current orientation.

#include <algorithm>
#include <tuple>
#include <vector>

#include "legacy/service/guard.h"
#include "legacy/service/kinematics.h"
#include "legacy/service/moves.h"
#include "legacy/service/sent_motions.h"
#include "legacy/service/service_impl.h"
#include "legacy/service/value_groups.h"

using namespace ovra_robot_namespace;
using kest::common_interface::MotionControl;
using kest::common_interface::RobotInterface;
using kest::legacy::withRobot;

namespace {

// Commands one motion (`command` sends it through `sent` and gives 0 or its failure code) while the
// path offset `offset` is enabled, and disables it again whatever happened after the enabling;
// then, for a blocking move, waits for the motion's end. The arm does not end at a target the
// caller could wait for, so the wait follows the controller's execution id. Returns the first
// failure: 10001 for a refused path offset call, the command's code for a motion refused or not
// sent, the code of a failed remote call (after the wait when the motion may have been taken);
// 10021 when a stop made since the move began kept its motion back; else the wait's result.
template <class Command>
int offsetMotion(ServiceInterface &service, RobotInterface &robot, const std::vector<double> &offset,
                 bool block, Command &&command)
{
    const auto motion = robot.getMotionControl();
    kest::legacy::SentMotions sent(service);
    bool threw = true;
    const int result = kest::legacy::guarded([&] {
        const int r = kest::legacy::withPathOffset(*motion, offset, [&] { return command(*motion, sent); });
        threw = false;
        return r;
    });
    if (sent.stopped())
        return ERR_MOTION_INTERRUPTED; // nothing was sent to wait for
    // A remote call failing before any motion was sent ends the move at once; a refusal still
    // waits, as does any failure after a motion that may run.
    if (!block || (threw && !sent.any()))
        return result;
    return result != ERR_SUCCESS ? kest::legacy::waitAfterFailure(service, result) : service.waitarrive();
}

} // namespace

int ServiceInterface::robotMoveLineToTargetPositionByRelative(const CoordCalibrateByJointAngleAndTool &coord,
                                                              const MoveRelative &relative, bool isBlock)
{
    if (!kest::legacy::isRotation(relative.orientation_offset))
        return ERR_PARAMETER;
    Impl &d = *d_;
    const kest::legacy::MotionCall call(d); // the move begins before its offset and pose are read
    return withRobot(d.robot, [&](RobotInterface &robot) {
        const auto offset = kest::legacy::relativeOffsetUserToBase(robot, relative, coord);
        const auto current = robot.getRobotState()->getTcpPose();
        return offsetMotion(*this, robot, offset, isBlock,
                            [&](MotionControl &motion, kest::legacy::SentMotions &sent) {
                                const kest::legacy::ProfileValues profile = kest::legacy::profileValues(d);
                                return sent.send([&] {
                                    return motion.moveLine(current, profile.lineAcc, profile.lineVelc,
                                                           profile.blendRadius, 0.0);
                                }) != 0
                                           ? static_cast<int>(ERR_MOTION_REQUEST)
                                           : static_cast<int>(ERR_SUCCESS);
                            });
    });
}

int ServiceInterface::robotMoveJointToTargetPositionByRelative(const CoordCalibrateByJointAngleAndTool &coord,
                                                               const MoveRelative &relative, bool isBlock)
{
    if (!kest::legacy::isRotation(relative.orientation_offset))
        return ERR_PARAMETER;
    Impl &d = *d_;
    const kest::legacy::MotionCall call(d); // the move begins before its offset and pose are read
    return withRobot(d.robot, [&](RobotInterface &robot) {
        const auto offset = kest::legacy::relativeOffsetUserToBase(robot, relative, coord);
        const auto current = robot.getRobotState()->getTcpPose();
        return offsetMotion(
            *this, robot, offset, isBlock, [&](MotionControl &motion, kest::legacy::SentMotions &sent) {
                std::vector<double> solution;
                int code = 0;
                std::tie(solution, code) = robot.getRobotAlgorithm()->inverseKinematics(
                    robot.getRobotState()->getJointPositions(), current);
                // No joint target, no motion: an empty or short list is never sent.
                std::vector<double> q;
                if (code < 0)
                    return static_cast<int>(ERR_NO_IK_SOLUTION);
                if (!kest::legacy::firstValues(solution, 6, q))
                    return static_cast<int>(ERR_RESOLVE_RESPONSE);
                return sent.send([&] { return kest::legacy::moveJointWithProfile(d, motion, q); }) != 0
                           ? static_cast<int>(ERR_MOTION_REQUEST)
                           : static_cast<int>(ERR_SUCCESS);
            });
    });
}

int ServiceInterface::getJointAngleByTargetPositionKeepCurrentOri(
    const CoordCalibrateByJointAngleAndTool &coord, const Pos &toolEndPosition, const ToolInEndDesc &tool,
    double *jointAngle)
{
    if (jointAngle == nullptr)
        return ERR_PARAMETER;
    return withRobot(d_->robot, [&](RobotInterface &) {
        wayPoint_S target{};
        const int r = getJointAngleByTargetPositionKeepCurrentOri(coord, toolEndPosition, tool, target);
        if (r == ERR_SUCCESS)
            std::copy(std::begin(target.joint_angles), std::end(target.joint_angles), jointAngle);
        return r;
    });
}

int ServiceInterface::robotMoveLineToTargetPosition(const CoordCalibrateByJointAngleAndTool &coord,
                                                    const Pos &toolEndPosition, const ToolInEndDesc &tool,
                                                    bool isBlock)
{
    // The move begins with the search for its target: the line move is part of it.
    const kest::legacy::MotionCall call(*d_);
    return withRobot(d_->robot, [&](RobotInterface &) {
        wayPoint_S target{};
        const int r = getJointAngleByTargetPositionKeepCurrentOri(coord, toolEndPosition, tool, target);
        return r != ERR_SUCCESS ? r : robotServiceLineMove(target, isBlock);
    });
}

int ServiceInterface::robotMoveJointToTargetPosition(const CoordCalibrateByJointAngleAndTool &coord,
                                                     const Pos &toolEndPosition, const ToolInEndDesc &tool,
                                                     bool isBlock)
{
    // As the line move to a target position.
    const kest::legacy::MotionCall call(*d_);
    return withRobot(d_->robot, [&](RobotInterface &) {
        wayPoint_S target{};
        const int r = getJointAngleByTargetPositionKeepCurrentOri(coord, toolEndPosition, tool, target);
        return r != ERR_SUCCESS ? r : robotServiceJointMove(target, isBlock);
    });
}
