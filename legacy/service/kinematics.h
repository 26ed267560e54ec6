#pragma once

// What the legacy kinematics, calibrations and frame conversions share: the controller's forward
// kinematics with its answer checked, record poses as pose vectors and back, the tool and joint
// helpers, and the user frame of three sets of joint angles.

#include <vector>

#include "ovra_sdk/legacy/records.h"
#include "ovra_sdk/math_service.h"
#include "ovra_sdk/robot_interface.h"

namespace kest {
namespace legacy {

/// How the controller answered a computation that gives a code and a list.
enum class Answer
{
    Solved,  ///< code 0 and enough values
    Refused, ///< a non-zero code (the list is not looked at)
    Short,   ///< code 0 with fewer values than are read
};

/// The controller's forward kinematics of `q`: on Solved `pose` holds the first six values of its
/// pose, otherwise it is left as it is; `code` gets the controller's code. What the remote call
/// throws reaches the caller.
Answer forwardKinematics(common_interface::RobotInterface &robot, const std::vector<double> &q,
                         std::vector<double> &pose, int &code);

/// The first `count` values of `list` into `out`; false (and `out` untouched) when it holds fewer.
bool firstValues(const std::vector<double> &list, std::size_t count, std::vector<double> &out);

/// [w, x, y, z] of the controller's Math::rpyToQuaternion of three angles into `orientation`;
/// false (untouched) for an answer of fewer than four values.
bool controllerQuaternion(common_interface::Math &math, const std::vector<double> &rpy,
                          ovra_robot_namespace::Ori &orientation);

/// `orientation` scaled to unit length into `unit`; false (`unit` untouched) when it is zero or
/// holds NaN or an infinity. One already unit to rounding (within 1e-14) is taken as it is, so
/// the unit quaternions applications pass keep every bit.
bool unitOrientation(const ovra_robot_namespace::Ori &orientation, ovra_robot_namespace::Ori &unit);

/// Whether `orientation` is a rotation once scaled to unit length: finite and not zero. An
/// orientation that is not is never sent to the controller, in any form (the operation gives 10002).
bool isRotation(const ovra_robot_namespace::Ori &orientation);

/// Whether the orientation of every way point is a rotation (isRotation).
bool allRotations(const std::vector<ovra_robot_namespace::wayPoint_S> &wayPoints);

/// [w, x, y, z] of `orientation` scaled to unit length, as the controller's Math conversions take
/// it; only for an orientation isRotation accepts.
std::vector<double> unitQuaternionValues(const ovra_robot_namespace::Ori &orientation);

/// The pose vector of a record pose: the position and the roll, pitch and yaw of
/// ServiceInterface::quaternionToRPY of the orientation (NaN angles for one that is no rotation).
std::vector<double> poseVector(const ovra_robot_namespace::Pos &position,
                               const ovra_robot_namespace::Ori &orientation);
/// The pose vector of a tool at the flange.
std::vector<double> toolPose(const ovra_robot_namespace::ToolInEndDesc &tool);
/// Writes a pose vector as a record pose: its first three values and ServiceInterface::RPYToQuaternion
/// of its last three.
void writePose(const std::vector<double> &pose, ovra_robot_namespace::Pos &position,
               ovra_robot_namespace::Ori &orientation);

/// True when the tool leaves the flange as it is: position and vector part below 1e-5, w within
/// 1e-5 of 1.
bool isIdentityTool(const ovra_robot_namespace::ToolInEndDesc &tool);

/// The Euclidean distance of two joint lists; -1.0 when their sizes differ.
double jointDistance(const std::vector<double> &a, const std::vector<double> &b);

/// The axis ordering of frameFromThreePoints for a calibration method.
int axisOrdering(int calibrationMethod);

/// The three sets of joint angles of `coord`'s calibration points.
std::vector<std::vector<double>>
calibrationAngles(const ovra_robot_namespace::CoordCalibrateByJointAngleAndTool &coord);

/// The forward kinematics of three sets of joint angles (all three computed) into `poses`:
/// 0, 10011 when one is refused, 10010 when one is short. Remote failures throw.
int calibrationPoses(common_interface::RobotInterface &robot, const std::vector<std::vector<double>> &angles,
                     std::vector<std::vector<double>> &poses);

/// The user frame of three sets of joint angles (flange points, no tool) into `frame`: 0, 10011
/// or 10010 as calibrationPoses, 10015 when the points make no frame (`frame` untouched).
/// Remote failures throw.
int userFrameFromJointAngles(common_interface::RobotInterface &robot, int calibrationMethod,
                             const std::vector<std::vector<double>> &angles, std::vector<double> &frame);

} // namespace legacy
} // namespace kest
