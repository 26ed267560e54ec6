// Robot control commands, power, start-up and shut-down, the tool parameters, the work mode, the
// collision class and the controller's program.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "legacy_control_fixture.h"

using namespace legacy_test;
using namespace ovra_robot_namespace;
using fake::RpcReply;
using testing::StartsWith;

namespace {

using Operation = std::function<int(ServiceInterface &)>;

// Tool dynamics whose serialised form appears in the expected requests: `com` goes out as "com",
// `payload` as "m" and the six inertia values as "inertial".
ToolDynamicsParam someDynamics()
{
    ToolDynamicsParam p{};
    p.com = Pos{0.01, -0.02, 0.125};
    p.payload = 1.5;
    // Each inertia value is 0.5 * (i + 1): i = 0 gives 0.5 and i = 5 gives 3.0, the array
    // [0.5,1.0,1.5,2.0,2.5,3.0] the tests expect.
    for (int i = 0; i < 6; ++i)
        p.inertia.values[i] = 0.5 * (i + 1);
    return p;
}

// A tool whose position becomes the first three offset entries of setTcpOffset. Its orientation
// {1,0,0,0} leads to the three zero angles in the expected offset.
ToolInEndDesc someTool()
{
    ToolInEndDesc tool{};
    tool.position = Pos{0.25, -0.5, 0.125};
    tool.orientation = Ori{1.0, 0.0, 0.0, 0.0};
    return tool;
}

} // namespace

// --- Commands with one remote call ---------------------------------------------------------------

TEST(LegacyRobotControl, CommandsAndTheirRemoteCalls)
{
    const std::string stop = "RuntimeMachine.stop";
    // Each row is one command: the requests it must send, the reply scripted for the last of them,
    // the expected return and the expected error output.
    const struct
    {
        const char *name;
        Operation call;
        // The program rows list plain RuntimeMachine method names, not robotCall entries. Pause is
        // sent whatever its argument (9 here). A stop argument of 0 sends start and 1 sends stop.
        std::vector<Call> calls;
        RpcReply reply; // of the last call
        // A result reply comes back unchanged, negative or not, as 3, -5 or 9 show; an error reply
        // makes the command return 10008 instead.
        int result;
        // For an error reply the output is the short method name, a dash, the error code and the
        // message: -32000 with "busy" gives "fcEnable--32000: busy\n".
        const char *err;
    } rows[] = {
        {"control 0 releases the brakes",
         [](ServiceInterface &s) { return s.rootServiceRobotControl(ROBOT_CONTROL_RELEASE_BRAKE); },
         {robotCall("RobotManage.startup")},
         RpcReply::withResult(0),
         0,
         ""},
        {"control 0 refused",
         [](ServiceInterface &s) { return s.rootServiceRobotControl(ROBOT_CONTROL_RELEASE_BRAKE); },
         {robotCall("RobotManage.startup")},
         RpcReply::withResult(3),
         3,
         ""},
        {"control 1 powers off",
         [](ServiceInterface &s) { return s.rootServiceRobotControl(ROBOT_CONTROL_POWER_OFF); },
         {robotCall("RobotManage.poweroff")},
         RpcReply::withResult(0),
         0,
         ""},
        {"control 1 refused",
         [](ServiceInterface &s) { return s.rootServiceRobotControl(ROBOT_CONTROL_POWER_OFF); },
         {robotCall("RobotManage.poweroff")},
         RpcReply::withResult(-5),
         -5,
         ""},
        {"control 4 force control off",
         [](ServiceInterface &s) { return s.rootServiceRobotControl(ROBOT_CONTROL_FORCE_CONTROL_OFF); },
         {robotCall("ForceControl.fcDisable")},
         RpcReply::withResult(0),
         0,
         ""},
        {"control 5 force control on, refused",
         [](ServiceInterface &s) { return s.rootServiceRobotControl(ROBOT_CONTROL_FORCE_CONTROL_ON); },
         {robotCall("ForceControl.fcEnable")},
         RpcReply::withResult(2),
         2,
         ""},
        {"control 5 failing",
         [](ServiceInterface &s) { return s.rootServiceRobotControl(ROBOT_CONTROL_FORCE_CONTROL_ON); },
         {robotCall("ForceControl.fcEnable")},
         RpcReply::withError(-32000, "busy"),
         10008,
         "fcEnable--32000: busy\n"},
        {"power on",
         [](ServiceInterface &s) { return s.robotServicePowerControl(true); },
         {robotCall("RobotManage.poweron")},
         RpcReply::withResult(4),
         4,
         ""},
        {"power off",
         [](ServiceInterface &s) { return s.robotServicePowerControl(false); },
         {robotCall("RobotManage.poweroff")},
         RpcReply::withResult(0),
         0,
         ""},
        {"release brake",
         [](ServiceInterface &s) { return s.robotServiceReleaseBrake(); },
         {robotCall("RobotManage.startup")},
         RpcReply::withResult(7),
         7,
         ""},
        {"collision recover",
         [](ServiceInterface &s) { return s.robotServiceCollisionRecover(); },
         {robotCall("RobotManage.setUnlockProtectiveStop")},
         RpcReply::withResult(1),
         1,
         ""},
        {"no tool dynamics",
         [](ServiceInterface &s) { return s.robotServiceSetNoneToolDynamicsParam(); },
         {robotCall("RobotConfig.setToolInertial",
                    R"({"com":[0.0,0.0,0.0],"inertial":[0.0,0.0,0.0,0.0,0.0,0.0],"m":0.0})")},
         RpcReply::withResult(0),
         0,
         ""},
        {"tool dynamics",
         [](ServiceInterface &s) { return s.robotServiceSetToolDynamicsParam(someDynamics()); },
         {robotCall("RobotConfig.setToolInertial",
                    R"({"com":[0.01,-0.02,0.125],"inertial":[0.5,1.0,1.5,2.0,2.5,3.0],"m":1.5})")},
         RpcReply::withResult(9),
         9,
         ""},
        {"no tool kinematics",
         [](ServiceInterface &s) { return s.robotServiceSetNoneToolKinematicsParam(); },
         {robotCall("RobotConfig.setTcpOffset", R"({"offset":[0.0,0.0,0.0,0.0,0.0,0.0]})")},
         RpcReply::withResult(6),
         6,
         ""},
        {"simulated arm",
         [](ServiceInterface &s) { return s.robotServiceSetRobotWorkMode(ROBOT_WORK_MODE_SIMULATED); },
         {robotCall("RobotManage.setSim", R"({"enable":true})")},
         RpcReply::withResult(0),
         0,
         ""},
        {"real arm, refused",
         [](ServiceInterface &s) { return s.robotServiceSetRobotWorkMode(ROBOT_WORK_MODE_REAL); },
         {robotCall("RobotManage.setSim", R"({"enable":false})")},
         RpcReply::withResult(-1),
         -1,
         ""},
        {"collision class, refused",
         [](ServiceInterface &s) { return s.robotServiceSetRobotCollisionClass(11); },
         {robotCall("RobotConfig.setCollisionLevel", R"({"level":11})")},
         RpcReply::withResult(-3),
         -3,
         ""},
        {"program pause",
         [](ServiceInterface &s) { return s.robotServiceSetRobotTesqPause(9); },
         {{"RuntimeMachine.pause", ""}},
         RpcReply::withResult(2),
         2,
         ""},
        {"program start",
         [](ServiceInterface &s) { return s.robotServiceSetRobotTesqStop(0); },
         {{"RuntimeMachine.start", ""}},
         RpcReply::withResult(0),
         0,
         ""},
        {"program stop",
         [](ServiceInterface &s) { return s.robotServiceSetRobotTesqStop(1); },
         {{stop, ""}},
         RpcReply::withResult(5),
         5,
         ""},
    };
    // Each row gets a fresh fixture, so no scripted reply or logged request carries over to the
    // next row.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ControlFixture c;
        // Only the method of the last expected call is scripted, and only for one answer; earlier
        // calls get the fixture's ordinary answers.
        c.rpc().once(row.calls.back().method, row.reply);
        EXPECT_EQ(row.call(c.service()), row.result);
        expectCalls(c.rpc(), row.calls);
        EXPECT_EQ(c.f.output.err(), row.err);
        // No command in the table prints anything on standard output, whether it succeeds or
        // fails.
        EXPECT_EQ(c.f.output.out(), "");
    }
}

TEST(LegacyRobotControl, CommandsWithoutRemoteCalls)
{
    ControlFixture c;
    auto &d = c.impl();
    // Commands 2, 3, 6, 7, 10, 11, 14 and 15 are accepted with 0 and no request.
    for (int command : {2, 3, 6, 7, 10, 11, 14, 15}) {
        EXPECT_EQ(c.service().rootServiceRobotControl(static_cast<RobotControlCommand>(command)), 0)
            << command;
    }
    // Values beyond the known commands, here 16, 100 and -1, return -1.
    for (int command : {16, 100, -1}) {
        EXPECT_EQ(c.service().rootServiceRobotControl(static_cast<RobotControlCommand>(command)), -1)
            << command;
    }
    // Work mode 2 is accepted with 0 but sends nothing. A program stop argument of 2 is neither
    // start nor stop, so it returns -1.
    EXPECT_EQ(c.service().robotServiceSetRobotWorkMode(static_cast<RobotWorkMode>(2)), 0);
    EXPECT_EQ(c.service().robotServiceSetRobotTesqStop(2), -1);
    EXPECT_TRUE(c.rpc().requests().empty());

    // The four start-up flag commands only write a field of Impl. Each row names its field through
    // a pointer to member, so one loop can check all four.
    const struct
    {
        RobotControlCommand command;
        std::atomic<bool> ServiceInterface::Impl::*flag;
        bool value;
    } flags[] = {
        {ROBOT_CONTROL_CLEAR_STARTUP_FLAG1, &ServiceInterface::Impl::startup_flag1, false},
        {ROBOT_CONTROL_SET_STARTUP_FLAG1, &ServiceInterface::Impl::startup_flag1, true},
        {ROBOT_CONTROL_CLEAR_STARTUP_FLAG2, &ServiceInterface::Impl::startup_flag2, false},
        {ROBOT_CONTROL_SET_STARTUP_FLAG2, &ServiceInterface::Impl::startup_flag2, true},
    };
    // All rows share one fixture and run in order, so each check reads the flag just after its own
    // command.
    for (const auto &row : flags) {
        EXPECT_EQ(c.service().rootServiceRobotControl(row.command), 0);
        EXPECT_EQ(d.*row.flag, row.value) << row.command;
    }
    // Set followed by clear leaves the flag false: the last command decides, and these commands
    // send no request either.
    c.service().rootServiceRobotControl(ROBOT_CONTROL_SET_STARTUP_FLAG1);
    c.service().rootServiceRobotControl(ROBOT_CONTROL_CLEAR_STARTUP_FLAG1);
    EXPECT_FALSE(d.startup_flag1);
    EXPECT_TRUE(c.rpc().requests().empty());
}

// A plain ServiceFixture with no login: every command here returns 10004 before anything is sent,
// start-up and shut-down included.
TEST(LegacyRobotControl, BeforeLoginNothingIsSent)
{
    ServiceFixture f;
    EXPECT_EQ(f.service.robotServicePowerControl(true), 10004);
    EXPECT_EQ(f.service.rootServiceRobotControl(ROBOT_CONTROL_POWER_OFF), 10004);
    EXPECT_EQ(f.service.robotServiceSetRobotTesqPause(0), 10004);
    ROBOT_SERVICE_STATE state = ROBOT_SERVICE_READY;
    EXPECT_EQ(f.service.rootServiceRobotStartup(someDynamics(), 6, true, true, 1, state, false), 10004);
    EXPECT_EQ(f.service.robotServiceRobotShutdown(true), 10004);
    EXPECT_EQ(f.controller.rpc().requestCount(), 0u);
}

// Tool dynamics and the collision class are stored before the remote call. A failing call (10008)
// still leaves the new values readable.
TEST(LegacyRobotControl, StoredToolDynamicsAndCollisionClass)
{
    ControlFixture c;
    auto &d = c.impl();
    c.rpc().once(robotMethod("RobotConfig.setToolInertial"), RpcReply::withError(-32000, "no"));
    const ToolDynamicsParam dynamics = someDynamics();
    EXPECT_EQ(c.service().robotServiceSetToolDynamicsParam(dynamics), 10008);
    ToolDynamicsParam out{};
    EXPECT_EQ(c.service().robotServiceGetToolDynamicsParam(out), 0);
    // memcmp compares the whole record byte for byte, so the getter must hand back exactly what
    // was stored.
    EXPECT_EQ(std::memcmp(&out, &dynamics, sizeof out), 0) << "stored before the call";
    // Setting no tool dynamics sends zeros (see the table above) but does not overwrite the stored
    // dynamics.
    EXPECT_EQ(c.service().robotServiceSetNoneToolDynamicsParam(), 0);
    out = d.tool_dynamics;
    EXPECT_EQ(std::memcmp(&out, &dynamics, sizeof out), 0) << "no tool leaves the stored one";

    c.rpc().once(robotMethod("RobotConfig.setCollisionLevel"), RpcReply::withError(-32000, "no"));
    EXPECT_EQ(c.service().robotServiceSetRobotCollisionClass(9), 10008);
    EXPECT_EQ(d.collision_class, 9) << "stored before the call";
    EXPECT_EQ(c.service().robotServiceSetRobotCollisionClass(4), 0);
    // The stored class is cleared first. Afterwards both the output and the stored class are 4,
    // the level set above, so the getter writes what it reads back into the stored class.
    d.collision_class = 0;
    int level = -1;
    EXPECT_EQ(c.service().robotServiceGetRobotCollisionCurrentService(level), 0);
    EXPECT_EQ(level, 4);
    EXPECT_EQ(d.collision_class, 4);
    // A failing level query returns 10008 and leaves both the output and its -1 start value
    // untouched.
    c.rpc().once(robotMethod("RobotConfig.getCollisionLevel"), RpcReply::withError(-32000, "no"));
    level = -1;
    EXPECT_EQ(c.service().robotServiceGetRobotCollisionCurrentService(level), 10008);
    EXPECT_EQ(level, -1);

    // The mode starts at 7, a value neither setter uses, so each read must really write it.
    RobotWorkMode mode = static_cast<RobotWorkMode>(7);
    EXPECT_EQ(c.service().robotServiceSetRobotWorkMode(ROBOT_WORK_MODE_SIMULATED), 0);
    EXPECT_EQ(c.service().robotServiceGetRobotWorkMode(mode), 0);
    EXPECT_EQ(mode, ROBOT_WORK_MODE_SIMULATED);
    EXPECT_EQ(c.service().robotServiceSetRobotWorkMode(ROBOT_WORK_MODE_REAL), 0);
    EXPECT_EQ(c.service().robotServiceGetRobotWorkMode(mode), 0);
    EXPECT_EQ(mode, ROBOT_WORK_MODE_REAL);
    // Reading the work mode goes with an isSimulationEnabled request that carries no parameters.
    expectSent(c.rpc(), robotMethod("RobotManage.isSimulationEnabled"), "");
}

// --- Tool kinematics with confirmation ---------------------------------------------------------------

TEST(LegacyToolKinematics, ConfirmationPolls)
{
    // A status is a pair of state and method name. Only FINISHED together with setTcpOffset
    // confirms the offset; FINISHED for moveJoint does not.
    const json finished = {"FINISHED", "setTcpOffset"};
    const json running = {"RUNNING", "setTcpOffset"};
    const json other = {"FINISHED", "moveJoint"};
    // Each row gives the statuses answered in turn, the expected result and the number of polls.
    // At most seven polls are made, so a confirmation at the eighth poll comes too late and gives
    // -1.
    const struct
    {
        const char *name;
        std::vector<json> statuses;
        int result;
        std::size_t polls;
    } rows[] = {
        {"confirmed at once", {finished}, 0, 1},
        {"confirmed at the third poll", {running, other, finished}, 0, 3},
        {"never confirmed", {running}, -1, 7},
        {"confirmed too late",
         {running, running, running, running, running, running, running, finished},
         -1,
         7},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ControlFixture c;
        // The answers come in the given order. As "never confirmed" shows, the last one keeps
        // repeating, so {running} answers RUNNING to all seven polls.
        fake::answerInTurn(c.rpc(), "RuntimeMachine.getExecutionStatus", row.statuses);
        const ToolInEndDesc tool = someTool();
        EXPECT_EQ(c.service().robotServiceSetToolKinematicsParam(tool), row.result);
        // The offset sent is the position followed by three angles, all zero for the identity
        // orientation. Every poll follows it.
        std::vector<Call> calls{
            robotCall("RobotConfig.setTcpOffset", R"({"offset":[0.25,-0.5,0.125,0.0,0.0,0.0]})")};
        for (std::size_t i = 0; i < row.polls; ++i)
            calls.push_back({"RuntimeMachine.getExecutionStatus", ""});
        expectCalls(c.rpc(), calls);
        // A wait comes between polls, and after the last poll only when none confirmed. The
        // third-poll row has 2 waits; both unconfirmed rows have 7.
        EXPECT_EQ(c.f.time.sleeps(), sleepsOf(row.result == 0 ? row.polls - 1 : row.polls, 5));
        ToolInEndDesc stored{};
        EXPECT_EQ(c.service().robotServiceGetToolKinematicsParam(stored), 0);
        // The new tool is stored even when the result is -1.
        EXPECT_EQ(std::memcmp(&stored, &tool, sizeof tool), 0) << "stored whether confirmed or not";
    }
}

// Through the round trip, the expected angles are what quaternionToRPY gives for the quaternion
// built from 0.5, -0.25 and 1.0. That is the same conversion the service must apply, so the
// doubles can be compared exactly.
TEST(LegacyToolKinematics, OrientationAsRollPitchYawAndAFailedOffset)
{
    ControlFixture c;
    ToolInEndDesc tool = someTool();
    ServiceInterface::RPYToQuaternion(Rpy{0.5, -0.25, 1.0}, tool.orientation);
    Rpy rpy{};
    ServiceInterface::quaternionToRPY(tool.orientation, rpy);
    EXPECT_EQ(c.service().robotServiceSetToolKinematicsParam(tool), 0);
    // Takes the parameters of the most recent setTcpOffset request.
    const json offset = c.rpc().last(robotMethod("RobotConfig.setTcpOffset")).params["offset"];
    EXPECT_EQ(offset, json({0.25, -0.5, 0.125, rpy.rx, rpy.ry, rpy.rz}));

    // A refused offset is not checked; a failed one stores nothing.
    ToolInEndDesc before{};
    // Records the stored tool before the failing call.
    c.service().robotServiceGetToolKinematicsParam(before);
    c.rpc().once(robotMethod("RobotConfig.setTcpOffset"), RpcReply::withError(-32000, "no"));
    // An error reply to the offset returns 10008 without any status poll, and the stored tool must
    // stay as it was.
    EXPECT_EQ(c.service().robotServiceSetToolKinematicsParam(someTool()), 10008);
    ToolInEndDesc after{};
    c.service().robotServiceGetToolKinematicsParam(after);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof after), 0);
}

// --- Start-up and shut-down --------------------------------------------------------------------------

namespace {

// The remote calls of a start-up whose brake release answers, polling `polls` times.
std::vector<Call> startupCalls(std::size_t polls)
{
    // Order of a start-up: mode query, power on, brake release, mode query, then one mode query
    // per poll. After these come one more mode query, the tool inertia, collision level 200 and a
    // last mode query. startupCalls(3) thus has 11 requests, and startupCalls(0) has 8, whose
    // fourth mode query is the final one.
    std::vector<Call> calls{robotCall("RobotState.getRobotModeType"), robotCall("RobotManage.poweron"),
                            robotCall("RobotManage.startup"), robotCall("RobotState.getRobotModeType")};
    for (std::size_t i = 0; i < polls; ++i)
        calls.push_back(robotCall("RobotState.getRobotModeType"));
    calls.push_back(robotCall("RobotState.getRobotModeType"));
    calls.push_back(robotCall("RobotConfig.setToolInertial",
                              R"({"com":[0.01,-0.02,0.125],"inertial":[0.5,1.0,1.5,2.0,2.5,3.0],"m":1.5})"));
    calls.push_back(robotCall("RobotConfig.setCollisionLevel", R"({"level":200})"));
    calls.push_back(robotCall("RobotState.getRobotModeType"));
    return calls;
}

// Checks what a start-up sets whatever its result.
void expectStartupMembers(ServiceInterface::Impl &d)
{
    // The stored dynamics must equal someDynamics(), the class 200 and startup_arg -42, the fifth
    // argument. The flags must be the reverse of what startup() presets, so the start-up really
    // wrote them.
    const ToolDynamicsParam dynamics = someDynamics(), kept = d.tool_dynamics;
    EXPECT_EQ(std::memcmp(&kept, &dynamics, sizeof dynamics), 0);
    EXPECT_EQ(d.collision_class, 200);
    EXPECT_FALSE(d.startup_flag1);
    EXPECT_TRUE(d.startup_flag2);
    EXPECT_EQ(d.startup_arg, -42);
    EXPECT_EQ(d.joint_max_acc.get()[3], 25.0) << "the global move profile is initialised";
}

// Presets flag1 true and flag2 false, the opposite of the values expectStartupMembers checks. The
// call passes level 200, -42 and a last argument of true.
int startup(ControlFixture &c, ROBOT_SERVICE_STATE &state)
{
    c.impl().startup_flag1 = true;
    c.impl().startup_flag2 = false;
    return c.service().rootServiceRobotStartup(someDynamics(), 200, false, true, -42, state, true);
}

} // namespace

TEST(LegacyStartup, RunningOnTheThirdPoll)
{
    ControlFixture c;
    const std::string mode = robotMethod("RobotState.getRobotModeType");
    // Mode answers in order: the first two Idle queries come before the polls. PowerOn,
    // BrakeReleasing and Running are the three polls, which end at Running. Then come Running, and
    // PowerOn as the final mode.
    fake::answerInTurn(c.rpc(), mode,
                       {"Idle", "Idle", "PowerOn", "BrakeReleasing", "Running", "Running", "PowerOn"});
    auto state = static_cast<ROBOT_SERVICE_STATE>(99);
    EXPECT_EQ(startup(c, state), 0);
    expectCalls(c.rpc(), startupCalls(3));
    // Three polls give two waits, one between each pair.
    EXPECT_EQ(c.f.time.sleeps(), sleepsOf(2, 1));
    EXPECT_EQ(c.f.output.out(), "Robot mode is PowerOn\n");
    // A final PowerOn prints its name and writes no state, so the 99 set before the call stays.
    EXPECT_EQ(static_cast<int>(state), 99) << "PowerOn has no state";
    expectStartupMembers(c.impl());
}

TEST(LegacyStartup, RefusedBrakeReleaseSkipsThePollsButNotTheSteps)
{
    ControlFixture c;
    // Any non-zero brake release result, 3 here, skips the polling. Start-up then returns 10001.
    c.rpc().once(robotMethod("RobotManage.startup"), RpcReply::withResult(3));
    auto state = static_cast<ROBOT_SERVICE_STATE>(99);
    EXPECT_EQ(startup(c, state), 10001);
    // Even with the polls skipped, the tool inertia, the collision level and the final mode query
    // are still sent, and the members are still set.
    expectCalls(c.rpc(), startupCalls(0));
    EXPECT_TRUE(c.f.time.sleeps().empty());
    expectStartupMembers(c.impl());
}

// Maps the final mode to the state written or the line printed. NoController 7, Booting 1,
// PowerOff 4, Idle 0 and Running 2 write a state. The rest print a line, with "disconnected" and
// "error" in lower case.
TEST(LegacyStartup, FinalModeIsReported)
{
    const struct
    {
        const char *mode;
        int state; // 99: unchanged
        const char *out;
    } rows[] = {
        {"NoController", 7, ""},
        {"Booting", 1, ""},
        {"PowerOff", 4, ""},
        {"Idle", 0, ""},
        {"Running", 2, ""},
        {"Disconnected", 99, "Robot mode is disconnected\n"},
        {"ConfirmSafety", 99, "Robot mode is ConfirmSafety\n"},
        {"PowerOn", 99, "Robot mode is PowerOn\n"},
        {"BrakeReleasing", 99, "Robot mode is BrakeReleasing\n"},
        {"BackDrive", 99, "Robot mode is BackDrive\n"},
        {"Maintaince", 99, "Robot mode is Maintaince\n"},
        {"Error", 99, "Robot mode is error\n"},
    };
    // One fixture serves every row; the output is cleared and the replies are scripted again for
    // each row.
    ControlFixture c;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.mode);
        c.f.output.clear();
        // Brakes refused: no polls, so the fourth mode query is the final one.
        c.rpc().once(robotMethod("RobotManage.startup"), RpcReply::withResult(1));
        fake::answerInTurn(c.rpc(), robotMethod("RobotState.getRobotModeType"),
                           {"Idle", "Idle", "Idle", row.mode});
        auto state = static_cast<ROBOT_SERVICE_STATE>(99);
        // With the brake release refused, start-up returns 10001 whatever the final mode is.
        EXPECT_EQ(startup(c, state), 10001);
        EXPECT_EQ(static_cast<int>(state), row.state);
        EXPECT_EQ(c.f.output.out(), row.out);
    }
}

TEST(LegacyStartup, FailedModeQueryEndsTheStartup)
{
    ControlFixture c;
    const std::string mode = robotMethod("RobotState.getRobotModeType");
    // The first two mode queries come before the polls. The third answers PowerOn as the first
    // poll, and every later query fails.
    c.rpc().once(mode, RpcReply::withResult("Idle"));
    c.rpc().once(mode, RpcReply::withResult("Idle"));
    c.rpc().once(mode, RpcReply::withResult("PowerOn"));
    c.rpc().on(mode, RpcReply::withError(-32000, "gone"));
    auto state = ROBOT_SERVICE_READY;
    // The failing second poll ends the start-up with 10008. The one wait lies between the two
    // polls.
    EXPECT_EQ(startup(c, state), 10008);
    EXPECT_EQ(c.f.output.err(), "getRobotModeType--32000: gone\n");
    EXPECT_EQ(c.f.time.sleeps(), sleepsOf(1, 1));
    // startup_arg keeps 1 instead of becoming -42, so it is only set after the polling.
    EXPECT_EQ(c.impl().startup_arg, 1) << "the later steps did not run";
}

TEST(LegacyStartup, NeverRunningGives10001After5000Polls)
{
    // Skipped under sanitizers, where 5000 remote calls take too long.
    if (underSanitizer())
        GTEST_SKIP() << "5000 remote calls: normal build only";
    ControlFixture c;
    // Idle repeats for every query, so the brakes never report Running.
    fake::answerInTurn(c.rpc(), robotMethod("RobotState.getRobotModeType"), {"Idle"});
    auto state = static_cast<ROBOT_SERVICE_STATE>(99);
    EXPECT_EQ(startup(c, state), 10001);
    expectCalls(c.rpc(), startupCalls(5000));
    // When no poll succeeds, a wait follows every poll: 5000 polls give 5000 waits, as in the tool
    // confirmation.
    EXPECT_EQ(c.f.time.sleeps(), sleepsOf(5000, 1));
    // The final Idle gives ROBOT_SERVICE_READY, the Idle state 0 of the table above.
    EXPECT_EQ(state, ROBOT_SERVICE_READY);
    expectStartupMembers(c.impl());
}

TEST(LegacyShutdown, StopsPowersOffAndWaits)
{
    // Shut-down stops the program and powers off, then, when asked to wait, polls the mode until
    // PowerOff.
    const struct
    {
        const char *name;
        bool wait;
        std::vector<json> modes;
        std::size_t polls;
    } rows[] = {
        {"without waiting", false, {"Running"}, 0},
        {"power off at once", true, {"PowerOff"}, 1},
        {"power off at the third poll", true, {"Running", "PowerOn", "PowerOff"}, 3},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ControlFixture c;
        fake::answerInTurn(c.rpc(), robotMethod("RobotState.getRobotModeType"), row.modes);
        // Stop and power off answer 4 and 5, yet shut-down still returns 0, so their results do
        // not decide the return.
        c.rpc().once("RuntimeMachine.stop", RpcReply::withResult(4));
        c.rpc().once(robotMethod("RobotManage.poweroff"), RpcReply::withResult(5));
        EXPECT_EQ(c.service().robotServiceRobotShutdown(row.wait), 0);
        std::vector<Call> calls{{"RuntimeMachine.stop", ""}, robotCall("RobotManage.poweroff")};
        for (std::size_t i = 0; i < row.polls; ++i)
            calls.push_back(robotCall("RobotState.getRobotModeType"));
        expectCalls(c.rpc(), calls);
        // Waits lie between polls: PowerOff at the third poll gives 2 waits, and no waiting gives
        // none.
        EXPECT_EQ(c.f.time.sleeps(), sleepsOf(row.polls == 0 ? 0 : row.polls - 1, 1));
    }
}

TEST(LegacyShutdown, LostLinkEndsTheWait)
{
    ControlFixture c;
    const std::string mode = robotMethod("RobotState.getRobotModeType");
    c.rpc().once(mode, RpcReply::withResult("Running"));
    // After one Running answer the link closes on the next query. Shut-down returns 10004 and
    // prints an error line for getRobotModeType.
    c.rpc().on(mode, RpcReply::close());
    EXPECT_EQ(c.service().robotServiceRobotShutdown(true), 10004);
    EXPECT_THAT(c.f.output.err(), StartsWith("getRobotModeType-"));
    EXPECT_EQ(c.f.time.sleeps(), sleepsOf(1, 1));
}

TEST(LegacyShutdown, NeverPowerOffReturns0After10000Polls)
{
    // Skipped under sanitizers because of the 10000 remote calls.
    if (underSanitizer())
        GTEST_SKIP() << "10000 remote calls: normal build only";
    ControlFixture c;
    c.rpc().on(robotMethod("RobotState.getRobotModeType"), RpcReply::withResult("Running"));
    EXPECT_EQ(c.service().robotServiceRobotShutdown(true), 0);
    // 10002 requests are counted: stop, power off and 10000 mode polls. The wait then gives up and
    // returns 0.
    EXPECT_EQ(c.rpc().requestCount(), 10002u);
    EXPECT_EQ(c.f.time.sleeps(), sleepsOf(10000, 1));
}
