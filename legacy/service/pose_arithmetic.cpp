#include "legacy/service/pose_arithmetic.h"

#include <cmath>
#include <limits>

#include <Eigen/SVD>

namespace ovra_robot_namespace::pose {

namespace {

constexpr double kHalfPi = 1.5707963267948966;

// Nearer than this to +-1, sin(pitch) leaves roll and yaw to rounding noise.
constexpr double kGimbalBand = 1.0 - 1e-12;

// Every component of a unit direction at most this small: the direction was zero.
constexpr double kZeroDirection = 1e-12;

std::vector<double> zeros() { return std::vector<double>(6, 0.0); }

// The normalised quaternion of Rz(rz)*Ry(ry)*Rx(rx) of a six-value pose. poseToTransform and subtractPoses
// share it so that both see the same bits.
Eigen::Quaterniond poseQuaternion(const std::vector<double> &pose)
{
    Eigen::Quaterniond q = Eigen::AngleAxisd(pose[5], Eigen::Vector3d::UnitZ()) *
                           Eigen::AngleAxisd(pose[4], Eigen::Vector3d::UnitY());
    q = q * Eigen::Quaterniond(std::cos(pose[3] / 2), std::sin(pose[3] / 2), 0, 0);
    q.normalize(); // divides only a non-zero quaternion
    return q;
}

Eigen::Affine3d makeTransform(const Eigen::Matrix3d &linear, const Eigen::Vector3d &translation)
{
    Eigen::Affine3d transform = Eigen::Affine3d::Identity();
    transform.linear() = linear;
    transform.translation() = translation;
    return transform;
}

// Normalises a direction that is not zero; false when every component is (still) negligible.
bool toUnit(Eigen::Vector3d &direction)
{
    direction.normalize();
    return !(direction.cwiseAbs().array() <= kZeroDirection).all();
}

} // namespace

Eigen::Affine3d poseToTransform(const std::vector<double> &pose)
{
    if (pose.size() != 6)
        return Eigen::Affine3d::Identity();
    return makeTransform(poseQuaternion(pose).toRotationMatrix(), Eigen::Vector3d(pose[0], pose[1], pose[2]));
}

std::vector<double> transformToPose(const Eigen::Affine3d &transform)
{
    // The SVD refuses a non-finite matrix and leaves its factors unset: nothing to read a rotation from.
    if (!transform.linear().allFinite())
        return std::vector<double>(6, std::numeric_limits<double>::quiet_NaN());
    const Eigen::Vector3d t = transform.translation();
    const Eigen::Quaterniond q(transform.rotation());
    double roll = 0;
    double pitch = 0;
    double yaw = 0;
    rpyFromQuaternion(q, roll, pitch, yaw);
    return {t.x(), t.y(), t.z(), roll, pitch, yaw};
}

void rpyFromQuaternion(const Eigen::Quaterniond &q, double &roll, double &pitch, double &yaw)
{
    const double w = q.w();
    const double x = q.x();
    const double y = q.y();
    const double z = q.z();
    const double s = 2 * (w * y - z * x);
    if (std::abs(s) >= kGimbalBand) {
        // At pitch +-pi/2 the rotation fixes only roll - yaw or roll + yaw, and the two atan2 forms below
        // would each take a ratio of rounding noise. Put the whole turn into roll.
        pitch = std::copysign(kHalfPi, s);
        yaw = 0;
        roll = std::atan2(std::copysign(1.0, s) * 2 * (x * y - w * z), 1 - 2 * (x * x + z * z));
        return;
    }
    roll = std::atan2(2 * (w * x + y * z), 1 - 2 * (x * x + y * y));
    pitch = std::asin(s);
    yaw = std::atan2(2 * (w * z + x * y), 1 - 2 * (y * y + z * z));
}

std::vector<double> invertPose(const std::vector<double> &pose)
{
    if (pose.size() != 6)
        return zeros();
    return transformToPose(poseToTransform(pose).inverse(Eigen::Affine));
}

std::vector<double> composePoses(const std::vector<double> &a, const std::vector<double> &b)
{
    if (a.size() != 6 || b.size() != 6)
        return zeros();
    return transformToPose(poseToTransform(a) * poseToTransform(b));
}

std::vector<double> subtractPoses(const std::vector<double> &a, const std::vector<double> &b)
{
    if (a.size() != 6 || b.size() != 6)
        return zeros();
    const Eigen::Vector3d d(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
    const Eigen::Quaterniond qb = poseQuaternion(b);
    // inverse() turns a NaN quaternion into the zero one, whose matrix is the identity: a non-finite angle
    // would pass as no turn at all. Keep it NaN so the result says so.
    const Eigen::Quaterniond qbInverse = std::isnan(qb.squaredNorm()) ? qb : qb.inverse();
    const Eigen::Matrix3d r = (poseQuaternion(a) * qbInverse).toRotationMatrix();
    return transformToPose(makeTransform(r, d));
}

bool frameFromThreePoints(const std::vector<std::vector<double>> &points, int ordering,
                          std::vector<double> &frame)
{
    if (points.size() != 3)
        return false;
    for (const std::vector<double> &point : points) {
        if (point.size() != 6)
            return false;
    }
    const Eigen::Vector3d p0(points[0][0], points[0][1], points[0][2]);
    Eigen::Vector3d x = Eigen::Vector3d(points[1][0], points[1][1], points[1][2]) - p0;
    if (!toUnit(x))
        return false;
    Eigen::Vector3d v = Eigen::Vector3d(points[2][0], points[2][1], points[2][2]) - p0;
    if (!toUnit(v))
        return false;
    Eigen::Vector3d z = x.cross(v);
    if (!toUnit(z)) // the three points are on one line
        return false;
    const Eigen::Vector3d y = z.cross(x);

    // The orderings name the frame's axes by the directions the points give. The three listed in
    // left-handed order (1, 3, 5) turn the normal round: a mirror has no one nearest rotation, and
    // which one its polar decomposition reports would depend on rounding.
    Eigen::Matrix3d m;
    switch (ordering) {
    case 0:
        m << x, y, z;
        break;
    case 1:
        m << x, -z, y;
        break;
    case 2:
        m << y, z, x;
        break;
    case 3:
        m << y, x, -z;
        break;
    case 4:
        m << z, x, y;
        break;
    case 5:
        m << -z, y, x;
        break;
    default:
        return false;
    }
    frame = transformToPose(makeTransform(m, p0));
    return true;
}

} // namespace ovra_robot_namespace::pose
