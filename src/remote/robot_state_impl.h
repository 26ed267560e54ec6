/*
 * Client-side stubs that read robot state. Each method sends a parameterless request named as the
 * method and returns the reply read as its declared type, which ranges from single numbers and
 * strings up to per-joint lists. RobotStateImpl inherits RemoteService's constructors and keeps no
 * state. Each call is therefore a separate round trip, and two calls made one after the other can
 * observe different robot states. RobotState1 binds the stubs to common_interface::RobotState.
 */
#pragma once

#include <string>
#include <vector>

#include "jsonrpc/remote_call.h"
#include "ovra_sdk/robot_state.h"
#include "remote/service_object.h"

namespace kest {
namespace jsonrpc_client {

// The mode results read through their text tables by the generic enumeration reader: an unknown
// text or a value that is no text gives the table's first entry, never a failure; the per-joint
// lists must be arrays, whose elements each read so.
class RobotStateImpl : public RemoteService
{
public:
    using RemoteService::RemoteService;
    using RobotModeType = common_interface::RobotModeType;
    using SafetyModeType = common_interface::SafetyModeType;
    using JointStateType = common_interface::JointStateType;
    using JointServoModeType = common_interface::JointServoModeType;

    RobotModeType getRobotModeType() { return call<RobotModeType>("getRobotModeType"); }
    SafetyModeType getSafetyModeType() { return call<SafetyModeType>("getSafetyModeType"); }
    bool isPowerOn() { return call<bool>("isPowerOn"); }
    bool isSteady() { return call<bool>("isSteady"); }
    bool isCollisionOccurred() { return call<bool>("isCollisionOccurred"); }
    bool isWithinSafetyLimits() { return call<bool>("isWithinSafetyLimits"); }
    std::vector<double> getTcpPose() { return call<std::vector<double>>("getTcpPose"); }
    // getTargetTcpPose and getTcpTargetPose call different remote methods. Neither result is
    // derived from the other on this side.
    std::vector<double> getTargetTcpPose() { return call<std::vector<double>>("getTargetTcpPose"); }
    std::vector<double> getToolPose() { return call<std::vector<double>>("getToolPose"); }
    std::vector<double> getTcpSpeed() { return call<std::vector<double>>("getTcpSpeed"); }
    std::vector<double> getTcpForce() { return call<std::vector<double>>("getTcpForce"); }
    std::vector<double> getElbowPosistion() { return call<std::vector<double>>("getElbowPosistion"); }
    std::vector<double> getElbowVelocity() { return call<std::vector<double>>("getElbowVelocity"); }
    std::vector<double> getBaseForce() { return call<std::vector<double>>("getBaseForce"); }
    std::vector<double> getTcpTargetPose() { return call<std::vector<double>>("getTcpTargetPose"); }
    std::vector<double> getTcpTargetSpeed() { return call<std::vector<double>>("getTcpTargetSpeed"); }
    std::vector<double> getTcpTargetForce() { return call<std::vector<double>>("getTcpTargetForce"); }
    // A reply such as ["x","y"] gives two entries, each looked up in the JointStateType table, so
    // an unknown element becomes the first entry. A reply that is not an array fails as a whole,
    // even though no single element can fail.
    std::vector<JointStateType> getJointState() { return call<std::vector<JointStateType>>("getJointState"); }
    // Reads the same way as getJointState, but through the JointServoModeType table.
    std::vector<JointServoModeType> getJointServoMode() { return call<std::vector<JointServoModeType>>("getJointServoMode"); }
    std::vector<double> getJointPositions() { return call<std::vector<double>>("getJointPositions"); }
    std::vector<double> getJointSpeeds() { return call<std::vector<double>>("getJointSpeeds"); }
    std::vector<double> getJointAccelerations() { return call<std::vector<double>>("getJointAccelerations"); }
    std::vector<double> getJointTorqueSensors() { return call<std::vector<double>>("getJointTorqueSensors"); }
    std::vector<double> getBaseForceSensor() { return call<std::vector<double>>("getBaseForceSensor"); }
    std::vector<double> getTcpForceSensors() { return call<std::vector<double>>("getTcpForceSensors"); }
    std::vector<double> getJointCurrents() { return call<std::vector<double>>("getJointCurrents"); }
    std::vector<double> getJointVoltages() { return call<std::vector<double>>("getJointVoltages"); }
    std::vector<double> getJointTemperatures() { return call<std::vector<double>>("getJointTemperatures"); }
    // Ids come back as strings and versions as ints, each list in the order the service sends it.
    std::vector<std::string> getJointUniqueIds() { return call<std::vector<std::string>>("getJointUniqueIds"); }
    std::vector<int> getJointFirmwareVersions() { return call<std::vector<int>>("getJointFirmwareVersions"); }
    std::vector<int> getJointHardwareVersions() { return call<std::vector<int>>("getJointHardwareVersions"); }
    // The master, slave, tool and pedestal boards each have the same three reads: a string id,
    // then a firmware and a hardware int. Each read is its own round trip, so the three values are
    // not taken as one snapshot.
    std::string getMasterBoardUniqueId() { return call<std::string>("getMasterBoardUniqueId"); }
    int getMasterBoardFirmwareVersion() { return call<int>("getMasterBoardFirmwareVersion"); }
    int getMasterBoardHardwareVersion() { return call<int>("getMasterBoardHardwareVersion"); }
    std::string getSlaveBoardUniqueId() { return call<std::string>("getSlaveBoardUniqueId"); }
    int getSlaveBoardFirmwareVersion() { return call<int>("getSlaveBoardFirmwareVersion"); }
    int getSlaveBoardHardwareVersion() { return call<int>("getSlaveBoardHardwareVersion"); }
    std::string getToolUniqueId() { return call<std::string>("getToolUniqueId"); }
    int getToolFirmwareVersion() { return call<int>("getToolFirmwareVersion"); }
    int getToolHardwareVersion() { return call<int>("getToolHardwareVersion"); }
    std::string getPedestalUniqueId() { return call<std::string>("getPedestalUniqueId"); }
    int getPedestalFirmwareVersion() { return call<int>("getPedestalFirmwareVersion"); }
    int getPedestalHardwareVersion() { return call<int>("getPedestalHardwareVersion"); }
    std::vector<double> getJointTargetPositions() { return call<std::vector<double>>("getJointTargetPositions"); }
    std::vector<double> getJointTargetSpeeds() { return call<std::vector<double>>("getJointTargetSpeeds"); }
    std::vector<double> getJointTargetAccelerations() { return call<std::vector<double>>("getJointTargetAccelerations"); }
    std::vector<double> getJointTargetTorques() { return call<std::vector<double>>("getJointTargetTorques"); }
    std::vector<double> getJointTargetCurrents() { return call<std::vector<double>>("getJointTargetCurrents"); }
    // These readings come back as single numbers, in whatever units the service reports; no
    // conversion happens here.
    double getControlBoxTemperature() { return call<double>("getControlBoxTemperature"); }
    double getControlBoxHumidity() { return call<double>("getControlBoxHumidity"); }
    double getMainVoltage() { return call<double>("getMainVoltage"); }
    double getMainCurrent() { return call<double>("getMainCurrent"); }
    double getRobotVoltage() { return call<double>("getRobotVoltage"); }
    double getRobotCurrent() { return call<double>("getRobotCurrent"); }
};

using RobotState1 = ServiceObject<common_interface::RobotState, RobotStateImpl>;

} // namespace jsonrpc_client
} // namespace kest
