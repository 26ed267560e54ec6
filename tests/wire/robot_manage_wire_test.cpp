#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovra_sdk/robot_interface.h"
#include "rpc_fixture.h"

using fake::RpcReply;
using kest::common_interface::OperationalModeType;
using kest::common_interface::RobotControlModeType;
using kest::common_interface::RobotManage;
using wire::expectFailure;
using wire::json;
using wire::Row;

namespace {

const std::string prefix = "rob1.RobotManage.";

std::vector<Row> everyMethod(RobotManage &m)
{
    return {
        {"poweron", "", 0, [&] { EXPECT_EQ(m.poweron(), 0); }},
        {"startup", "", 1, [&] { EXPECT_EQ(m.startup(), 1); }},
        {"poweroff", "", 2, [&] { EXPECT_EQ(m.poweroff(), 2); }},
        {"backdrive", R"({"enable":true})", 0, [&] { EXPECT_EQ(m.backdrive(true), 0); }},
        {"freedrive", R"({"enable":false})", 0, [&] { EXPECT_EQ(m.freedrive(false), 0); }},
        {"setSim", R"({"enable":true})", -3, [&] { EXPECT_EQ(m.setSim(true), -3); }},
        {"setOperationalMode", R"({"mode":"Automatic"})", 0, [&] { EXPECT_EQ(m.setOperationalMode(OperationalModeType::Automatic), 0); }},
        {"getOperationalMode", "", "Manual", [&] { EXPECT_EQ(m.getOperationalMode(), OperationalModeType::Manual); }},
        {"getRobotControlMode", "", "Torque", [&] { EXPECT_EQ(m.getRobotControlMode(), RobotControlModeType::Torque); }},
        {"isSimulationEnabled", "", true, [&] { EXPECT_TRUE(m.isSimulationEnabled()); }},
        {"isFreedriveEnabled", "", false, [&] { EXPECT_FALSE(m.isFreedriveEnabled()); }},
        {"isBackdriveEnabled", "", true, [&] { EXPECT_TRUE(m.isBackdriveEnabled()); }},
        {"setUnlockProtectiveStop", "", 0, [&] { EXPECT_EQ(m.setUnlockProtectiveStop(), 0); }},
        {"startRecord", R"({"file_name":"run 1.log"})", 0, [&] { EXPECT_EQ(m.startRecord("run 1.log"), 0); }},
        {"stopRecord", "", 0, [&] { EXPECT_EQ(m.stopRecord(), 0); }},
        {"pauseRecord", R"({"pause":true})", 0, [&] { EXPECT_EQ(m.pauseRecord(true), 0); }},
        {"restartInterfaceBoard", "", 0, [&] { EXPECT_EQ(m.restartInterfaceBoard(), 0); }},
        {"setLinkModeEnable", R"({"enable":true})", 0, [&] { EXPECT_EQ(m.setLinkModeEnable(true), 0); }},
        {"isLinkModeEnabled", "", false, [&] { EXPECT_FALSE(m.isLinkModeEnabled()); }},
    };
}

} // namespace

TEST(RobotManageWire, EveryMethodSendsItsRequestAndReadsItsReply)
{
    wire::ConnectedClient c;
    const auto manage = c.robot->getRobotManage();
    const auto rows = everyMethod(*manage);
    wire::expectOneRowPerMethod(rows, 19);
    wire::runWireTable(c, prefix, rows);
}

TEST(RobotManageWire, SendFormsAndModeFallbacks)
{
    wire::ConnectedClient c;
    auto &m = *c.robot->getRobotManage();
    wire::runWireTable(c, prefix, {
        // false is sent like true, never left out.
        {"backdrive", R"({"enable":false})", 0, [&] { m.backdrive(false); }},
        {"setSim", R"({"enable":false})", 0, [&] { m.setSim(false); }},
        {"pauseRecord", R"({"pause":false})", 0, [&] { m.pauseRecord(false); }},
        {"setLinkModeEnable", R"({"enable":false})", 0, [&] { m.setLinkModeEnable(false); }},
        {"startRecord", R"({"file_name":""})", 0, [&] { m.startRecord(""); }},
        {"setOperationalMode", R"({"mode":"Disabled"})", 0, [&] { m.setOperationalMode(OperationalModeType::Disabled); }},
        {"setOperationalMode", R"({"mode":"Manual"})", 0, [&] { m.setOperationalMode(OperationalModeType::Manual); }},
        {"setOperationalMode", R"({"mode":"Disabled"})", 0, [&] { m.setOperationalMode(static_cast<OperationalModeType>(7)); }},
        // Mode texts outside the table and values that are no text read as the first entry.
        {"getOperationalMode", "", "manual", [&] { EXPECT_EQ(m.getOperationalMode(), OperationalModeType::Disabled); }},
        {"getOperationalMode", "", 2, [&] { EXPECT_EQ(m.getOperationalMode(), OperationalModeType::Disabled); }},
        {"getRobotControlMode", "", "Collision", [&] { EXPECT_EQ(m.getRobotControlMode(), RobotControlModeType::Collision); }},
        {"getRobotControlMode", "", json::object(), [&] { EXPECT_EQ(m.getRobotControlMode(), RobotControlModeType::Unknown); }},
        {"getRobotControlMode", "", 3, [&] { EXPECT_EQ(m.getRobotControlMode(), RobotControlModeType::Unknown); }},
    });
}

TEST(RobotManageWire, FailuresKeepTheMethodName)
{
    wire::ConnectedClient c;
    auto &m = *c.robot->getRobotManage();
    const std::string typeError = "[json.exception.type_error.302] type must be ";
    wire::runWireTable(c, prefix, {
        {"isSimulationEnabled", "", 1, [&] { expectFailure([&] { m.isSimulationEnabled(); }, -1, "isSimulationEnabled-" + typeError + "boolean, but is number"); }},
        {"poweron", "", "0", [&] { expectFailure([&] { m.poweron(); }, -1, "poweron-" + typeError + "number, but is string"); }},
        {"poweroff", "", 1e12, [&] { expectFailure([&] { m.poweroff(); }, -1, "poweroff-[json.exception.out_of_range.406]"); }},
    });
    c.rpc.once(prefix + "poweron", RpcReply::withError(-32000, "estop active"));
    expectFailure([&] { m.poweron(); }, -32000, "poweron--32000: estop active");
}

// Every per-robot class names its requests after the robot whose interface made it.
TEST(RobotManageWire, EachRobotSendsUnderItsOwnName)
{
    fake::RpcService rpc;
    rpc.on("getRobotNames", RpcReply::withResult({"left", "right"}));
    wire::LogRecorder log;
    kest::ovra_sdk::RpcClient client;
    client.setLogHandler(log.handler());
    client.setRequestTimeout(2000);
    ASSERT_EQ(client.connect("127.0.0.1", rpc.port()), 0);
    ASSERT_EQ(client.login("user", "password"), 0);
    rpc.clearRequests();
    for (const std::string robot : {"left", "right"}) {
        SCOPED_TRACE(robot);
        rpc.on(robot + ".RobotManage.isLinkModeEnabled", RpcReply::withResult(robot == "left"));
        rpc.on(robot + ".RobotConfig.getName", RpcReply::withResult(robot));
        rpc.on(robot + ".RobotState.getRobotModeType", RpcReply::withResult(robot == "left" ? "Idle" : "Running"));
        rpc.on(robot + ".Trace.textmsg", RpcReply::withResult(robot.size()));
        const auto arm = client.getRobotInterface(robot);
        EXPECT_EQ(arm->getRobotManage()->isLinkModeEnabled(), robot == "left");
        EXPECT_EQ(arm->getRobotConfig()->getName(), robot);
        EXPECT_EQ(arm->getRobotState()->getRobotModeType(), robot == "left" ? kest::common_interface::RobotModeType::Idle
                                                                             : kest::common_interface::RobotModeType::Running);
        EXPECT_EQ(arm->getTrace()->textmsg("hi"), static_cast<int>(robot.size()));
        wire::expectSent(rpc, robot + ".RobotManage.isLinkModeEnabled", "");
        wire::expectSent(rpc, robot + ".Trace.textmsg", R"({"msg":"hi"})");
    }
    EXPECT_EQ(rpc.requestCount(), 8u);
}
