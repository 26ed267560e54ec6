// The joint target of a pose by repeated inverse kinematics, and the wait on the joint positions.

#include <algorithm>
#include <chrono>
#include <cmath>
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
// The spread of one joint's readings that an arm standing still stays within: above what encoder
// jitter spans (up to 1e-4 either way), below what a joint moving faster than 2.5e-4 rad/s covers
// in kStallPeriod.
constexpr double kStillBand = 5e-4;

bool allFinite(const std::vector<double> &q)
{
    return std::all_of(q.begin(), q.end(), [](double v) { return std::isfinite(v); });
}

// Widens the band [low, high] of each joint by the reading `q`: false when a joint's band then
// spans more than kStillBand (or there was no band yet), and the band starts again at `q`.
bool widenBand(const std::vector<double> &q, std::vector<double> &low, std::vector<double> &high)
{
    bool still = low.size() == q.size();
    for (std::size_t j = 0; still && j < q.size(); ++j) {
        low[j] = std::min(low[j], q[j]);
        high[j] = std::max(high[j], q[j]);
        still = high[j] - low[j] <= kStillBand;
    }
    if (!still)
        low = high = q;
    return still;
}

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
    // Each joint's band since the arm was last seen moving, and when that was.
    std::vector<double> low, high;
    auto still = now();
    for (;;) {
        const auto q = state->getJointPositions();
        const double distance = jointDistance(q, target);
        if (distance < 0.0 || distance < kArrived)
            return ERR_SUCCESS;
        const auto t = now();
        // A reading that is no number says nothing of motion: it never starts the band again.
        if (allFinite(q) && !widenBand(q, low, high))
            still = t;
        else if (t - still >= kStallPeriod)
            return ERR_MOTION_INTERRUPTED;
        sleepFor(kJointPoll);
    }
}

int waitAfterFailure(ServiceInterface &service, int failure)
{
    if (failure != ERR_SOCKET_DISCONNECT)
        service.waitarrive();
    return failure;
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
