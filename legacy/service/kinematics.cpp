// Forward and inverse kinematics on the legacy records, and the helpers the calibrations and frame
// conversions share. A way point holds the flange pose; the controller works on the pose of its
// configured tool-centre point: flange = TCP composed with the inverse offset, TCP = flange
// composed with the offset.

#include "legacy/service/kinematics.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include <Eigen/Core>

#include "legacy/service/guard.h"
#include "legacy/service/pose_arithmetic.h"
#include "legacy/service/service_impl.h"

using namespace ovra_robot_namespace;
using kest::common_interface::RobotInterface;

namespace kest {
namespace legacy {

namespace {
// Tolerance for isIdentityTool: each of the position and vector-part values must stay below it,
// and w must stay within it of 1.
constexpr double kIdentityTolerance = 1e-5;
// Nearer to 1 than this, a norm is rounding: dividing by it would move only the last bits.
constexpr double kUnitTolerance = 1e-14;
} // namespace

// Refusal is checked before the list is read, so a refused call never touches `pose`. A short list
// leaves `pose` as it was because firstValues writes nothing then.
Answer forwardKinematics(RobotInterface &robot, const std::vector<double> &q, std::vector<double> &pose,
                         int &code)
{
    std::vector<double> answer;
    std::tie(answer, code) = robot.getRobotAlgorithm()->forwardKinematics(q);
    if (code != 0)
        return Answer::Refused;
    return firstValues(answer, 6, pose) ? Answer::Solved : Answer::Short;
}

// With `count` 0 this always succeeds and leaves `out` empty. Extra values past `count` are
// dropped, so a seven-value answer gives six.
bool firstValues(const std::vector<double> &list, std::size_t count, std::vector<double> &out)
{
    if (list.size() < count)
        return false;
    out.assign(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(count));
    return true;
}

// The controller's list is taken in the order w, x, y, z, the same field order Ori is built with
// in unitOrientation. Values past the fourth are ignored.
bool controllerQuaternion(common_interface::Math &math, const std::vector<double> &rpy, Ori &orientation)
{
    const auto q = math.rpyToQuaternion(rpy);
    if (q.size() < 4)
        return false;
    orientation = Ori{q[0], q[1], q[2], q[3]};
    return true;
}

// allFinite runs before the norm, so NaN or infinity never reaches the division. Example:
// (w,x,y,z) = (0,0,0,2) has norm 2 and becomes (0,0,0,1). A norm of 1 + 1e-15 lies within
// kUnitTolerance, so the input is copied bit for bit.
bool unitOrientation(const Ori &orientation, Ori &unit)
{
    const Eigen::Vector4d q(orientation.w, orientation.x, orientation.y, orientation.z);
    if (!q.allFinite())
        return false;
    const double norm = q.stableNorm(); // no overflow or underflow on the way
    // Only an exact zero is refused here; a tiny but finite quaternion such as (1e-300,0,0,0) is
    // still scaled to unit length.
    if (norm == 0.0)
        return false;
    if (std::fabs(norm - 1.0) <= kUnitTolerance) {
        unit = orientation;
        return true;
    }
    const Eigen::Vector4d u = q / norm;
    unit = Ori{u[0], u[1], u[2], u[3]};
    return true;
}

bool isRotation(const Ori &orientation)
{
    Ori unit{};
    return unitOrientation(orientation, unit);
}

bool allRotations(const std::vector<wayPoint_S> &wayPoints)
{
    return std::all_of(wayPoints.begin(), wayPoints.end(),
                       [](const wayPoint_S &w) { return isRotation(w.orientation); });
}

// The result of unitOrientation is ignored. For an orientation it rejects, `unit` keeps the copy
// made above, so the raw values come back unscaled.
std::vector<double> unitQuaternionValues(const Ori &orientation)
{
    Ori unit = orientation;
    unitOrientation(orientation, unit);
    return {unit.w, unit.x, unit.y, unit.z};
}

std::vector<double> poseVector(const Pos &position, const Ori &orientation)
{
    Rpy rpy{};
    ServiceInterface::quaternionToRPY(orientation, rpy);
    return {position.x, position.y, position.z, rpy.rx, rpy.ry, rpy.rz};
}

std::vector<double> toolPose(const ToolInEndDesc &tool)
{
    return poseVector(tool.position, tool.orientation);
}

// `pose` must hold at least six values, because indices 0 to 5 are read without a check.
void writePose(const std::vector<double> &pose, Pos &position, Ori &orientation)
{
    position = Pos{pose[0], pose[1], pose[2]};
    ServiceInterface::RPYToQuaternion(Rpy{pose[3], pose[4], pose[5]}, orientation);
}

// Example: a tool at position (0,0,0) with orientation (w=0.999995, 0,0,0) passes, since every
// difference is below 1e-5.
bool isIdentityTool(const ToolInEndDesc &tool)
{
    const double small[] = {tool.position.x,    tool.position.y,    tool.position.z,
                            tool.orientation.x, tool.orientation.y, tool.orientation.z};
    return std::all_of(std::begin(small), std::end(small),
                       [](double v) { return std::fabs(v) < kIdentityTolerance; }) &&
           std::fabs(tool.orientation.w - 1.0) < kIdentityTolerance;
}

// Example: [0,0] and [3,4] give sqrt(9+16) = 5. Two empty lists give 0. The value -1 can only mean
// mismatched sizes, since a real distance is never negative.
double jointDistance(const std::vector<double> &a, const std::vector<double> &b)
{
    if (a.size() != b.size())
        return -1.0;
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(sum);
}

// Methods 1 and 4 share ordering 1, and methods 2 and 5 share ordering 2. Any method not listed,
// including 3, yields 0.
int axisOrdering(int calibrationMethod)
{
    switch (calibrationMethod) {
    case 1:
    case 4:
        return 1;
    case 2:
    case 5:
        return 2;
    case 6:
        return 3;
    case 7:
        return 4;
    case 8:
        return 5;
    default:
        return 0;
    }
}

// Each calibration point is copied whole through std::begin/std::end, so the length of each angle
// list comes from the point's own type.
std::vector<std::vector<double>> calibrationAngles(const CoordCalibrateByJointAngleAndTool &coord)
{
    std::vector<std::vector<double>> angles;
    for (const auto &point : coord.calibration_points)
        angles.emplace_back(std::begin(point), std::end(point));
    return angles;
}

// `poses` is resized to one empty entry per angle set before the loop, and every set is computed
// even after a failure. An entry that failed stays empty. A refusal outranks a short answer: a
// refusal at set 0 plus a short answer at set 2 gives ERR_FORWARD_KIN.
int calibrationPoses(RobotInterface &robot, const std::vector<std::vector<double>> &angles,
                     std::vector<std::vector<double>> &poses)
{
    poses.assign(angles.size(), {});
    bool refused = false;
    bool shortAnswer = false;
    for (std::size_t i = 0; i < angles.size(); ++i) {
        int code = 0;
        const Answer answer = forwardKinematics(robot, angles[i], poses[i], code);
        refused = refused || answer == Answer::Refused;
        shortAnswer = shortAnswer || answer == Answer::Short;
    }
    if (refused)
        return ERR_FORWARD_KIN;
    return shortAnswer ? ERR_RESOLVE_RESPONSE : ERR_SUCCESS;
}

// When calibrationPoses fails, its code is returned and `frame` is never passed on.
int userFrameFromJointAngles(RobotInterface &robot, int calibrationMethod,
                             const std::vector<std::vector<double>> &angles, std::vector<double> &frame)
{
    std::vector<std::vector<double>> poses;
    const int r = calibrationPoses(robot, angles, poses);
    if (r != ERR_SUCCESS)
        return r;
    return ovra_robot_namespace::pose::frameFromThreePoints(poses, axisOrdering(calibrationMethod), frame)
               ? ERR_SUCCESS
               : ERR_COORD_CALIBRATION;
}

} // namespace legacy
} // namespace kest

using kest::legacy::Answer;

namespace {

// The controller's tool-centre-point offset (its first six values) into `offset`; false when it
// holds fewer.
bool tcpOffset(RobotInterface &robot, std::vector<double> &offset)
{
    return kest::legacy::firstValues(robot.getRobotConfig()->getTcpOffset(), 6, offset);
}

// Writes the flange pose and joint angles of one solution into a way point; the angles only when
// the solution holds six.
void writeSolution(const Pos &position, const Ori &orientation, const std::vector<double> &q,
                   wayPoint_S &wayPoint)
{
    // A solution with fewer than six values leaves joint_angles holding whatever the way point had
    // before.
    wayPoint.position = position;
    wayPoint.orientation = orientation;
    if (q.size() >= 6)
        std::copy(q.begin(), q.begin() + 6, wayPoint.joint_angles);
}

} // namespace

// Size and null are checked before the robot is used. The offset is read even when the kinematics
// was refused, but the refusal is tested first, so ERR_FORWARD_KIN wins over a missing offset.
int ServiceInterface::robotServiceRobotFk(const double *jointAngle, int size, wayPoint_S &wayPoint)
{
    if (size != 6 || !jointAngle)
        return ERR_PARAMETER;
    Impl &d = *d_;
    return kest::legacy::withRobot(d.robot, [&](RobotInterface &robot) {
        const std::vector<double> q(jointAngle, jointAngle + 6);
        std::vector<double> tcp;
        int code = 0;
        const Answer answer = kest::legacy::forwardKinematics(robot, q, tcp, code);
        std::vector<double> offset;
        const bool haveOffset = tcpOffset(robot, offset);
        if (answer == Answer::Refused)
            return static_cast<int>(ERR_FORWARD_KIN);
        if (answer == Answer::Short || !haveOffset)
            return static_cast<int>(ERR_RESOLVE_RESPONSE);
        // The controller answers with the TCP pose. Composing it with the inverse offset takes it
        // back to the flange pose that the way point stores.
        const auto flange = pose::composePoses(tcp, pose::invertPose(offset));
        Ori orientation{};
        if (!kest::legacy::controllerQuaternion(*d.rpc->getMath(), {flange[3], flange[4], flange[5]},
                                                orientation))
            return static_cast<int>(ERR_RESOLVE_RESPONSE);
        wayPoint.position = Pos{flange[0], flange[1], flange[2]};
        wayPoint.orientation = orientation;
        // The input angles are stored, not anything the controller returned.
        std::copy(q.begin(), q.end(), wayPoint.joint_angles);
        return static_cast<int>(ERR_SUCCESS);
    });
}

namespace {

// The TCP pose that puts the flange at `position` and `orientation`; false when the controller's
// offset is short.
bool tcpTarget(RobotInterface &robot, const Pos &position, const Ori &orientation,
               std::vector<double> &target)
{
    // The flange pose composed with the offset gives the TCP pose that the controller solves for.
    const auto flange = kest::legacy::poseVector(position, orientation);
    std::vector<double> offset;
    if (!tcpOffset(robot, offset))
        return false;
    target = pose::composePoses(flange, offset);
    return true;
}

} // namespace

int ServiceInterface::robotServiceRobotIk(const double *startPointJointAngle, const Pos &position,
                                          const Ori &orientation, wayPoint_S &wayPoint)
{
    // An orientation that is not a rotation is refused here, before any request reaches the
    // controller.
    if (!startPointJointAngle || !kest::legacy::isRotation(orientation))
        return ERR_PARAMETER;
    return kest::legacy::withRobot(d_->robot, [&](RobotInterface &robot) {
        std::vector<double> target;
        if (!tcpTarget(robot, position, orientation, target))
            return static_cast<int>(ERR_RESOLVE_RESPONSE);
        // Six values are read from the pointer, so the caller must supply at least six.
        const std::vector<double> start(startPointJointAngle, startPointJointAngle + 6);
        std::vector<double> q;
        int code = 0;
        std::tie(q, code) = robot.getRobotAlgorithm()->inverseKinematics(start, target);
        // A short list counts as a failure only when the code is 0. With a non-zero code, the pose
        // is still written and the controller's code is returned as it is.
        if (code == 0 && q.size() < 6)
            return static_cast<int>(ERR_RESOLVE_RESPONSE);
        writeSolution(position, orientation, q, wayPoint);
        return code;
    });
}

int ServiceInterface::robotServiceRobotIk(const Pos &position, const Ori &orientation,
                                          std::vector<wayPoint_S> &wayPoints)
{
    if (!kest::legacy::isRotation(orientation))
        return ERR_PARAMETER;
    return kest::legacy::withRobot(d_->robot, [&](RobotInterface &robot) {
        std::vector<double> target;
        if (!tcpTarget(robot, position, orientation, target))
            return static_cast<int>(ERR_RESOLVE_RESPONSE);
        std::vector<std::vector<double>> solutions;
        int code = 0;
        // Every solution is checked for length, and a single short one fails the whole call when
        // the code is 0.
        std::tie(solutions, code) = robot.getRobotAlgorithm()->inverseKinematicsAll(target);
        const bool shortSolution = std::any_of(solutions.begin(), solutions.end(),
                                               [](const std::vector<double> &q) { return q.size() < 6; });
        if (code == 0 && shortSolution)
            return static_cast<int>(ERR_RESOLVE_RESPONSE);
        // The output takes one way point per solution, so zero solutions leave `wayPoints` empty.
        wayPoints.resize(solutions.size());
        for (std::size_t i = 0; i < solutions.size(); ++i)
            writeSolution(position, orientation, solutions[i], wayPoints[i]);
        return code;
    });
}
