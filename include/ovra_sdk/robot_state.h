#pragma once

#include <string>
#include <vector>

#include "ovra_sdk/enums.h"
#include "ovra_sdk/handle.h"

namespace kest {
namespace jsonrpc_client {
class RobotStateImpl;
} // namespace jsonrpc_client

namespace common_interface {

/// Live state of one robot arm: modes, joint and tool measurements, poses and hardware identities.
///
/// Every method is one remote call, made on the caller's thread; it blocks until the reply
/// arrives or the client's request time-out passes, and throws OvraException on failure.
/// Lists come back as the controller sends them, element for element, whatever their length;
/// units are the controller's. Poses are (x, y, z, rx, ry, rz).
class OVRA_SDK_API RobotState : public Handle<jsonrpc_client::RobotStateImpl>
{
public:
    using Handle::Handle;

    /// The arm's mode; a text the controller sends that is not a mode name reads as NoController.
    RobotModeType getRobotModeType();
    /// The safety mode; a text that is not a mode name reads as Undefined.
    SafetyModeType getSafetyModeType();
    bool isPowerOn();
    bool isSteady();
    bool isCollisionOccurred();
    bool isWithinSafetyLimits();
    std::vector<double> getTcpPose();
    /// Target pose of the tool centre point (a query of its own, not getTcpTargetPose).
    std::vector<double> getTargetTcpPose();
    std::vector<double> getToolPose();
    std::vector<double> getTcpSpeed();
    std::vector<double> getTcpForce();
    /// Position of the elbow.
    std::vector<double> getElbowPosistion();
    std::vector<double> getElbowVelocity();
    std::vector<double> getBaseForce();
    /// Target pose of the tool centre point (a query of its own, not getTargetTcpPose).
    std::vector<double> getTcpTargetPose();
    std::vector<double> getTcpTargetSpeed();
    std::vector<double> getTcpTargetForce();
    /// State of each joint; a text that is not a state name reads as Poweroff.
    std::vector<JointStateType> getJointState();
    /// Servo mode of each joint; a text that is not a mode name reads as Unknown.
    std::vector<JointServoModeType> getJointServoMode();
    std::vector<double> getJointPositions();
    std::vector<double> getJointSpeeds();
    std::vector<double> getJointAccelerations();
    std::vector<double> getJointTorqueSensors();
    std::vector<double> getBaseForceSensor();
    std::vector<double> getTcpForceSensors();
    std::vector<double> getJointCurrents();
    std::vector<double> getJointVoltages();
    std::vector<double> getJointTemperatures();
    std::vector<std::string> getJointUniqueIds();
    std::vector<int> getJointFirmwareVersions();
    std::vector<int> getJointHardwareVersions();
    std::string getMasterBoardUniqueId();
    int getMasterBoardFirmwareVersion();
    int getMasterBoardHardwareVersion();
    std::string getSlaveBoardUniqueId();
    int getSlaveBoardFirmwareVersion();
    int getSlaveBoardHardwareVersion();
    std::string getToolUniqueId();
    int getToolFirmwareVersion();
    int getToolHardwareVersion();
    std::string getPedestalUniqueId();
    int getPedestalFirmwareVersion();
    int getPedestalHardwareVersion();
    std::vector<double> getJointTargetPositions();
    std::vector<double> getJointTargetSpeeds();
    std::vector<double> getJointTargetAccelerations();
    std::vector<double> getJointTargetTorques();
    std::vector<double> getJointTargetCurrents();
    double getControlBoxTemperature();
    double getControlBoxHumidity();
    double getMainVoltage();
    double getMainCurrent();
    double getRobotVoltage();
    double getRobotCurrent();
};

} // namespace common_interface
} // namespace kest
