// The joint target of a pose by repeated inverse kinematics, and relative offsets as base-frame poses.

#include <tuple>

#include "legacy/service/kinematics.h"
#include "legacy/service/moves.h"
#include "legacy/service/pose_arithmetic.h"
#include "legacy/service/time_seam.h"
#include "ovra_sdk/legacy/service_interface.h"

using namespace ovra_robot_namespace;
using kest::common_interface::RobotInterface;

namespace kest {
namespace legacy {

// Retries inverse kinematics up to kJointTargetAttempts times with kJointTargetPause between
// attempts; each attempt seeds from joint positions read afresh, and the first answer with a
// non-negative code and six values wins.
bool jointTargetOf(RobotInterface &robot, const std::vector<double> &pose, std::vector<double> &joints)
{
    const auto state = robot.getRobotState();
    const auto algorithm = robot.getRobotAlgorithm();
    for (int attempt = 0; attempt < kJointTargetAttempts; ++attempt) {
        if (attempt > 0)
            sleepFor(kJointTargetPause);
        std::vector<double> q;
        int code = 0;
        std::tie(q, code) = algorithm->inverseKinematics(state->getJointPositions(), pose);
        if (code >= 0 && firstValues(q, 6, joints))
            return true;
    }
    // False only after every attempt was refused or gave too few values.
    return false;
}

std::vector<double> offsetPose(const MoveRelative &relative)
{
    // The first three offset values form the position; the orientation offset passes to poseVector
    // unchanged.
    const Pos position{relative.position_offset[0], relative.position_offset[1], relative.position_offset[2]};
    return poseVector(position, relative.orientation_offset);
}

std::vector<double> relativeOffsetUserToBase(RobotInterface &robot, const MoveRelative &relative,
                                             const CoordCalibrateByJointAngleAndTool &coord)
{
    std::vector<double> frame(6, 0.0);
    userFrameFromJointAngles(robot, coord.calibration_method, calibrationAngles(coord), frame);
    // Conjugates the offset by the user frame, frame ∘ offset ∘ frame⁻¹, turning an offset
    // expressed in that frame into a base-frame transform.
    return pose::composePoses(pose::composePoses(frame, offsetPose(relative)), pose::invertPose(frame));
}

} // namespace legacy
} // namespace kest
