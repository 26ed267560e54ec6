#pragma once

#include <vector>

#include <Eigen/Geometry>

// Local pose arithmetic of the legacy service, in double precision and without the controller.
//
// A pose vector holds x, y, z and rx, ry, rz (radians); its rotation is Rz(rz)*Ry(ry)*Rx(rx). A transform
// is Eigen's affine kind: its inverse inverts the linear part as a general 3x3 matrix, and the rotation
// read back from it is the polar-decomposition rotation of that linear part. Every function works on its
// arguments alone and may run on any thread.
namespace ovra_robot_namespace::pose {

/// The transform of a six-value pose vector. Callers check the size; a list of any other size gives the
/// identity transform.
Eigen::Affine3d poseToTransform(const std::vector<double> &pose);

/// The pose vector [x, y, z, rx, ry, rz] of a transform: its translation and the roll, pitch and yaw of
/// the proper rotation closest to its linear part (a reflection comes back as a proper rotation). A linear
/// part holding NaN or an infinity has no rotation: the result is six NaN values.
std::vector<double> transformToPose(const Eigen::Affine3d &transform);

/// Roll, pitch and yaw of a unit quaternion, so that Rz(yaw)*Ry(pitch)*Rx(roll) is its rotation. Where
/// |sin(pitch)| is within 1e-12 of 1, the rotation fixes only roll - yaw (at +pi/2) or roll + yaw (at
/// -pi/2): there pitch is exactly +-pi/2, yaw is 0 and roll carries the whole turn.
void rpyFromQuaternion(const Eigen::Quaterniond &q, double &roll, double &pitch, double &yaw);

/// The inverse of a pose. Six zeros unless `pose` holds six values.
std::vector<double> invertPose(const std::vector<double> &pose);

/// `b` expressed in the frame of `a`: translation Ra*tb + ta, rotation Ra*Rb. Six zeros unless both hold
/// six values.
std::vector<double> composePoses(const std::vector<double> &a, const std::vector<double> &b);

/// The difference of two poses: translation ta - tb (a plain difference, in neither frame), rotation
/// Ra*Rb^T. Six zeros unless both hold six values.
std::vector<double> subtractPoses(const std::vector<double> &a, const std::vector<double> &b);

/// The frame through three points (the x, y, z of three six-value lists): origin at the first, X towards
/// the second, Z normal to the plane of the three, Y = Z x X. `ordering` (0 to 5) picks the columns of the
/// frame: 0 X Y Z, 1 X -Z Y, 2 Y Z X, 3 Y X -Z, 4 Z X Y, 5 -Z Y X, so that every frame is right-handed:
/// the odd orderings list the axes in left-handed order and turn the normal round. Writes the frame's
/// pose to `frame` and returns true; returns false and leaves `frame` untouched for a wrong count or
/// size, coincident or collinear points, or an ordering outside 0 to 5.
bool frameFromThreePoints(const std::vector<std::vector<double>> &points, int ordering,
                          std::vector<double> &frame);

} // namespace ovra_robot_namespace::pose
