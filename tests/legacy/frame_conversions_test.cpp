// Conversions between the base frame, user frames and the tool, and target way points.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "capi_fixture.h"
#include "kinematics_fixture.h"
#include "legacy/service/kinematics.h"
#include "ovra_sdk/ovra_exception.h"

using namespace legacy_test;
using namespace ovra_robot_namespace;
using fake::LegacyKinematics;
using fake::RpcReply;
using testing::ElementsAre;

namespace {

// pi/2 written out in full. It is the quarter-turn angle passed to LegacyKinematics::compose, and
// it appears in the pose the controller is sent.
constexpr double kHalfPi = 1.5707963267948966;
// sqrt(0.5) ≈ 0.7071 is both cos(pi/4) and sin(pi/4). A quaternion whose w and one axis component
// both equal it turns a quarter (half-angle pi/4) about that axis.
const double kHalfSqrt2 = std::sqrt(0.5);
const Ori kQuarterZ{kHalfSqrt2, 0, 0, kHalfSqrt2}; // a quarter turn about z
// The same quarter turn about x. It maps y onto z, which is why the turned tools below carry their
// ends off the flange axis.
const Ori kQuarterX{kHalfSqrt2, kHalfSqrt2, 0, 0};
// The quaternion with no rotation, in the (w, x, y, z) order that the Ori initialisers use.
const Ori kIdentity{1, 0, 0, 0};
// A tool at the flange itself, with zero offset and the identity orientation, so conversions with
// it see the flange pose.
const ToolInEndDesc kNoTool{{0, 0, 0}, {1, 0, 0, 0}};
// A tool 0.1 m along the flange's x axis, not turned. Under kQuarterZ that axis points along base
// y, so a flange at (0.1, 0.2, 0.3) puts this tool's end at (0.1, 0.3, 0.3).
const ToolInEndDesc kReach{{0.1, 0, 0}, {1, 0, 0, 0}};

// Builds a calibration record for the frame type under test. The default tool equals kNoTool.
CoordCalibrateByJointAngleAndTool coordOf(int frameType, ToolInEndDesc tool = {{0, 0, 0}, {1, 0, 0, 0}})
{
    // Value-initialised, so any field not set below is zero.
    CoordCalibrateByJointAngleAndTool coord{};
    coord.frame_type = frameType;
    // Gives the three calibration points distinct joint values by 0.5·p − 0.25·j; for example
    // point 2, joint 1 is 1.0 − 0.25 = 0.75. The frame each test expects follows from the scripted
    // forward kinematics answers.
    for (int p = 0; p < 3; ++p)
        for (int j = 0; j < 6; ++j)
            coord.calibration_points[p][j] = 0.5 * p - 0.25 * j;
    // The tool kept in the record matters for the flange frame: the two flange-frame rows below
    // differ only in it.
    coord.tool = tool;
    return coord;
}

} // namespace

// The flange pose is (0.1, 0.2, 0.3), turned a quarter about z, and kReach sits 0.1 m along flange
// x, which the turn points along base y. So the tool end is (0.1, 0.2 + 0.1, 0.3), and a tool with
// no turn leaves the orientation at kQuarterZ.
TEST(LegacyFrameConversions, BaseToBaseAdditionalTool)
{
    ServiceInterface service;
    // Seeded with 9s so that a result which leaves an output unwritten shows up.
    Pos position{9, 9, 9};
    Ori orientation{9, 9, 9, 9};
    EXPECT_EQ(service.baseToBaseAdditionalTool({0.1, 0.2, 0.3}, kQuarterZ, kReach, position, orientation), 0);
    expectNear(valuesOf(position), {0.1, 0.3, 0.3}, 1e-7);
    expectSameRotation(orientation, valuesOf(kQuarterZ), 1e-12);

    // A tool turned about x turns the tool end.
    EXPECT_EQ(service.baseToBaseAdditionalTool({0, 0, 0}, kIdentity, {{0, 0, 0.2}, kQuarterX}, position,
                                               orientation),
              0);
    // With an identity flange, the tool offset (0, 0, 0.2) is the end position as given, and the
    // tool's own quarter turn about x becomes the end's orientation.
    expectNear(valuesOf(position), {0, 0, 0.2}, 1e-12);
    expectSameRotation(orientation, valuesOf(kQuarterX), 1e-12);
}

TEST(LegacyFrameConversions, BaseToUserByFrameType)
{
    const ToolInEndDesc turnedTool{{0.1, 0.2, 0.3}, kQuarterX};
    // One row per case: the calibration record, the tool passed in, the forward kinematics answers
    // to script, and the expected code, pose and number of controller requests.
    const struct
    {
        const char *name;
        CoordCalibrateByJointAngleAndTool coord;
        ToolInEndDesc tool;
        std::vector<std::vector<double>> points; // forward kinematics answers
        int result;
        std::vector<double> position; // empty: outputs untouched
        Ori orientation;
        std::size_t calls;
    } rows[] = {
        {"flange frame, identity tool in the frame",
         coordOf(1),
         turnedTool,
         {},
         0,
         {0.1, 0.2, 0.3},
         kQuarterX,
         0},
        {"flange frame, a tool in the frame", coordOf(1, kReach), turnedTool, {}, 0, {0, 0, 0}, kIdentity, 0},
        {"base frame", coordOf(0), kReach, {}, 0, {0.1, 0.3, 0.3}, kQuarterZ, 0},
        {"user frame", coordOf(2), kReach, kTurned, 0, {0.1, 0, 0}, kIdentity, 3},
        {"frame type 3", coordOf(3), kReach, {}, 10002, {}, kIdentity, 0},
        {"user frame on one line",
         coordOf(2),
         kReach,
         {kTurned[0], kTurned[1], {0.1, 0.5, 0.3, 0, 0, 0}},
         10015,
         {},
         kIdentity,
         3},
    };
    // Each row gets a fresh fixture, so the scripted answers and the request count start empty.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        KinematicsFixture f;
        answerPoints(f.rpc(), row.points);
        Pos position{9, 9, 9};
        Ori orientation{9, 9, 9, 9};
        // The base pose is the one from BaseToBaseAdditionalTool. The user frame of kTurned sits
        // at (0.1, 0.2, 0.3), turned a quarter about z. The tool end (0.1, 0.3, 0.3) lies (0, 0.1,
        // 0) from that origin, which the inverse quarter turn makes (0.1, 0, 0), with identity
        // orientation.
        EXPECT_EQ(f.service.baseToUserCoordinate({0.1, 0.2, 0.3}, kQuarterZ, row.coord, row.tool, position,
                                                 orientation),
                  row.result);
        // Base and flange frames are computed without the controller (zero requests). The user
        // frame reads its three calibration points, even when they lie on one line and the result
        // is 10015.
        EXPECT_EQ(f.rpc().requestCount(), row.calls);
        // An empty expected position marks the failing rows, whose outputs must keep their seeded
        // 9s.
        if (row.position.empty()) {
            EXPECT_EQ(valuesOf(position), (std::vector<double>{9, 9, 9}));
            EXPECT_EQ(valuesOf(orientation), (std::vector<double>{9, 9, 9, 9}));
            continue;
        }
        expectNear(valuesOf(position), row.position, 1e-7);
        expectSameRotation(orientation, valuesOf(row.orientation), 1e-12);
    }
}

TEST(LegacyFrameConversions, UserToBaseByFrameType)
{
    const struct
    {
        const char *name;
        CoordCalibrateByJointAngleAndTool coord;
        Pos position;
        Ori orientation;
        std::vector<std::vector<double>> points;
        int result;
        std::size_t calls;
    } rows[] = {
        {"base frame", coordOf(0), {0.1, 0.3, 0.3}, kQuarterZ, {}, 0, 0},
        {"user frame", coordOf(2), {0.1, 0, 0}, kIdentity, kTurned, 0, 3},
        {"flange frame: no conversion", coordOf(1), {0.1, 0, 0}, kIdentity, {}, 10002, 0},
        {"frame type 7", coordOf(7), {0.1, 0, 0}, kIdentity, {}, 10002, 0},
        {"user frame, kinematics refused", coordOf(2), {0.1, 0, 0}, kIdentity, {}, 10011, 3},
    };
    // Worked for the user-frame row: (0.1, 0, 0) turned a quarter about z is (0, 0.1, 0). Adding
    // the frame origin gives the tool end (0.1, 0.3, 0.3) at kQuarterZ. Removing kReach, which
    // lies 0.1 m along base y under that turn, leaves the flange at (0.1, 0.2, 0.3).
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        KinematicsFixture f;
        answerPoints(f.rpc(), row.points);
        // Every forward kinematics request is answered with an empty pose and code 1. The row
        // still expects all three requests before the call gives 10011.
        if (row.result == 10011)
            f.rpc().on(kFk, RpcReply::withResult({json::array(), 1}));
        Pos position{9, 9, 9};
        Ori orientation{9, 9, 9, 9};
        EXPECT_EQ(f.service.userToBaseCoordinate(row.position, row.orientation, row.coord, kReach, position,
                                                 orientation),
                  row.result);
        EXPECT_EQ(f.rpc().requestCount(), row.calls);
        // Any failing code leaves both outputs at their 9s, including 10002 for the flange frame
        // and for unknown types.
        if (row.result != 0) {
            EXPECT_EQ(valuesOf(position), (std::vector<double>{9, 9, 9}));
            EXPECT_EQ(valuesOf(orientation), (std::vector<double>{9, 9, 9, 9}));
            continue;
        }
        // Either way the flange stands at (0.1, 0.2, 0.3), turned a quarter about z.
        expectNear(valuesOf(position), {0.1, 0.2, 0.3}, 1e-7);
        expectSameRotation(orientation, valuesOf(kQuarterZ), 1e-12);
    }
}

TEST(LegacyFrameConversions, OrientationsOfToolAndFlange)
{
    Ori tool{9, 9, 9, 9};
    Ori toolInFlange = kQuarterX;
    // The tool's orientation in the base is the flange's turn followed by the tool's turn in the
    // flange. The expected value is built below by LegacyKinematics::compose from those two
    // quarter turns.
    EXPECT_EQ(ServiceInterface::endOrientation2ToolOrientation(toolInFlange, kQuarterZ, tool), 0);
    const auto expected =
        LegacyKinematics::compose({0, 0, 0, 0, 0, kHalfPi}, {0, 0, 0, kHalfPi, 0, 0}); // flange, then tool
    expectSameRotation(tool, LegacyKinematics::quaternionOf({expected[3], expected[4], expected[5]}), 1e-12);

    Ori flange{9, 9, 9, 9};
    // The reverse conversion takes the tool's turn off again and gives back kQuarterZ.
    EXPECT_EQ(ServiceInterface::toolOrientation2EndOrientation(toolInFlange, tool, flange), 0);
    expectSameRotation(flange, valuesOf(kQuarterZ), 1e-12);
    // The tool-in-flange orientation is passed in as a variable, and its bytes must come back
    // unchanged.
    EXPECT_TRUE(sameBytes(toolInFlange, kQuarterX));
}

TEST(LegacyFrameConversions, UserPointToBasePointThroughTheController)
{
    KinematicsFixture f;
    answerPoints(f.rpc(), kTurned);
    Pos point{9, 9, 9};
    // Frame type 0 is used here, yet the expected calls show the three calibration points read and
    // the point sent to the controller's pose transformation.
    EXPECT_EQ(f.service.userCoordPointToBasePoint({0.5, 0.25, 0.125}, coordOf(0), point), 0);
    EXPECT_EQ(f.calls(), (std::vector<std::string>{kFk, kFk, kFk, kPoseTrans}));
    // Worked: (0.5, 0.25) turned a quarter about z is (−0.25, 0.5). The controller's answer
    // checked below is therefore the frame origin plus (−0.25, 0.5, 0.125).
    const auto params = f.rpc().last(kPoseTrans).params;
    // The point goes out with (pi/2, 0, 0) as its rotation values. The exact dump fixes both their
    // order and the full-precision text of pi/2.
    EXPECT_EQ(params.at("pose_from_to").dump(), "[0.5,0.25,0.125,1.5707963267948966,0.0,0.0]");
    const auto frame = params.at("pose_from").get<std::vector<double>>();
    // The frame built from the three kTurned answers: origin (0.1, 0.2, 0.3), with a quarter turn
    // about z as the last rotation value.
    expectNear(frame, {0.1, 0.2, 0.3, 0, 0, kHalfPi}, 1e-12);
    // The controller's answer: the point in the base frame.
    expectNear(valuesOf(point), {0.1 - 0.25, 0.2 + 0.5, 0.3 + 0.125}, 1e-12);
}

TEST(LegacyFrameConversions, UserPointToBasePointFailures)
{
    const struct
    {
        const char *name;
        std::vector<json> fk;
        RpcReply poseTrans;
        int result;
        std::size_t calls;
    } rows[] = {
        {"points make no frame: nothing more sent",
         {{kTurned[0], 0}, {kTurned[0], 0}, {kTurned[2], 0}},
         RpcReply::withResult({1, 2, 3}),
         10015,
         3},
        {"kinematics refused",
         {{kTurned[0], 0}, {json::array(), 5}, {kTurned[2], 0}},
         RpcReply::withResult({1, 2, 3}),
         10011,
         3},
        {"short answer",
         {{kTurned[0], 0}, {kTurned[1], 0}, {kTurned[2], 0}},
         RpcReply::withResult({1, 2}),
         10010,
         4},
    };
    // For each failure the output point must keep its 9s. The request count shows how far the call
    // went: three requests when the points fail, four when the transformation's answer has only
    // two values.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        KinematicsFixture f;
        // Each forward kinematics answer is used once, in order. In the first row the repeated
        // first point gives two equal calibration points.
        for (const auto &answer : row.fk)
            f.rpc().once(kFk, RpcReply::withResult(answer));
        f.rpc().once(kPoseTrans, row.poseTrans);
        Pos point{9, 9, 9};
        EXPECT_EQ(f.service.userCoordPointToBasePoint({0.5, 0.25, 0.125}, coordOf(2), point), row.result);
        EXPECT_EQ(f.rpc().requestCount(), row.calls);
        EXPECT_EQ(valuesOf(point), (std::vector<double>{9, 9, 9}));
    }

    // An error reply from the transformation itself is thrown as OvraException rather than mapped
    // to a code, and nothing is written to standard error.
    KinematicsFixture f;
    answerPoints(f.rpc(), kTurned);
    f.rpc().once(kPoseTrans, RpcReply::withError(-32000, "no"));
    Pos point{9, 9, 9};
    EXPECT_THROW(f.service.userCoordPointToBasePoint({0, 0, 0}, coordOf(2), point),
                 kest::common_interface::OvraException);
    EXPECT_EQ(f.output.err(), "");

    // Without a login the call gives 10004 and leaves the point as it was.
    ServiceFixture notLoggedIn;
    EXPECT_EQ(notLoggedIn.service.userCoordPointToBasePoint({0, 0, 0}, coordOf(2), point), 10004);
    EXPECT_EQ(valuesOf(point), (std::vector<double>{9, 9, 9}));
}

TEST(LegacyTargetWaypoint, BaseFrameKeepsTheSourceOrientationSeededWithItsAngles)
{
    KinematicsFixture f;
    // Sets a 0.1 m TCP offset along z in the fake kinematics before the source way point is
    // computed from it.
    f.kinematics.setTcpOffset({0, 0, 0.1, 0, 0, 0});
    const std::vector<double> angles = {0.25, -0.5, 1.25, 0.125, 0.75, -0.5};
    wayPoint_S source{};
    ASSERT_EQ(f.service.robotServiceRobotFk(angles.data(), 6, source), 0);
    // Drops the forward kinematics request, so only the target's own calls are compared.
    f.rpc().clearRequests();

    const Pos target{source.position.x + 0.05, source.position.y - 0.02, source.position.z + 0.03};
    wayPoint_S result = marked<wayPoint_S>();
    EXPECT_EQ(f.service.getTargetWaypointByPosition(source, coordOf(0), target, kNoTool, result), 0);
    // In the base frame no calibration point is read. The service sets the TCP offset and asks the
    // inverse kinematics once.
    EXPECT_THAT(f.calls(), ElementsAre(kTcpOffset, kIk));
    // The inverse kinematics is seeded with the source's joint angles. The joint-distance check
    // below, under 0.5, bears out that the solution stays near them.
    EXPECT_EQ(f.rpc().last(kIk).params.at("qnear").get<std::vector<double>>(), angles);
    // The result takes the target position and the source orientation byte for byte; only the
    // joint angles are computed.
    EXPECT_TRUE(sameBytes(result.position, target));
    EXPECT_TRUE(sameBytes(result.orientation, source.orientation));
    // The solved joints, run through the fake's own arm model, must put the arm within 1e-6 of the
    // target.
    const auto reached =
        fake::RobotModel::armPose(std::vector<double>(result.joint_angles, result.joint_angles + 6));
    expectNear({reached[0], reached[1], reached[2]}, valuesOf(target), 1e-6);
    EXPECT_LT(kest::legacy::jointDistance(std::vector<double>(result.joint_angles, result.joint_angles + 6),
                                          angles),
              0.5);
}

TEST(LegacyTargetWaypoint, ByFrameType)
{
    const struct
    {
        const char *name;
        int frameType;
        std::vector<std::vector<double>> points; // forward kinematics, in turn
        int result;
        std::vector<std::string> calls;
    } rows[] = {
        {"flange frame", 1, {}, 10002, {}},
        {"frame type 4", 4, {}, 10002, {}},
        {"user frame: both conversions, then the kinematics",
         2,
         {kTurned[0], kTurned[1], kTurned[2], kTurned[0], kTurned[1], kTurned[2]},
         0,
         {kFk, kFk, kFk, kFk, kFk, kFk, kTcpOffset, kIk}},
        {"user frame on one line", 2, {kTurned[0], kTurned[0], kTurned[2]}, 10015, {kFk, kFk, kFk}},
    };
    // Worked for the user-frame row: (0.1, 0.2, 0) turned a quarter about z is (−0.2, 0.1, 0).
    // Adding the origin (0.1, 0.2, 0.3) of kTurned gives the base position checked below.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        KinematicsFixture f;
        // The user frame takes six answers, three for each of its two conversions. The row on one
        // line fails after the first three.
        answerPoints(f.rpc(), row.points);
        wayPoint_S source{};
        source.position = Pos{0.3, 0.1, 0.4};
        source.orientation = kIdentity;
        const double start[6] = {0.3, -0.4, 1.0, 0, 0, 0};
        std::copy(start, start + 6, source.joint_angles);
        // The result starts as a marker pattern, and a failure must leave every byte of it in
        // place.
        wayPoint_S result = marked<wayPoint_S>();
        EXPECT_EQ(f.service.getTargetWaypointByPosition(source, coordOf(row.frameType), {0.1, 0.2, 0.0},
                                                        kNoTool, result),
                  row.result);
        EXPECT_EQ(f.calls(), row.calls);
        if (row.result != 0) {
            EXPECT_TRUE(sameBytes(result, marked<wayPoint_S>()));
            continue;
        }
        // (0.1, 0.2, 0) in the user frame is (-0.1, 0.3, 0.3) in the base frame.
        expectNear(valuesOf(result.position), {-0.1, 0.3, 0.3}, 1e-7);
        EXPECT_TRUE(sameBytes(result.orientation, source.orientation));
    }
}

TEST(LegacyTargetWaypoint, FromTheCurrentPose)
{
    KinematicsFixture f;
    // The joints are read from the fake's model directly. The expected calls below show that this
    // read adds no request.
    const auto joints =
        f.controller.model().call("rob1.RobotState.getJointPositions", json()).get<std::vector<double>>();
    const auto tcp = f.kinematics.forward(joints);
    const Pos target{tcp[0] + 0.02, tcp[1], tcp[2] - 0.02};
    wayPoint_S result = marked<wayPoint_S>();
    EXPECT_EQ(f.service.getJointAngleByTargetPositionKeepCurrentOri(coordOf(0), target, kNoTool, result), 0);
    // The current pose is read as a TCP pose and joint positions, and the controller turns its
    // rotation into a quaternion. Then the TCP offset is set and the inverse kinematics asked.
    EXPECT_THAT(f.calls(), ElementsAre(kTcpPose, kJointPositions, kRpyToQuaternion, kTcpOffset, kIk));
    // The inverse kinematics is seeded with the current joints.
    EXPECT_EQ(f.rpc().last(kIk).params.at("qnear").get<std::vector<double>>(), joints);
    EXPECT_TRUE(sameBytes(result.position, target));
    // The orientation kept is the current TCP's, as the quaternion of its three rotation values.
    expectSameRotation(result.orientation, LegacyKinematics::quaternionOf({tcp[3], tcp[4], tcp[5]}), 1e-12);
    const auto reached =
        fake::RobotModel::armPose(std::vector<double>(result.joint_angles, result.joint_angles + 6));
    expectNear({reached[0], reached[1], reached[2]}, valuesOf(target), 1e-6);
}

TEST(LegacyTargetWaypoint, FromTheCurrentPoseFailures)
{
    const struct
    {
        const char *name;
        std::string method;
        RpcReply reply;
        int result;
        std::size_t calls;
    } rows[] = {
        {"pose of five values", kTcpPose, RpcReply::withResult({0, 0, 0, 0, 0}), 10010, 1},
        {"five joints", kJointPositions, RpcReply::withResult({0, 0, 0, 0, 0}), 10010, 2},
        {"quaternion of three values", kRpyToQuaternion, RpcReply::withResult({1, 0, 0}), 10010, 3},
        {"no solution", kIk, RpcReply::withResult({json::array(), 21104}), 21104, 5},
    };
    // Each row spoils one answer, and the request count shows the call stops right there. A
    // 5-value pose stops it after 1 request, 5 joints after 2, and a 3-value quaternion after 3. A
    // refused inverse kinematics stops it after 5, with the controller's code 21104 passed on.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        KinematicsFixture f;
        f.rpc().once(row.method, row.reply);
        wayPoint_S result = marked<wayPoint_S>();
        EXPECT_EQ(
            f.service.getJointAngleByTargetPositionKeepCurrentOri(coordOf(0), {0.3, 0, 0.3}, kNoTool, result),
            row.result);
        EXPECT_EQ(f.rpc().requestCount(), row.calls);
        // The joint angles keep their marker on every failure.
        EXPECT_EQ(sameBytes(result.joint_angles, marked<wayPoint_S>().joint_angles), true);
    }

    // Not guarded: reading the current pose lets the failure through.
    KinematicsFixture f;
    // An error reply to the TCP pose read is thrown, not mapped to a code.
    f.rpc().once(kTcpPose, RpcReply::withError(-32000, "no"));
    wayPoint_S result{};
    EXPECT_THROW(
        f.service.getJointAngleByTargetPositionKeepCurrentOri(coordOf(0), {0, 0, 0}, kNoTool, result),
        kest::common_interface::OvraException);
    // Without a login the call gives 10004.
    ServiceFixture notLoggedIn;
    EXPECT_EQ(notLoggedIn.service.getJointAngleByTargetPositionKeepCurrentOri(coordOf(0), {0, 0, 0}, kNoTool,
                                                                              result),
              10004);
}

namespace {

// A 0.2 m tool turned a quarter about x: its end lies off the flange's axis once the flange turns.
const ToolInEndDesc kTurnedTool{{0, 0, 0.2}, kQuarterX};

// Where the tool end stands for the joint angles of a way point (the controller's TCP offset is
// zero: its forward kinematics is the flange pose).
std::vector<double> toolEndOf(const LegacyKinematics &kinematics, const wayPoint_S &w,
                              const ToolInEndDesc &tool)
{
    // The flange pose of the way point's joints, from the fake's kinematics.
    const auto flange = kinematics.forward(std::vector<double>(w.joint_angles, w.joint_angles + 6));
    // Composes the tool's offset with its quarter turn about x, given as the rotation (pi/2, 0,
    // 0). Only the position of the composed pose is kept.
    const auto end =
        LegacyKinematics::compose(flange, {tool.position.x, tool.position.y, tool.position.z, kHalfPi, 0, 0});
    return {end[0], end[1], end[2]};
}

} // namespace

TEST(LegacyTargetWaypoint, ARotatedToolEndsOnTheTargetInBothFrameTypes)
{
    const std::vector<double> angles = {0.25, -0.5, 1.25, 0.125, 0.75, -0.5};
    for (const int frameType : {0, 2}) {
        SCOPED_TRACE("frame type " + std::to_string(frameType));
        KinematicsFixture f;
        wayPoint_S source{};
        ASSERT_EQ(f.service.robotServiceRobotFk(angles.data(), 6, source), 0);
        const auto start = toolEndOf(f.kinematics, source, kTurnedTool);
        // The goal is the tool end moved by (0.04, −0.03, 0.02) in the base frame.
        const std::vector<double> goal = {start[0] + 0.04, start[1] - 0.03, start[2] + 0.02};
        // The user frame of kTurned stands at (0.1, 0.2, 0.3) turned a quarter about z.
        const Pos target = frameType == 0 ? Pos{goal[0], goal[1], goal[2]}
                                          : Pos{goal[1] - 0.2, 0.1 - goal[0], goal[2] - 0.3};
        // Worked for frame type 2: take the goal minus the origin (0.1, 0.2, 0.3), then turn it
        // back a quarter about z, so (x, y) becomes (y, −x). That gives (gy − 0.2, 0.1 − gx, gz −
        // 0.3), as built above. The six answers serve the two conversions.
        if (frameType == 2)
            answerPoints(f.rpc(), {kTurned[0], kTurned[1], kTurned[2], kTurned[0], kTurned[1], kTurned[2]});

        wayPoint_S result = marked<wayPoint_S>();
        ASSERT_EQ(
            f.service.getTargetWaypointByPosition(source, coordOf(frameType), target, kTurnedTool, result),
            0);
        // For both frame types it is the tool end, not the flange, that must land on the goal
        // within 1e-7.
        expectNear(toolEndOf(f.kinematics, result, kTurnedTool), goal, 1e-7);
        EXPECT_TRUE(sameBytes(result.orientation, source.orientation)) << "the flange keeps its orientation";
    }
}

TEST(LegacyTargetWaypoint, ARotatedToolEndsOnTheTargetFromTheCurrentPose)
{
    KinematicsFixture f;
    wayPoint_S current{};
    const auto joints =
        f.controller.model().call("rob1.RobotState.getJointPositions", json()).get<std::vector<double>>();
    std::copy(joints.begin(), joints.end(), current.joint_angles);
    // The goal is set relative to where the turned tool ends at the current joints.
    const auto start = toolEndOf(f.kinematics, current, kTurnedTool);
    const std::vector<double> goal = {start[0] - 0.02, start[1] + 0.01, start[2] + 0.03};

    wayPoint_S result = marked<wayPoint_S>();
    ASSERT_EQ(f.service.getJointAngleByTargetPositionKeepCurrentOri(coordOf(0), {goal[0], goal[1], goal[2]},
                                                                    kTurnedTool, result),
              0);
    expectNear(toolEndOf(f.kinematics, result, kTurnedTool), goal, 1e-7);

    // The overload that writes six joint angles into an array must give the same bytes as the way
    // point overload.
    double jointAngles[6] = {};
    ASSERT_EQ(f.service.getJointAngleByTargetPositionKeepCurrentOri(coordOf(0), {goal[0], goal[1], goal[2]},
                                                                    kTurnedTool, jointAngles),
              0);
    EXPECT_TRUE(sameBytes(jointAngles, result.joint_angles));
}

TEST(LegacyTargetWaypoint, TheFlatFunctionEndsARotatedToolOnTheTarget)
{
    CapiFixture f;
    const double angles[6] = {0.25, -0.5, 1.25, 0.125, 0.75, -0.5};
    rs_wayPoint_S source{};
    // The flat function's forward kinematics gives the source way point.
    ASSERT_EQ(rs_forward_kin(f.handle, angles, &source), 0);
    wayPoint_S at{};
    std::copy(std::begin(angles), std::end(angles), at.joint_angles);
    const auto start = toolEndOf(f.kinematics, at, kTurnedTool);
    const std::vector<double> goal = {start[0] + 0.03, start[1] + 0.02, start[2] - 0.04};

    const rs_CoordCalibrateByJointAngleAndTool base{}; // frame type 0
    const rs_Pos target{goal[0], goal[1], goal[2]};
    // The same 0.2 m tool turned a quarter about x, with kQuarterX's fields copied into the flat
    // struct.
    rs_ToolInEndDesc tool{{0, 0, 0.2}, {kQuarterX.w, kQuarterX.x, kQuarterX.y, kQuarterX.z}};
    rs_wayPoint_S result{};
    ASSERT_EQ(rs_get_target_waypoint_by_position(f.handle, &source, &base, &target, &tool, &result), 0);
    // The flat result's joints are copied into a wayPoint_S so that toolEndOf can check them.
    std::copy(std::begin(result.joint_angles), std::end(result.joint_angles), at.joint_angles);
    expectNear(toolEndOf(f.kinematics, at, kTurnedTool), goal, 1e-7);

    // A zero-filled tool orientation is no rotation: nothing is sent.
    f.rpc().clearRequests();
    tool.orientation = rs_Ori{0, 0, 0, 0};
    const auto untouched = marked<rs_wayPoint_S>();
    result = untouched;
    // The zero quaternion gives 10002 with no request sent, and the result keeps every marker
    // byte.
    EXPECT_EQ(rs_get_target_waypoint_by_position(f.handle, &source, &base, &target, &tool, &result), 10002);
    EXPECT_EQ(f.rpc().requestCount(), 0u);
    EXPECT_TRUE(sameBytes(result, untouched));
}
