// The legacy service frame: login over JSON-RPC and the real-time link, connection status,
// logout, the extended login, the hand-shake and the legacy code mapping, against the fake legacy
// controller on real sockets.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "legacy_fixture.h"

using namespace legacy_test;
using namespace ovra_robot_namespace;
using fake::RpcReply;
using testing::ElementsAre;
using testing::StartsWith;

namespace {

// The exact text the first announcement on the real-time link must dump to: channel 0 at 50 Hz
// with nine segments. It is compared as text, so key order and the number form 50.0 both count.
const char *const kStateAnnouncement =
    R"({"chanel":0,"frequency":50.0,"segments":["R1_actual_q","R1_actual_current","R1_target_q","R1_target_qd",)"
    R"("R1_joint_temperatures","R1_actual_TCP_pose","R1_actual_qd","R1_actual_joint_voltage","R1_target_current"],)"
    R"("to_server":false,"trigger":0})";
// The second announcement expected after a login: channel 1 at 200 Hz with the single message
// segment.
const char *const kMessageAnnouncement =
    R"({"chanel":1,"frequency":200.0,"segments":["R1_message"],"to_server":false,"trigger":0})";

// Turns each recorded announcement into its dump() text, keeping the order, so ElementsAre can
// match it against the raw strings above.
std::vector<std::string> dumps(const std::vector<json> &values)
{
    std::vector<std::string> texts;
    for (const auto &value : values)
        texts.push_back(value.dump());
    return texts;
}

} // namespace

// --- Login ------------------------------------------------------------------------------------

struct LoginRow
{
    const char *name;
    // Changes the fake controller before the login; rows that need no change leave it nullptr, and
    // the loop checks for that before calling.
    std::function<void(fake::LegacyController &)> setUp;
    const char *host;
    // The expected return of robotServiceLogin: 0 on success, or the code the row's failure gives,
    // such as 10003 with the JSON-RPC port closed or -1 with the real-time port closed.
    int result;
    // Whether impl().robot is non-null after the login.
    bool robotSet;
    // Whether the fake's real-time side must receive both topic announcements.
    bool topicsAnnounced;
    // The exact standard output expected from the login.
    const char *out;
    bool loggedIn; // the connection status afterwards: the JSON-RPC link's login
};

TEST(LegacyLogin, Table)
{
    // Both closed ports give -1, not 10003, so the real-time failure's code is the one returned. A
    // closed real-time port still leaves the robot set and the login standing. Refused robot names
    // announce no topics but stay logged in, while an empty name list still announces them.
    const std::vector<LoginRow> rows = {
        {"both links up", nullptr, "127.0.0.1", 0, true, true, "", true},
        {"JSON-RPC port closed", [](fake::LegacyController &c) { c.closeRpc(); }, "127.0.0.1", 10003, false,
         true, "", false},
        {"real-time port closed", [](fake::LegacyController &c) { c.closeRtde(); }, "127.0.0.1", -1, true,
         false, "Set message topic fail!\n", true},
        {"both ports closed",
         [](fake::LegacyController &c) {
             c.closeRpc();
             c.closeRtde();
         },
         "127.0.0.1", -1, false, false, "Set message topic fail!\n", false},
        {"no robot name",
         [](fake::LegacyController &c) { c.rpc().on("getRobotNames", RpcReply::withResult(json::array())); },
         "127.0.0.1", 10004, false, true, "", true},
        {"robot names refused",
         [](fake::LegacyController &c) { c.rpc().on("getRobotNames", RpcReply::withError(-32000, "busy")); },
         "127.0.0.1", 10008, false, false, "", true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a fresh fixture, so no row sees the links or requests of another.
        ServiceFixture f;
        if (row.setUp)
            row.setUp(f.controller);
        EXPECT_EQ(f.service.robotServiceLogin(row.host, f.controller.basePort(), "user", "secret"),
                  row.result);
        EXPECT_EQ(f.impl().robot.get() != nullptr, row.robotSet);
        EXPECT_EQ(f.output.out(), row.out);
        // Starts at the opposite of the expected value, so a getter that never writes its argument
        // fails the check.
        bool loggedIn = !row.loggedIn;
        f.service.robotServiceGetConnectStatus(loggedIn);
        EXPECT_EQ(loggedIn, row.loggedIn);
        if (row.topicsAnnounced) {
            // The announcements arrive on another socket, so the test waits up to ten seconds for
            // two records before reading them.
            ASSERT_TRUE(f.controller.rtde().waitForRecords(2, std::chrono::seconds(10)));
            EXPECT_THAT(dumps(f.controller.rtde().announcements()),
                        ElementsAre(kStateAnnouncement, kMessageAnnouncement));
            // The stored topics are the announced channels: 0 for state and 1 for messages.
            EXPECT_EQ(f.impl().state_topic, 0);
            EXPECT_EQ(f.impl().message_topic, 1);
        } else {
            EXPECT_EQ(f.controller.rtde().announcements().size(), 0u);
        }
    }
}

// With two names offered, the service keeps only the first and prefixes its robot calls with it.
TEST(LegacyLogin, SendsTheVersionCheckAndTheRobotNamesAndStoresTheFirstRobot)
{
    ServiceFixture f;
    f.controller.rpc().on("getRobotNames", RpcReply::withResult({"arm_a", "arm_b"}));
    ASSERT_EQ(f.login(), 0);
    // Exactly these two requests, in this order, make up a plain login.
    EXPECT_THAT(methodsOf(f.controller.rpc()),
                ElementsAre("SystemInfo.getInterfaceVersionCode", "getRobotNames"));
    expectSent(f.controller.rpc(), "SystemInfo.getInterfaceVersionCode", "");
    expectSent(f.controller.rpc(), "getRobotNames", "");
    ASSERT_TRUE(f.impl().robot.get());
    // The stored interface is the first name's: its calls carry that name.
    f.controller.rpc().on("arm_a.RobotManage.poweron", RpcReply::withResult(0));
    f.controller.rpc().on("arm_a.RobotState.getRobotModeType", RpcReply::withResult("Idle"));
    f.controller.rpc().on("arm_a.RobotManage.startup", RpcReply::withResult(0));
    EXPECT_EQ(f.service.robotServiceRobotHandShake(false), 0);
    EXPECT_EQ(f.controller.rpc().requests().back().method, "arm_a.RobotManage.startup");
    EXPECT_EQ(f.output.err(), "");
}

// A host name that is not a numeric address fails with 10003 and one newline-ended line on
// standard error. No connection is tried on either port.
TEST(LegacyLogin, HostThatIsNoNumericAddressSendsNothingAndThrowsNothing)
{
    ServiceFixture f;
    int result = 0;
    EXPECT_NO_THROW(
        result = f.service.robotServiceLogin("robot.local", f.controller.basePort(), "user", "secret"));
    EXPECT_EQ(result, 10003);
    EXPECT_NE(f.output.err(), "");
    EXPECT_EQ(f.output.err().back(), '\n');
    EXPECT_EQ(f.output.out(), "") << "no topic step runs";
    EXPECT_EQ(f.controller.rpc().requestCount(), 0u);
    EXPECT_EQ(f.controller.rpc().connections(), 0u);
    EXPECT_EQ(f.controller.rtde().connections(), 0u);
    EXPECT_FALSE(f.impl().robot.get());
}

// Null user and password work like empty texts and the login succeeds. A null host fails like a
// non-numeric one: 10003 and no request.
TEST(LegacyLogin, NullTextsCountAsEmpty)
{
    ServiceFixture f;
    EXPECT_EQ(f.service.robotServiceLogin("127.0.0.1", f.controller.basePort(), nullptr, nullptr), 0);
    ServiceFixture g;
    EXPECT_EQ(g.service.robotServiceLogin(nullptr, g.controller.basePort(), "user", "secret"), 10003);
    EXPECT_EQ(g.controller.rpc().requestCount(), 0u);
}

TEST(LegacyLogin, LogoutAndLoginAgainSixtyTimesKeepsTwoTopics)
{
    Received<int> counts; // outlives the service, whose threads call it
    ServiceFixture f(quietRealtime());
    ASSERT_EQ(f.login(), 0);
    // Sixty rounds of logout and login must each leave exactly two registered recipes, so logging
    // in again never stacks topics.
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(f.service.robotServiceLogout(), 0);
        ASSERT_EQ(f.login(), 0);
        EXPECT_EQ(f.impl().rtde->getRegisteredOutputRecipe().size(), 2u);
    }
    EXPECT_EQ(f.impl().state_topic, 0) << "the state topic's channel comes back each time";
    EXPECT_EQ(f.output.out(), "");
    EXPECT_EQ(f.output.err(), "");

    // The last login's handlers run: a state record reaches the joint-status callback.
    f.service.robotServiceRegisterRealTimeJointStatusCallback(
        [](const JointStatus *, int count, void *arg) { static_cast<Received<int> *>(arg)->add(count); },
        &counts);
    // Nine rows of six values are sent for R1_actual_q, yet the callback must report 6, so the
    // count it receives is six and not the nine rows sent.
    const json six = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
    ASSERT_TRUE(
        f.controller.sendOn("R1_actual_q", json::array({six, six, six, six, six, six, six, six, six})));
    // Waits for at least one callback call, since records are handled on the service's own
    // threads.
    ASSERT_TRUE(counts.waitFor(1));
    EXPECT_EQ(counts.values().front(), 6);
}

TEST(LegacyLogin, SecondLoginReplacesTheTopicsOfTheFirst)
{
    ServiceFixture f(quietRealtime());
    ASSERT_EQ(f.login(), 0);
    // The second login sends six records in all: the first two announcements, two empty
    // announcements at frequency 0 on channels 0 and 1, the state topic again on 0, and the
    // message topic on channel 2.
    ASSERT_EQ(f.login(), 0) << "an existing real-time link counts as connected";
    ASSERT_TRUE(f.controller.rtde().waitForRecords(6, std::chrono::seconds(10)));
    const auto announced = dumps(f.controller.rtde().announcements());
    EXPECT_THAT(
        announced,
        ElementsAre(
            kStateAnnouncement, kMessageAnnouncement,
            R"({"chanel":0,"frequency":0.0,"segments":[],"to_server":false,"trigger":0})",
            R"({"chanel":1,"frequency":0.0,"segments":[],"to_server":false,"trigger":0})", kStateAnnouncement,
            R"({"chanel":2,"frequency":200.0,"segments":["R1_message"],"to_server":false,"trigger":0})"));
    // The message topic moves to channel 2 while the state topic gets channel 0 back.
    EXPECT_EQ(f.impl().message_topic, 2);
}

// A login to another controller ends the links a login opened to the first, logged in or
// logged out: requests, robot and records then come from the second. The same controller keeps
// its links.
TEST(LegacyLogin, AnotherControllerEndsTheOpenLinksFirst)
{
    // The other controller's only robot is named arm_b, so the method prefix shows which
    // controller the requests reach.
    fake::LegacyController::Options armB;
    armB.robots = {"arm_b"};
    const struct
    {
        const char *name;
        bool logOutFirst;
        bool sameController;
    } rows[] = {{"while logged in", false, false},
                {"after a logout", true, false},
                {"the same controller", false, true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Received<int> counts; // outlives the service, whose threads call it
        ServiceFixture f;
        fake::LegacyController other(armB);
        // In the third row the second login goes back to the fixture's own controller.
        fake::LegacyController &second = row.sameController ? f.controller : other;
        ASSERT_EQ(f.login(), 0);
        if (row.logOutFirst) {
            ASSERT_EQ(f.service.robotServiceLogout(), 0);
        }
        // Clears the first controller's log, so its later check sees only requests made after the
        // second login.
        f.controller.rpc().clearRequests();
        EXPECT_EQ(f.service.robotServiceLogin("127.0.0.1", second.basePort(), "user", "secret"), 0);

        // The first controller keeps one link of each kind only when it is also the second one;
        // otherwise both drop to zero. The test polls because the far side sees a closed link
        // late.
        const std::size_t firstLinks = row.sameController ? 1u : 0u;
        EXPECT_TRUE(support::waitUntil([&] { return f.controller.rpc().connections() == firstLinks; }));
        EXPECT_TRUE(support::waitUntil([&] { return f.controller.rtde().connections() == firstLinks; }));
        EXPECT_EQ(second.rpc().connections(), 1u);
        EXPECT_EQ(second.rtde().connections(), 1u);
        bool exist = false;
        second.rpc().clearRequests();
        EXPECT_EQ(f.service.robotServiceGetIsRealRobotExist(exist), 0);
        // rob1 is the robot name this fixture's controller reports, as the same-controller row
        // shows.
        const std::string robot = row.sameController ? "rob1" : "arm_b";
        EXPECT_THAT(methodsOf(second.rpc()), ElementsAre(robot + ".RobotState.getRobotModeType"));
        if (!row.sameController) {
            EXPECT_THAT(methodsOf(f.controller.rpc()), ElementsAre()) << "nothing more reaches the first";
        }
        // The second controller's records reach the callbacks.
        f.service.robotServiceRegisterRealTimeJointStatusCallback(
            [](const JointStatus *, int count, void *arg) { static_cast<Received<int> *>(arg)->add(count); },
            &counts);
        // Two joint-status calls must arrive from the second controller's records.
        EXPECT_TRUE(counts.waitFor(2));
    }
}

TEST(LegacyLogin, AControllerWhereNothingListensFailsAndEndsTheOpenLinks)
{
    ServiceFixture f;
    fake::LegacyController gone;
    // The port is read before both listeners close, so the login below aims at a controller where
    // nothing listens.
    const int port = gone.basePort();
    gone.closeRpc();
    gone.closeRtde();
    ASSERT_EQ(f.login(), 0);
    // The failed login returns -1 like a closed real-time port. It also drops the first
    // controller's links and robot, so the status below reads false.
    EXPECT_EQ(f.service.robotServiceLogin("127.0.0.1", port, "user", "secret"), -1);
    EXPECT_EQ(f.output.out(), "Set message topic fail!\n");
    bool status = true;
    f.service.robotServiceGetConnectStatus(status);
    EXPECT_FALSE(status);
    EXPECT_FALSE(f.impl().robot.get()) << "no robot of the first controller is kept";
    EXPECT_TRUE(support::waitUntil([&] { return f.controller.rpc().connections() == 0; }));
    EXPECT_TRUE(support::waitUntil([&] { return f.controller.rtde().connections() == 0; }));
}

// A base port whose links are no TCP ports is refused before anything is connected: never cut to
// 16 bits (70000 would reach 4464), never an overflow of port + 10.
TEST(LegacyLogin, BasePortsWhoseLinksAreNoTcpPorts)
{
    ServiceFixture f;
    ASSERT_EQ(f.login(), 0);
    // 65526 gives a real-time port of 65526 + 10 = 65536, past the last TCP port. 65536 + base
    // would equal the live base port once cut to 16 bits. Each value must be refused with 10002.
    for (const int port : {std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), -1, -10, 65526,
                           70000, 65536 + static_cast<int>(f.controller.basePort())}) {
        SCOPED_TRACE(port);
        EXPECT_EQ(f.service.robotServiceLogin("127.0.0.1", port, "user", "secret"), 10002);
    }
    // A refused port prints nothing on either stream.
    EXPECT_EQ(f.output.out() + f.output.err(), "");
    // The refused logins leave the first login's links and status as they were.
    EXPECT_EQ(f.controller.rpc().connections(), 1u) << "the open links stay";
    bool status = false;
    f.service.robotServiceGetConnectStatus(status);
    EXPECT_TRUE(status);

    ServiceFixture fresh;
    RobotType type = ROBOT_TYPE_Q8;
    RobotDhPara dh{};
    // The extended login refuses 70000 the same way and leaves the caller's type untouched.
    EXPECT_EQ(fresh.service.robotServiceLogin("127.0.0.1", 70000, "user", "secret", type, dh), 10002);
    EXPECT_EQ(type, ROBOT_TYPE_Q8);
    EXPECT_EQ(fresh.controller.rpc().connections(), 0u);
}

// The status starts false, turns true with the JSON-RPC login and false again on logout. The
// real-time link and its two topics stay in place.
TEST(LegacyLogin, ConnectStatusFollowsTheJsonRpcLogin)
{
    ServiceFixture f;
    bool status = true;
    f.service.robotServiceGetConnectStatus(status);
    EXPECT_FALSE(status);
    ASSERT_EQ(f.login(), 0);
    f.service.robotServiceGetConnectStatus(status);
    EXPECT_TRUE(status);
    EXPECT_EQ(f.service.robotServiceLogout(), 0);
    f.service.robotServiceGetConnectStatus(status);
    EXPECT_FALSE(status);
    EXPECT_FALSE(f.impl().rtde->hasLogined());
    EXPECT_TRUE(f.impl().rtde->hasConnected()) << "logout keeps the links";
    EXPECT_EQ(f.impl().rtde->getRegisteredOutputRecipe().size(), 2u) << "and the topics";
}

TEST(LegacyService, VersionAndSharedCopies)
{
    ServiceFixture f;
    EXPECT_EQ(f.service.getVersion(), "0.22.3");

    // Copies and assignments share one implementation object and count their holders in refs.
    ServiceInterface copy(f.service);
    EXPECT_EQ(&ServiceInterface::Impl::of(copy), &f.impl());
    ServiceInterface other;
    other = copy;
    EXPECT_EQ(&ServiceInterface::Impl::of(other), &f.impl());
    // Self-assignment leaves the count at 3: f.service, copy and other.
    other = other;
    EXPECT_EQ(f.impl().refs.load(), 3);
    {
        // Inside the block last raises the count to 4 and resetting f.service brings it to 3.
        // Leaving the block ends at 2, which the check after the login confirms.
        ServiceInterface last(other);
        f.service = ServiceInterface(); // the fixture's first holder lets go
    }
    // The copies still reach a working service.
    EXPECT_EQ(other.robotServiceLogin("127.0.0.1", f.controller.basePort(), "user", "secret"), 0);
    EXPECT_EQ(ServiceInterface::Impl::of(other).refs.load(), 2);
}

TEST(LegacyService, StartValues)
{
    ServiceFixture f;
    auto &d = f.impl();
    // Both link objects exist from the start, but neither is logged in or connected and no robot
    // is stored.
    EXPECT_TRUE(d.rpc && d.rtde);
    EXPECT_FALSE(d.robot.get());
    EXPECT_FALSE(d.rpc->hasLogined());
    EXPECT_FALSE(d.rtde->hasConnected());
    EXPECT_EQ(d.end_max_line_acc, 1.0);
    EXPECT_EQ(d.end_max_line_velc, 1.0);
    EXPECT_EQ(d.end_max_angle_acc, 1.0);
    EXPECT_EQ(d.end_max_angle_velc, 1.0);
    EXPECT_EQ(d.joint_max_acc.get()[0], 0.0);
    EXPECT_EQ(d.blend_radius, 0.0f);
    EXPECT_TRUE(d.global_waypoints.empty());
    EXPECT_TRUE(d.offline_track.empty());
    EXPECT_EQ(d.arrival_ahead_mode, 0);
    EXPECT_EQ(d.arrival_ahead_distance, 0.0);
    EXPECT_EQ(d.startup_arg, 1);
    EXPECT_EQ(d.teach_state, 0);
    EXPECT_TRUE(d.startup_flag1);
    EXPECT_TRUE(d.startup_flag2);
    EXPECT_TRUE(d.offline_track_running);
    EXPECT_TRUE(d.tcp2canbus_mode);
    // Both joint ranges start as six zeros.
    EXPECT_EQ(d.joint_range_min.get(), (std::array<double, 6>{}));
    EXPECT_EQ(d.joint_range_max.get(), (std::array<double, 6>{}));
    EXPECT_EQ(d.interrupted, 0);
    EXPECT_EQ(d.joint_status_callback.function, nullptr);
    EXPECT_EQ(d.event_info_callback.arg, nullptr);
}

// --- Extended login ---------------------------------------------------------------------------

TEST(LegacyExtendedLogin, RobotTypeTable)
{
    // Matching is exact, with case and spaces counted: "q3v", "Q3V " and "" are unknown and keep
    // -7, the value the caller passed in. Some models map to three-digit subtype numbers such as
    // 501 or 902.
    const std::vector<std::pair<const char *, int>> rows = {
        {"ovra_q3", 0}, {"ovra_q4", 1}, {"ovra_q6", 2},  {"Q2V", 3},  {"Q2", 4},  {"Q3V", 5},
        {"Q3W", 501},   {"Q3M_B", 502}, {"Q3M_C", 503},  {"Q3K", 6},  {"Q6V", 7}, {"Q8", 8},
        {"Q9", 9},      {"Q9_L1", 901}, {"Q9_L2A", 902}, {"Q9D", 10}, {"H2", 11}, {"H4", 12},
        {"Z7B", 20},    {"q3v", -7},    {"Q3V ", -7},    {"", -7},
    };
    ServiceFixture f;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.first);
        // once answers only the next getRobotType request, so each login in the reused fixture
        // reads its own row.
        f.controller.rpc().once(robotMethod("RobotConfig.getRobotType"), RpcReply::withResult(row.first));
        // -7 is no listed type, so an unchanged output shows up as -7.
        auto type = static_cast<RobotType>(-7);
        RobotDhPara dh{};
        ASSERT_EQ(
            f.service.robotServiceLogin("127.0.0.1", f.controller.basePort(), "user", "secret", type, dh), 0);
        EXPECT_EQ(static_cast<int>(type), row.second) << "an unknown text keeps the caller's value";
    }
}

TEST(LegacyExtendedLogin, CopiesTheDhParametersJointByJoint)
{
    ServiceFixture f;
    // The extra key is ignored; only a, d, alpha and theta are copied.
    f.controller.rpc().on(robotMethod("RobotConfig.getKinematicsCompensate"),
                          RpcReply::withResult({{"a", {1, 2, 3, 4, 5, 6}},
                                                {"d", {11, 12, 13, 14, 15, 16}},
                                                {"alpha", {21, 22, 23, 24, 25, 26}},
                                                {"theta", {31, 32, 33, 34, 35, 36}},
                                                {"extra", {1}}}));
    RobotType type = ROBOT_TYPE_Q2;
    RobotDhPara dh;
    // The reserved slots are preset to -5 so that any write to them is caught.
    for (double &slot : dh.reserved)
        slot = -5.0;
    ASSERT_EQ(f.service.robotServiceLogin("127.0.0.1", f.controller.basePort(), "user", "secret", type, dh),
              0);
    expectSent(f.controller.rpc(), robotMethod("RobotConfig.getKinematicsCompensate"),
               R"({"ref_temperature":20.0})");
    expectSent(f.controller.rpc(), robotMethod("RobotConfig.getRobotType"), "");
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(dh.a[i], 1.0 + i);
        EXPECT_EQ(dh.d[i], 11.0 + i);
        EXPECT_EQ(dh.alpha[i], 21.0 + i);
        EXPECT_EQ(dh.theta[i], 31.0 + i);
        EXPECT_EQ(dh.reserved[i], -5.0) << "never written";
    }
    // getRobotType is not overridden here, so the type comes from the fake's simulated model.
    EXPECT_EQ(type, ROBOT_TYPE_Q6V); // the simulated robot's model
}

TEST(LegacyExtendedLogin, IncompleteParametersOrAFailedLoginLeaveTheOutputsUntouched)
{
    const json six = {1, 2, 3, 4, 5, 6};
    const struct
    {
        const char *name;
        json parameters;
        bool rpcClosed;
        int result;
    } rows[] = {
        {"theta with five values",
         {{"a", six}, {"d", six}, {"alpha", six}, {"theta", {1, 2, 3, 4, 5}}},
         false,
         -1},
        {"alpha missing", {{"a", six}, {"d", six}, {"theta", six}}, false, -1},
        {"a with seven values",
         {{"a", {1, 2, 3, 4, 5, 6, 7}}, {"d", six}, {"alpha", six}, {"theta", six}},
         false,
         -1},
        {"login fails", {}, true, 10003},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ServiceFixture f;
        if (row.rpcClosed)
            f.controller.closeRpc();
        else
            f.controller.rpc().on(robotMethod("RobotConfig.getKinematicsCompensate"),
                                  RpcReply::withResult(row.parameters));
        RobotType type = ROBOT_TYPE_H4;
        RobotDhPara dh;
        // Every byte is filled with a pattern and compared with memcmp afterwards, so even a
        // partial write to dh is caught.
        std::memset(&dh, 0x5a, sizeof dh);
        RobotDhPara before = dh;
        EXPECT_EQ(f.service.robotServiceLogin("127.0.0.1", f.controller.basePort(), "u", "p", type, dh),
                  row.result);
        EXPECT_EQ(type, ROBOT_TYPE_H4);
        EXPECT_EQ(std::memcmp(&dh, &before, sizeof dh), 0);
        const auto methods = methodsOf(f.controller.rpc());
        // getRobotType is never requested, so the model is read only after complete parameters
        // arrive.
        EXPECT_EQ(std::count(methods.begin(), methods.end(), robotMethod("RobotConfig.getRobotType")), 0)
            << "no model is read";
    }
}

// --- The legacy code mapping --------------------------------------------------------------------

TEST(LegacyCodeMapping, ErrorRepliesMapToLegacyCodesWithTheirTextOnStandardError)
{
    const struct
    {
        json error;
        int result;
        const char *text;
    } rows[] = {
        {{{"code", -1}, {"message", "m"}}, 10004, "poweron--1: m\n"},
        {{{"code", -2}, {"message", "m"}}, 10004, "poweron--2: m\n"},
        {{{"code", -3}, {"message", "m"}}, 10003, "poweron--3: m\n"},
        {{{"code", -4}, {"message", "m"}}, 10008, "poweron--4: m\n"},
        {{{"code", -5}, {"message", "m"}}, 10008, "poweron--5: m\n"},
        {{{"code", -6}, {"message", "m"}}, 10007, "poweron--6: m\n"},
        {{{"code", -7}, {"message", "m"}}, 10010, "poweron--7: m\n"},
        {{{"code", -32000}, {"message", "refused"}}, 10008, "poweron--32000: refused\n"},
        {"internal", 10008, "poweron--32603: internal\n"}, // an error that is a text arrives as -32603
    };
    ServiceFixture f;
    ASSERT_EQ(f.login(), 0);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.error.dump());
        // The fixture is shared across rows, so its output is cleared before each one.
        f.output.clear();
        f.controller.rpc().once(robotMethod("RobotManage.poweron"), RpcReply::withErrorObject(row.error));
        // The error stops the hand-shake at power-on, so even verbose mode prints nothing on
        // standard output.
        EXPECT_EQ(f.service.robotServiceRobotHandShake(true), row.result);
        EXPECT_EQ(f.output.err(), row.text);
        EXPECT_EQ(f.output.out(), "") << "the operation stops at once";
    }
}

TEST(LegacyCodeMapping, LostLinkIsSocketDisconnect)
{
    ServiceFixture f;
    ASSERT_EQ(f.login(), 0);
    // The fake drops the link instead of answering. That maps to 10004 with a "poweron-" line on
    // standard error.
    f.controller.rpc().once(robotMethod("RobotManage.poweron"), RpcReply::close());
    EXPECT_EQ(f.service.robotServiceRobotHandShake(false), 10004);
    EXPECT_THAT(f.output.err(), StartsWith("poweron-"));
}

TEST(LegacyCodeMapping, OperationsOnTheRobotBeforeLoginGiveSocketDisconnectWithoutACall)
{
    ServiceFixture f;
    const double angles[6] = {0, 0, 0, 0, 0, 0};
    // Each operation needs a stored robot; without one it returns 10004 with no request and no
    // output.
    const std::vector<std::pair<const char *, std::function<int()>>> rows = {
        {"hand-shake", [&] { return f.service.robotServiceRobotHandShake(true); }},
        {"waitarrive", [&] { return f.service.waitarrive(); }},
        {"add by joint angles", [&] { return f.service.robotServiceAddGlobalWayPoint(angles); }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.first);
        EXPECT_EQ(row.second(), 10004);
    }
    EXPECT_EQ(f.controller.rpc().requestCount(), 0u);
    EXPECT_EQ(f.output.out() + f.output.err(), "");

    // A login that found no robot leaves them refused the same way.
    f.controller.rpc().on("getRobotNames", RpcReply::withResult(json::array()));
    // A login whose robot-name list is empty returns 10004 and stores no robot, so the same
    // operations stay refused.
    ASSERT_EQ(f.login(), 10004);
    f.controller.rpc().clearRequests();
    for (const auto &row : rows)
        EXPECT_EQ(row.second(), 10004) << row.first;
    EXPECT_EQ(f.controller.rpc().requestCount(), 0u);
}

// --- Hand-shake -----------------------------------------------------------------------------------

TEST(LegacyHandShake, ModeSequencesInVirtualTime)
{
    const std::string success = "power on success!\nRobot start up success!\n";
    std::string tenFailures;
    for (int i = 0; i < 10; ++i)
        tenFailures += "Robot power on failed!\n";
    const struct
    {
        const char *name;
        bool verbose;
        int poweron;
        // Every answer but the last is queued with once; the last is set with on, so it answers
        // every later request.
        std::vector<const char *> modes; // answers in turn; the last holds
        std::vector<int> startups;       // answers in turn; the last holds
        int result;
        std::string out;
        // The number of virtual sleeps expected, each checked through sleepsOf with 1000.
        std::size_t sleeps;
        std::size_t startupCalls;
    } rows[] = {
        {"idle at once", true, 0, {"Idle"}, {0}, 0, success, 0, 1},
        {"idle at the third try",
         true,
         0,
         {"PowerOn", "PowerOn", "Idle"},
         {0},
         0,
         "Robot power on failed!\nRobot power on failed!\n" + success,
         2,
         1},
        {"never idle: not started", true, 0, {"PowerOn"}, {0}, 10001, tenFailures, 10, 0},
        {"power-on refused", true, 7, {"Idle"}, {0}, 7, tenFailures, 10, 0},
        {"start-up refused",
         true,
         0,
         {"Idle"},
         {3},
         3,
         "power on success!\nRobot start up failed!\n" +
             tenFailures.substr(std::string("Robot power on failed!\n").size()),
         10,
         1},
        {"quiet, idle at once", false, 0, {"Idle"}, {0}, 0, "", 0, 1},
        {"quiet, idle at the second try", false, 0, {"Booting", "Idle"}, {4}, 4, "", 1, 1},
        {"quiet, never idle: not started", false, 0, {"PowerOn"}, {0}, 10001, "", 10, 0},
        {"quiet, power-on refused", false, 9, {"Idle"}, {0}, 9, "", 10, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ServiceFixture f;
        ASSERT_EQ(f.login(), 0);
        auto &rpc = f.controller.rpc();
        rpc.on(robotMethod("RobotManage.poweron"), RpcReply::withResult(row.poweron));
        for (std::size_t i = 0; i + 1 < row.modes.size(); ++i)
            rpc.once(robotMethod("RobotState.getRobotModeType"), RpcReply::withResult(row.modes[i]));
        rpc.on(robotMethod("RobotState.getRobotModeType"), RpcReply::withResult(row.modes.back()));
        for (std::size_t i = 0; i + 1 < row.startups.size(); ++i)
            rpc.once(robotMethod("RobotManage.startup"), RpcReply::withResult(row.startups[i]));
        rpc.on(robotMethod("RobotManage.startup"), RpcReply::withResult(row.startups.back()));
        // Clears the login's requests, so methods holds only the hand-shake's calls and its first
        // entry must be power-on.
        rpc.clearRequests();

        EXPECT_EQ(f.service.robotServiceRobotHandShake(row.verbose), row.result);
        EXPECT_EQ(f.output.out(), row.out);
        // Sleeps go to the fixture's virtual clock, so ten tries cost no real waiting.
        EXPECT_EQ(f.time.sleeps(), sleepsOf(row.sleeps, 1000));
        const auto methods = methodsOf(rpc);
        EXPECT_EQ(std::count(methods.begin(), methods.end(), robotMethod("RobotManage.startup")),
                  static_cast<std::ptrdiff_t>(row.startupCalls));
        EXPECT_EQ(methods.front(), robotMethod("RobotManage.poweron"));
        // Power-on is sent exactly once, however many times the mode is asked.
        EXPECT_EQ(std::count(methods.begin(), methods.end(), robotMethod("RobotManage.poweron")), 1);
        if (row.poweron != 0) {
            EXPECT_EQ(methods.size(), 1u) << "the mode is asked only after an accepted power-on";
        }
        EXPECT_EQ(f.output.err(), "");
    }
}

TEST(LegacyHandShake, SimulatedRobotThatNeverBecomesIdleIsNotStarted)
{
    std::string tenFailures;
    for (int i = 0; i < 10; ++i)
        tenFailures += "Robot power on failed!\n";
    for (const bool verbose : {true, false}) {
        SCOPED_TRACE(verbose ? "verbose" : "quiet");
        ServiceFixture f;
        // The simulated robot powers on into ConfirmSafety and never reaches Idle. The hand-shake
        // therefore returns 10001 after one power-on and ten mode queries, with ten sleeps and no
        // startup.
        f.controller.model().setPowerOnMode("ConfirmSafety");
        ASSERT_EQ(f.login(), 0);
        f.controller.rpc().clearRequests();
        EXPECT_EQ(f.service.robotServiceRobotHandShake(verbose), 10001);
        EXPECT_EQ(f.output.out(), verbose ? tenFailures : "");
        EXPECT_EQ(f.output.err(), "");
        EXPECT_EQ(f.time.sleeps(), sleepsOf(10, 1000));
        std::vector<std::string> calls = {robotMethod("RobotManage.poweron")};
        calls.insert(calls.end(), 10, robotMethod("RobotState.getRobotModeType"));
        EXPECT_EQ(methodsOf(f.controller.rpc()), calls) << "never started up";
    }
}

// The default simulated robot reaches Idle, so both calls go out with empty parameters and both
// success lines are printed.
TEST(LegacyHandShake, SimulatedRobotPowersOnAndStartsUp)
{
    ServiceFixture f;
    ASSERT_EQ(f.login(), 0);
    EXPECT_EQ(f.service.robotServiceRobotHandShake(true), 0);
    EXPECT_EQ(f.output.out(), "power on success!\nRobot start up success!\n");
    expectSent(f.controller.rpc(), robotMethod("RobotManage.poweron"), "");
    expectSent(f.controller.rpc(), robotMethod("RobotManage.startup"), "");
}
