/*
 * Checks the pose arithmetic on six-value lists (x, y, z, then roll, pitch and yaw about X, Y and
 * Z): conversion to and from Eigen affine transforms, inversion, composition, subtraction,
 * roll-pitch-yaw from a quaternion, and frames from three points. Expected values come either from
 * literal poses or from rotation matrices built independently with Eigen angle-axis products, so
 * the quaternion path under test is checked against plain matrix algebra. The comparison helpers
 * return gtest assertion results that print the poses at 17 digits on failure. Placements are
 * compared through matrices where angles may legitimately differ, and the random tests use fixed
 * seeds, so each run sees the same cases.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <Eigen/Geometry>

#include "legacy/service/pose_arithmetic.h"
#include "legacy_fixture.h"

namespace pose = ovra_robot_namespace::pose;

namespace {

using legacy_test::kInf;
using legacy_test::kNaN;

using Pose = std::vector<double>;

// The double closest to π/2; gimbal pitches are compared to it exactly.
const double kHalfPi = 1.5707963267948966;
// Six zeros: the identity pose, and what every operation returns for a list of the wrong size.
const Pose kZeros(6, 0.0);

// Rz(rz)*Ry(ry)*Rx(rx) from rotation matrices, independent of the quaternion path under test.
Eigen::Matrix3d rotationOf(const Pose &p)
{
    // The matrix product means yaw (p[5]) is applied last and roll (p[3]) first.
    return Eigen::AngleAxisd(p[5], Eigen::Vector3d::UnitZ()).toRotationMatrix() *
           Eigen::AngleAxisd(p[4], Eigen::Vector3d::UnitY()).toRotationMatrix() *
           Eigen::AngleAxisd(p[3], Eigen::Vector3d::UnitX()).toRotationMatrix();
}

Eigen::Vector3d translationOf(const Pose &p) { return Eigen::Vector3d(p[0], p[1], p[2]); }

std::string text(const Pose &p)
{
    std::ostringstream out;
    // 17 significant digits are enough for every double to print distinctly, so a failing value
    // shows its exact bits.
    out.precision(17);
    out << '[';
    for (std::size_t i = 0; i < p.size(); ++i)
        out << (i ? ", " : "") << p[i];
    out << ']';
    return out.str();
}

// Element by element within `tolerance`; NaN matches only NaN.
::testing::AssertionResult posesNear(const Pose &actual, const Pose &expected, double tolerance)
{
    // A size mismatch fails at once, and the loop stops at the first entry that differs.
    bool same = actual.size() == expected.size();
    for (std::size_t i = 0; same && i < actual.size(); ++i) {
        if (std::isnan(expected[i]))
            same = std::isnan(actual[i]);
        else
            same = std::abs(actual[i] - expected[i]) <= tolerance;
    }
    if (same)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << text(actual) << " is not " << text(expected) << " within " << tolerance;
}

// The same placement: translations and rotation matrices within `tolerance` (angles may differ by turns or
// trade roll for yaw at gimbal).
::testing::AssertionResult placementsNear(const Pose &actual, const Pose &expected, double tolerance)
{
    // Anything but six values on either side is a failure, before Eigen reads p[5].
    if (actual.size() != 6 || expected.size() != 6)
        return ::testing::AssertionFailure() << text(actual) << " or " << text(expected) << " is no pose";
    const double moved = (translationOf(actual) - translationOf(expected)).cwiseAbs().maxCoeff();
    // Comparing rotation matrices entry by entry accepts angle sets that differ by whole turns,
    // such as yaw π and yaw -π.
    const double turned = (rotationOf(actual) - rotationOf(expected)).cwiseAbs().maxCoeff();
    if (moved <= tolerance && turned <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << text(actual) << " is not the placement " << text(expected)
                                         << ": translation off by " << moved << ", rotation by " << turned;
}

template <class A, class B>
::testing::AssertionResult near(const Eigen::MatrixBase<A> &actual, const Eigen::MatrixBase<B> &expected,
                                double tolerance = 1e-12)
{
    // Both expressions must have the same shape. The test passes when no entry differs by more
    // than the tolerance, which defaults to 1e-12.
    const double off = (actual - expected).cwiseAbs().maxCoeff();
    if (off <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "off by " << off << ":\n" << actual << "\nexpected\n" << expected;
}

// Roll, pitch and yaw by the plain atan2/asin formulas, with no special case near gimbal.
Eigen::Vector3d plainRpy(const Eigen::Quaterniond &q)
{
    const double w = q.w();
    const double x = q.x();
    const double y = q.y();
    const double z = q.z();
    // For a unit quaternion, s is sin pitch.
    const double s = 2 * (w * y - z * x);
    // Rounding can push s a little past ±1. Taking ±kHalfPi there keeps pitch finite where asin
    // would give NaN.
    return Eigen::Vector3d(std::atan2(2 * (w * x + y * z), 1 - 2 * (x * x + y * y)),
                           std::abs(s) >= 1 ? std::copysign(kHalfPi, s) : std::asin(s),
                           std::atan2(2 * (w * z + x * y), 1 - 2 * (y * y + z * z)));
}

Eigen::Vector3d rpyOf(const Eigen::Quaterniond &q)
{
    Eigen::Vector3d rpy;
    // The three out-parameters are filled in the order roll, pitch, yaw.
    pose::rpyFromQuaternion(q, rpy[0], rpy[1], rpy[2]);
    return rpy;
}

// A named case: compute is called only inside the loop, and its result is compared with expected.
struct Row
{
    const char *name;
    std::function<Pose()> compute;
    Pose expected;
};

} // namespace

TEST(PoseArithmetic, ListsOfWrongSizeGiveSixZeros)
{
    const Pose p{1, 2, 3, 0.1, 0.2, 0.3};
    const Row rows[] = {
        {"invert five values",
         [] {
             return pose::invertPose({1, 2, 3, 4, 5});
         },
         kZeros},
        {"invert seven values",
         [] {
             return pose::invertPose({1, 2, 3, 4, 5, 6, 7});
         },
         kZeros},
        {"invert nothing", [] { return pose::invertPose({}); }, kZeros},
        {"compose with an empty second list", [&] { return pose::composePoses(p, {}); }, kZeros},
        {"compose with a short first list",
         [&] {
             return pose::composePoses({1, 2, 3}, p);
         },
         kZeros},
        {"subtract a long list",
         [&] {
             return pose::subtractPoses(p, {1, 2, 3, 4, 5, 6, 7});
         },
         kZeros},
        {"subtract from a short list", [&] { return pose::subtractPoses({1}, p); }, kZeros},
        {"transform of a short list is the identity",
         [] {
             // Three values do not make a pose, so the transform built from them converts back to
             // six zeros, as the identity does.
             return pose::transformToPose(pose::poseToTransform({1, 2, 3}));
         },
         kZeros},
    };
    for (const Row &row : rows)
        EXPECT_EQ(row.compute(), row.expected) << row.name;
}

TEST(PoseArithmetic, KnownResults)
{
    const Row rows[] = {
        {"identity to transform and back",
         [] { return pose::transformToPose(pose::poseToTransform(kZeros)); }, kZeros},
        {"identity transform", [] { return pose::transformToPose(Eigen::Affine3d::Identity()); }, kZeros},
        {"identity inverted", [] { return pose::invertPose(kZeros); }, kZeros},
        {"identities composed", [] { return pose::composePoses(kZeros, kZeros); }, kZeros},
        {"identities subtracted", [] { return pose::subtractPoses(kZeros, kZeros); }, kZeros},
        {"translations compose",
         [] {
             return pose::composePoses({1, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0});
         },
         {1, 1, 0, 0, 0, 0}},
        {"second pose in the first's frame",
         [] {
             // Composition expresses the second pose in the first's frame. The unit x step, turned
             // a quarter about z, becomes y = 1, and the yaw is kept.
             return pose::composePoses({0, 0, 0, 0, 0, kHalfPi}, {1, 0, 0, 0, 0, 0});
         },
         {0, 1, 0, 0, 0, kHalfPi}},
        {"difference is plain in translation and Ra*Rb^T in rotation",
         [] {
             // (1,2,3) − (1,1,1) gives (0,1,2), and Rz(0.5)·Rz(0.2)ᵀ = Rz(0.3).
             return pose::subtractPoses({1, 2, 3, 0, 0, 0.5}, {1, 1, 1, 0, 0, 0.2});
         },
         {0, 1, 2, 0, 0, 0.3}},
        {"inverse turns back and undoes the translation",
         [] {
             // The inverse translation is −Rᵀt: Rz(−π/2) maps (−1,−2,−3) to (−2,1,−3).
             return pose::invertPose({1, 2, 3, 0, 0, kHalfPi});
         },
         {-2, 1, -3, 0, 0, -kHalfPi}},
        {"inverse of a turn about x",
         [] {
             // Rx(−0.4) maps (0,0,−1) to (0, −sin 0.4, −cos 0.4).
             return pose::invertPose({0, 0, 1, 0.4, 0, 0});
         },
         {0, -std::sin(0.4), -std::cos(0.4), -0.4, 0, 0}},
    };
    for (const Row &row : rows)
        EXPECT_TRUE(posesNear(row.compute(), row.expected, 1e-12)) << row.name;
}

TEST(PoseArithmetic, PosesRoundTripThroughTransforms)
{
    // All pitches lie strictly inside ±π/2 and all angles inside (−π, π], so the angles must come
    // back themselves and not just an equivalent set.
    const Pose poses[] = {
        {0.5, -1.5, 2.25, 0.1, 0.2, 0.3},
        {-3, 0, 7, -2.9, 1.2, 3.1},
        {1e3, -1e-3, 0, 3.0, -1.5, -0.7},
        {0, 0, 0, -0.01, 0.01, -3.14},
    };
    for (const Pose &p : poses) {
        const Eigen::Affine3d t = pose::poseToTransform(p);
        // The rotation part may differ by rounding, but the translation and the bottom row
        // (0,0,0,1) must be exact.
        EXPECT_TRUE(near(t.linear(), rotationOf(p), 1e-15)) << text(p);
        EXPECT_EQ(t.translation(), translationOf(p)) << text(p);
        EXPECT_EQ(t.matrix().row(3), Eigen::RowVector4d(0, 0, 0, 1)) << text(p);
        EXPECT_TRUE(posesNear(pose::transformToPose(t), p, 1e-12)) << text(p);
    }
}

TEST(PoseArithmetic, ComposeInvertAndSubtractAgreeWithMatrices)
{
    const Pose poses[] = {
        {0.5, -1.5, 2.25, 0.1, 0.2, 0.3},
        {-3, 0, 7, -2.9, 1.2, 3.1},
        {10, 20, -30, 1.0, -0.4, -2.0},
        {0, 0, 0, 0, 0, 0},
    };
    for (const Pose &a : poses) {
        // Composing with the inverse in either order must give the identity placement; matrices
        // are compared so that roll, pitch and yaw may come back in any equivalent form.
        EXPECT_TRUE(placementsNear(pose::composePoses(a, pose::invertPose(a)), kZeros, 1e-12)) << text(a);
        EXPECT_TRUE(placementsNear(pose::composePoses(pose::invertPose(a), a), kZeros, 1e-12)) << text(a);
        EXPECT_TRUE(posesNear(pose::subtractPoses(a, a), kZeros, 1e-12)) << text(a);

        const Pose inverse = pose::invertPose(a);
        EXPECT_TRUE(near(rotationOf(inverse), rotationOf(a).transpose())) << text(a);
        // The inverse must carry Rᵀ and −Rᵀt.
        EXPECT_TRUE(near(translationOf(inverse), -(rotationOf(a).transpose() * translationOf(a)))) << text(a);

        for (const Pose &b : poses) {
            const Pose composed = pose::composePoses(a, b);
            EXPECT_TRUE(near(rotationOf(composed), rotationOf(a) * rotationOf(b)))
                << text(a) << " then " << text(b);
            // Composition: Ra·Rb for the rotation and Ra·tb + ta for the position.
            EXPECT_TRUE(near(translationOf(composed), rotationOf(a) * translationOf(b) + translationOf(a)))
                << text(a) << " then " << text(b);

            const Pose difference = pose::subtractPoses(a, b);
            // Subtraction is not the inverse composition: its rotation is Ra·Rbᵀ, while its
            // translation is a plain exact difference.
            EXPECT_TRUE(near(rotationOf(difference), rotationOf(a) * rotationOf(b).transpose()))
                << text(a) << " minus " << text(b);
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(difference[i], a[i] - b[i]) << text(a) << " minus " << text(b);
        }
    }
}

TEST(PoseArithmetic, PitchJustBeyondOneIsExactlyHalfPi)
{
    // 0.7071067811865476 squared rounds up, so s = 2*(w*y - z*x) comes out as 1.0000000000000002: asin
    // alone would give NaN.
    const double h = 0.7071067811865476;
    const struct
    {
        Eigen::Quaterniond q;
        double s;
        double pitch;
    } rows[] = {
        {Eigen::Quaterniond(h, 0, h, 0), 1.0000000000000002, kHalfPi},
        {Eigen::Quaterniond(h, 0, -h, 0), -1.0000000000000002, -kHalfPi},
        {Eigen::Quaterniond(0, -h, 0, h), 1.0000000000000002, kHalfPi},
    };
    for (const auto &row : rows) {
        // Confirms the premise before the call: if s were not past ±1, the row would test nothing.
        ASSERT_EQ(2 * (row.q.w() * row.q.y() - row.q.z() * row.q.x()), row.s);
        const Eigen::Vector3d rpy = rpyOf(row.q);
        EXPECT_EQ(rpy[1], row.pitch) << row.q.coeffs().transpose();
        EXPECT_TRUE(rpy.allFinite()) << row.q.coeffs().transpose();
    }
}

TEST(PoseArithmetic, GimbalPosesRoundTripAsRotations)
{
    // Exactly ±π/2 and 1e-7 inside it: both must be reported as gimbal.
    const double pitches[] = {kHalfPi, -kHalfPi, kHalfPi - 1e-7, -kHalfPi + 1e-7};
    const double rollYaw[][2] = {
        {1.0, -0.5}, {0, 0}, {0.3, 0.3}, {-2.0, 1.0}, {3.0, -3.0}, {0, 2.5}, {-1.2, 0}, {2.9, 2.8},
    };
    for (const double pitch : pitches) {
        for (const auto &ry : rollYaw) {
            const Pose p{0.1, -0.2, 0.3, ry[0], pitch, ry[1]};
            // The pose goes through a transform and back.
            const Pose back = pose::transformToPose(pose::poseToTransform(p));
            EXPECT_TRUE(placementsNear(back, p, 1e-6)) << text(p);
            // Even 1e-7 from ±π/2, pitch comes back exactly ±kHalfPi with yaw exactly 0, so the
            // whole turn about the shared axis is in roll.
            EXPECT_EQ(back[4], std::copysign(kHalfPi, pitch)) << text(p);
            EXPECT_EQ(back[5], 0.0) << text(p);

            // The quaternion is built straight from angle-axis products, so rpyFromQuaternion is
            // checked on its own at gimbal as well.
            const Eigen::Quaterniond q = Eigen::AngleAxisd(ry[1], Eigen::Vector3d::UnitZ()) *
                                         Eigen::AngleAxisd(pitch, Eigen::Vector3d::UnitY()) *
                                         Eigen::AngleAxisd(ry[0], Eigen::Vector3d::UnitX());
            const Eigen::Vector3d rpy = rpyOf(q);
            EXPECT_TRUE(placementsNear({0.1, -0.2, 0.3, rpy[0], rpy[1], rpy[2]}, p, 1e-6)) << text(p);
            // Once reported, a gimbal pose reproduces itself to rounding.
            EXPECT_TRUE(placementsNear(pose::transformToPose(pose::poseToTransform(back)), back, 1e-14))
                << text(p);
        }
    }
}

TEST(PoseArithmetic, AwayFromGimbalTheAnglesAreThePlainFormulas)
{
    // The seed is fixed; every fourth pitch is moved to within 1e-5 to 1e-3 of ±π/2, keeping the
    // sign drawn.
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> angle(-legacy_test::kPi, legacy_test::kPi);
    std::uniform_real_distribution<double> pitch(-kHalfPi + 1e-3, kHalfPi - 1e-3);
    std::uniform_real_distribution<double> nearGimbal(1e-5, 1e-3); // still outside the 1e-12 band of s
    std::uniform_real_distribution<double> coordinate(-2, 2);

    int differing = 0;
    std::string first;
    for (int i = 0; i < 10000; ++i) {
        double ry = pitch(random);
        if (i % 4 == 0)
            ry = std::copysign(kHalfPi - nearGimbal(random), ry);
        const double x = coordinate(random);
        const double y = coordinate(random);
        const double z = coordinate(random);
        const double rx = angle(random);
        const double rz = angle(random);
        const Pose p{x, y, z, rx, ry, rz};
        const Eigen::Affine3d t = pose::poseToTransform(p);
        // Both rpyOf and transformToPose must equal the plain formulas bit for bit on this
        // quaternion. Only the first differing pose is kept, to keep the failure message short.
        const Eigen::Quaterniond q(t.rotation());
        const Eigen::Vector3d plain = plainRpy(q);
        const Pose back = pose::transformToPose(t);
        if (rpyOf(q) != plain || Eigen::Vector3d(back[3], back[4], back[5]) != plain) {
            if (differing++ == 0)
                first = text(p);
        }
    }
    EXPECT_EQ(differing, 0) << "first at " << first;
}

TEST(PoseArithmetic, NonFiniteRotationGivesSixNaN)
{
    const Pose nan6(6, kNaN);
    // Starts from a valid transform and spoils one entry of its rotation part.
    const auto withLinear = [](int row, int column, double value) {
        Eigen::Affine3d t = pose::poseToTransform({1, 2, 3, 0.1, 0.2, 0.3});
        t.linear()(row, column) = value;
        return t;
    };
    // Any non-finite value in a rotation gives NaN in all six outputs, whichever operation meets
    // it.
    const Row rows[] = {
        {"NaN in the linear part", [&] { return pose::transformToPose(withLinear(0, 0, kNaN)); }, nan6},
        {"infinity in the linear part", [&] { return pose::transformToPose(withLinear(2, 1, kInf)); }, nan6},
        {"minus infinity in the linear part", [&] { return pose::transformToPose(withLinear(1, 2, -kInf)); },
         nan6},
        {"NaN angle composed",
         [] {
             return pose::composePoses({1, 2, 3, kNaN, 0, 0}, {1, 0, 0, 0, 0, 0});
         },
         nan6},
        {"infinite angle inverted",
         [] {
             return pose::invertPose({1, 2, 3, 0, kInf, 0});
         },
         nan6},
        {"NaN angle subtracted",
         [] {
             return pose::subtractPoses({1, 2, 3, 0, 0, 0}, {0, 0, 0, 0, 0, kNaN});
         },
         nan6},
        {"infinite angle subtracted from",
         [] {
             return pose::subtractPoses({1, 2, 3, kInf, 0, 0}, kZeros);
         },
         nan6},
        {"NaN translation leaves the rotation",
         [] {
             // A NaN only in the translation stays in its own slot: the rotation and the other
             // coordinates still come back.
             return pose::transformToPose(pose::poseToTransform({kNaN, 2, 3, 0, 0, 0.5}));
         },
         {kNaN, 2, 3, 0, 0, 0.5}},
    };
    for (const Row &row : rows)
        EXPECT_TRUE(posesNear(row.compute(), row.expected, 1e-12)) << row.name;
}

TEST(PoseArithmetic, FrameFromThreePoints)
{
    // The sentinel shows that a call returning false leaves the frame unwritten.
    const Pose sentinel{9, 9, 9, 9, 9, 9};
    const Pose o{0, 0, 0, 0, 0, 0};
    const Pose ex{1, 0, 0, 0, 0, 0};
    const Pose ey{0, 1, 0, 0, 0, 0};
    const struct
    {
        const char *name;
        std::vector<Pose> points;
        int ordering;
        bool built;
        Pose expected;
    } rows[] = {
        {"unit axes, ordering 0", {o, ex, ey}, 0, true, kZeros},
        {"unit axes, ordering 2", {o, ex, ey}, 2, true, {0, 0, 0, kHalfPi, 0, kHalfPi}},
        {"third point only in the plane", {o, {2, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}}, 0, true, kZeros},
        {"origin at the first point",
         {{1, 2, 3, 0, 0, 0}, {1, 3, 3, 0, 0, 0}, {0, 2, 3, 0, 0, 0}},
         0,
         true,
         {1, 2, 3, 0, 0, kHalfPi}},
        {"points on one line", {o, ex, {2, 0, 0, 0, 0, 0}}, 0, false, sentinel},
        {"a point of five values", {o, ex, {0, 1, 0, 0, 0}}, 0, false, sentinel},
        {"second point on the first", {o, o, ey}, 0, false, sentinel},
        {"third point on the first", {ex, ey, ex}, 0, false, sentinel},
        {"two points", {o, ex}, 0, false, sentinel},
        {"four points", {o, ex, ey, ey}, 0, false, sentinel},
        {"ordering 6", {o, ex, ey}, 6, false, sentinel},
        {"ordering -1", {o, ex, ey}, -1, false, sentinel},
        {"a NaN coordinate", {o, ex, {0, kNaN, 0, 0, 0, 0}}, 0, true, Pose(6, kNaN)},
    };
    for (const auto &row : rows) {
        Pose frame = sentinel;
        EXPECT_EQ(pose::frameFromThreePoints(row.points, row.ordering, frame), row.built) << row.name;
        EXPECT_TRUE(posesNear(frame, row.expected, 1e-12)) << row.name;
    }
}

TEST(PoseArithmetic, FrameOrderingsPickColumnsAndLeftHandedOnesTurnTheirNormal)
{
    const std::vector<Pose> points{{1, -2, 0.5, 0, 0, 0}, {2, 0, 1, 0, 0, 0}, {0, 1, 3, 0, 0, 0}};
    const Eigen::Vector3d p0(1, -2, 0.5);
    const Eigen::Vector3d x = (Eigen::Vector3d(2, 0, 1) - p0).normalized();
    // z is normal to the plane of the three points and y = z × x, so x, y, z are right-handed and
    // orthonormal.
    const Eigen::Vector3d z = x.cross((Eigen::Vector3d(0, 1, 3) - p0).normalized()).normalized();
    const Eigen::Vector3d y = z.cross(x);
    // Each ordering lists which axis fills each column. Even orderings are cyclic and so
    // right-handed; odd orderings swap two axes and have determinant −1.
    const Eigen::Vector3d columns[6][3] = {{x, y, z}, {x, z, y}, {y, z, x}, {y, x, z}, {z, x, y}, {z, y, x}};

    for (int ordering = 0; ordering < 6; ++ordering) {
        Eigen::Matrix3d m;
        m << columns[ordering][0], columns[ordering][1], columns[ordering][2];
        Pose frame;
        ASSERT_TRUE(pose::frameFromThreePoints(points, ordering, frame)) << ordering;
        EXPECT_TRUE(posesNear({frame[0], frame[1], frame[2]}, {p0.x(), p0.y(), p0.z()}, 1e-15)) << ordering;
        const Eigen::Matrix3d r = rotationOf(frame);
        if (ordering % 2 == 0) {
            EXPECT_TRUE(near(r, m)) << ordering;
            continue;
        }
        // A left-handed frame: its rotation differs from the frame by one mirror,
        // R^T*M = V*diag(1, 1, -1)*V^T, which is symmetric with eigenvalues 1, 1, -1 ...
        ASSERT_NEAR(m.determinant(), -1, 1e-12) << ordering;
        // A reflection R^T·M that is symmetric with trace 1 and determinant −1 has eigenvalues 1,
        // 1 and −1.
        const Eigen::Matrix3d mirror = r.transpose() * m;
        EXPECT_TRUE(near(mirror, mirror.transpose())) << ordering;
        EXPECT_NEAR(mirror.trace(), 1, 1e-12) << ordering;
        EXPECT_NEAR(mirror.determinant(), -1, 1e-12) << ordering;
        // ... and that mirror is the normal's: X and Y keep their places, Z is turned round.
        Eigen::Matrix3d turned = m;
        // Exact == works here because the columns are copies of the same vectors; negating z makes
        // the matrix a rotation again.
        for (int c = 0; c < 3; ++c)
            if (columns[ordering][c] == z)
                turned.col(c) = -z;
        EXPECT_TRUE(near(r, turned)) << ordering;
    }
}

TEST(PoseArithmetic, FramesStayPutWhenThePointsMoveByRounding)
{
    // A mirror has no one nearest rotation: a frame taken as one would swing by a half or a
    // quarter turn when the points move by far less than any measurement could tell.
    const std::vector<Pose> points{
        {0.4, -0.2, 0.5, 0, 0, 0}, {0.45, 0.1, 0.6, 0, 0, 0}, {0.1, 0.05, 0.55, 0, 0, 0}};
    std::mt19937_64 random(33);
    // Nudges of up to 1e-12 on each coordinate are far below any measurement.
    std::uniform_real_distribution<double> nudge(-1e-12, 1e-12);
    for (int ordering = 0; ordering < 6; ++ordering) {
        Pose reference;
        ASSERT_TRUE(pose::frameFromThreePoints(points, ordering, reference)) << ordering;
        // Left-handed orderings too must give a proper rotation, with determinant 1.
        EXPECT_NEAR(rotationOf(reference).determinant(), 1.0, 1e-12) << ordering;
        for (int trial = 0; trial < 300; ++trial) {
            std::vector<Pose> moved = points;
            for (auto &point : moved)
                for (int i = 0; i < 3; ++i)
                    point[i] += nudge(random);
            Pose frame;
            ASSERT_TRUE(pose::frameFromThreePoints(moved, ordering, frame)) << ordering;
            // The frame may move only by about the nudge, never by a half or quarter turn.
            ASSERT_TRUE(placementsNear(frame, reference, 1e-10))
                << "ordering " << ordering << ", trial " << trial;
        }
        // Copies of the same points (each in memory of its own) give the same frame.
        for (int copy = 0; copy < 300; ++copy) {
            // Copies of identical values must give the frame to within 1e-14, wherever each copy
            // lies in memory.
            const std::vector<Pose> same = points;
            Pose frame;
            ASSERT_TRUE(pose::frameFromThreePoints(same, ordering, frame));
            ASSERT_TRUE(placementsNear(frame, reference, 1e-14))
                << "ordering " << ordering << ", copy " << copy;
        }
    }
}
