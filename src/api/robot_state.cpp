/*
 * Forwards each RobotState query to impl() and hands back its result as returned, without caching,
 * checking or converting it. No method takes an argument, so each call asks impl() anew, and two
 * calls in a row may see different values. The vector getters pass along whatever length impl()
 * produces; nothing here fixes how many entries a vector has.
 */
#include "ovra_sdk/robot_state.h"

#include "remote/robot_state_impl.h"

namespace kest {
namespace common_interface {

RobotModeType RobotState::getRobotModeType() { return impl().getRobotModeType(); }
SafetyModeType RobotState::getSafetyModeType() { return impl().getSafetyModeType(); }
bool RobotState::isPowerOn() { return impl().isPowerOn(); }
bool RobotState::isSteady() { return impl().isSteady(); }
bool RobotState::isCollisionOccurred() { return impl().isCollisionOccurred(); }
bool RobotState::isWithinSafetyLimits() { return impl().isWithinSafetyLimits(); }
// getTcpPose, getTargetTcpPose and getTcpTargetPose are separate calls to impl(); this file
// neither derives one from another nor checks that they agree.
std::vector<double> RobotState::getTcpPose() { return impl().getTcpPose(); }
std::vector<double> RobotState::getTargetTcpPose() { return impl().getTargetTcpPose(); }
std::vector<double> RobotState::getToolPose() { return impl().getToolPose(); }
std::vector<double> RobotState::getTcpSpeed() { return impl().getTcpSpeed(); }
std::vector<double> RobotState::getTcpForce() { return impl().getTcpForce(); }
// Elbow position and velocity come from two separate calls, so nothing here ensures they describe
// the same moment.
std::vector<double> RobotState::getElbowPosistion() { return impl().getElbowPosistion(); }
std::vector<double> RobotState::getElbowVelocity() { return impl().getElbowVelocity(); }
std::vector<double> RobotState::getBaseForce() { return impl().getBaseForce(); }
std::vector<double> RobotState::getTcpTargetPose() { return impl().getTcpTargetPose(); }
std::vector<double> RobotState::getTcpTargetSpeed() { return impl().getTcpTargetSpeed(); }
std::vector<double> RobotState::getTcpTargetForce() { return impl().getTcpTargetForce(); }
// Each per-joint result comes from its own impl() call; nothing here makes getJointState,
// getJointPositions and the other joint vectors agree in length or in time.
std::vector<JointStateType> RobotState::getJointState() { return impl().getJointState(); }
std::vector<JointServoModeType> RobotState::getJointServoMode() { return impl().getJointServoMode(); }
std::vector<double> RobotState::getJointPositions() { return impl().getJointPositions(); }
std::vector<double> RobotState::getJointSpeeds() { return impl().getJointSpeeds(); }
std::vector<double> RobotState::getJointAccelerations() { return impl().getJointAccelerations(); }
std::vector<double> RobotState::getJointTorqueSensors() { return impl().getJointTorqueSensors(); }
std::vector<double> RobotState::getBaseForceSensor() { return impl().getBaseForceSensor(); }
std::vector<double> RobotState::getTcpForceSensors() { return impl().getTcpForceSensors(); }
std::vector<double> RobotState::getJointCurrents() { return impl().getJointCurrents(); }
std::vector<double> RobotState::getJointVoltages() { return impl().getJointVoltages(); }
std::vector<double> RobotState::getJointTemperatures() { return impl().getJointTemperatures(); }
// Unique ids and firmware and hardware versions are returned as impl() gives them, with no parsing
// or comparison here; an empty string or vector passes straight through.
std::vector<std::string> RobotState::getJointUniqueIds() { return impl().getJointUniqueIds(); }
std::vector<int> RobotState::getJointFirmwareVersions() { return impl().getJointFirmwareVersions(); }
std::vector<int> RobotState::getJointHardwareVersions() { return impl().getJointHardwareVersions(); }
// The board, tool and pedestal getters below share one pattern: the id comes back as a string, the
// versions as int, and each is read with its own call.
std::string RobotState::getMasterBoardUniqueId() { return impl().getMasterBoardUniqueId(); }
int RobotState::getMasterBoardFirmwareVersion() { return impl().getMasterBoardFirmwareVersion(); }
int RobotState::getMasterBoardHardwareVersion() { return impl().getMasterBoardHardwareVersion(); }
std::string RobotState::getSlaveBoardUniqueId() { return impl().getSlaveBoardUniqueId(); }
int RobotState::getSlaveBoardFirmwareVersion() { return impl().getSlaveBoardFirmwareVersion(); }
int RobotState::getSlaveBoardHardwareVersion() { return impl().getSlaveBoardHardwareVersion(); }
std::string RobotState::getToolUniqueId() { return impl().getToolUniqueId(); }
int RobotState::getToolFirmwareVersion() { return impl().getToolFirmwareVersion(); }
int RobotState::getToolHardwareVersion() { return impl().getToolHardwareVersion(); }
std::string RobotState::getPedestalUniqueId() { return impl().getPedestalUniqueId(); }
int RobotState::getPedestalFirmwareVersion() { return impl().getPedestalFirmwareVersion(); }
int RobotState::getPedestalHardwareVersion() { return impl().getPedestalHardwareVersion(); }
// Target joint values come through as impl() produces them; this wrapper does not compare them
// with the measured values above.
std::vector<double> RobotState::getJointTargetPositions() { return impl().getJointTargetPositions(); }
std::vector<double> RobotState::getJointTargetSpeeds() { return impl().getJointTargetSpeeds(); }
std::vector<double> RobotState::getJointTargetAccelerations() { return impl().getJointTargetAccelerations(); }
std::vector<double> RobotState::getJointTargetTorques() { return impl().getJointTargetTorques(); }
std::vector<double> RobotState::getJointTargetCurrents() { return impl().getJointTargetCurrents(); }
// Scalar readings are returned as double, with no unit conversion or range check in this file.
double RobotState::getControlBoxTemperature() { return impl().getControlBoxTemperature(); }
double RobotState::getControlBoxHumidity() { return impl().getControlBoxHumidity(); }
double RobotState::getMainVoltage() { return impl().getMainVoltage(); }
double RobotState::getMainCurrent() { return impl().getMainCurrent(); }
double RobotState::getRobotVoltage() { return impl().getRobotVoltage(); }
double RobotState::getRobotCurrent() { return impl().getRobotCurrent(); }

} // namespace common_interface
} // namespace kest
