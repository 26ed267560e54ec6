// The circle through three points and the fourth point of the arc.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kinematics_fixture.h"
#include "legacy/service/circle_points.h"

using namespace legacy_test;
using namespace ovra_robot_namespace;

namespace {

// A point at `degrees` on the circle of radius 0.5 about (0.1, 0.2, 0.3) in a tilted plane.
std::vector<double> onCircle(double degrees)
{
    // Converts to radians; u and v are orthonormal, so the point is the centre plus 0.5 times (cos
    // a·u + sin a·v), e.g. 90 degrees gives (0.1, 0.7, 0.3).
    const double a = degrees * kPi / 180.0;
    const double u[3] = {1 / std::sqrt(2.0), 0, 1 / std::sqrt(2.0)}; // angle 0
    const double v[3] = {0, 1, 0};
    std::vector<double> p = {0.1, 0.2, 0.3};
    for (int i = 0; i < 3; ++i)
        p[i] += 0.5 * (std::cos(a) * u[i] + std::sin(a) * v[i]);
    return p;
}

} // namespace

// The expected fourth point is the middle of the arc left once the arc from p1 through p2 to p3 is
// removed: angles 0, 60, 200 leave 200..360, whose middle is 280, while 0, 300, 200 runs the other
// way and leaves 0..200, whose middle is 100; points of six values use only their first three.
TEST(LegacyCirclePoints, FourthPointIsTheMiddleOfTheArcAwayFromTheSecond)
{
    const struct
    {
        const char *name;
        std::vector<double> p1, p2, p3, fourth;
        double tolerance;
    } rows[] = {
        {"unit circle", {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, 1e-6},
        {"points of six values",
         {1, 0, 0, 9, 9, 9},
         {0, 1, 0, 9, 9, 9},
         {-1, 0, 0, 9, 9, 9},
         {0, -1, 0},
         1e-6},
        {"second before the third", onCircle(0), onCircle(60), onCircle(200), onCircle(280), 1e-6},
        {"second after the third", onCircle(0), onCircle(300), onCircle(200), onCircle(100), 1e-6},
        {"third beyond a half turn", onCircle(0), onCircle(10), onCircle(90), onCircle(225), 1e-6},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ServiceInterface service;
        // The seeded 7 and 8 show the three coordinates are appended after the existing contents
        // rather than written over them.
        std::vector<double> result = {7.0, 8.0};
        ASSERT_TRUE(service.circleFourthPoint(row.p1, row.p2, row.p3, result));
        ASSERT_EQ(result.size(), 5u);
        EXPECT_EQ(result[0], 7.0);
        EXPECT_EQ(result[1], 8.0);
        // Only the appended coordinates are compared with the expected point.
        expectNear({result[2], result[3], result[4]}, row.fourth, row.tolerance);
    }
}

TEST(LegacyCirclePoints, CentreAndRadius)
{
    // Centre starts with one value so the check shows it ends up holding the three centre
    // coordinates.
    std::vector<double> centre = {9.0};
    double radius = 0.0;
    ASSERT_TRUE(
        kest::legacy::circleCentreAndRadius(onCircle(0), onCircle(60), onCircle(200), centre, radius));
    expectNear(centre, {0.1, 0.2, 0.3}, 1e-12);
    EXPECT_NEAR(radius, 0.5, 1e-12);
    ASSERT_TRUE(kest::legacy::circleCentreAndRadius({1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, centre, radius));
    expectNear(centre, {0, 0, 0}, 1e-15);
    EXPECT_NEAR(radius, 1.0, 1e-15);
}

// Degenerate input must return false and leave every output as it was: collinear or nearly
// collinear points, points that coincide within 1e-13, points with fewer than three values, and
// NaN.
TEST(LegacyCirclePoints, PointsThatMakeNoCircleWriteNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        const char *name;
        std::vector<double> p1, p2, p3;
    } rows[] = {
        {"on one line", {0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
        {"on one line, third between", {0, 0, 0}, {2, 2, 2}, {1, 1, 1}},
        {"nearly on one line", {0, 0, 0}, {1, 0, 0}, {2, 1e-12, 0}},
        {"nearly on one line, far out", {0, 0, 0}, {1, 1e-10, 0}, {-1, 0, 0}},
        {"second on the first", {1, 2, 3}, {1, 2, 3}, {0, 0, 0}},
        {"third on the first", {1, 2, 3}, {0, 0, 0}, {1, 2, 3}},
        {"second within 1e-13 of the first", {1, 2, 3}, {1 + 1e-13, 2, 3}, {0, 5, 0}},
        {"all three the same", {1, 1, 1}, {1, 1, 1}, {1, 1, 1}},
        {"point of two values", {0, 0, 0}, {1, 0}, {0, 1, 0}},
        {"empty point", {}, {1, 0, 0}, {0, 1, 0}},
        {"NaN", {0, 0, 0}, {nan, 0, 0}, {0, 1, 0}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ServiceInterface service;
        std::vector<double> result = {7.0, 8.0};
        EXPECT_FALSE(service.circleFourthPoint(row.p1, row.p2, row.p3, result));
        // The output still equals its seeded {7, 8}, so nothing was appended, not even partly.
        EXPECT_EQ(result, (std::vector<double>{7.0, 8.0}));
        std::vector<double> centre = {9.0};
        double radius = -1.0;
        EXPECT_FALSE(kest::legacy::circleCentreAndRadius(row.p1, row.p2, row.p3, centre, radius));
        EXPECT_EQ(centre, std::vector<double>{9.0});
        EXPECT_EQ(radius, -1.0);
    }
}
