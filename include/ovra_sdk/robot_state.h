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
    /// Whether the arm is powered.
    bool isPowerOn();
    /// Whether the arm stands still.
    bool isSteady();
    /// Whether a collision was detected.
    bool isCollisionOccurred();
    /// Whether the arm is within its safety limits.
    bool isWithinSafetyLimits();
    /// Pose of the tool centre point.
    std::vector<double> getTcpPose();
    /// Target pose of the tool centre point (a query of its own, not getTcpTargetPose).
    std::vector<double> getTargetTcpPose();
    /// Pose of the tool.
    std::vector<double> getToolPose();
    /// Speed of the tool centre point.
    std::vector<double> getTcpSpeed();
    /// Force and torque at the tool centre point.
    std::vector<double> getTcpForce();
    /// Position of the elbow.
    std::vector<double> getElbowPosistion();
    /// Velocity of the elbow.
    std::vector<double> getElbowVelocity();
    /// Force and torque at the base.
    std::vector<double> getBaseForce();
    /// Target pose of the tool centre point (a query of its own, not getTargetTcpPose).
    std::vector<double> getTcpTargetPose();
    /// Target speed of the tool centre point.
    std::vector<double> getTcpTargetSpeed();
    /// Target force of the tool centre point.
    std::vector<double> getTcpTargetForce();
    /// State of each joint; a text that is not a state name reads as Poweroff.
    std::vector<JointStateType> getJointState();
    /// Servo mode of each joint; a text that is not a mode name reads as Unknown.
    std::vector<JointServoModeType> getJointServoMode();
    /// Measured joint positions, one per joint.
    std::vector<double> getJointPositions();
    /// Measured joint speeds, one per joint.
    std::vector<double> getJointSpeeds();
    /// Measured joint accelerations, one per joint.
    std::vector<double> getJointAccelerations();
    /// Joint torque sensor readings, one per joint.
    std::vector<double> getJointTorqueSensors();
    /// Reading of the base-side force sensor.
    std::vector<double> getBaseForceSensor();
    /// Reading of the tool-side force sensor.
    std::vector<double> getTcpForceSensors();
    /// Joint currents, one per joint.
    std::vector<double> getJointCurrents();
    /// Joint voltages, one per joint.
    std::vector<double> getJointVoltages();
    /// Joint temperatures, one per joint.
    std::vector<double> getJointTemperatures();
    /// Unique identifiers of the joints.
    std::vector<std::string> getJointUniqueIds();
    /// Firmware versions of the joints.
    std::vector<int> getJointFirmwareVersions();
    /// Hardware versions of the joints.
    std::vector<int> getJointHardwareVersions();
    /// Unique identifier of the master board.
    std::string getMasterBoardUniqueId();
    /// Firmware version of the master board.
    int getMasterBoardFirmwareVersion();
    /// Hardware version of the master board.
    int getMasterBoardHardwareVersion();
    /// Unique identifier of the slave board.
    std::string getSlaveBoardUniqueId();
    /// Firmware version of the slave board.
    int getSlaveBoardFirmwareVersion();
    /// Hardware version of the slave board.
    int getSlaveBoardHardwareVersion();
    /// Unique identifier of the tool board.
    std::string getToolUniqueId();
    /// Firmware version of the tool board.
    int getToolFirmwareVersion();
    /// Hardware version of the tool board.
    int getToolHardwareVersion();
    /// Unique identifier of the pedestal.
    std::string getPedestalUniqueId();
    /// Firmware version of the pedestal.
    int getPedestalFirmwareVersion();
    /// Hardware version of the pedestal.
    int getPedestalHardwareVersion();
    /// Target joint positions, one per joint.
    std::vector<double> getJointTargetPositions();
    /// Target joint speeds, one per joint.
    std::vector<double> getJointTargetSpeeds();
    /// Target joint accelerations, one per joint.
    std::vector<double> getJointTargetAccelerations();
    /// Target joint torques, one per joint.
    std::vector<double> getJointTargetTorques();
    /// Target joint currents, one per joint.
    std::vector<double> getJointTargetCurrents();
    /// Temperature in the control box.
    double getControlBoxTemperature();
    /// Humidity in the control box.
    double getControlBoxHumidity();
    /// Main supply voltage.
    double getMainVoltage();
    /// Main supply current.
    double getMainCurrent();
    /// Supply voltage of the arm.
    double getRobotVoltage();
    /// Supply current of the arm.
    double getRobotCurrent();
};

} // namespace common_interface
} // namespace kest
