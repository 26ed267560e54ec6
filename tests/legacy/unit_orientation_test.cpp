// Orientations that are not exactly unit: scaled to unit length before they become angles, and
// never sent to the controller when they are no rotation at all (zero, NaN, infinite).

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "legacy/service/kinematics.h"
#include "moves_fixture.h"
#include "ovra_sdk/legacy/capi.h"

using namespace legacy_test;
using namespace ovra_robot_namespace;

namespace unit_orientation_test {
namespace {

// Rotations away from gimbal and from the half turn, where each angle is a smooth function.
const Rpy kRotations[] = {{0.1, 0.2, 0.3}, {-2.5, 1.2, 3.0}, {1.0, -0.3, -2.1}, {0.0, 0.0, 0.5}};

// Lengths an application's quaternion may have: typed or rounded (1 +- 1e-7), drifted (1.001,
// 1.01), or plainly not unit (0.5, 2, and very long or very short: the squares of the last two
// leave the double range).
const double kScales[] = {1 + 1e-7, 1 - 1e-7, 1.001, 1.01, 0.5, 2.0, 1e150, 1e-150, 1e200, 1e-200};

// Quaternions that are no rotation at all.
const Ori kNoRotations[] = {
    {0, 0, 0, 0}, {kNaN, 0, 0, 0}, {1, kInf, 0, 0}, {0, 0, -kInf, 0}, {kNaN, kNaN, kNaN, kNaN}};

// Multiplies every component by s, which keeps the rotation for any finite nonzero s and makes the
// length s times the original. For example, {0, 0.6, 0, -0.8} scaled by 5 becomes {0, 3, 0, -4},
// whose length is 5.
Ori scaled(const Ori &q, double s) { return Ori{q.w * s, q.x * s, q.y * s, q.z * s}; }

// Gives the reference quaternion for a set of angles, built by the service's own RPYToQuaternion.
// Each test scales this quaternion and compares the result against it.
Ori unitOf(const Rpy &rpy)
{
    // Zero-initialised, so any component RPYToQuaternion does not write stays 0 rather than
    // indeterminate.
    Ori q{};
    ServiceInterface::RPYToQuaternion(rpy, q);
    return q;
}

// Single-precision angles: one unit in the last place of an angle up to pi, after its trip
// through degrees.
constexpr double kSingle = 3e-7;

// Compares each angle within kSingle rather than exactly, because a scaled quaternion rounds
// differently on its way to angles.
void expectSameAngles(const Rpy &actual, const Rpy &expected)
{
    EXPECT_NEAR(actual.rx, expected.rx, kSingle);
    EXPECT_NEAR(actual.ry, expected.ry, kSingle);
    EXPECT_NEAR(actual.rz, expected.rz, kSingle);
}

// A quaternion that is no rotation must turn all three angles into NaN. Callers prefill 9, so an
// output left unwritten also fails here.
void expectNoAngles(const Rpy &rpy)
{
    EXPECT_TRUE(std::isnan(rpy.rx));
    EXPECT_TRUE(std::isnan(rpy.ry));
    EXPECT_TRUE(std::isnan(rpy.rz));
}

// Formats w, x, y, z as one vector for SCOPED_TRACE, so a failing loop pass names its input.
std::string text(const Ori &q) { return testing::PrintToString(std::vector<double>{q.w, q.x, q.y, q.z}); }

} // namespace

TEST(LegacyUnitOrientation, ScalesToUnitLengthAndKeepsUnitOnesBitForBit)
{
    for (const Rpy &rpy : kRotations) {
        const Ori unit = unitOf(rpy);
        // Prefilled with 9s, so a call that reports success without writing fails the memcmp
        // below.
        Ori kept{9, 9, 9, 9};
        ASSERT_TRUE(kest::legacy::unitOrientation(unit, kept));
        // memcmp compares bytes, so even a last-bit rounding or a changed sign of zero would fail.
        // This is stricter than comparing values.
        EXPECT_EQ(std::memcmp(&kept, &unit, sizeof unit), 0) << "a unit quaternion keeps every bit";
        for (const double s : kScales) {
            SCOPED_TRACE(testing::Message() << "scale " << s);
            Ori q{9, 9, 9, 9};
            ASSERT_TRUE(kest::legacy::unitOrientation(scaled(unit, s), q));
            // This must hold for 1e200 and 1e-200 too. Their squared components overflow to
            // infinity or underflow to zero, so a plain sum of squares would give no usable
            // length.
            EXPECT_NEAR(std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z), 1.0, 1e-15);
            // Checks the components, not only the length. The negated quaternion is the same
            // rotation but fails here, so the sign must be kept.
            expectNear(valuesOf(q), valuesOf(unit), 1e-15);
        }
    }
    Ori q{};
    // A 3-4-5 example: the length is 5, so 3/5 = 0.6 and -4/5 = -0.8. The result is compared
    // exactly.
    ASSERT_TRUE(kest::legacy::unitOrientation(Ori{0, 3, 0, -4}, q));
    EXPECT_EQ(valuesOf(q), (std::vector<double>{0, 0.6, 0, -0.8}));
    for (const Ori &none : kNoRotations) {
        SCOPED_TRACE(text(none));
        // Prefilled so the refusal can be seen to leave the output exactly as it was.
        Ori untouched{9, 8, 7, 6};
        EXPECT_FALSE(kest::legacy::unitOrientation(none, untouched));
        EXPECT_EQ(valuesOf(untouched), (std::vector<double>{9, 8, 7, 6}));
        // isRotation must agree with unitOrientation's refusal for every input that is no
        // rotation.
        EXPECT_FALSE(kest::legacy::isRotation(none));
    }
}

TEST(LegacyUnitOrientation, QuaternionToRpyOfAnyLengthGivesItsRotationsAngles)
{
    for (const Rpy &rpy : kRotations) {
        Rpy expected{};
        // Reference angles come from the unscaled unit quaternion. Its return code is asserted, so
        // the scale loop compares against a known-good conversion.
        ASSERT_EQ(ServiceInterface::quaternionToRPY(unitOf(rpy), expected), 0);
        for (const double s : kScales) {
            SCOPED_TRACE(testing::Message() << "scale " << s << " of " << text(unitOf(rpy)));
            // Prefilled with 9s, so angles the call fails to write show up in the comparison.
            Rpy angles{9, 9, 9};
            EXPECT_EQ(ServiceInterface::quaternionToRPY(scaled(unitOf(rpy), s), angles), 0);
            expectSameAngles(angles, expected);
        }
    }
    for (const Ori &none : kNoRotations) {
        SCOPED_TRACE(text(none));
        Rpy angles{9, 9, 9};
        // The return stays 0 even for no rotation. The refusal shows only in the values, which
        // must all be NaN.
        EXPECT_EQ(ServiceInterface::quaternionToRPY(none, angles), 0);
        expectNoAngles(angles);
    }
}

TEST(LegacyUnitOrientation, TheFlatConversionScalesToo)
{
    // Starts at -1. rs_create_context must return 0 and fill it before the conversions below use
    // it.
    std::int16_t handle = -1;
    ASSERT_EQ(rs_create_context(&handle), 0);
    for (const Rpy &rpy : kRotations) {
        Rpy expected{};
        // Return code not checked here; the previous test asserts it for the same inputs.
        ServiceInterface::quaternionToRPY(unitOf(rpy), expected);
        for (const double s : kScales) {
            SCOPED_TRACE(testing::Message() << "scale " << s);
            const Ori q = scaled(unitOf(rpy), s);
            // Copied into the flat struct field by field in w, x, y, z order.
            const rs_Ori ori{q.w, q.x, q.y, q.z};
            rs_Rpy angles{9, 9, 9};
            EXPECT_EQ(rs_quaternion_to_rpy(handle, &ori, &angles), 0);
            expectSameAngles(Rpy{angles.rx, angles.ry, angles.rz}, expected);
        }
    }
    for (const Ori &none : kNoRotations) {
        const rs_Ori ori{none.w, none.x, none.y, none.z};
        rs_Rpy angles{9, 9, 9};
        // Same behaviour as the member function: code 0 with NaN angles.
        EXPECT_EQ(rs_quaternion_to_rpy(handle, &ori, &angles), 0);
        expectNoAngles(Rpy{angles.rx, angles.ry, angles.rz});
    }
    // The handle is released with the same handle that was created, using the function name as the
    // C API spells it.
    EXPECT_EQ(rs_destory_context(handle), 0);
}

TEST(LegacyUnitOrientation, TheAxisOfAUserFrameTurnsByTheRotationWhateverTheLength)
{
    ServiceInterface service;
    // An arbitrary axis that is not unit length; only its turning is compared.
    const double axis[3] = {0.1, -0.2, 0.3};
    for (const Rpy &rpy : kRotations) {
        double expected[3] = {};
        // The turned axis for the unit quaternion, used as the reference for every scale.
        ASSERT_EQ(service.robotServiceGetRotateAxisUserToBase(unitOf(rpy), axis, expected), 0);
        for (const double s : kScales) {
            SCOPED_TRACE(testing::Message() << "scale " << s << " of " << text(unitOf(rpy)));
            double turned[3] = {9, 9, 9};
            EXPECT_EQ(service.robotServiceGetRotateAxisUserToBase(scaled(unitOf(rpy), s), axis, turned), 0);
            // Tolerance 1e-15, so the scaled quaternion must turn the axis to within rounding of
            // the unit one.
            expectNear({turned[0], turned[1], turned[2]}, {expected[0], expected[1], expected[2]}, 1e-15);
        }
    }
    for (const Ori &none : kNoRotations) {
        SCOPED_TRACE(text(none));
        double untouched[3] = {9, 8, 7};
        // Unlike quaternionToRPY, this returns 10002 for no rotation and leaves the output at 9,
        // 8, 7.
        EXPECT_EQ(service.robotServiceGetRotateAxisUserToBase(none, axis, untouched), 10002);
        EXPECT_EQ((std::vector<double>{untouched[0], untouched[1], untouched[2]}),
                  (std::vector<double>{9, 8, 7}));
    }
}

TEST(LegacyUnitOrientation, AMoveSendsTheOffsetOfTheRotationWhateverTheLength)
{
    // The relative move sends its offset through the controller's path offset: the offset of a
    // scaled quaternion is that of its unit one.
    const CoordCalibrateByJointAngleAndTool noFrame{}; // equal points: the plain offset
    // Builds a fresh fixture for each call, so the request count starts at zero. It returns an
    // empty vector when nothing was sent, otherwise the "offset" parameter of the last kOffsetSet
    // request. The service's return code is passed back through result.
    const auto offsetSent = [&](const Ori &orientation, int &result) {
        MovesFixture f;
        MoveRelative relative{};
        relative.position_offset[0] = 0.01f;
        relative.orientation_offset = orientation;
        result = f.service.robotMoveLineToTargetPositionByRelative(noFrame, relative, false);
        return f.rpc().requestCount() == 0
                   ? std::vector<double>()
                   : f.rpc().last(kOffsetSet).params.at("offset").get<std::vector<double>>();
    };
    // Only two rotations are used, since each scale runs a whole fixture.
    for (const Rpy &rpy : {kRotations[0], kRotations[2]}) {
        int result = -1;
        const auto expected = offsetSent(unitOf(rpy), result);
        ASSERT_EQ(result, 0);
        // The reference offset must hold six values; each scaled run is compared against all of
        // them.
        ASSERT_EQ(expected.size(), 6u);
        // Uses the moderate scales only; the extreme lengths of kScales are not sent through a
        // move here.
        for (const double s : {1 + 1e-7, 1 - 1e-7, 1.001, 1.01, 0.5}) {
            SCOPED_TRACE(testing::Message() << "scale " << s);
            const auto sent = offsetSent(scaled(unitOf(rpy), s), result);
            EXPECT_EQ(result, 0);
            // Compared within kSingle rather than exactly, since the scaled quaternion rounds
            // differently.
            expectNear(sent, expected, kSingle);
        }
    }
    for (const Ori &none : kNoRotations) {
        SCOPED_TRACE(text(none));
        int result = -1;
        // An empty vector means requestCount was zero, so nothing reached the controller.
        EXPECT_EQ(offsetSent(none, result), std::vector<double>()) << "nothing sent";
        EXPECT_EQ(result, 10002);
    }
}

TEST(LegacyUnitOrientation, EveryOperationThatWouldSendNoRotationRefusesWithNothingSent)
{
    using Operation = std::function<int(MovesFixture &, const Ori &)>;
    const double joints[6] = {0.1, -0.4, 0.8, -0.3, 0.5, 0.2};
    // A tool offset 0.2 along z whose orientation is the one under test.
    const auto tool = [](const Ori &o) { return ToolInEndDesc{{0, 0, 0.2}, o}; };
    // Fixed position and joints, so only the orientation differs between calls.
    const auto wayPoint = [&](const Ori &o) {
        wayPoint_S w{};
        w.position = Pos{0.3, 0.1, 0.4};
        w.orientation = o;
        std::copy(std::begin(joints), std::end(joints), w.joint_angles);
        return w;
    };
    // enabled is set, so the offset is one the service would apply.
    const auto relative = [](const Ori &o) {
        MoveRelative m{};
        m.enabled = true;
        m.position_offset[2] = 0.01f;
        m.orientation_offset = o;
        return m;
    };
    // Limits are nonzero, and the profile's own tool gets w = 1. This makes the relative offset
    // the only bad orientation in the profile.
    const auto profile = [&](const Ori &o) {
        MoveProfile_t p{};
        std::fill(std::begin(p.joint_max_acc), std::end(p.joint_max_acc), 1.0);
        std::fill(std::begin(p.joint_max_velc), std::end(p.joint_max_velc), 1.0);
        p.end_max_line_acc = 0.5;
        p.end_max_line_velc = 0.5;
        p.relative_move = relative(o);
        p.tool.orientation.w = 1.0;
        return p;
    };
    // The identity quaternion fills every orientation slot except the one under test, so a row can
    // fail only because of o.
    const Ori unit{1, 0, 0, 0};
    CoordCalibrateByJointAngleAndTool base{};
    CoordCalibrateByJointAngleAndTool user{};
    // Frame type 2 is the type the user-frame tests accept; points 0.1 apart per point give a
    // distinct set.
    user.frame_type = 2;
    for (int p = 0; p < 3; ++p)
        for (int j = 0; j < 6; ++j)
            user.calibration_points[p][j] = 0.1 * p + 0.05 * j;
    user.tool.orientation = unit;
    const Pos target{0.3, 0.1, 0.4};

    const struct
    {
        const char *name;
        Operation call;
    } rows[] = {
        {"inverse kinematics",
         [&](MovesFixture &f, const Ori &o) {
             wayPoint_S w{};
             return f.service.robotServiceRobotIk(joints, target, o, w);
         }},
        {"inverse kinematics, all solutions",
         [&](MovesFixture &f, const Ori &o) {
             std::vector<wayPoint_S> all;
             return f.service.robotServiceRobotIk(target, o, all);
         }},
        {"target way point: the source's orientation, base frame",
         [&](MovesFixture &f, const Ori &o) {
             wayPoint_S w{};
             return f.service.getTargetWaypointByPosition(wayPoint(o), base, target, tool(unit), w);
         }},
        {"target way point: the source's orientation, user frame",
         [&](MovesFixture &f, const Ori &o) {
             wayPoint_S w{};
             return f.service.getTargetWaypointByPosition(wayPoint(o), user, target, tool(unit), w);
         }},
        {"target way point: the tool's orientation, base frame",
         [&](MovesFixture &f, const Ori &o) {
             wayPoint_S w{};
             return f.service.getTargetWaypointByPosition(wayPoint(unit), base, target, tool(o), w);
         }},
        {"target way point: the tool's orientation, user frame",
         [&](MovesFixture &f, const Ori &o) {
             wayPoint_S w{};
             return f.service.getTargetWaypointByPosition(wayPoint(unit), user, target, tool(o), w);
         }},
        {"joint angles keeping the current orientation",
         [&](MovesFixture &f, const Ori &o) {
             wayPoint_S w{};
             return f.service.getJointAngleByTargetPositionKeepCurrentOri(user, target, tool(o), w);
         }},
        {"joint angles keeping the current orientation, as angles",
         [&](MovesFixture &f, const Ori &o) {
             double q[6] = {};
             return f.service.getJointAngleByTargetPositionKeepCurrentOri(base, target, tool(o), q);
         }},
        {"line to a target position",
         [&](MovesFixture &f, const Ori &o) {
             return f.service.robotMoveLineToTargetPosition(base, target, tool(o), true);
         }},
        {"joint move to a target position",
         [&](MovesFixture &f, const Ori &o) {
             return f.service.robotMoveJointToTargetPosition(user, target, tool(o), false);
         }},
        {"base to user frame",
         [&](MovesFixture &f, const Ori &o) {
             Pos p{};
             Ori q{};
             return f.service.baseToUserCoordinate(target, o, user, tool(unit), p, q);
         }},
        {"user to base frame",
         [&](MovesFixture &f, const Ori &o) {
             Pos p{};
             Ori q{};
             return f.service.userToBaseCoordinate(target, unit, user, tool(o), p, q);
         }},
        {"line by a relative offset",
         [&](MovesFixture &f, const Ori &o) {
             return f.service.robotMoveLineToTargetPositionByRelative(user, relative(o), true);
         }},
        {"joints by a relative offset",
         [&](MovesFixture &f, const Ori &o) {
             return f.service.robotMoveJointToTargetPositionByRelative(user, relative(o), false);
         }},
        {"joint move with the global offset",
         [&](MovesFixture &f, const Ori &o) {
             // The setter's return is not checked; the row passes only if the move that follows
             // returns 10002 and nothing is sent.
             f.service.robotServiceSetMoveRelativeParam(relative(o));
             return f.service.robotServiceJointMove(wayPoint(unit), true);
         }},
        {"line move with the global offset",
         [&](MovesFixture &f, const Ori &o) {
             f.service.robotServiceSetMoveRelativeParam(relative(o), user);
             return f.service.robotServiceLineMove(joints, false);
         }},
        {"joint move with a profile's offset",
         [&](MovesFixture &f, const Ori &o) {
             return f.service.robotServiceJointMove(profile(o), joints, true);
         }},
        {"joint move with a profile, the global offset",
         [&](MovesFixture &f, const Ori &o) {
             f.service.robotServiceSetMoveRelativeParam(relative(o));
             return f.service.robotServiceJointMove(profile(unit), joints, false);
         }},
        {"line move with a profile's offset",
         [&](MovesFixture &f, const Ori &o) {
             return f.service.robotServiceLineMove(profile(o), joints, true);
         }},
        {"tool calibration, one list",
         [&](MovesFixture &f, const Ori &o) {
             ToolInEndDesc t{};
             // The bad orientation sits in the third of three points.
             return f.service.robotServiceToolCalibration({wayPoint(unit), wayPoint(unit), wayPoint(o)}, 'x',
                                                          t);
         }},
        {"tool calibration, two lists",
         [&](MovesFixture &f, const Ori &o) {
             ToolInEndDesc t{};
             const std::vector<wayPoint_S> points = {wayPoint(unit), wayPoint(unit), wayPoint(unit)};
             // The 0 is cast to the method enum; the bad orientation is in the first point of the
             // second list.
             return f.service.robotServiceToolCalibration(points, {wayPoint(o), wayPoint(unit)},
                                                          ToolKinematicsOriCalibrateMathod(0), t);
         }},
        {"tool kinematics",
         [&](MovesFixture &f, const Ori &o) {
             return f.service.robotServiceSetToolKinematicsParam(tool(o));
         }},
        {"track of lines",
         [&](MovesFixture &f, const Ori &o) {
             // The bad point comes second here and first in the arc row, so both positions in a
             // track are covered.
             f.service.robotServiceAddGlobalWayPoint(wayPoint(unit));
             f.service.robotServiceAddGlobalWayPoint(wayPoint(o));
             return f.service.robotServiceTrackMove(TRACK_LINE, true);
         }},
        {"arc",
         [&](MovesFixture &f, const Ori &o) {
             f.service.robotServiceAddGlobalWayPoint(wayPoint(o));
             f.service.robotServiceAddGlobalWayPoint(wayPoint(unit));
             f.service.robotServiceAddGlobalWayPoint(wayPoint(unit));
             return f.service.robotServiceTrackMove(TRACK_ARC, false);
         }},
    };
    for (const auto &row : rows) {
        // Uses three of the five inputs: all zero, NaN w and an infinite y.
        for (const Ori &none : {kNoRotations[0], kNoRotations[1], kNoRotations[3]}) {
            SCOPED_TRACE(std::string(row.name) + " with " + text(none));
            // A new fixture per row and input, so global way points and relative parameters set by
            // one row do not carry into the next.
            MovesFixture f;
            // Snapshot taken before the call, so a refused call can be checked to leave the tool
            // kinematics unchanged.
            const ToolInEndDesc kept = f.impl().tool_kinematics;
            EXPECT_EQ(row.call(f, none), 10002);
            // On failure, prints the names of whatever methods were requested.
            EXPECT_EQ(f.rpc().requestCount(), 0u) << testing::PrintToString(methodsOf(f.rpc()));
            // Byte comparison, so the tool kinematics stays unchanged even in the row whose call
            // sets it.
            EXPECT_TRUE(sameBytes(f.impl().tool_kinematics, kept));
        }
    }
}

} // namespace unit_orientation_test
