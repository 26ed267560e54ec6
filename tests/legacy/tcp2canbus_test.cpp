// The Tcp2Canbus mode and the dynamics-identification notices.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "moves_fixture.h"
#include "support/reply_gate.h"

using namespace legacy_test;
using namespace ovra_robot_namespace;
using fake::RpcReply;

namespace {

// Remote method that carries each way point; replies are queued and requests are looked up under
// this name.
const std::string kServo = "rob1.MotionControl.servoJoint";

// Gives every joint of every way point its own angle, 0.1 × index + 0.01 × joint. For example,
// point 2, joint 3 is 0.23, so each expected servo request can be told apart from the others.
std::vector<wayPoint_S> wayPoints(std::size_t count)
{
    std::vector<wayPoint_S> list(count);
    for (std::size_t i = 0; i < count; ++i)
        for (int j = 0; j < 6; ++j)
            list[i].joint_angles[j] = 0.1 * static_cast<double>(i) + 0.01 * j;
    return list;
}

// Expected servo request for one way point. Its six angles are sent as "q", followed by fixed
// acceleration, speed, time, lookahead and gain values, in exactly this text form.
Call servoCall(const wayPoint_S &w)
{
    return {kServo, R"({"q":)" +
                        listText(std::vector<double>(std::begin(w.joint_angles), std::end(w.joint_angles))) +
                        R"(,"a":0.2,"v":0.2,"t":0.0,"lookahead_time":0.0,"gain":0.0})"};
}

} // namespace

TEST(LegacyTcp2Canbus, ListFormByMode)
{
    const auto list = wayPoints(3);
    const struct
    {
        const char *name;
        bool mode;
        std::vector<wayPoint_S> list;
        int refusedAt; // -1: none
        std::vector<Call> calls;
        int result;
        const char *out;
    } rows[] = {
        {"mode entered: every way point",
         true,
         list,
         -1,
         {servoCall(list[0]), servoCall(list[1]), servoCall(list[2])},
         0,
         ""},
        {"mode left: the first way point only",
         false,
         list,
         -1,
         {servoCall(list[0])},
         0,
         "Leave Tcp2Canbus Mode!\n"},
        {"empty list", true, {}, -1, {}, 0, ""},
        {"refused second way point", true, list, 1, {servoCall(list[0]), servoCall(list[1])}, 8, ""},
    };
    // Each row gets a fresh fixture so that neither the mode nor the recorded calls carry over.
    // With the mode left, only the first way point is sent and the leave notice is printed.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        MovesFixture f;
        EXPECT_EQ(row.mode ? f.service.robotServiceEnterTcp2CanbusMode()
                           : f.service.robotServiceLeaveTcp2CanbusMode(),
                  0);
        // The first servo call succeeds with 0 and the second returns 8. The list must stop there
        // and return that 8, so the third way point is never sent.
        if (row.refusedAt >= 0) {
            f.rpc().once(kServo, RpcReply::withResult(0));
            f.rpc().once(kServo, RpcReply::withResult(8));
        }
        EXPECT_EQ(f.service.robotServiceSetRobotPosData2Canbus(row.list), row.result);
        expectCalls(f.rpc(), row.calls);
        EXPECT_EQ(f.output.out(), row.out);
    }
}

TEST(LegacyTcp2Canbus, AngleForm)
{
    MovesFixture f;
    // A null angle array is answered with -1 before anything is sent.
    EXPECT_EQ(f.service.robotServiceSetRobotPosData2Canbus(static_cast<const double *>(nullptr)), -1);
    EXPECT_TRUE(f.calls().empty());
    const auto list = wayPoints(1);
    f.service.robotServiceLeaveTcp2CanbusMode(); // not consulted
    // The single-point form returns the servo's own result unchanged, here 5, whatever the mode.
    f.rpc().once(kServo, RpcReply::withResult(5));
    EXPECT_EQ(f.service.robotServiceSetRobotPosData2Canbus(list[0].joint_angles), 5);
    expectCalls(f.rpc(), {servoCall(list[0])});
}

TEST(LegacyTcp2Canbus, LeavingFromAnotherThreadEndsTheList)
{
    MovesFixture f;
    f.service.robotServiceEnterTcp2CanbusMode();
    // A long list makes it plain that the loop ended early and did not simply run out.
    const auto list = wayPoints(100000);
    support::ReplyGate gate(f.rpc(), kServo); // the list's first way point, until the mode was left
    // Waits until the first servo reply is held, leaves the mode, then lets the reply through. The
    // loop therefore sees the mode already left when it reaches its next way point.
    std::thread leaver([&] {
        EXPECT_TRUE(gate.waitUntilHeld());
        f.service.robotServiceLeaveTcp2CanbusMode();
        gate.release();
    });
    // Leaving the mode ends the list without an error result.
    EXPECT_EQ(f.service.robotServiceSetRobotPosData2Canbus(list), 0);
    leaver.join();
    EXPECT_EQ(f.output.out(), "Leave Tcp2Canbus Mode!\n");
    // Fewer requests than way points shows the remaining way points were skipped.
    EXPECT_LT(f.calls().size(), list.size());
}

TEST(LegacyDynamicsIdentification, NotCarriedOut)
{
    MovesFixture f;
    Robot_Dyn_identify_traj traj{};
    // Both calls answer 30000, print one notice each and send nothing; the result list passed in
    // keeps its values.
    EXPECT_EQ(f.service.startupOfflineExcitTrajService("traj.txt", traj, 1, true), 30000);
    std::vector<int> results = {4, 5};
    EXPECT_EQ(f.service.getDynIdentifyResultsService(results), 30000);
    EXPECT_EQ(results, (std::vector<int>{4, 5}));
    EXPECT_EQ(f.output.out(), "startupOfflineExcitTrajService接口尚未实现！\n"
                              "getDynIdentifyResultsService接口尚未实现！\n");
    EXPECT_TRUE(f.calls().empty());
}
