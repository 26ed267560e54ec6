#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovra_sdk/robot_interface.h"
#include "rpc_fixture.h"

using kest::common_interface::JointServoModeType;
using kest::common_interface::JointStateType;
using kest::common_interface::RobotModeType;
using kest::common_interface::RobotState;
using kest::common_interface::SafetyModeType;
using wire::expectFailure;
using wire::json;
using wire::Row;

namespace {

using Doubles = std::vector<double>;
using Ints = std::vector<int>;
using Texts = std::vector<std::string>;
using JointStates = std::vector<JointStateType>;
using ServoModes = std::vector<JointServoModeType>;

const std::string prefix = "rob1.RobotState.";
const json values = {0.5, -1, 2.25};
const Doubles doubles = {0.5, -1.0, 2.25};

// One row per method of the class, in the class's order; none sends parameters.
std::vector<Row> everyMethod(RobotState &rs)
{
    return {
        {"getRobotModeType", "", "Running", [&] { EXPECT_EQ(rs.getRobotModeType(), RobotModeType::Running); }},
        {"getSafetyModeType", "", "ProtectiveStop", [&] { EXPECT_EQ(rs.getSafetyModeType(), SafetyModeType::ProtectiveStop); }},
        {"isPowerOn", "", true, [&] { EXPECT_TRUE(rs.isPowerOn()); }},
        {"isSteady", "", false, [&] { EXPECT_FALSE(rs.isSteady()); }},
        {"isCollisionOccurred", "", true, [&] { EXPECT_TRUE(rs.isCollisionOccurred()); }},
        {"isWithinSafetyLimits", "", false, [&] { EXPECT_FALSE(rs.isWithinSafetyLimits()); }},
        {"getTcpPose", "", values, [&] { EXPECT_EQ(rs.getTcpPose(), doubles); }},
        {"getTargetTcpPose", "", values, [&] { EXPECT_EQ(rs.getTargetTcpPose(), doubles); }},
        {"getToolPose", "", values, [&] { EXPECT_EQ(rs.getToolPose(), doubles); }},
        {"getTcpSpeed", "", values, [&] { EXPECT_EQ(rs.getTcpSpeed(), doubles); }},
        {"getTcpForce", "", values, [&] { EXPECT_EQ(rs.getTcpForce(), doubles); }},
        {"getElbowPosistion", "", values, [&] { EXPECT_EQ(rs.getElbowPosistion(), doubles); }},
        {"getElbowVelocity", "", values, [&] { EXPECT_EQ(rs.getElbowVelocity(), doubles); }},
        {"getBaseForce", "", values, [&] { EXPECT_EQ(rs.getBaseForce(), doubles); }},
        {"getTcpTargetPose", "", {7}, [&] { EXPECT_EQ(rs.getTcpTargetPose(), Doubles{7.0}); }},
        {"getTcpTargetSpeed", "", values, [&] { EXPECT_EQ(rs.getTcpTargetSpeed(), doubles); }},
        {"getTcpTargetForce", "", values, [&] { EXPECT_EQ(rs.getTcpTargetForce(), doubles); }},
        {"getJointState", "", {"Running", "Idle"}, [&] { EXPECT_EQ(rs.getJointState(), (JointStates{JointStateType::Running, JointStateType::Idle})); }},
        {"getJointServoMode", "", {"Position", "Torque"}, [&] { EXPECT_EQ(rs.getJointServoMode(), (ServoModes{JointServoModeType::Position, JointServoModeType::Torque})); }},
        {"getJointPositions", "", values, [&] { EXPECT_EQ(rs.getJointPositions(), doubles); }},
        {"getJointSpeeds", "", values, [&] { EXPECT_EQ(rs.getJointSpeeds(), doubles); }},
        {"getJointAccelerations", "", values, [&] { EXPECT_EQ(rs.getJointAccelerations(), doubles); }},
        {"getJointTorqueSensors", "", values, [&] { EXPECT_EQ(rs.getJointTorqueSensors(), doubles); }},
        {"getBaseForceSensor", "", values, [&] { EXPECT_EQ(rs.getBaseForceSensor(), doubles); }},
        {"getTcpForceSensors", "", values, [&] { EXPECT_EQ(rs.getTcpForceSensors(), doubles); }},
        {"getJointCurrents", "", values, [&] { EXPECT_EQ(rs.getJointCurrents(), doubles); }},
        {"getJointVoltages", "", values, [&] { EXPECT_EQ(rs.getJointVoltages(), doubles); }},
        {"getJointTemperatures", "", values, [&] { EXPECT_EQ(rs.getJointTemperatures(), doubles); }},
        {"getJointUniqueIds", "", {"J-1", "J-2"}, [&] { EXPECT_EQ(rs.getJointUniqueIds(), (Texts{"J-1", "J-2"})); }},
        {"getJointFirmwareVersions", "", {1001, 2}, [&] { EXPECT_EQ(rs.getJointFirmwareVersions(), (Ints{1001, 2})); }},
        {"getJointHardwareVersions", "", {3, -4}, [&] { EXPECT_EQ(rs.getJointHardwareVersions(), (Ints{3, -4})); }},
        {"getMasterBoardUniqueId", "", "MB-1", [&] { EXPECT_EQ(rs.getMasterBoardUniqueId(), "MB-1"); }},
        {"getMasterBoardFirmwareVersion", "", 11, [&] { EXPECT_EQ(rs.getMasterBoardFirmwareVersion(), 11); }},
        {"getMasterBoardHardwareVersion", "", 12, [&] { EXPECT_EQ(rs.getMasterBoardHardwareVersion(), 12); }},
        {"getSlaveBoardUniqueId", "", "SB-1", [&] { EXPECT_EQ(rs.getSlaveBoardUniqueId(), "SB-1"); }},
        {"getSlaveBoardFirmwareVersion", "", 21, [&] { EXPECT_EQ(rs.getSlaveBoardFirmwareVersion(), 21); }},
        {"getSlaveBoardHardwareVersion", "", 22, [&] { EXPECT_EQ(rs.getSlaveBoardHardwareVersion(), 22); }},
        {"getToolUniqueId", "", "", [&] { EXPECT_EQ(rs.getToolUniqueId(), ""); }},
        {"getToolFirmwareVersion", "", 31, [&] { EXPECT_EQ(rs.getToolFirmwareVersion(), 31); }},
        {"getToolHardwareVersion", "", 32, [&] { EXPECT_EQ(rs.getToolHardwareVersion(), 32); }},
        {"getPedestalUniqueId", "", "PD-1", [&] { EXPECT_EQ(rs.getPedestalUniqueId(), "PD-1"); }},
        {"getPedestalFirmwareVersion", "", 41, [&] { EXPECT_EQ(rs.getPedestalFirmwareVersion(), 41); }},
        {"getPedestalHardwareVersion", "", 42, [&] { EXPECT_EQ(rs.getPedestalHardwareVersion(), 42); }},
        {"getJointTargetPositions", "", values, [&] { EXPECT_EQ(rs.getJointTargetPositions(), doubles); }},
        {"getJointTargetSpeeds", "", values, [&] { EXPECT_EQ(rs.getJointTargetSpeeds(), doubles); }},
        {"getJointTargetAccelerations", "", values, [&] { EXPECT_EQ(rs.getJointTargetAccelerations(), doubles); }},
        {"getJointTargetTorques", "", values, [&] { EXPECT_EQ(rs.getJointTargetTorques(), doubles); }},
        {"getJointTargetCurrents", "", values, [&] { EXPECT_EQ(rs.getJointTargetCurrents(), doubles); }},
        {"getControlBoxTemperature", "", 35.5, [&] { EXPECT_EQ(rs.getControlBoxTemperature(), 35.5); }},
        {"getControlBoxHumidity", "", 40, [&] { EXPECT_EQ(rs.getControlBoxHumidity(), 40.0); }},
        {"getMainVoltage", "", 48.25, [&] { EXPECT_EQ(rs.getMainVoltage(), 48.25); }},
        {"getMainCurrent", "", 1.5, [&] { EXPECT_EQ(rs.getMainCurrent(), 1.5); }},
        {"getRobotVoltage", "", 47.75, [&] { EXPECT_EQ(rs.getRobotVoltage(), 47.75); }},
        {"getRobotCurrent", "", -0.5, [&] { EXPECT_EQ(rs.getRobotCurrent(), -0.5); }},
    };
}

} // namespace

TEST(RobotStateWire, EveryMethodSendsItsRequestAndReadsItsReply)
{
    wire::ConnectedClient c;
    const auto rs = c.robot->getRobotState();
    const auto rows = everyMethod(*rs);
    wire::expectOneRowPerMethod(rows, 54);
    wire::runWireTable(c, prefix, rows);
}

// Texts outside a table, values that are no text and wrong-kind elements of a per-joint array
// read as the table's first entry; only the mode's text ever gives its value.
TEST(RobotStateWire, EnumerationsFallBackToTheFirstEntry)
{
    wire::ConnectedClient c;
    auto &rs = *c.robot->getRobotState();
    wire::runWireTable(c, prefix, {
        {"getRobotModeType", "", "Maintaince", [&] { EXPECT_EQ(rs.getRobotModeType(), RobotModeType::Maintaince); }},
        {"getRobotModeType", "", "Maintenance", [&] { EXPECT_EQ(rs.getRobotModeType(), RobotModeType::NoController); }},
        {"getRobotModeType", "", 8, [&] { EXPECT_EQ(rs.getRobotModeType(), RobotModeType::NoController); }},
        {"getRobotModeType", "", nullptr, [&] { EXPECT_EQ(rs.getRobotModeType(), RobotModeType::NoController); }},
        {"getSafetyModeType", "", 5, [&] { EXPECT_EQ(rs.getSafetyModeType(), SafetyModeType::Undefined); }},
        {"getSafetyModeType", "", {"Normal"}, [&] { EXPECT_EQ(rs.getSafetyModeType(), SafetyModeType::Undefined); }},
        {"getJointState", "", {"Running", "Idle", "Bootload", "Unknown", "running", 4, nullptr, json::object()},
         [&] { EXPECT_EQ(rs.getJointState(), (JointStates{JointStateType::Running, JointStateType::Idle, JointStateType::Bootload, JointStateType::Poweroff,
                                                          JointStateType::Poweroff, JointStateType::Poweroff, JointStateType::Poweroff, JointStateType::Poweroff})); }},
        {"getJointState", "", json::array(), [&] { EXPECT_TRUE(rs.getJointState().empty()); }},
        {"getJointServoMode", "", {3, "Torque", true}, [&] { EXPECT_EQ(rs.getJointServoMode(), (ServoModes{JointServoModeType::Unknown, JointServoModeType::Torque, JointServoModeType::Unknown})); }},
    });
}

TEST(RobotStateWire, ResultConversionFailures)
{
    wire::ConnectedClient c;
    auto &rs = *c.robot->getRobotState();
    const std::string typeError = "[json.exception.type_error.302] type must be ";
    const std::string outOfRange = "[json.exception.out_of_range.406]";
    wire::runWireTable(c, prefix, {
        {"getJointState", "", {{"a", 1}}, [&] { expectFailure([&] { rs.getJointState(); }, -1, "getJointState-" + typeError + "array, but is object"); }},
        {"getJointState", "", "Running", [&] { expectFailure([&] { rs.getJointState(); }, -1, "getJointState-" + typeError + "array, but is string"); }},
        {"getJointServoMode", "", nullptr, [&] { expectFailure([&] { rs.getJointServoMode(); }, -1, "getJointServoMode-" + typeError + "array, but is null"); }},
        {"getJointServoMode", "", 3, [&] { expectFailure([&] { rs.getJointServoMode(); }, -1, "getJointServoMode-" + typeError + "array, but is number"); }},
        {"getTcpPose", "", 5, [&] { expectFailure([&] { rs.getTcpPose(); }, -1, "getTcpPose-" + typeError + "array, but is number"); }},
        {"getJointPositions", "", {1, "x"}, [&] { expectFailure([&] { rs.getJointPositions(); }, -1, "getJointPositions-" + typeError + "number, but is string"); }},
        {"getControlBoxHumidity", "", true, [&] { expectFailure([&] { rs.getControlBoxHumidity(); }, -1, "getControlBoxHumidity-" + typeError + "number, but is boolean"); }},
        {"getControlBoxHumidity", "", nullptr, [&] { expectFailure([&] { rs.getControlBoxHumidity(); }, -1, "getControlBoxHumidity-" + typeError + "number, but is null"); }},
        {"getJointFirmwareVersions", "", {1, 3e9}, [&] { expectFailure([&] { rs.getJointFirmwareVersions(); }, -1, "getJointFirmwareVersions-" + outOfRange); }},
        {"getMasterBoardFirmwareVersion", "", -1e10, [&] { expectFailure([&] { rs.getMasterBoardFirmwareVersion(); }, -1, "getMasterBoardFirmwareVersion-" + outOfRange); }},
        {"getMasterBoardUniqueId", "", 5, [&] { expectFailure([&] { rs.getMasterBoardUniqueId(); }, -1, "getMasterBoardUniqueId-" + typeError + "string, but is number"); }},
        {"isPowerOn", "", "true", [&] { expectFailure([&] { rs.isPowerOn(); }, -1, "isPowerOn-" + typeError + "boolean, but is string"); }},
    });
}

TEST(RobotStateWire, ErrorRepliesKeepTheirCode)
{
    wire::ConnectedClient c;
    auto &rs = *c.robot->getRobotState();
    c.rpc.once(prefix + "getJointState", fake::RpcReply::withError(-32000, "no arm"));
    expectFailure([&] { rs.getJointState(); }, -32000, "getJointState--32000: no arm");
    wire::expectSent(c.rpc, prefix + "getJointState", "");
}
