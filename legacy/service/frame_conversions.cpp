// Conversions between the base frame, user frames and the tool at the flange, and the joint
// angles that bring the tool end to a target position.

#include <algorithm>

#include "legacy/service/guard.h"
#include "legacy/service/kinematics.h"
#include "legacy/service/pose_arithmetic.h"
#include "legacy/service/service_impl.h"

using namespace ovra_robot_namespace;
using kest::common_interface::RobotInterface;
using kest::legacy::isRotation;
using kest::legacy::poseVector;
using kest::legacy::toolPose;
using kest::legacy::writePose;

namespace {

// Sent as the rx of the point pose passed to poseTrans in userCoordPointToBasePoint; only the
// first three values of the answer are read.
constexpr double kHalfPi = 1.5707963267948966;

// The pose vector of a rotation alone.
std::vector<double> rotationPose(const Ori &orientation)
{
    // With zero translation, composePoses below combines orientations only, and the callers read
    // just the three angles of its result.
    return poseVector(Pos{0.0, 0.0, 0.0}, orientation);
}

} // namespace

// The tool end pose is the flange pose followed by the tool's offset in the flange frame; the
// result is always ERR_SUCCESS.
int ServiceInterface::baseToBaseAdditionalTool(const Pos &flangePosition, const Ori &flangeOrientation,
                                               const ToolInEndDesc &tool, Pos &toolEndPosition,
                                               Ori &toolEndOrientation)
{
    writePose(pose::composePoses(poseVector(flangePosition, flangeOrientation), toolPose(tool)),
              toolEndPosition, toolEndOrientation);
    return ERR_SUCCESS;
}

int ServiceInterface::baseToUserCoordinate(const Pos &flangePosition, const Ori &flangeOrientation,
                                           const CoordCalibrateByJointAngleAndTool &coord,
                                           const ToolInEndDesc &tool, Pos &toolEndPosition,
                                           Ori &toolEndOrientation)
{
    // Type 1 is the flange frame, and nothing is composed for it. With an identity tool in coord,
    // the given tool's own pose is written; otherwise the zero position and the unit quaternion
    // are written.
    if (coord.frame_type == 1) {
        if (kest::legacy::isIdentityTool(coord.tool)) {
            toolEndPosition = tool.position;
            toolEndOrientation = tool.orientation;
        } else {
            toolEndPosition = Pos{0.0, 0.0, 0.0};
            toolEndOrientation = Ori{1.0, 0.0, 0.0, 0.0};
        }
        return ERR_SUCCESS;
    }
    // This check comes after type 1 has returned, so that type accepts any orientation. The other
    // types refuse an orientation that is no rotation with ERR_PARAMETER before any output is
    // written.
    if (!isRotation(flangeOrientation) || !isRotation(tool.orientation))
        return ERR_PARAMETER;
    const auto toolEnd = pose::composePoses(poseVector(flangePosition, flangeOrientation), toolPose(tool));
    if (coord.frame_type == 0) {
        writePose(toolEnd, toolEndPosition, toolEndOrientation);
        return ERR_SUCCESS;
    }
    std::vector<double> frame;
    // Every type other than 0 and 1 reaches here. A failure code from calculate_Feature_Poses is
    // returned as it is, with the outputs untouched.
    const int r = calculate_Feature_Poses(coord, frame);
    if (r != ERR_SUCCESS)
        return r;
    // Inverting the frame expresses the tool end in the user frame. For example, a frame at (1, 0,
    // 0) with no rotation and a tool end at (1, 2, 0) give (0, 2, 0).
    writePose(pose::composePoses(pose::invertPose(frame), toolEnd), toolEndPosition, toolEndOrientation);
    return ERR_SUCCESS;
}

int ServiceInterface::userToBaseCoordinate(const Pos &toolEndPosition, const Ori &toolEndOrientation,
                                           const CoordCalibrateByJointAngleAndTool &coord,
                                           const ToolInEndDesc &tool, Pos &flangePosition,
                                           Ori &flangeOrientation)
{
    if (!isRotation(toolEndOrientation) || !isRotation(tool.orientation))
        return ERR_PARAMETER;
    const auto toolEnd = poseVector(toolEndPosition, toolEndOrientation);
    // The flange is the tool end with the tool offset taken back off. For example, a tool 0.1
    // along the flange Z with the tool end at (0, 0, 0.5) unrotated gives the flange at (0, 0,
    // 0.4).
    const auto toolInverse = pose::invertPose(toolPose(tool));
    std::vector<double> flange;
    switch (coord.frame_type) {
    case 0:
        flange = pose::composePoses(toolEnd, toolInverse);
        break;
    // The tool end, given in the user frame, is first carried into the base by the frame, and then
    // the tool is removed.
    case 2: {
        std::vector<double> frame;
        const int r = calculate_Feature_Poses(coord, frame);
        if (r != ERR_SUCCESS)
            return r;
        flange = pose::composePoses(pose::composePoses(frame, toolEnd), toolInverse);
        break;
    }
    default:
        return ERR_PARAMETER; // no conversion from the flange frame
    }
    writePose(flange, flangePosition, flangeOrientation);
    return ERR_SUCCESS;
}

int ServiceInterface::userCoordPointToBasePoint(const Pos &userPoint,
                                                const CoordCalibrateByJointAngleAndTool &coord,
                                                Pos &basePoint)
{
    Impl &d = *d_;
    const auto robot = d.robot.get();
    // Without a login this returns ERR_SOCKET_DISCONNECT before anything is computed.
    // coord.frame_type is not consulted here: the frame comes from the calibration method and
    // angles alone.
    if (!robot)
        return ERR_SOCKET_DISCONNECT;
    std::vector<double> frame;
    const int r = kest::legacy::userFrameFromJointAngles(*robot, coord.calibration_method,
                                                         kest::legacy::calibrationAngles(coord), frame);
    if (r != ERR_SUCCESS)
        return r;
    // The controller's math service maps the point into the base frame. An answer of fewer than
    // three values gives ERR_RESOLVE_RESPONSE, and basePoint is left untouched.
    const auto point =
        d.rpc->getMath()->poseTrans(frame, {userPoint.x, userPoint.y, userPoint.z, kHalfPi, 0.0, 0.0});
    if (point.size() < 3)
        return ERR_RESOLVE_RESPONSE;
    basePoint = Pos{point[0], point[1], point[2]};
    return ERR_SUCCESS;
}

int ServiceInterface::endOrientation2ToolOrientation(Ori &toolInFlange, const Ori &flangeOrientation,
                                                     Ori &toolOrientation)
{
    // The tool orientation is the flange rotation followed by the tool's rotation in the flange.
    // The result passes through roll, pitch and yaw, and the code of RPYToQuaternion is returned.
    // toolInFlange is only read.
    const auto turned = pose::composePoses(rotationPose(flangeOrientation), rotationPose(toolInFlange));
    return RPYToQuaternion(Rpy{turned[3], turned[4], turned[5]}, toolOrientation);
}

int ServiceInterface::toolOrientation2EndOrientation(Ori &toolInFlange, const Ori &toolOrientation,
                                                     Ori &flangeOrientation)
{
    // This is the inverse of the method above: removing the tool's rotation from the tool
    // orientation leaves the flange orientation.
    const auto turned =
        pose::composePoses(rotationPose(toolOrientation), pose::invertPose(rotationPose(toolInFlange)));
    return RPYToQuaternion(Rpy{turned[3], turned[4], turned[5]}, flangeOrientation);
}

int ServiceInterface::getTargetWaypointByPosition(const wayPoint_S &source,
                                                  const CoordCalibrateByJointAngleAndTool &coord,
                                                  const Pos &toolEndPosition, const ToolInEndDesc &tool,
                                                  wayPoint_S &target)
{
    // Checked before the robot is held: types other than base (0) and user frame (2) give
    // ERR_PARAMETER.
    if (coord.frame_type != 0 && coord.frame_type != 2)
        return ERR_PARAMETER;
    // The frame's two conversions and the inverse kinematics reach the arm of one login.
    return kest::legacy::holdingRobot(d_->robot, [&] {
        // The tool end keeps the orientation it has at the source: the source's flange turned by
        // the tool, in the target's frame (the base frame being a user frame at the origin). An
        // orientation that is no rotation ends the conversion before anything is sent.
        Pos inFrame{};
        Ori orientation{};
        // Only the orientation output is used afterwards; the position written to inFrame is
        // discarded.
        int r = baseToUserCoordinate(source.position, source.orientation, coord, tool, inFrame, orientation);
        if (r != ERR_SUCCESS)
            return r;
        Pos flangePosition{};
        Ori flangeOrientation{};
        // The target position, joined with that orientation, is carried back to a flange pose, and
        // only the position of that pose is passed on below.
        r = userToBaseCoordinate(toolEndPosition, orientation, coord, tool, flangePosition,
                                 flangeOrientation);
        if (r != ERR_SUCCESS)
            return r;
        // The source's flange orientation is kept.
        return robotServiceRobotIk(source.joint_angles, flangePosition, source.orientation, target);
    });
}

int ServiceInterface::getJointAngleByTargetPositionKeepCurrentOri(
    const CoordCalibrateByJointAngleAndTool &coord, const Pos &toolEndPosition, const ToolInEndDesc &tool,
    wayPoint_S &target)
{
    if (!isRotation(tool.orientation))
        return ERR_PARAMETER; // before the current pose is read: nothing is sent
    Impl &d = *d_;
    const auto robot = d.robot.get();
    if (!robot)
        return ERR_SOCKET_DISCONNECT;
    // The TCP pose holds the position and then rx, ry, rz. Fewer than six values, or fewer than
    // six joints, give ERR_RESOLVE_RESPONSE.
    const auto state = robot->getRobotState();
    const auto tcp = state->getTcpPose();
    if (tcp.size() < 6)
        return ERR_RESOLVE_RESPONSE;
    const auto joints = state->getJointPositions();
    if (joints.size() < 6)
        return ERR_RESOLVE_RESPONSE;
    wayPoint_S current{};
    // The controller's math service turns the three angles into the quaternion, and a failure
    // gives ERR_RESOLVE_RESPONSE.
    if (!kest::legacy::controllerQuaternion(*d.rpc->getMath(), {tcp[3], tcp[4], tcp[5]}, current.orientation))
        return ERR_RESOLVE_RESPONSE;
    current.position = Pos{tcp[0], tcp[1], tcp[2]};
    // Only the first six joint values are copied; they become the joint angles that
    // getTargetWaypointByPosition hands to robotServiceRobotIk.
    std::copy(joints.begin(), joints.begin() + 6, current.joint_angles);
    // The current pose is the source, so the tool keeps its current orientation while its end
    // moves to toolEndPosition in coord's frame.
    return getTargetWaypointByPosition(current, coord, toolEndPosition, tool, target);
}
