// Moves by a relative offset from where the arm stands, applied by the controller's path offset,
// and moves to a target position keeping the current orientation.

#include <algorithm>
#include <tuple>
#include <vector>

#include "legacy/service/guard.h"
#include "legacy/service/moves.h"
#include "legacy/service/service_impl.h"

using namespace ovra_robot_namespace;
using kest::common_interface::MotionControl;
using kest::common_interface::RobotInterface;
using kest::legacy::withRobot;

namespace {

// Commands one motion (`command` gives 0 or 10019) while the path offset `offset` is enabled,
// and disables it again whatever happened after the enabling; then, for a blocking move, waits
// for the motion's end. The arm does not end at a target the caller could wait for, so the wait
// follows the controller's execution id. Returns the first failure: 10001 for a refused path
// offset call, 10019 for a refused motion; else the wait's result.
template <class Command>
int offsetMotion(ServiceInterface &service, RobotInterface &robot, const std::vector<double> &offset,
                 bool block, Command &&command)
{
    const auto motion = robot.getMotionControl();
    int result = ERR_SUCCESS;
    if (motion->pathOffsetEnable() != 0) {
        result = ERR_FAILED;
    } else {
        int disabled = 0;
        result = kest::legacy::withPathOffset(robot, disabled, [&] {
            if (motion->pathOffsetSet(offset, 1) != 0)
                return static_cast<int>(ERR_FAILED);
            return command(*motion);
        });
        if (result == ERR_SUCCESS && disabled != 0)
            result = ERR_FAILED;
    }
    if (!block)
        return result;
    const int waited = service.waitarrive();
    return result != ERR_SUCCESS ? result : waited;
}

} // namespace

int ServiceInterface::robotMoveLineToTargetPositionByRelative(const CoordCalibrateByJointAngleAndTool &coord,
                                                              const MoveRelative &relative, bool isBlock)
{
    Impl &d = *d_;
    return withRobot(d.robot, [&](RobotInterface &robot) {
        const auto offset = kest::legacy::relativeOffsetUserToBase(robot, relative, coord);
        const auto current = robot.getRobotState()->getTcpPose();
        return offsetMotion(*this, robot, offset, isBlock, [&](MotionControl &motion) {
            return motion.moveLine(current, d.end_max_line_acc, d.end_max_line_velc, d.blend_radius, 0.0) != 0
                       ? static_cast<int>(ERR_MOTION_REQUEST)
                       : static_cast<int>(ERR_SUCCESS);
        });
    });
}

int ServiceInterface::robotMoveJointToTargetPositionByRelative(const CoordCalibrateByJointAngleAndTool &coord,
                                                               const MoveRelative &relative, bool isBlock)
{
    Impl &d = *d_;
    return withRobot(d.robot, [&](RobotInterface &robot) {
        const auto offset = kest::legacy::relativeOffsetUserToBase(robot, relative, coord);
        const auto current = robot.getRobotState()->getTcpPose();
        return offsetMotion(*this, robot, offset, isBlock, [&](MotionControl &motion) {
            std::vector<double> solution;
            int code = 0;
            std::tie(solution, code) = robot.getRobotAlgorithm()->inverseKinematics(
                robot.getRobotState()->getJointPositions(), current);
            const std::vector<double> q = code >= 0 ? solution : std::vector<double>();
            return motion.moveJoint(q, d.joint_max_acc.get()[0], d.joint_max_velc.get()[0], d.blend_radius,
                                    0.0) != 0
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
    return withRobot(d_->robot, [&](RobotInterface &) {
        wayPoint_S target{};
        const int r = getJointAngleByTargetPositionKeepCurrentOri(coord, toolEndPosition, tool, target);
        return r != ERR_SUCCESS ? r : robotServiceJointMove(target, isBlock);
    });
}
