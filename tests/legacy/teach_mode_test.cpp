// Teach start and stop by mode, direction and teach frame.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "moves_fixture.h"
#include "support/reply_gate.h"

using namespace legacy_test;
using namespace ovra_robot_namespace;
using fake::RpcReply;

namespace {

// Remote methods for joint-speed and line-speed teaching and for stopping a line teach.
const std::string kSpeedJoint = "rob1.MotionControl.speedJoint";
const std::string kSpeedLine = "rob1.MotionControl.speedLine";
const std::string kStopLine = "rob1.MotionControl.stopLine";

// Expected request text: the speed list under `name`, the acceleration under "a" as JSON prints it
// (0.5 gives "0.5"), and a fixed "t" of 100.0.
std::string speedParams(const char *name, const std::vector<double> &speeds, double a)
{
    return std::string(R"({")") + name + R"(":)" + listText(speeds) + R"(,"a":)" + json(a).dump() +
           R"(,"t":100.0})";
}

// A user teach frame of three calibration points along x.
CoordCalibrateByJointAngleAndTool userTeachFrame()
{
    CoordCalibrateByJointAngleAndTool coord{};
    // Frame type 2 is the kind that the teach start converts into the base. The flange type 1
    // fails in the test below.
    coord.frame_type = 2;
    // w = 1 with the other components zero is the identity orientation.
    coord.tool.orientation.w = 1.0;
    for (int i = 0; i < 3; ++i)
        coord.calibration_points[i][0] = 0.1 * (i + 1);
    return coord;
}

} // namespace

TEST(LegacyTeach, StartByModeAndDirection)
{
    // Limits after the profile's initialisation: joints 25 each; line 3.0; angle 1.0 (construction).
    const struct
    {
        const char *name;
        int previous; // teach mode started before, -1 for none
        int mode;
        bool direction;
        Call call;
    } rows[] = {
        // Joint speeds are kept in degrees per second and sent in radians per second.
        {"joint 3 negative",
         -1,
         3,
         false,
         {kSpeedJoint, speedParams("qd", {0, 0, -radians(25.5), 0, 0, 0}, 0.5)}},
        {"joint 6 positive",
         -1,
         6,
         true,
         {kSpeedJoint, speedParams("qd", {0, 0, 0, 0, 0, radians(30.0)}, 0.5)}},
        {"along y positive", -1, 8, true, {kSpeedLine, speedParams("xd", {0, 0.75, 0, 0, 0, 0}, 0.25)}},
        {"along z negative", -1, 9, false, {kSpeedLine, speedParams("xd", {0, 0, -0.75, 0, 0, 0}, 0.25)}},
        {"about x positive", -1, 10, true, {kSpeedLine, speedParams("xd", {0, 0, 0, 0.125, 0, 0}, 0.25)}},
        {"about y negative", -1, 11, false, {kSpeedLine, speedParams("xd", {0, 0, 0, 0, -0.125, 0}, 0.25)}},
        {"mode 0 after construction: zero joint speeds",
         -1,
         0,
         true,
         {kSpeedJoint, speedParams("qd", {0, 0, 0, 0, 0, 0}, 0.5)}},
        {"mode 13 after a Cartesian teach: zero line speeds",
         7,
         13,
         true,
         {kSpeedLine, speedParams("xd", {0, 0, 0, 0, 0, 0}, 0.25)}},
    };
    // Each row starts from a fresh fixture, so the teach kind before the row is the one left by
    // construction unless `previous` is set.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        MovesFixture f;
        auto &d = f.d();
        // Joints 3 and 6 get limits different from the others, and line and angle limits differ,
        // so the sent value shows which limit was used. For example, mode 3 negative sends
        // −radians(25.5) in the third slot. Joint teaching takes its acceleration from
        // end_max_angle_acc (0.5) and Cartesian teaching takes its acceleration from
        // end_max_line_acc (0.25).
        d.joint_max_velc = {25, 25, 25.5, 25, 25, 30.0};
        d.end_max_line_velc = 0.75;
        d.end_max_line_acc = 0.25;
        d.end_max_angle_velc = 0.125;
        d.end_max_angle_acc = 0.5;
        // A previous start sets the teach kind that an out-of-range mode falls back to. Its
        // request is cleared so that only the row's call is checked.
        if (row.previous >= 0) {
            EXPECT_EQ(f.service.robotServiceTeachStart(static_cast<teach_mode>(row.previous), true), 0);
            f.rpc().clearRequests();
        }
        // Whatever the controller answers, here 6, is returned unchanged by the teach start.
        f.rpc().once(row.call.method, RpcReply::withResult(6));
        EXPECT_EQ(f.service.robotServiceTeachStart(static_cast<teach_mode>(row.mode), row.direction), 6);
        expectCalls(f.rpc(), {row.call});
    }
}

TEST(LegacyTeach, SpeedsInAUserFrameAreTurnedIntoTheBase)
{
    MovesFixture f;
    EXPECT_EQ(f.service.robotServiceSetTeachCoordinateSystem(userTeachFrame()), 0);
    // Each of the two conversions computes the frame from the three points.
    answerPoints(f.rpc(), kTurned);
    answerPoints(f.rpc(), kTurned);
    // With the answered points, the frame's x axis lies along the base y axis. A positive x teach
    // at 0.5 therefore goes out as 0.5 along y.
    f.d().end_max_line_velc = 0.5;
    EXPECT_EQ(f.service.robotServiceTeachStart(TEACH_MOV_X, true), 0);
    const auto request = f.rpc().last(kSpeedLine);
    expectNear(request.params["xd"].get<std::vector<double>>(), {0.0, 0.5, 0.0, 0.0, 0.0, 0.0}, 1e-9);
    // A frame that converts prints no error.
    EXPECT_EQ(f.output.err(), "");
}

// A teach start in a user frame converts its speeds remotely: a joint teach started meanwhile on
// another thread must not turn its Cartesian speeds into joint speeds.
TEST(LegacyTeach, ATeachStartedMeanwhileKeepsTheKindOfEachStart)
{
    MovesFixture f;
    EXPECT_EQ(f.service.robotServiceSetTeachCoordinateSystem(userTeachFrame()), 0);
    // The first forward-kinematics reply is queued on its own so the gate can hold it. The other
    // two points of this conversion and the three of the later conversion follow.
    f.rpc().once(kFk, RpcReply::withResult({kTurned[0], 0}));
    answerPoints(f.rpc(), {kTurned[1], kTurned[2]});
    answerPoints(f.rpc(), kTurned);
    f.d().end_max_line_velc = 0.5;
    int cartesian = -1;
    support::ReplyGate gate(f.rpc(), kFk); // the conversion's first step, until the other start returned
    std::thread converting([&] { cartesian = f.service.robotServiceTeachStart(TEACH_MOV_X, true); });
    ASSERT_TRUE(gate.waitUntilHeld());
    // The link is busy with the conversion: this start stores its kind, then fails on the link.
    f.service.robotServiceTeachStart(TEACH_JOINT1, true);
    gate.release();
    converting.join();
    EXPECT_EQ(cartesian, 0);
    // ASSERT stops the test before last() is asked for a request that was never sent.
    ASSERT_THAT(f.calls(), testing::Contains(kSpeedLine));
    const auto request = f.rpc().last(kSpeedLine);
    // The converting start still sends Cartesian line speeds, not joint speeds, although a joint
    // kind was stored meanwhile.
    expectNear(request.params["xd"].get<std::vector<double>>(), {0.0, 0.5, 0.0, 0.0, 0.0, 0.0}, 1e-9);
}

TEST(LegacyTeach, FrameThatCannotBeConvertedSendsNothing)
{
    const struct
    {
        const char *name;
        int frameType;
        std::function<void(MovesFixture &)> setup;
        int result;
    } rows[] = {
        {"flange frame", 1, [](MovesFixture &) {}, 10002},
        {"user frame of points on one spot", 2, [](MovesFixture &) {}, 10015},
        {"user frame whose kinematics fails", 2,
         [](MovesFixture &f) {
             // A kinematics reply carrying error code 2 makes the frame computation fail, which
             // the start reports as 10011.
             f.rpc().once(kFk, RpcReply::withResult({json::array(), 2}));
         },
         10011},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        MovesFixture f;
        // Zero-initialised, so for frame type 2 all three calibration points sit on one spot.
        CoordCalibrateByJointAngleAndTool coord{};
        coord.frame_type = row.frameType;
        coord.tool.orientation.w = 1.0;
        f.service.robotServiceSetTeachCoordinateSystem(coord);
        row.setup(f);
        EXPECT_EQ(f.service.robotServiceTeachStart(TEACH_ROT_Z, false), row.result);
        // Every kind of conversion failure prints the same message.
        EXPECT_EQ(f.output.err(), "Failed to set teaching coordinate system\n");
        // After a failed conversion no line speed is sent.
        EXPECT_THAT(f.calls(), testing::Not(testing::Contains(kSpeedLine)));
        // A joint teach is not converted.
        EXPECT_EQ(f.service.robotServiceTeachStart(TEACH_JOINT1, true), 0);
    }
}

TEST(LegacyTeach, StopByTheLastTeachKind)
{
    MovesFixture f;
    f.d().end_max_angle_acc = 0.5;
    f.d().end_max_line_acc = 0.25;
    f.rpc().once(kStopJoint, RpcReply::withResult(3));
    // After construction the teach kind is joint, so a stop is a joint stop, and the controller's
    // 3 is returned.
    EXPECT_EQ(f.service.robotServiceTeachStop(), 3); // joint teach after construction
    EXPECT_EQ(f.service.robotServiceTeachStart(TEACH_MOV_Z, true), 0);
    // The kind survives a stop: both stops after a Cartesian teach are line stops.
    EXPECT_EQ(f.service.robotServiceTeachStop(), 0);
    EXPECT_EQ(f.service.robotServiceTeachStop(), 0);
    EXPECT_EQ(f.service.robotServiceTeachStart(TEACH_JOINT2, true), 0);
    EXPECT_EQ(f.service.robotServiceTeachStop(), 0);
    const auto calls = f.rpc().requests();
    // One request for each of the six calls; the list below fixes their order and text. The Z
    // teach uses the line limit of 3.0 set at initialisation.
    ASSERT_EQ(calls.size(), 6u);
    expectCalls(f.rpc(), {{kStopJoint, R"({"acc":0.5})"},
                          {kSpeedLine, speedParams("xd", {0, 0, 3.0, 0, 0, 0}, 0.25)},
                          {kStopLine, R"({"acc":0.25,"acc_rot":0.0})"},
                          {kStopLine, R"({"acc":0.25,"acc_rot":0.0})"},
                          {kSpeedJoint, speedParams("qd", {0, radians(25.0), 0, 0, 0, 0}, 0.5)},
                          {kStopJoint, R"({"acc":0.5})"}});
}
