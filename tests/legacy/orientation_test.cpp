// The class-level orientation conversions.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "legacy/service/kinematics.h"
#include "legacy_fixture.h"
#include "ovra_sdk/legacy/service_interface.h"

using namespace ovra_robot_namespace;

namespace {

using Matrix = std::array<double, 9>;

// The nine entries are the rotation matrix in row-major order, built from full angles. The tests
// compare rotations through it, so angle sets that name the same rotation count as equal; for
// example, roll π and roll -π give the same matrix.
Matrix matrixOf(const Rpy &r) // Rz(rz)·Ry(ry)·Rx(rx), row by row
{
    const double cr = std::cos(r.rx), sr = std::sin(r.rx), cp = std::cos(r.ry), sp = std::sin(r.ry),
                 cy = std::cos(r.rz), sy = std::sin(r.rz);
    return {cy * cp,
            cy * sp * sr - sy * cr,
            cy * sp * cr + sy * sr,
            sy * cp,
            sy * sp * sr + cy * cr,
            sy * sp * cr - cy * sr,
            -sp,
            cp * sr,
            cp * cr};
}

// Returns the largest absolute entry-wise difference of the two matrices, 0 when they are
// identical. For example, matrices differing only by 0.25 in one entry give 0.25.
double largestDifference(const Matrix &a, const Matrix &b)
{
    double largest = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
        largest = std::max(largest, std::fabs(a[i] - b[i]));
    return largest;
}

// Goes through the quaternion and back. A nonzero code from quaternionToRPY is reported but does
// not stop the test, and the angles are returned either way.
Rpy roundTrip(const Rpy &rpy)
{
    Ori q;
    ServiceInterface::RPYToQuaternion(rpy, q);
    Rpy back;
    EXPECT_EQ(ServiceInterface::quaternionToRPY(q, back), 0);
    return back;
}

// Rounds to single precision whatever the optimiser does (a volatile is always stored as float).
float toFloat(double value)
{
    volatile float f = static_cast<float>(value);
    return f;
}

// The single-precision recipe with its original gimbal test, to compare with away from gimbal.
Rpy recipe(const Ori &q)
{
    // For a unit quaternion, A, B, D, H and E are the matrix entries R00, R10, R20, R21 and R22,
    // and C and G are R11 and R12. Each is rounded to single precision before any angle is taken,
    // which is why the random test scales its quaternions to unit length first.
    const double w = q.w, x = q.x, y = q.y, z = q.z;
    const float A = toFloat(2 * (x * x + w * w) - 1), B = toFloat(2 * (w * z + x * y)),
                C = toFloat(2 * (y * y + w * w) - 1), D = toFloat(2 * (x * z - w * y)),
                E = toFloat(2 * (z * z + w * w) - 1), G = toFloat(2 * (y * z - w * x)),
                H = toFloat(2 * (w * x + y * z));
    // Each angle passes twice through single precision: once as angle·180 and once as degrees
    // after the division by π in double. The value is then turned back into radians in double, so
    // the result carries float rounding while being a double.
    const auto result = [](float angle) {
        const float degrees = toFloat(angle * 180.0f);
        return static_cast<double>(toFloat(static_cast<double>(degrees) / legacy_test::kPi)) / 180.0 *
               legacy_test::kPi;
    };
    // Only when both R00 and R10 are below 1e-16 (cos pitch about zero) does yaw become 0, with
    // roll taken from R12 and R11 instead.
    if (std::fabs(static_cast<double>(A)) < 1e-16 && std::fabs(static_cast<double>(B)) < 1e-16)
        return {result(std::atan2(-G, C)), result(std::atan2(-D, A)), 0.0};
    // For a unit quaternion, S is |cos pitch|, so atan2(-D, S) stays within ±π/2.
    const float S = std::sqrt(B * B + A * A);
    return {result(std::atan2(H, E)), result(std::atan2(-D, S)), result(std::atan2(B, A))};
}

// Compares the eight bytes rather than using ==, so +0.0 and -0.0 differ and a NaN matches only
// the same NaN bits.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

TEST(LegacyOrientation, QuaternionToRpyCases)
{
    // The 9s are sentinels: if the call left the output untouched, the exact zero checks below
    // fail.
    Rpy r{9, 9, 9};
    ServiceInterface::quaternionToRPY({1, 0, 0, 0}, r);
    EXPECT_EQ(r.rx, 0.0);
    EXPECT_EQ(r.ry, 0.0);
    EXPECT_EQ(r.rz, 0.0);

    ServiceInterface::quaternionToRPY({0, 0, 0, 1}, r);
    // The comparison is exact, with no tolerance.
    EXPECT_EQ(r.rz, legacy_test::kPi) << "a half turn about z is exactly π";
    EXPECT_EQ(r.rx, 0.0);
    EXPECT_EQ(r.ry, 0.0);

    // Single precision: 0.5 comes back to about seven significant digits, not to double precision.
    r = roundTrip({0.0, 0.0, 0.5});
    // 0.5 survives as the float 0.5f but not as the double 0.5; 1e-6 bounds the float rounding.
    EXPECT_EQ(static_cast<float>(r.rz), 0.5f);
    EXPECT_NE(r.rz, 0.5);
    EXPECT_NEAR(r.rz, 0.5, 1e-6);
}

TEST(LegacyOrientation, RpyToQuaternionIsNotNormalised)
{
    Ori q{};
    // A quarter turn about z gives the half-angle values cos(π/4) = sin(π/4) = √0.5 in w and z.
    ServiceInterface::RPYToQuaternion({0.0, 0.0, legacy_test::kPi / 2}, q);
    EXPECT_DOUBLE_EQ(q.w, std::sqrt(0.5));
    EXPECT_DOUBLE_EQ(q.z, std::sqrt(0.5));
    EXPECT_EQ(q.x, 0.0);
    EXPECT_EQ(q.y, 0.0);
    ServiceInterface::RPYToQuaternion({legacy_test::kPi, 0.0, 0.0}, q);
    // cos(π/2) in double is a tiny nonzero value, so w is checked within 1e-16, while sin(π/2)
    // rounds to exactly 1.0.
    EXPECT_NEAR(q.w, 0.0, 1e-16);
    EXPECT_EQ(q.x, 1.0);
    // Each factor is a half angle: the formula as written, term by term.
    const Rpy rpy{0.3, -0.7, 2.1};
    ServiceInterface::RPYToQuaternion(rpy, q);
    // Halving is exact in binary, so 0.15, -0.35 and 1.05 are the halves of the inputs. The exact
    // comparisons then require the same products summed in the same order.
    const double cr = std::cos(0.15), sr = std::sin(0.15), cp = std::cos(-0.35), sp = std::sin(-0.35),
                 cy = std::cos(1.05), sy = std::sin(1.05);
    EXPECT_EQ(q.w, cr * cp * cy + sr * sp * sy);
    EXPECT_EQ(q.x, sr * cp * cy - cr * sp * sy);
    EXPECT_EQ(q.y, cr * sp * cy + sr * cp * sy);
    EXPECT_EQ(q.z, cr * cp * sy - sr * sp * cy);
}

TEST(LegacyOrientation, RoundTripsAwayFromGimbal)
{
    const Rpy rows[] = {
        {0.1, 0.2, 0.3}, {-2.5, 1.2, 3.0}, {3.0, -1.5, -0.1}, {0.0, 1.57, 0.0}, {1.0, -0.3, -3.1}};
    for (const auto &rpy : rows) {
        SCOPED_TRACE(testing::Message() << rpy.rx << " " << rpy.ry << " " << rpy.rz);
        EXPECT_LT(largestDifference(matrixOf(rpy), matrixOf(roundTrip(rpy))), 1e-6);
    }
}

TEST(LegacyOrientation, GimbalRoundTripsKeepTheRotation)
{
    // At pitch ±π/2 roll and yaw share one axis: the angles may change, the rotation must not.
    const double pairs[][2] = {{1.0, -0.5}, {0.0, 0.0}, {0.3, 0.3}, {-2.0, 1.0}, {3.0, -3.0}, {0.7, 2.9}};
    // Both signs of pitch are tried, each with every roll and yaw pair.
    for (const double pitch : {legacy_test::kPi / 2, -legacy_test::kPi / 2}) {
        for (const auto &pair : pairs) {
            const Rpy rpy{pair[0], pitch, pair[1]};
            SCOPED_TRACE(testing::Message() << rpy.rx << " " << rpy.ry << " " << rpy.rz);
            const Rpy back = roundTrip(rpy);
            // At gimbal the whole turn about the shared axis must come back in roll, with yaw
            // exactly 0.
            EXPECT_EQ(back.rz, 0.0);
            EXPECT_LT(largestDifference(matrixOf(rpy), matrixOf(back)), 1e-6);
        }
    }
}

TEST(LegacyOrientation, AwayFromGimbalEveryResultIsTheRecipesBitForBit)
{
    // A fixed seed makes the 20000 cases the same on every run.
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> angle(-legacy_test::kPi, legacy_test::kPi), pitch(-1.5, 1.5);
    std::uniform_real_distribution<double> component(-1.0, 1.0);
    for (int i = 0; i < 20000; ++i) {
        Ori q;
        // Even steps use quaternions built from angles with pitch within ±1.5, clear of ±π/2. Odd
        // steps use four raw components that are generally not of unit length.
        if (i % 2 == 0) {
            ServiceInterface::RPYToQuaternion({angle(random), pitch(random), angle(random)}, q);
        } else {
            q = {component(random), component(random), component(random), component(random)};
        }
        // The recipe holds for unit quaternions: the random ones are scaled to unit length first.
        Ori unit;
        ASSERT_TRUE(kest::legacy::unitOrientation(q, unit));
        // a and b are the recipe's float-rounded R00 and R10. Skipping every case where both are
        // within 1e-6 leaves only inputs far outside the recipe's 1e-16 gimbal test.
        const double a = static_cast<float>(2 * (unit.x * unit.x + unit.w * unit.w) - 1);
        const double b = static_cast<float>(2 * (unit.w * unit.z + unit.x * unit.y));
        if (std::fabs(a) < 1e-6 && std::fabs(b) < 1e-6)
            continue; // the gimbal band
        Rpy mine;
        // The generated q, not its unit copy, is passed, so any scaling done inside the call is
        // covered by the bit comparison too.
        ServiceInterface::quaternionToRPY(q, mine);
        const Rpy expected = recipe(unit);
        ASSERT_TRUE(sameBits(mine.rx, expected.rx) && sameBits(mine.ry, expected.ry) &&
                    sameBits(mine.rz, expected.rz))
            << q.w << " " << q.x << " " << q.y << " " << q.z;
    }
}

TEST(LegacyOrientation, MatrixToQuaternionCases)
{
    const struct
    {
        const char *name;
        Matrix m;
        Ori q;
    } rows[] = {
        {"identity", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0, 0}},
        {"half turn about z", {-1, 0, 0, 0, -1, 0, 0, 0, 1}, {0, 0, 0, 1}},
        {"half turn about x", {1, 0, 0, 0, -1, 0, 0, 0, -1}, {0, 1, 0, 0}},
        {"half turn about y", {-1, 0, 0, 0, 1, 0, 0, 0, -1}, {0, 0, 1, 0}},
        {"quarter turn about x", {1, 0, 0, 0, 0, -1, 0, 1, 0}, {std::sqrt(0.5), std::sqrt(0.5), 0, 0}},
        {"quarter turn about z, negative",
         {0, 1, 0, -1, 0, 0, 0, 0, 1},
         {std::sqrt(0.5), 0, 0, -std::sqrt(0.5)}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Ori q{9, 9, 9, 9};
        EXPECT_EQ(ServiceInterface::robotServiceOriMatrixToQuaternion(row.m.data(), q), 0);
        EXPECT_NEAR(q.w, row.q.w, 1e-15);
        EXPECT_NEAR(q.x, row.q.x, 1e-15);
        EXPECT_NEAR(q.y, row.q.y, 1e-15);
        EXPECT_NEAR(q.z, row.q.z, 1e-15);
    }

    // The matrix of a rotation gives that rotation back (up to the sign of the quaternion).
    const Rpy rpy{0.4, -1.1, 2.6};
    const Matrix m = matrixOf(rpy);
    Ori q;
    ServiceInterface::robotServiceOriMatrixToQuaternion(m.data(), q);
    Ori expected;
    ServiceInterface::RPYToQuaternion(rpy, expected);
    // q and -q are the same rotation, so the expected quaternion is flipped when its w has the
    // other sign.
    const double s = q.w * expected.w >= 0 ? 1.0 : -1.0;
    EXPECT_NEAR(q.w, s * expected.w, 1e-12);
    EXPECT_NEAR(q.x, s * expected.x, 1e-12);
    EXPECT_NEAR(q.y, s * expected.y, 1e-12);
    EXPECT_NEAR(q.z, s * expected.z, 1e-12);
}

TEST(LegacyOrientation, MatrixToQuaternionWithoutAResult)
{
    Matrix m = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    m[0] = std::numeric_limits<double>::quiet_NaN();
    Ori q{9, 8, 7, 6};
    // A NaN entry still returns 0 but writes nothing: q keeps its sentinel values.
    EXPECT_EQ(ServiceInterface::robotServiceOriMatrixToQuaternion(m.data(), q), 0);
    EXPECT_EQ(q.w, 9.0);
    EXPECT_EQ(q.z, 6.0);
    // A null matrix gives 10002, and q is again left as it was.
    EXPECT_EQ(ServiceInterface::robotServiceOriMatrixToQuaternion(nullptr, q), 10002);
    EXPECT_EQ(q.x, 8.0);
}
