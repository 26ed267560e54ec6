// Tool calibration through the controller's identification of the tool-centre-point offset.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kinematics_fixture.h"
#include "ovra_sdk/ovra_exception.h"

using namespace legacy_test;
using namespace ovra_robot_namespace;
using fake::LegacyKinematics;
using fake::RpcReply;

namespace {

// Tool offset at the flange that the calibrations must recover, and the base point that every
// generated tool tip touches.
const std::vector<double> kTool = {0.01, 0.02, 0.15};
const std::vector<double> kTip = {0.4, 0.1, 0.3};

// Flange way points whose tool tip (kTool at the flange) touches kTip, one per orientation.
std::vector<wayPoint_S> touching(const std::vector<std::vector<double>> &rpys)
{
    std::vector<wayPoint_S> points;
    for (const auto &rpy : rpys) {
        // Rotating the tool offset by the flange orientation gives the tip's offset from the
        // flange. Subtracting that offset from kTip places the flange so that its tool tip lands
        // on kTip. With zero angles the flange sits at (0.39, 0.08, 0.15).
        const auto turned = LegacyKinematics::compose({0, 0, 0, rpy[0], rpy[1], rpy[2]},
                                                      {kTool[0], kTool[1], kTool[2], 0, 0, 0});
        wayPoint_S point{};
        point.position = Pos{kTip[0] - turned[0], kTip[1] - turned[1], kTip[2] - turned[2]};
        const auto q = LegacyKinematics::quaternionOf(rpy);
        point.orientation = Ori{q[0], q[1], q[2], q[3]};
        points.push_back(point);
    }
    return points;
}

// Five different orientations, so the offset is fixed by more than one pose.
const std::vector<std::vector<double>> kOrientations = {
    {0, 0, 0}, {0.3, 0, 0}, {0, 0.3, 0}, {0, 0, 0.3}, {0.2, -0.2, 0.1}};

// The remote calls of a calibration from `count` orientations.
std::vector<std::string> calibrationCalls(std::size_t count)
{
    // One quaternion-to-angles call per way point, then the identification, then one
    // angles-to-quaternion call for the result.
    std::vector<std::string> calls(count, kQuaternionToRpy);
    calls.push_back(kTcpOffsetIdentify);
    calls.push_back(kRpyToQuaternion);
    return calls;
}

} // namespace

TEST(LegacyToolCalibration, OneListIdentifiesTheToolFromTwentyFourEntries)
{
    KinematicsFixture f;
    const auto points = touching(kOrientations);
    // Prefilled with marked values so that any write to the tool shows up as changed bytes.
    ToolInEndDesc tool = marked<ToolInEndDesc>();
    EXPECT_EQ(f.service.robotServiceToolCalibration(points, 'x', tool), 0);
    EXPECT_EQ(f.calls(), calibrationCalls(5));
    expectNear(valuesOf(tool.position), kTool, 1e-9);
    // The identification answers zero angles here, so the orientation comes back as the identity
    // quaternion.
    EXPECT_EQ(valuesOf(tool.orientation), (std::vector<double>{1, 0, 0, 0}));

    const auto requests = f.rpc().requests();
    // Each orientation goes out w first.
    for (std::size_t i = 0; i < 5; ++i) {
        const auto &o = points[i].orientation;
        EXPECT_EQ(requests[i].params.at("quant").get<std::vector<double>>(),
                  (std::vector<double>{o.w, o.x, o.y, o.z}));
    }
    const auto poses = requests[5].params.at("poses");
    // The identification always receives 24 pose slots. Slots past the way points given are empty
    // arrays.
    ASSERT_EQ(poses.size(), 24u);
    for (std::size_t i = 0; i < 24; ++i) {
        if (i >= 5) {
            EXPECT_EQ(poses[i], json::array()) << i;
            continue;
        }
        const auto pose = poses[i].get<std::vector<double>>();
        ASSERT_EQ(pose.size(), 6u);
        EXPECT_EQ(pose[0], points[i].position.x);
        EXPECT_EQ(pose[2], points[i].position.z);
        // The angles come from the quaternion-to-angles conversion of each way point, so they
        // reproduce the generating angles.
        expectNear({pose[3], pose[4], pose[5]}, kOrientations[i], 1e-12);
    }
    expectSent(f.rpc(), kRpyToQuaternion, R"({"rpy":[0.0,0.0,0.0]})");
}

TEST(LegacyToolCalibration, TwoListsPairPositionsWithOrientationsInSixEntries)
{
    KinematicsFixture f;
    const auto points = touching({{0, 0, 0}, {0.4, 0, 0}, {0, -0.4, 0}, {0.1, 0.1, 0.4}});
    std::vector<wayPoint_S> positions = points;
    positions.push_back(points[0]); // a fifth position without orientation is not used
    ToolInEndDesc tool = marked<ToolInEndDesc>();
    EXPECT_EQ(
        f.service.robotServiceToolCalibration(positions, points, ToolKinematicsOriCalibrateMathod(0), tool),
        0);
    EXPECT_EQ(f.calls(), calibrationCalls(4));
    expectNear(valuesOf(tool.position), kTool, 1e-9);
    const auto poses = f.rpc().last(kTcpOffsetIdentify).params.at("poses");
    ASSERT_EQ(poses.size(), 6u);
    // Only four pairs exist, so slots 4 and 5 of the six stay empty.
    EXPECT_EQ(poses[4], json::array());
    EXPECT_EQ(poses[5], json::array());

    // Positions taken from one list, orientations from the other.
    std::vector<wayPoint_S> moved = points;
    for (auto &point : moved)
        point.orientation = Ori{1, 0, 0, 0};
    f.rpc().clearRequests();
    // A queued offset with 0.5 rad about z. Its position is copied directly, and its angles go
    // through angles-to-quaternion to give the orientation.
    f.rpc().once(kTcpOffsetIdentify, RpcReply::withResult({{0.1, 0.2, 0.3, 0.0, 0.0, 0.5}, 0}));
    EXPECT_EQ(f.service.robotServiceToolCalibration(points, moved, ToolKinematicsOriCalibrateMathod(0), tool),
              0);
    const auto sent = f.rpc().last(kTcpOffsetIdentify).params.at("poses");
    // The positions come from the first list and the identity orientations from the second, so the
    // slot carries zero angles.
    EXPECT_EQ(
        sent[1].get<std::vector<double>>(),
        (std::vector<double>{points[1].position.x, points[1].position.y, points[1].position.z, 0, 0, 0}));
    expectSent(f.rpc(), kRpyToQuaternion, R"({"rpy":[0.0,0.0,0.5]})");
    EXPECT_EQ(valuesOf(tool.position), (std::vector<double>{0.1, 0.2, 0.3}));
    EXPECT_EQ(valuesOf(tool.orientation), LegacyKinematics::quaternionOf({0.0, 0.0, 0.5}));
}

TEST(LegacyToolCalibration, RefusalsAndShortAnswers)
{
    using Replies = std::vector<std::pair<std::string, RpcReply>>;
    const std::vector<double> offset = {0.1, 0.2, 0.3, 0, 0, 0};
    const struct
    {
        const char *name;
        std::size_t count; // way points in one list
        Replies replies;
        int result;
        std::size_t calls;
        bool positionWritten;
        bool orientationWritten;
    } rows[] = {
        {"25 way points", 25, {}, 10022, 0, false, false},
        {"24 way points", 24, {}, 0, 26, true, true},
        {"no way point: the controller refuses", 0, {}, LegacyKinematics::kIdentifyFailed, 1, false, false},
        {"refused with an offset",
         5,
         {{kTcpOffsetIdentify, RpcReply::withResult({offset, 9})}},
         9,
         7,
         true,
         true},
        {"offset of five values",
         5,
         {{kTcpOffsetIdentify, RpcReply::withResult({{1, 2, 3, 4, 5}, 0})}},
         10010,
         6,
         false,
         false},
        {"refused with five values",
         5,
         {{kTcpOffsetIdentify, RpcReply::withResult({{1, 2, 3, 4, 5}, 2})}},
         2,
         6,
         false,
         false},
        {"angles of two values",
         5,
         {{kQuaternionToRpy, RpcReply::withResult({0.0, 0.0})}},
         10010,
         1,
         false,
         false},
        {"quaternion of three values",
         5,
         {{kRpyToQuaternion, RpcReply::withResult({1.0, 0.0, 0.0})}},
         10010,
         7,
         true,
         false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        KinematicsFixture f;
        for (const auto &reply : row.replies)
            f.rpc().once(reply.first, reply.second);
        std::vector<wayPoint_S> points;
        // Repeats the five touching poses and cuts them to the count; for example, 24 is five
        // batches of five resized to 24.
        while (points.size() < row.count) {
            const auto five = touching(kOrientations);
            points.insert(points.end(), five.begin(), five.end());
        }
        points.resize(row.count);
        ToolInEndDesc tool = marked<ToolInEndDesc>();
        EXPECT_EQ(f.service.robotServiceToolCalibration(points, 'a', tool), row.result);
        EXPECT_EQ(f.rpc().requestCount(), row.calls);
        // A freshly marked tool is the reference for what an unwritten field looks like.
        const ToolInEndDesc before = marked<ToolInEndDesc>();
        EXPECT_EQ(sameBytes(tool.position, before.position), !row.positionWritten);
        EXPECT_EQ(sameBytes(tool.orientation, before.orientation), !row.orientationWritten);
    }
}

TEST(LegacyToolCalibration, TwoListLengthsAndRemoteFailures)
{
    KinematicsFixture f;
    const auto points = touching(kOrientations);
    std::vector<wayPoint_S> seven(7, points[0]);
    ToolInEndDesc tool = marked<ToolInEndDesc>();
    const auto method = ToolKinematicsOriCalibrateMathod(0);
    // Seven entries exceed the six slots of the two-list form, and lists of different lengths are
    // refused. Both come back as 10022 without any request and with the tool left as it was.
    EXPECT_EQ(f.service.robotServiceToolCalibration(seven, seven, method, tool), 10022);
    EXPECT_EQ(f.service.robotServiceToolCalibration({points[0], points[1]}, {points[0], points[1], points[2]},
                                                    method, tool),
              10022);
    EXPECT_EQ(f.rpc().requestCount(), 0u);
    EXPECT_TRUE(sameBytes(tool, marked<ToolInEndDesc>()));

    // Not guarded: the remote failure reaches the caller, nothing is printed.
    f.rpc().once(kTcpOffsetIdentify, RpcReply::withError(-32000, "cannot"));
    try {
        f.service.robotServiceToolCalibration(points, 'a', tool);
        ADD_FAILURE() << "no exception";
    } catch (const kest::common_interface::OvraException &e) {
        EXPECT_EQ(e.code(), -32000);
        // The message is the method name, a dash and the code, so a negative code shows two
        // dashes.
        EXPECT_STREQ(e.what(), "tcpOffsetIdentify--32000: cannot");
    }
    // The exception leaves the tool untouched.
    EXPECT_TRUE(sameBytes(tool, marked<ToolInEndDesc>()));
    EXPECT_EQ(f.output.err(), "");
}
