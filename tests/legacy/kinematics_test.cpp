// Forward and inverse kinematics on the legacy records, and the tool and joint helpers.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kinematics_fixture.h"
#include "legacy/service/kinematics.h"

using namespace legacy_test;
using namespace ovra_robot_namespace;
using fake::LegacyKinematics;
using fake::RpcReply;
using testing::ElementsAre;
using testing::StartsWith;

namespace {

// Every value is a short binary fraction, so the JSON text that expectSent() compares shows each
// one exactly as written here.
const std::vector<double> kAngles = {0.25, -0.5, 1.25, 0.125, 0.75, -0.5};
// The fake controller answers getTcpOffset with this offset. Its rotation is not zero, so the
// inverse kinematics target (flange composed with offset) differs from the flange pose.
const std::vector<double> kOffset = {0.01, -0.02, 0.15, 0.1, -0.2, 0.3};

// Builds the record in aggregate order, position first, so the table rows below stay one line
// each.
ToolInEndDesc tool(Pos position, Ori orientation) { return ToolInEndDesc{position, orientation}; }

// The controller at kOffset and the flange pose of kAngles, as a pose vector and as records.
struct FlangeOfTheAngles : KinematicsFixture
{
    // Members are initialised before this body runs, so `flange` already holds the model's pose
    // when writePose() splits it into the position and orientation records.
    FlangeOfTheAngles()
    {
        kinematics.setTcpOffset(kOffset);
        kest::legacy::writePose(flange, position, orientation);
    }
    // The pose the fake's robot model gives for kAngles. The tests compare the controller's
    // answers and the service's records against it.
    const std::vector<double> flange = fake::RobotModel::armPose(kAngles);
    Pos position{};
    Ori orientation{};
};

} // namespace

// --- Helpers -------------------------------------------------------------------------------------

TEST(LegacyKinematicsHelpers, IdentityTool)
{
    // The rows pin a tolerance just under 1e-5 per value: 0.00000999 and w = 1.000009 still count
    // as identity, while 0.00001 does not. w = -1 is rejected although it is the same rotation,
    // and so is NaN.
    const struct
    {
        ToolInEndDesc tool;
        bool identity;
    } rows[] = {
        {tool({0, 0, 0}, {1, 0, 0, 0}), true},
        {tool({0, 0, 0}, {1.000009, 0, 0, 0}), true},
        {tool({0.00000999, -0.00000999, 0}, {1.000009, 0, 0, 0.0000099}), true},
        {tool({0, 0, 0}, {1.00001, 0, 0, 0}), false},
        {tool({0.00001, 0, 0}, {1, 0, 0, 0}), false},
        {tool({0, 0, -0.00001}, {1, 0, 0, 0}), false},
        {tool({0, 0, 0}, {1, 0, 0.00001, 0}), false},
        {tool({0, 0, 0}, {-1, 0, 0, 0}), false},
        {tool({0, 0, 0.1}, {1, 0, 0, 0}), false},
        {tool({0, 0, 0}, {std::nan(""), 0, 0, 0}), false},
    };
    for (const auto &row : rows) {
        // Position x and quaternion w are enough to tell the failing row apart.
        SCOPED_TRACE(testing::Message() << row.tool.position.x << " " << row.tool.orientation.w);
        EXPECT_EQ(kest::legacy::isIdentityTool(row.tool), row.identity);
    }
}

TEST(LegacyKinematicsHelpers, JointDistanceAndAxisOrdering)
{
    // Lengths that differ give -1. Otherwise the result is the Euclidean norm of the difference:
    // (3, 4) gives 5, four ones give sqrt(4) = 2, and two empty lists give 0.
    EXPECT_EQ(kest::legacy::jointDistance({1, 2}, {1, 2, 3}), -1.0);
    EXPECT_EQ(kest::legacy::jointDistance({0, 0}, {3, 4}), 5.0);
    EXPECT_EQ(kest::legacy::jointDistance({}, {}), 0.0);
    EXPECT_EQ(kest::legacy::jointDistance({1, 1, 1, 1}, {0, 0, 0, 0}), 2.0);

    // Pairs of argument and expected result. 1 and 2 map to themselves, 3 to 8 map to n - 3 (3
    // gives 0, 8 gives 5), and negative, 0, 9 and larger all give 0.
    const int orderings[][2] = {{-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 0}, {4, 1},
                                {5, 2},  {6, 3}, {7, 4}, {8, 5}, {9, 0}, {100, 0}};
    for (const auto &row : orderings)
        EXPECT_EQ(kest::legacy::axisOrdering(row[0]), row[1]) << row[0];
}

// --- Forward kinematics --------------------------------------------------------------------------

TEST(LegacyForwardKinematics, WayPointHoldsTheFlangePoseTheControllersQuaternionAndTheAngles)
{
    // The fixture has logged in and cleared the login's requests, so calls() lists only this
    // test's requests.
    KinematicsFixture f;
    f.kinematics.setTcpOffset(kOffset);
    // Any field the call fails to write keeps the 0x5a pattern, and the exact comparisons below
    // would catch it.
    wayPoint_S point = marked<wayPoint_S>();
    EXPECT_EQ(f.service.robotServiceRobotFk(kAngles.data(), 6, point), 0);

    // The offset is read even though the record ends up holding the flange pose, not the TCP pose.
    EXPECT_THAT(f.calls(), ElementsAre(kFk, kTcpOffset, kRpyToQuaternion));
    expectSent(f.rpc(), kFk, R"({"q":[0.25,-0.5,1.25,0.125,0.75,-0.5]})");
    EXPECT_FALSE(f.rpc().last(kTcpOffset).hasParams);
    const auto flange = fake::RobotModel::armPose(kAngles);
    // The roll, pitch and yaw sent for conversion are the last three values of the flange pose.
    const auto rpy = f.rpc().last(kRpyToQuaternion).params.at("rpy").get<std::vector<double>>();
    expectNear(rpy, {flange[3], flange[4], flange[5]});
    expectNear(valuesOf(point.position), {flange[0], flange[1], flange[2]});
    // The orientation is the controller's answer as it came, w first.
    EXPECT_EQ(valuesOf(point.orientation), LegacyKinematics::quaternionOf(rpy));
    // The joint angles are copied exactly, with no round trip through the controller.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(point.joint_angles[i], kAngles[i]);
    EXPECT_EQ(f.output.err(), "");
}

TEST(LegacyForwardKinematics, FailuresLeaveTheWayPoint)
{
    // Each row gives the joint count passed, the one-shot replies, the expected code, the exact
    // request list and a prefix of the error text. A wrong count gives 10002 with no requests. A
    // refused kinematics call gives 10011, though the offset is still read. A short array gives
    // 10010, a remote error 10008 with "method-code: message", and an unconvertible quaternion
    // 10004.
    const struct
    {
        const char *name;
        int count;
        std::vector<std::pair<std::string, RpcReply>> replies;
        int result;
        std::vector<std::string> calls;
        const char *err;
    } rows[] = {
        {"five joints", 5, {}, 10002, {}, ""},
        {"seven joints", 7, {}, 10002, {}, ""},
        {"kinematics refused: the offset is still read",
         6,
         {{kFk, RpcReply::withResult({json::array(), 3})}},
         10011,
         {kFk, kTcpOffset},
         ""},
        {"refusal with a full pose",
         6,
         {{kFk, RpcReply::withResult({{1, 2, 3, 0, 0, 0}, -1})}},
         10011,
         {kFk, kTcpOffset},
         ""},
        {"pose of five values",
         6,
         {{kFk, RpcReply::withResult({{1, 2, 3, 0, 0}, 0})}},
         10010,
         {kFk, kTcpOffset},
         ""},
        {"offset of five values",
         6,
         {{kTcpOffset, RpcReply::withResult({0, 0, 0, 0, 0})}},
         10010,
         {kFk, kTcpOffset},
         ""},
        {"quaternion of three values",
         6,
         {{kRpyToQuaternion, RpcReply::withResult({1, 0, 0})}},
         10010,
         {kFk, kTcpOffset, kRpyToQuaternion},
         ""},
        {"kinematics error",
         6,
         {{kFk, RpcReply::withError(-32000, "no")}},
         10008,
         {kFk},
         "forwardKinematics--32000: no\n"},
        {"offset error",
         6,
         {{kTcpOffset, RpcReply::withError(-32601, "gone")}},
         10008,
         {kFk, kTcpOffset},
         "getTcpOffset--32601: gone\n"},
        {"quaternion that does not convert",
         6,
         {{kRpyToQuaternion, RpcReply::withResult("q")}},
         10004,
         {kFk, kTcpOffset, kRpyToQuaternion},
         "rpyToQuaternion-"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        KinematicsFixture f;
        for (const auto &reply : row.replies)
            f.rpc().once(reply.first, reply.second);
        // The vector holds seven angles, so the row that passes a count of 7 stays within bounds.
        const std::vector<double> angles(7, 0.5);
        wayPoint_S point = marked<wayPoint_S>();
        EXPECT_EQ(f.service.robotServiceRobotFk(angles.data(), row.count, point), row.result);
        EXPECT_EQ(f.calls(), row.calls);
        // Every failure leaves the whole record byte for byte as marked.
        EXPECT_TRUE(sameBytes(point, marked<wayPoint_S>()));
        // StartsWith is used because the last row pins only the prefix of its error text.
        EXPECT_THAT(f.output.err(), StartsWith(row.err));
    }
}

TEST(LegacyForwardKinematics, CurrentWayPointIsTheKinematicsOfTheAnglesRead)
{
    KinematicsFixture f;
    f.kinematics.setTcpOffset(kOffset);
    f.rpc().once(kJointPositions, RpcReply::withResult(kAngles));
    wayPoint_S current = marked<wayPoint_S>();
    EXPECT_EQ(f.service.robotServiceGetCurrentWaypointInfo(current), 0);
    // The angles are read first, then the same three requests as a direct forward kinematics call
    // follow.
    EXPECT_THAT(f.calls(), ElementsAre(kJointPositions, kFk, kTcpOffset, kRpyToQuaternion));
    expectSent(f.rpc(), kFk, R"({"q":[0.25,-0.5,1.25,0.125,0.75,-0.5]})");

    wayPoint_S direct = marked<wayPoint_S>();
    EXPECT_EQ(f.service.robotServiceRobotFk(kAngles.data(), 6, direct), 0);
    // The current waypoint is byte-identical to the forward kinematics of the angles that were
    // read.
    EXPECT_TRUE(sameBytes(current, direct));
    EXPECT_EQ(f.output.out(), "");
    EXPECT_EQ(f.output.err(), "");
}

TEST(LegacyForwardKinematics, CurrentWayPointWithoutTheAnglesIsAnInternalError)
{
    // Both a remote error and a short angle list give 10006 and print the same line on stdout.
    // Only the remote error also writes to stderr.
    const struct
    {
        const char *name;
        RpcReply reply;
        const char *err;
    } rows[] = {
        {"angles refused", RpcReply::withError(-32000, "no"), "getJointPositions--32000: no\n"},
        {"five angles", RpcReply::withResult({0.1, 0.2, 0.3, 0.4, 0.5}), ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        KinematicsFixture f;
        f.rpc().once(kJointPositions, row.reply);
        wayPoint_S point = marked<wayPoint_S>();
        EXPECT_EQ(f.service.robotServiceGetCurrentWaypointInfo(point), 10006);
        EXPECT_THAT(f.calls(), ElementsAre(kJointPositions)) << "no kinematics without the angles";
        EXPECT_TRUE(sameBytes(point, marked<wayPoint_S>()));
        EXPECT_EQ(f.output.out(), "get joint angle error!\n");
        EXPECT_EQ(f.output.err(), row.err);
    }
}

TEST(LegacyForwardKinematics, NullAnglesAndNoLogin)
{
    ServiceFixture f;
    wayPoint_S point = marked<wayPoint_S>();
    // The null pointer is rejected with 10002 before the login is checked. With valid angles, a
    // service that has not logged in gives 10004. Neither call sends a request.
    EXPECT_EQ(f.service.robotServiceRobotFk(nullptr, 6, point), 10002);
    EXPECT_EQ(f.service.robotServiceRobotFk(kAngles.data(), 6, point), 10004);
    EXPECT_TRUE(sameBytes(point, marked<wayPoint_S>()));
    EXPECT_EQ(f.controller.rpc().requestCount(), 0u);
}

// --- Inverse kinematics --------------------------------------------------------------------------

TEST(LegacyInverseKinematics, OneSolutionNearTheStartAnglesForTheFlangePose)
{
    FlangeOfTheAngles f;
    const auto &flange = f.flange;
    const Pos position = f.position;
    const Ori orientation = f.orientation;
    // Each start angle is within 0.05 of kAngles, so the solution nearest the start is kAngles
    // itself.
    const double start[6] = {0.2, -0.4, 1.2, 0.1, 0.7, -0.4};

    wayPoint_S point = marked<wayPoint_S>();
    EXPECT_EQ(f.service.robotServiceRobotIk(start, position, orientation, point), 0);
    EXPECT_THAT(f.calls(), ElementsAre(kTcpOffset, kIk));
    const auto params = f.rpc().last(kIk).params;
    // The start angles are passed through unchanged as "qnear".
    EXPECT_EQ(params.at("qnear").get<std::vector<double>>(), std::vector<double>(start, start + 6));
    // The TCP target: the flange pose composed with the offset (orientation in single precision).
    expectNear(params.at("pose").get<std::vector<double>>(), LegacyKinematics::compose(flange, kOffset),
               1e-6);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(point.joint_angles[i], kAngles[i], 1e-6) << i;
    // The record keeps the position and orientation the caller gave, not the TCP target that was
    // sent.
    EXPECT_TRUE(sameBytes(point.position, position));
    EXPECT_TRUE(sameBytes(point.orientation, orientation));
}

TEST(LegacyInverseKinematics, OneSolutionAnswers)
{
    // The offsets in these rows are zero, so the pose sent is this position with zero roll, pitch
    // and yaw.
    const Pos position{0.5, 0.25, 0.125};
    const Ori orientation{1, 0, 0, 0};
    const std::vector<double> solution = {1, 2, 3, 4, 5, 6};
    // `written` means the position and orientation were stored, and `anglesWritten` means the six
    // solution angles were stored. A non-zero controller code is returned as is, with the angles
    // stored only when at least six came back; seven values are cut to six. A short answer on
    // success, or a short offset, gives 10010 and leaves the record untouched.
    const struct
    {
        const char *name;
        RpcReply offset;
        RpcReply answer;
        int result;
        bool written;
        bool anglesWritten;
        const char *err;
    } rows[] = {
        {"solved", RpcReply::withResult(std::vector<double>(6, 0.0)), RpcReply::withResult({solution, 0}), 0,
         true, true, ""},
        {"solution of seven values", RpcReply::withResult(std::vector<double>(6, 0.0)),
         RpcReply::withResult({{1, 2, 3, 4, 5, 6, 7}, 0}), 0, true, true, ""},
        {"controller code kept, not 10012", RpcReply::withResult(std::vector<double>(6, 0.0)),
         RpcReply::withResult({solution, 21104}), 21104, true, true, ""},
        {"refused with no angles", RpcReply::withResult(std::vector<double>(6, 0.0)),
         RpcReply::withResult({json::array(), 7}), 7, true, false, ""},
        {"solved with five angles", RpcReply::withResult(std::vector<double>(6, 0.0)),
         RpcReply::withResult({{1, 2, 3, 4, 5}, 0}), 10010, false, false, ""},
        {"short offset: no kinematics", RpcReply::withResult({0.0, 0.0}), RpcReply::withResult({solution, 0}),
         10010, false, false, ""},
        {"kinematics error", RpcReply::withResult(std::vector<double>(6, 0.0)),
         RpcReply::withError(-5, "busy"), 10008, false, false, "inverseKinematics--5: busy\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        KinematicsFixture f;
        f.rpc().once(kTcpOffset, row.offset);
        f.rpc().once(kIk, row.answer);
        const double start[6] = {0, 0.5, 1, 1.5, 2, 2.5};
        wayPoint_S point = marked<wayPoint_S>();
        EXPECT_EQ(f.service.robotServiceRobotIk(start, position, orientation, point), row.result);
        EXPECT_THAT(f.output.err(), StartsWith(row.err));
        // Two requests mean the inverse kinematics call was sent. The short-offset row stops after
        // the offset read.
        if (f.rpc().requestCount() == 2)
            expectSent(f.rpc(), kIk,
                       R"({"pose":[0.5,0.25,0.125,0.0,0.0,0.0],"qnear":[0.0,0.5,1.0,1.5,2.0,2.5]})");
        wayPoint_S expected = marked<wayPoint_S>();
        if (row.written) {
            expected.position = position;
            expected.orientation = orientation;
        }
        if (row.anglesWritten)
            std::copy(solution.begin(), solution.end(), expected.joint_angles);
        EXPECT_TRUE(sameBytes(point, expected));
    }
}

TEST(LegacyInverseKinematics, AllSolutions)
{
    FlangeOfTheAngles f;
    const auto &flange = f.flange;
    const Pos position = f.position;
    const Ori orientation = f.orientation;

    // Nine entries show that the list is resized to the number of solutions the controller
    // returns.
    std::vector<wayPoint_S> points(9, marked<wayPoint_S>());
    EXPECT_EQ(f.service.robotServiceRobotIk(position, orientation, points), 0);
    EXPECT_THAT(f.calls(), ElementsAre(kTcpOffset, kIkAll));
    ASSERT_EQ(points.size(), 4u);
    bool foundStart = false;
    for (const auto &point : points) {
        EXPECT_TRUE(sameBytes(point.position, position));
        EXPECT_TRUE(sameBytes(point.orientation, orientation));
        const std::vector<double> q(point.joint_angles, point.joint_angles + 6);
        // Every solution must reproduce the flange pose under the model.
        expectNear(fake::RobotModel::armPose(q), flange, 1e-6);
        foundStart = foundStart || kest::legacy::jointDistance(q, kAngles) < 1e-6;
    }
    EXPECT_TRUE(foundStart);

    // No solution: the list is emptied and the controller's code returned.
    f.rpc().once(kIkAll, RpcReply::withResult({json::array(), 21104}));
    EXPECT_EQ(f.service.robotServiceRobotIk(position, orientation, points), 21104);
    EXPECT_TRUE(points.empty());

    // Two solutions grow a list of one; the new entry starts from zeros.
    points.assign(1, marked<wayPoint_S>());
    // The seven-value second solution is cut to its first six values, 6 to 1.
    f.rpc().once(kIkAll, RpcReply::withResult({{{1, 2, 3, 4, 5, 6}, {6, 5, 4, 3, 2, 1, 0}}, 0}));
    EXPECT_EQ(f.service.robotServiceRobotIk(position, orientation, points), 0);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].joint_angles[5], 6.0);
    EXPECT_EQ(points[1].joint_angles[0], 6.0);
    EXPECT_EQ(points[1].joint_angles[5], 1.0);
    EXPECT_TRUE(sameBytes(points[1].position, position));

    // A short solution of a success: 10010, the list as it was.
    f.rpc().once(kIkAll, RpcReply::withResult({{{1, 2, 3, 4, 5, 6}, {1, 2}}, 0}));
    // A short second solution fails the whole call with 10010, so the entries keep the angles from
    // the previous call.
    EXPECT_EQ(f.service.robotServiceRobotIk(position, orientation, points), 10010);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1].joint_angles[0], 6.0);

    // A refusal keeps its code; entries whose solution is short keep their angles.
    f.rpc().once(kIkAll, RpcReply::withResult({{{9, 9, 9, 9, 9, 9}, {1}}, 4}));
    // Code 4 is returned as is. Entry 0 takes its nines, while the one-value solution leaves entry
    // 1 at 6.
    EXPECT_EQ(f.service.robotServiceRobotIk(position, orientation, points), 4);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].joint_angles[0], 9.0);
    EXPECT_EQ(points[1].joint_angles[0], 6.0);

    f.rpc().once(kIkAll, RpcReply::withError(-32000, "x"));
    // A remote error gives 10008 and leaves the list's size alone.
    EXPECT_EQ(f.service.robotServiceRobotIk(position, orientation, points), 10008);
    EXPECT_EQ(points.size(), 2u);
}

TEST(LegacyInverseKinematics, NoLoginAndNullStart)
{
    ServiceFixture f;
    wayPoint_S point = marked<wayPoint_S>();
    std::vector<wayPoint_S> points(2);
    const double start[6] = {};
    // The null start is rejected with 10002 before the login check. The calls after it get 10004
    // for the missing login, and neither the record nor the list's size changes.
    EXPECT_EQ(f.service.robotServiceRobotIk(nullptr, Pos{}, Ori{1, 0, 0, 0}, point), 10002);
    EXPECT_EQ(f.service.robotServiceRobotIk(start, Pos{}, Ori{1, 0, 0, 0}, point), 10004);
    EXPECT_EQ(f.service.robotServiceRobotIk(Pos{}, Ori{1, 0, 0, 0}, points), 10004);
    EXPECT_TRUE(sameBytes(point, marked<wayPoint_S>()));
    EXPECT_EQ(points.size(), 2u);
}
