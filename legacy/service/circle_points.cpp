// The circle through three points: its centre and radius, and the middle of the arc from the
// first to the third point that does not pass through the second.

#include "legacy/service/circle_points.h"

#include <cmath>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "legacy/service/pose_arithmetic.h"
#include "ovra_sdk/legacy/service_interface.h"

using namespace ovra_robot_namespace;

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;
// Nearer than this a point coincides with p1; below this sine the three points count as one line
// (their centre would lie beyond any arm's reach, or at infinity).
constexpr double kCoincident = 1e-12;
constexpr double kCollinearSine = 1e-9;

bool toVector(const std::vector<double> &p, Eigen::Vector3d &v)
{
    if (p.size() < 3)
        return false;
    v = Eigen::Vector3d(p[0], p[1], p[2]);
    return true;
}

} // namespace

namespace kest {
namespace legacy {

bool circleCentreAndRadius(const std::vector<double> &p1, const std::vector<double> &p2,
                           const std::vector<double> &p3, std::vector<double> &centre, double &radius)
{
    Eigen::Vector3d a, b, c;
    if (!toVector(p1, a) || !toVector(p2, b) || !toVector(p3, c))
        return false;
    const Eigen::Vector3d u = b - a;
    const Eigen::Vector3d v = c - a;
    // Also refuses NaN, which fails every comparison.
    if (!(u.norm() > kCoincident) || !(v.norm() > kCoincident))
        return false;
    const Eigen::Vector3d uHat = u / u.norm();
    const Eigen::Vector3d vHat = v / v.norm();
    if (!(uHat.cross(vHat).norm() >= kCollinearSine))
        return false;
    const Eigen::Vector3d vu = v.cross(u);
    const Eigen::Vector3d n = vu / vu.norm();
    const Eigen::Vector3d m = n.cross(uHat);
    const double h = uHat.dot(u) / 2;
    const double along = uHat.dot(v);
    const double across = m.dot(v);
    const double s = along - h;
    const double k = (s * s + across * across - h * h) / (2 * across);
    const Eigen::Vector3d centreVector = a + h * uHat + k * m;
    radius = (centreVector - a).norm();
    centre = {centreVector.x(), centreVector.y(), centreVector.z()};
    return true;
}

} // namespace legacy
} // namespace kest

bool ServiceInterface::circleFourthPoint(const std::vector<double> &p1, const std::vector<double> &p2,
                                         const std::vector<double> &p3, std::vector<double> &result)
{
    std::vector<double> centre;
    double r = 0.0;
    if (!kest::legacy::circleCentreAndRadius(p1, p2, p3, centre, r))
        return false;
    const Eigen::Vector3d a(p1[0], p1[1], p1[2]), b(p2[0], p2[1], p2[2]), c(p3[0], p3[1], p3[2]);
    const Eigen::Vector3d centreVector(centre[0], centre[1], centre[2]);

    // The circle's frame: origin at the centre, X towards p1, Z normal to the plane.
    const Eigen::Vector3d z = (b - a).cross(c - b).normalized();
    const Eigen::Vector3d x = (a - centreVector) / r;
    const Eigen::Vector3d y = z.cross(x);
    const double matrix[9] = {x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z()};
    Ori q{1.0, 0.0, 0.0, 0.0};
    robotServiceOriMatrixToQuaternion(matrix, q);
    Rpy rpy{};
    quaternionToRPY(q, rpy);
    const std::vector<double> frame = {centre[0], centre[1], centre[2], rpy.rx, rpy.ry, rpy.rz};
    const auto inverse = pose::invertPose(frame);

    const auto angleOf = [&](const Eigen::Vector3d &p) {
        const auto local = pose::composePoses(inverse, {p.x(), p.y(), p.z(), 0, 0, 0});
        const double theta = std::atan2(local[1], local[0]);
        return local[1] < 0 ? theta + kTwoPi : theta;
    };
    const double theta2 = angleOf(b);
    const double theta3 = angleOf(c);
    const double phi = theta2 > theta3 ? theta3 / 2 : theta3 / 2 + kPi;
    const auto fourth = pose::composePoses(frame, {r * std::cos(phi), r * std::sin(phi), 0, 0, 0, 0});
    result.insert(result.end(), fourth.begin(), fourth.begin() + 3);
    return true;
}
