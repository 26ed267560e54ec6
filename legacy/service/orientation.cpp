// The class-level orientation conversions: quaternion to roll-pitch-yaw (in single precision, as
// older applications expect the values), roll-pitch-yaw to quaternion, rotation matrix to
// quaternion.

#include <cmath>
#include <limits>

#include "legacy/service/kinematics.h"
#include "ovra_sdk/legacy/service_interface.h"

using namespace ovra_robot_namespace;

namespace {

constexpr double kPi = 3.141592653589793;
// Both |A| and |B| below this mean pitch ±π/2, where yaw is not defined and is reported as 0.
// Rounding leaves them near 1e-8 there, so a tighter bound would pick yaw from noise.
constexpr double kGimbalBound = 1e-6;

// `value` rounded to single precision. Through a volatile: g++ 12 at -O2 vectorises two of these
// conversions into one and drops the rounding (double to float to double comes back unrounded).
float single(double value)
{
    volatile float rounded = static_cast<float>(value);
    return rounded;
}

// An angle in radians, passed once through degrees in single precision.
double throughDegrees(float angle)
{
    const float degrees = single(static_cast<double>(angle * 180.0f));
    return static_cast<double>(single(static_cast<double>(degrees) / kPi)) / 180.0 * kPi;
}

double sign(double v) { return v >= 0.0 ? 1.0 : -1.0; }

// √max(0, v), keeping NaN (which sends the matrix conversion to its no-result branch).
double rootOfNonNegative(double v) { return std::sqrt(v < 0.0 ? 0.0 : v); }

} // namespace

int ServiceInterface::quaternionToRPY(const Ori &orientation, Rpy &rpy)
{
    // Orientations typed or rounded by applications are seldom exactly unit, and the formulas below
    // hold only for unit quaternions. A zero or non-finite one is no rotation at all.
    Ori q{};
    if (!kest::legacy::unitOrientation(orientation, q)) {
        const double none = std::numeric_limits<double>::quiet_NaN();
        rpy = Rpy{none, none, none};
        return ERR_SUCCESS;
    }
    const double w = q.w, x = q.x, y = q.y, z = q.z;
    const float a = single(2.0 * (x * x + w * w) - 1.0);
    const float b = single(2.0 * (w * z + x * y));
    const float c = single(2.0 * (y * y + w * w) - 1.0);
    const float d = single(2.0 * (x * z - w * y));
    const float e = single(2.0 * (z * z + w * w) - 1.0);
    const float g = single(2.0 * (y * z - w * x));
    const float h = single(2.0 * (w * x + y * z));

    if (std::fabs(static_cast<double>(a)) < kGimbalBound &&
        std::fabs(static_cast<double>(b)) < kGimbalBound) {
        rpy.rx = throughDegrees(std::atan2(-g, c));
        rpy.ry = throughDegrees(std::atan2(-d, a));
        rpy.rz = 0.0;
        return ERR_SUCCESS;
    }
    const float yaw = std::atan2(b, a);
    const float s = std::sqrt(b * b + a * a);
    const float pitch = std::atan2(-d, s);
    const float roll = std::atan2(h, e);
    rpy.rx = throughDegrees(roll);
    rpy.ry = throughDegrees(pitch);
    rpy.rz = throughDegrees(yaw);
    return ERR_SUCCESS;
}

int ServiceInterface::RPYToQuaternion(const Rpy &rpy, Ori &q)
{
    const double cr = std::cos(rpy.rx / 2), sr = std::sin(rpy.rx / 2);
    const double cp = std::cos(rpy.ry / 2), sp = std::sin(rpy.ry / 2);
    const double cy = std::cos(rpy.rz / 2), sy = std::sin(rpy.rz / 2);
    q.w = cr * cp * cy + sr * sp * sy;
    q.x = sr * cp * cy - cr * sp * sy;
    q.y = cr * sp * cy + sr * cp * sy;
    q.z = cr * cp * sy - sr * sp * cy;
    return ERR_SUCCESS;
}

int ServiceInterface::robotServiceOriMatrixToQuaternion(const double *m, Ori &q)
{
    if (!m)
        return ERR_PARAMETER;
    const double m00 = m[0], m01 = m[1], m02 = m[2], m10 = m[3], m11 = m[4], m12 = m[5], m20 = m[6],
                 m21 = m[7], m22 = m[8];
    double a = rootOfNonNegative((m00 + m11 + m22 + 1.0) / 4.0);
    double b = rootOfNonNegative((m00 - m11 - m22 + 1.0) / 4.0);
    double c = rootOfNonNegative((m11 - m00 - m22 + 1.0) / 4.0);
    double d = rootOfNonNegative((m22 - m00 - m11 + 1.0) / 4.0);
    if (a >= b && a >= c && a >= d) {
        b *= sign(m21 - m12);
        c *= sign(m02 - m20);
        d *= sign(m10 - m01);
    } else if (a <= b && b >= c && b >= d) {
        a *= sign(m21 - m12);
        c *= sign(m10 + m01);
        d *= sign(m20 + m02);
    } else if (a <= c && b <= c && c >= d) {
        a *= sign(m02 - m20);
        b *= sign(m10 + m01);
        d *= sign(m21 + m12);
    } else if (a <= d && b <= d && c <= d) {
        a *= sign(m10 - m01);
        b *= sign(m20 + m02);
        c *= sign(m21 + m12);
    } else {
        return ERR_SUCCESS; // only NaN values get here: no quaternion
    }
    const double n = std::sqrt(a * a + b * b + c * c + d * d);
    q = Ori{a / n, b / n, c / n, d / n};
    return ERR_SUCCESS;
}
