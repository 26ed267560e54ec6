/*
 * Checks the wire form of every RobotManage call against a scripted RPC peer: the params sent
 * under "rob1.RobotManage.", and how results decode into ints, bools and the operational and
 * control mode enums. The forms rows show that false flags and empty names are sent, that mode
 * values map to and from their texts, and what an unknown text reads as. The failure rows cover
 * wrong kinds, an oversized integer and a controller error. A separate test connects one client to
 * two robots and checks that each robot interface prefixes its requests with its own name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovra_sdk/robot_interface.h"
#include "rpc_fixture.h"

using kest::common_interface::OperationalModeType;
using kest::common_interface::RobotControlModeType;

namespace wire {
namespace robot_manage_wire_test {
namespace {

// Joined with each row's name to form the wire method, e.g. "rob1.RobotManage.poweron".
const std::string prefix = "rob1.RobotManage.";

std::vector<Row> everyMethod(ConnectedClient &c)
{
    // m is captured by value in each lambda, so the rows do not depend on this function's locals
    // after it returns.
    const auto m = c.robot->getRobotManage();
    return {
        {"poweron", "", 0, [m] { EXPECT_EQ(m->poweron(), 0); }},
        {"startup", "", 1, [m] { EXPECT_EQ(m->startup(), 1); }},
        {"poweroff", "", 2, [m] { EXPECT_EQ(m->poweroff(), 2); }},
        {"backdrive", R"({"enable":true})", 0, [m] { EXPECT_EQ(m->backdrive(true), 0); }},
        {"freedrive", R"({"enable":false})", 0, [m] { EXPECT_EQ(m->freedrive(false), 0); }},
        {"setSim", R"({"enable":true})", -3, [m] { EXPECT_EQ(m->setSim(true), -3); }},
        {"setOperationalMode", R"({"mode":"Automatic"})", 0, [m] { EXPECT_EQ(m->setOperationalMode(OperationalModeType::Automatic), 0); }},
        {"getOperationalMode", "", "Manual", [m] { EXPECT_EQ(m->getOperationalMode(), OperationalModeType::Manual); }},
        {"getRobotControlMode", "", "Torque", [m] { EXPECT_EQ(m->getRobotControlMode(), RobotControlModeType::Torque); }},
        {"isSimulationEnabled", "", true, [m] { EXPECT_TRUE(m->isSimulationEnabled()); }},
        {"isFreedriveEnabled", "", false, [m] { EXPECT_FALSE(m->isFreedriveEnabled()); }},
        {"isBackdriveEnabled", "", true, [m] { EXPECT_TRUE(m->isBackdriveEnabled()); }},
        {"setUnlockProtectiveStop", "", 0, [m] { EXPECT_EQ(m->setUnlockProtectiveStop(), 0); }},
        {"startRecord", R"({"file_name":"run 1.log"})", 0, [m] { EXPECT_EQ(m->startRecord("run 1.log"), 0); }},
        {"stopRecord", "", 0, [m] { EXPECT_EQ(m->stopRecord(), 0); }},
        {"pauseRecord", R"({"pause":true})", 0, [m] { EXPECT_EQ(m->pauseRecord(true), 0); }},
        {"restartInterfaceBoard", "", 0, [m] { EXPECT_EQ(m->restartInterfaceBoard(), 0); }},
        {"setLinkModeEnable", R"({"enable":true})", 0, [m] { EXPECT_EQ(m->setLinkModeEnable(true), 0); }},
        {"isLinkModeEnabled", "", false, [m] { EXPECT_FALSE(m->isLinkModeEnabled()); }},
    };
}

// False, empty and out-of-table values go out; mode texts outside the tables fall back.
std::vector<Row> forms(ConnectedClient &c)
{
    const auto m = c.robot->getRobotManage();
    // Mode matching is case-sensitive: "manual" is not "Manual", so it falls back to Disabled. An
    // enum value with no table entry, such as 7, is sent as "Disabled".
    return {
        // false is sent like true, never left out.
        {"backdrive", R"({"enable":false})", 0, [=] { m->backdrive(false); }},
        {"setSim", R"({"enable":false})", 0, [=] { m->setSim(false); }},
        {"pauseRecord", R"({"pause":false})", 0, [=] { m->pauseRecord(false); }},
        {"setLinkModeEnable", R"({"enable":false})", 0, [=] { m->setLinkModeEnable(false); }},
        {"startRecord", R"({"file_name":""})", 0, [=] { m->startRecord(""); }},
        {"setOperationalMode", R"({"mode":"Disabled"})", 0, [=] { m->setOperationalMode(OperationalModeType::Disabled); }},
        {"setOperationalMode", R"({"mode":"Manual"})", 0, [=] { m->setOperationalMode(OperationalModeType::Manual); }},
        {"setOperationalMode", R"({"mode":"Disabled"})", 0, [=] { m->setOperationalMode(static_cast<OperationalModeType>(7)); }},
        // Mode texts outside the table and values that are no text read as the first entry.
        {"getOperationalMode", "", "manual", [=] { EXPECT_EQ(m->getOperationalMode(), OperationalModeType::Disabled); }},
        {"getOperationalMode", "", 2, [=] { EXPECT_EQ(m->getOperationalMode(), OperationalModeType::Disabled); }},
        {"getRobotControlMode", "", "Collision", [=] { EXPECT_EQ(m->getRobotControlMode(), RobotControlModeType::Collision); }},
        {"getRobotControlMode", "", json::object(), [=] { EXPECT_EQ(m->getRobotControlMode(), RobotControlModeType::Unknown); }},
        {"getRobotControlMode", "", 3, [=] { EXPECT_EQ(m->getRobotControlMode(), RobotControlModeType::Unknown); }},
    };
}

std::vector<FailureRow> failures(ConnectedClient &c)
{
    const auto m = c.robot->getRobotManage();
    const std::string typeError = "[json.exception.type_error.302] type must be ";
    // 1e12 is too large for the int return and fails with out_of_range; "0" is a string where a
    // number is needed, and -32000 is carried through with its message.
    return {
        {"isSimulationEnabled", "", RpcReply::withResult(1), [=] { m->isSimulationEnabled(); }, typeError + "boolean, but is number"},
        {"poweron", "", RpcReply::withResult("0"), [=] { m->poweron(); }, typeError + "number, but is string"},
        {"poweroff", "", RpcReply::withResult(1e12), [=] { m->poweroff(); }, "[json.exception.out_of_range.406]"},
        {"poweron", "", RpcReply::withError(-32000, "estop active"), [=] { m->poweron(); }, exactly("-32000: estop active"), -32000},
    };
}

} // namespace

// 19 equals the number of rows everyMethod returns.
INSTANTIATE_TEST_SUITE_P(RobotManage, ServiceWire,
                         ::testing::Values(ServiceTables{prefix, 19, everyMethod, forms, failures}));

// Every per-robot class names its requests after the robot whose interface made it.
TEST(RobotManageWire, EachRobotSendsUnderItsOwnName)
{
    // One client is connected with two robot names, and each interface is fetched below by name.
    ConnectedClient c(fake::ListenAt::tcp(), {"left", "right"});
    auto &rpc = c.rpc;
    auto &client = c.client;
    // Each robot gets replies that differ from the other's, so an answer routed to the wrong robot
    // fails an expectation.
    for (const std::string robot : {"left", "right"}) {
        SCOPED_TRACE(robot);
        rpc.on(robot + ".RobotManage.isLinkModeEnabled", RpcReply::withResult(robot == "left"));
        rpc.on(robot + ".RobotConfig.getName", RpcReply::withResult(robot));
        rpc.on(robot + ".RobotState.getRobotModeType", RpcReply::withResult(robot == "left" ? "Idle" : "Running"));
        // textmsg answers with the name's length, 4 for "left" and 5 for "right", so the two
        // robots return different counts.
        rpc.on(robot + ".Trace.textmsg", RpcReply::withResult(robot.size()));
        const auto arm = client.getRobotInterface(robot);
        EXPECT_EQ(arm->getRobotManage()->isLinkModeEnabled(), robot == "left");
        EXPECT_EQ(arm->getRobotConfig()->getName(), robot);
        EXPECT_EQ(arm->getRobotState()->getRobotModeType(), robot == "left" ? kest::common_interface::RobotModeType::Idle
                                                                            : kest::common_interface::RobotModeType::Running);
        EXPECT_EQ(arm->getTrace()->textmsg("hi"), static_cast<int>(robot.size()));
        // Only two of the four calls are checked for their exact params here; the other two are
        // checked through their return values.
        expectSent(rpc, robot + ".RobotManage.isLinkModeEnabled", "");
        expectSent(rpc, robot + ".Trace.textmsg", R"({"msg":"hi"})");
    }
    // Two robots times four calls each gives 8; any extra or repeated request would change the
    // count.
    EXPECT_EQ(rpc.requestCount(), 8u);
}

} // namespace robot_manage_wire_test
} // namespace wire
