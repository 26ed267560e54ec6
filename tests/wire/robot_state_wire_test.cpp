/*
 * Supplies the RobotState tables to the parameterised ServiceWire suite. everyMethod pairs each
 * RobotState getter with a canned reply and a check of what the SDK call returns. forms feeds
 * unusual enumeration replies and checks which value each one lands on. failures feeds replies
 * that must make a call throw, giving the expected text and, where one is listed, the code. Each
 * table builder reads the robot's state handle from the connected client it receives, and every
 * row names its method without the prefix and sends no parameters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovra_sdk/robot_interface.h"
#include "rpc_fixture.h"

using kest::common_interface::JointServoModeType;
using kest::common_interface::JointStateType;
using kest::common_interface::RobotModeType;
using kest::common_interface::SafetyModeType;

namespace wire {
namespace robot_state_wire_test {
namespace {

using Doubles = std::vector<double>;
using Ints = std::vector<int>;
using Texts = std::vector<std::string>;
using JointStates = std::vector<JointStateType>;
using ServoModes = std::vector<JointServoModeType>;

// Rows name only the method. Full wire names take the form rob1.RobotState.getTcpPose, so this
// part selects the robot rob1 and its RobotState service.
const std::string prefix = "rob1.RobotState.";
// The reply shared by the vector getters. The -1 is a JSON integer, so every row that uses it also
// checks that integer numbers decode to doubles (-1 reads back as -1.0).
const json values = {0.5, -1, 2.25};
// What the SDK must return for values, element by element. EXPECT_EQ compares the doubles exactly,
// which holds here because 0.5 and 2.25 have exact binary forms.
const Doubles doubles = {0.5, -1.0, 2.25};

// One row per method of the class, in the class's order; none sends parameters.
std::vector<Row> everyMethod(ConnectedClient &c)
{
    // Fetched once and captured by value into each check lambda, so the handle stays alive after
    // this function returns and the checks run later. Every row calls the same state object.
    const auto rs = c.robot->getRobotState();
    // Each row holds the method, its parameters (always empty here), the reply and the check.
    // Scalars follow the same integer rule as values: humidity replies 40 and expects 40.0, and
    // getTcpTargetPose replies the one-element array [7] and expects {7.0}. Enumerations arrive as
    // their texts and per-joint enumerations as arrays of texts. Integer lists may hold negatives,
    // as in {3, -4}.
    return {
        {"getRobotModeType", "", "Running", [rs] { EXPECT_EQ(rs->getRobotModeType(), RobotModeType::Running); }},
        {"getSafetyModeType", "", "ProtectiveStop", [rs] { EXPECT_EQ(rs->getSafetyModeType(), SafetyModeType::ProtectiveStop); }},
        {"isPowerOn", "", true, [rs] { EXPECT_TRUE(rs->isPowerOn()); }},
        {"isSteady", "", false, [rs] { EXPECT_FALSE(rs->isSteady()); }},
        {"isCollisionOccurred", "", true, [rs] { EXPECT_TRUE(rs->isCollisionOccurred()); }},
        {"isWithinSafetyLimits", "", false, [rs] { EXPECT_FALSE(rs->isWithinSafetyLimits()); }},
        {"getTcpPose", "", values, [rs] { EXPECT_EQ(rs->getTcpPose(), doubles); }},
        {"getTargetTcpPose", "", values, [rs] { EXPECT_EQ(rs->getTargetTcpPose(), doubles); }},
        {"getToolPose", "", values, [rs] { EXPECT_EQ(rs->getToolPose(), doubles); }},
        {"getTcpSpeed", "", values, [rs] { EXPECT_EQ(rs->getTcpSpeed(), doubles); }},
        {"getTcpForce", "", values, [rs] { EXPECT_EQ(rs->getTcpForce(), doubles); }},
        {"getElbowPosistion", "", values, [rs] { EXPECT_EQ(rs->getElbowPosistion(), doubles); }},
        {"getElbowVelocity", "", values, [rs] { EXPECT_EQ(rs->getElbowVelocity(), doubles); }},
        {"getBaseForce", "", values, [rs] { EXPECT_EQ(rs->getBaseForce(), doubles); }},
        {"getTcpTargetPose", "", {7}, [rs] { EXPECT_EQ(rs->getTcpTargetPose(), Doubles{7.0}); }},
        {"getTcpTargetSpeed", "", values, [rs] { EXPECT_EQ(rs->getTcpTargetSpeed(), doubles); }},
        {"getTcpTargetForce", "", values, [rs] { EXPECT_EQ(rs->getTcpTargetForce(), doubles); }},
        {"getJointState", "", {"Running", "Idle"}, [rs] { EXPECT_EQ(rs->getJointState(), (JointStates{JointStateType::Running, JointStateType::Idle})); }},
        {"getJointServoMode", "", {"Position", "Torque"}, [rs] { EXPECT_EQ(rs->getJointServoMode(), (ServoModes{JointServoModeType::Position, JointServoModeType::Torque})); }},
        {"getJointPositions", "", values, [rs] { EXPECT_EQ(rs->getJointPositions(), doubles); }},
        {"getJointSpeeds", "", values, [rs] { EXPECT_EQ(rs->getJointSpeeds(), doubles); }},
        {"getJointAccelerations", "", values, [rs] { EXPECT_EQ(rs->getJointAccelerations(), doubles); }},
        {"getJointTorqueSensors", "", values, [rs] { EXPECT_EQ(rs->getJointTorqueSensors(), doubles); }},
        {"getBaseForceSensor", "", values, [rs] { EXPECT_EQ(rs->getBaseForceSensor(), doubles); }},
        {"getTcpForceSensors", "", values, [rs] { EXPECT_EQ(rs->getTcpForceSensors(), doubles); }},
        {"getJointCurrents", "", values, [rs] { EXPECT_EQ(rs->getJointCurrents(), doubles); }},
        {"getJointVoltages", "", values, [rs] { EXPECT_EQ(rs->getJointVoltages(), doubles); }},
        {"getJointTemperatures", "", values, [rs] { EXPECT_EQ(rs->getJointTemperatures(), doubles); }},
        {"getJointUniqueIds", "", {"J-1", "J-2"}, [rs] { EXPECT_EQ(rs->getJointUniqueIds(), (Texts{"J-1", "J-2"})); }},
        {"getJointFirmwareVersions", "", {1001, 2}, [rs] { EXPECT_EQ(rs->getJointFirmwareVersions(), (Ints{1001, 2})); }},
        {"getJointHardwareVersions", "", {3, -4}, [rs] { EXPECT_EQ(rs->getJointHardwareVersions(), (Ints{3, -4})); }},
        {"getMasterBoardUniqueId", "", "MB-1", [rs] { EXPECT_EQ(rs->getMasterBoardUniqueId(), "MB-1"); }},
        {"getMasterBoardFirmwareVersion", "", 11, [rs] { EXPECT_EQ(rs->getMasterBoardFirmwareVersion(), 11); }},
        {"getMasterBoardHardwareVersion", "", 12, [rs] { EXPECT_EQ(rs->getMasterBoardHardwareVersion(), 12); }},
        {"getSlaveBoardUniqueId", "", "SB-1", [rs] { EXPECT_EQ(rs->getSlaveBoardUniqueId(), "SB-1"); }},
        {"getSlaveBoardFirmwareVersion", "", 21, [rs] { EXPECT_EQ(rs->getSlaveBoardFirmwareVersion(), 21); }},
        {"getSlaveBoardHardwareVersion", "", 22, [rs] { EXPECT_EQ(rs->getSlaveBoardHardwareVersion(), 22); }},
        {"getToolUniqueId", "", "", [rs] { EXPECT_EQ(rs->getToolUniqueId(), ""); }},
        {"getToolFirmwareVersion", "", 31, [rs] { EXPECT_EQ(rs->getToolFirmwareVersion(), 31); }},
        {"getToolHardwareVersion", "", 32, [rs] { EXPECT_EQ(rs->getToolHardwareVersion(), 32); }},
        {"getPedestalUniqueId", "", "PD-1", [rs] { EXPECT_EQ(rs->getPedestalUniqueId(), "PD-1"); }},
        {"getPedestalFirmwareVersion", "", 41, [rs] { EXPECT_EQ(rs->getPedestalFirmwareVersion(), 41); }},
        {"getPedestalHardwareVersion", "", 42, [rs] { EXPECT_EQ(rs->getPedestalHardwareVersion(), 42); }},
        {"getJointTargetPositions", "", values, [rs] { EXPECT_EQ(rs->getJointTargetPositions(), doubles); }},
        {"getJointTargetSpeeds", "", values, [rs] { EXPECT_EQ(rs->getJointTargetSpeeds(), doubles); }},
        {"getJointTargetAccelerations", "", values, [rs] { EXPECT_EQ(rs->getJointTargetAccelerations(), doubles); }},
        {"getJointTargetTorques", "", values, [rs] { EXPECT_EQ(rs->getJointTargetTorques(), doubles); }},
        {"getJointTargetCurrents", "", values, [rs] { EXPECT_EQ(rs->getJointTargetCurrents(), doubles); }},
        {"getControlBoxTemperature", "", 35.5, [rs] { EXPECT_EQ(rs->getControlBoxTemperature(), 35.5); }},
        {"getControlBoxHumidity", "", 40, [rs] { EXPECT_EQ(rs->getControlBoxHumidity(), 40.0); }},
        {"getMainVoltage", "", 48.25, [rs] { EXPECT_EQ(rs->getMainVoltage(), 48.25); }},
        {"getMainCurrent", "", 1.5, [rs] { EXPECT_EQ(rs->getMainCurrent(), 1.5); }},
        {"getRobotVoltage", "", 47.75, [rs] { EXPECT_EQ(rs->getRobotVoltage(), 47.75); }},
        {"getRobotCurrent", "", -0.5, [rs] { EXPECT_EQ(rs->getRobotCurrent(), -0.5); }},
    };
}

// Enumerations fall back to their first entry: texts outside a table, values that are no text
// and wrong-kind elements of a per-joint array read as the table's first entry; only the mode's
// text ever gives its value.
std::vector<Row> forms(ConnectedClient &c)
{
    // The same single handle as in everyMethod. These rows vary only the reply, with several rows
    // per method, and each check reads the value the client decoded.
    const auto rs = c.robot->getRobotState();
    // Worked cases: the text "Maintaince" gives RobotModeType::Maintaince, while "Maintenance"
    // lands on NoController, as do the number 8 and null. Matching is exact and case-sensitive. In
    // the getJointState row, "Unknown" and "running" land on Poweroff just like 4, null and an
    // object, and only the first three texts keep their values. An empty array gives an empty
    // vector, and getJointServoMode maps both 3 and true to Unknown.
    return {
        {"getRobotModeType", "", "Maintaince", [=] { EXPECT_EQ(rs->getRobotModeType(), RobotModeType::Maintaince); }},
        {"getRobotModeType", "", "Maintenance", [=] { EXPECT_EQ(rs->getRobotModeType(), RobotModeType::NoController); }},
        {"getRobotModeType", "", 8, [=] { EXPECT_EQ(rs->getRobotModeType(), RobotModeType::NoController); }},
        {"getRobotModeType", "", nullptr, [=] { EXPECT_EQ(rs->getRobotModeType(), RobotModeType::NoController); }},
        {"getSafetyModeType", "", 5, [=] { EXPECT_EQ(rs->getSafetyModeType(), SafetyModeType::Undefined); }},
        {"getSafetyModeType", "", {"Normal"}, [=] { EXPECT_EQ(rs->getSafetyModeType(), SafetyModeType::Undefined); }},
        {"getJointState", "", {"Running", "Idle", "Bootload", "Unknown", "running", 4, nullptr, json::object()}, [=] { EXPECT_EQ(rs->getJointState(), (JointStates{JointStateType::Running, JointStateType::Idle, JointStateType::Bootload, JointStateType::Poweroff,
                                                                                                                                                                   JointStateType::Poweroff, JointStateType::Poweroff, JointStateType::Poweroff, JointStateType::Poweroff})); }},
        {"getJointState", "", json::array(), [=] { EXPECT_TRUE(rs->getJointState().empty()); }},
        {"getJointServoMode", "", {3, "Torque", true}, [=] { EXPECT_EQ(rs->getJointServoMode(), (ServoModes{JointServoModeType::Unknown, JointServoModeType::Torque, JointServoModeType::Unknown})); }},
    };
}

// Replies of the wrong JSON kind or outside the target's range; each row calls the getter and
// expects it to throw. A non-array reply to an array getter, or a wrong-kind element in a number
// array such as {1, "x"}, fails the whole call. Enumeration elements in forms fall back to a value
// instead of failing.
std::vector<FailureRow> failures(ConnectedClient &c)
{
    const auto rs = c.robot->getRobotState();
    // The common start of the type mismatch texts. Each row appends what was expected and what
    // arrived, for example typeError + "array, but is object" for an object sent to getJointState.
    const std::string typeError = "[json.exception.type_error.302] type must be ";
    // Only the tag is given for range failures. 3e9 in getJointFirmwareVersions and -1e10 in
    // getMasterBoardFirmwareVersion both lie outside int, whose range ends near 2.1e9 on either
    // side.
    const std::string outOfRange = "[json.exception.out_of_range.406]";
    // Unlike the other rows, the last one sends an error reply, not a result. Its text is the code
    // and the message joined as "-32000: no arm", matched exactly, and the thrown code must be
    // -32000.
    return {
        {"getJointState", "", RpcReply::withResult({{"a", 1}}), [=] { rs->getJointState(); }, typeError + "array, but is object"},
        {"getJointState", "", RpcReply::withResult("Running"), [=] { rs->getJointState(); }, typeError + "array, but is string"},
        {"getJointServoMode", "", RpcReply::withResult(nullptr), [=] { rs->getJointServoMode(); }, typeError + "array, but is null"},
        {"getJointServoMode", "", RpcReply::withResult(3), [=] { rs->getJointServoMode(); }, typeError + "array, but is number"},
        {"getTcpPose", "", RpcReply::withResult(5), [=] { rs->getTcpPose(); }, typeError + "array, but is number"},
        {"getJointPositions", "", RpcReply::withResult({1, "x"}), [=] { rs->getJointPositions(); }, typeError + "number, but is string"},
        {"getControlBoxHumidity", "", RpcReply::withResult(true), [=] { rs->getControlBoxHumidity(); }, typeError + "number, but is boolean"},
        {"getControlBoxHumidity", "", RpcReply::withResult(nullptr), [=] { rs->getControlBoxHumidity(); }, typeError + "number, but is null"},
        {"getJointFirmwareVersions", "", RpcReply::withResult({1, 3e9}), [=] { rs->getJointFirmwareVersions(); }, outOfRange},
        {"getMasterBoardFirmwareVersion", "", RpcReply::withResult(-1e10), [=] { rs->getMasterBoardFirmwareVersion(); }, outOfRange},
        {"getMasterBoardUniqueId", "", RpcReply::withResult(5), [=] { rs->getMasterBoardUniqueId(); }, typeError + "string, but is number"},
        {"isPowerOn", "", RpcReply::withResult("true"), [=] { rs->isPowerOn(); }, typeError + "boolean, but is string"},
        {"getJointState", "", RpcReply::withError(-32000, "no arm"), [=] { rs->getJointState(); }, exactly("-32000: no arm"), -32000},
    };
}

} // namespace

// Registers the three tables under the RobotState name. The 54 equals the number of rows
// everyMethod returns, one per getter.
INSTANTIATE_TEST_SUITE_P(RobotState, ServiceWire,
                         ::testing::Values(ServiceTables{prefix, 54, everyMethod, forms, failures}));

} // namespace robot_state_wire_test
} // namespace wire
