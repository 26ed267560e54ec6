// The joint target of a pose by repeated inverse kinematics, and the wait on the joint positions.

#include <algorithm>
#include <chrono>
#include <limits>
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

namespace {

constexpr int kIkAttempts = 12;
constexpr std::chrono::milliseconds kIkPause{1};
constexpr std::chrono::milliseconds kJointPoll{1};
constexpr std::chrono::seconds kStallPeriod{2};
constexpr double kArrived = 1e-4;
// Net approach that counts as progress: above what encoder jitter moves the distance (up to 1e-4
// on every joint), below what a slow real move covers in kStallPeriod.
constexpr double kProgress = 5e-4;

} // namespace

bool jointTargetOf(RobotInterface &robot, const std::vector<double> &pose, std::vector<double> &joints)
{
    const auto state = robot.getRobotState();
    const auto algorithm = robot.getRobotAlgorithm();
    for (int attempt = 0; attempt < kIkAttempts; ++attempt) {
        if (attempt > 0)
            sleepFor(kIkPause);
        std::vector<double> q;
        int code = 0;
        std::tie(q, code) = algorithm->inverseKinematics(state->getJointPositions(), pose);
        if (code >= 0 && firstValues(q, 6, joints))
            return true;
    }
    return false;
}

int waitJointArrive(RobotInterface &robot, const std::vector<double> &target)
{
    const auto state = robot.getRobotState();
    // The distance at the last progress, and when it was read.
    double progressed = std::numeric_limits<double>::infinity();
    auto progressedAt = now();
    for (;;) {
        const double distance = jointDistance(state->getJointPositions(), target);
        if (distance < 0.0 || distance < kArrived)
            return ERR_SUCCESS;
        const auto t = now();
        if (distance < progressed - kProgress) {
            progressed = distance;
            progressedAt = t;
        } else if (t - progressedAt >= kStallPeriod) {
            return ERR_MOTION_INTERRUPTED; // also for readings that are no numbers
        }
        sleepFor(kJointPoll);
    }
}

std::vector<double> offsetPose(const MoveRelative &relative)
{
    const Pos position{relative.position_offset[0], relative.position_offset[1], relative.position_offset[2]};
    return poseVector(position, relative.orientation_offset);
}

std::vector<double> relativeOffsetUserToBase(RobotInterface &robot, const MoveRelative &relative,
                                             const CoordCalibrateByJointAngleAndTool &coord)
{
    std::vector<double> frame(6, 0.0);
    userFrameFromJointAngles(robot, coord.calibration_method, calibrationAngles(coord), frame);
    return pose::composePoses(pose::composePoses(frame, offsetPose(relative)), pose::invertPose(frame));
}

} // namespace legacy
} // namespace kest
