#pragma once

// What the legacy moves share: the joint target of a pose found by repeated inverse kinematics,
// the bounded wait on the joint positions, offsets of a MoveRelative as base-frame poses, and the
// controller's path offset disabled on every way out of a move that enabled it.

#include <vector>

#include "ovra_sdk/legacy/records.h"
#include "ovra_sdk/robot_interface.h"

namespace kest {
namespace legacy {

/// The joint target of `pose`: up to 12 inverse-kinematics attempts, 1 ms apart (time seam), each
/// near the joints read afresh. An attempt succeeds with a code of 0 or more and at least six
/// values, whose first six go to `joints`. False (and `joints` untouched) when every attempt
/// fails. Remote failures throw.
bool jointTargetOf(common_interface::RobotInterface &robot, const std::vector<double> &pose,
                   std::vector<double> &joints);

/// Waits, reading the joints 1 ms apart (time seam), until they are within 1e-4 (Euclidean) of
/// `target`: 0 then, and at once for a target of another size. 10021 when no joint has moved by
/// more than 1e-6 over the last 2 s of readings while the arm is still away from the target (a
/// refused, stopped or interrupted motion). Remote failures throw.
int waitJointArrive(common_interface::RobotInterface &robot, const std::vector<double> &target);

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

/// Runs `body` (which sends a motion while the controller's path offset is enabled) and disables
/// the path offset after it returns or throws; what `body` throws reaches the caller. Returns body's
/// result; `disabled` gets pathOffsetDisable's result (not set when body threw).
template <class Body>
int withPathOffset(common_interface::RobotInterface &robot, int &disabled, Body &&body)
{
    int r = 0;
    try {
        r = body();
    } catch (...) {
        try {
            robot.getMotionControl()->pathOffsetDisable();
        } catch (...) {
            // The body's failure is the one reported.
        }
        throw;
    }
    disabled = robot.getMotionControl()->pathOffsetDisable();
    return r;
}

} // namespace legacy
} // namespace kest
