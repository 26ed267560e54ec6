// RobotState: the robot's live state.

#include "bindings.h"

#include "ovra_sdk/robot_state.h"

namespace kest {
namespace pyovra {

using common_interface::RobotState;

// Registers RobotState on m under the same name. No constructor is bound, and instances are held
// through std::shared_ptr, so a RobotState that C++ returns stays alive while Python keeps it,
// even after C++ drops its own pointer. This must have run before Python calls anything that
// returns a RobotState, or pybind11 fails to convert that result. Every method bound here is a get
// or is query; none changes state.
void bindRobotState(py::module_ &m)
{
    // Names are copied from C++ as they stand: getElbowPosistion keeps that spelling, and
    // getTargetTcpPose and getTcpTargetPose are two distinct methods, each bound to its own
    // member. Renaming one for Python means changing only the string. A result that converts to a
    // list is a new list on each call, and it does not follow later changes of the robot, so call
    // again for current values. Every call takes release, so it runs without the interpreter lock,
    // and a member that gets overloaded in C++ needs a static_cast here to compile.
    py::class_<RobotState, std::shared_ptr<RobotState>>(m, "RobotState")
        .def("getRobotModeType", &RobotState::getRobotModeType, release)
        .def("getSafetyModeType", &RobotState::getSafetyModeType, release)
        .def("isPowerOn", &RobotState::isPowerOn, release)
        .def("isSteady", &RobotState::isSteady, release)
        .def("isCollisionOccurred", &RobotState::isCollisionOccurred, release)
        .def("isWithinSafetyLimits", &RobotState::isWithinSafetyLimits, release)
        .def("getTcpPose", &RobotState::getTcpPose, release)
        .def("getTargetTcpPose", &RobotState::getTargetTcpPose, release)
        .def("getToolPose", &RobotState::getToolPose, release)
        .def("getTcpSpeed", &RobotState::getTcpSpeed, release)
        .def("getTcpForce", &RobotState::getTcpForce, release)
        .def("getElbowPosistion", &RobotState::getElbowPosistion, release)
        .def("getElbowVelocity", &RobotState::getElbowVelocity, release)
        .def("getBaseForce", &RobotState::getBaseForce, release)
        .def("getTcpTargetPose", &RobotState::getTcpTargetPose, release)
        .def("getTcpTargetSpeed", &RobotState::getTcpTargetSpeed, release)
        .def("getTcpTargetForce", &RobotState::getTcpTargetForce, release)
        .def("getJointState", &RobotState::getJointState, release)
        .def("getJointServoMode", &RobotState::getJointServoMode, release)
        .def("getJointPositions", &RobotState::getJointPositions, release)
        .def("getJointSpeeds", &RobotState::getJointSpeeds, release)
        .def("getJointAccelerations", &RobotState::getJointAccelerations, release)
        .def("getJointTorqueSensors", &RobotState::getJointTorqueSensors, release)
        .def("getBaseForceSensor", &RobotState::getBaseForceSensor, release)
        .def("getTcpForceSensors", &RobotState::getTcpForceSensors, release)
        .def("getJointCurrents", &RobotState::getJointCurrents, release)
        .def("getJointVoltages", &RobotState::getJointVoltages, release)
        .def("getJointTemperatures", &RobotState::getJointTemperatures, release)
        .def("getJointUniqueIds", &RobotState::getJointUniqueIds, release)
        .def("getJointFirmwareVersions", &RobotState::getJointFirmwareVersions, release)
        .def("getJointHardwareVersions", &RobotState::getJointHardwareVersions, release)
        .def("getMasterBoardUniqueId", &RobotState::getMasterBoardUniqueId, release)
        .def("getMasterBoardFirmwareVersion", &RobotState::getMasterBoardFirmwareVersion, release)
        .def("getMasterBoardHardwareVersion", &RobotState::getMasterBoardHardwareVersion, release)
        .def("getSlaveBoardUniqueId", &RobotState::getSlaveBoardUniqueId, release)
        .def("getSlaveBoardFirmwareVersion", &RobotState::getSlaveBoardFirmwareVersion, release)
        .def("getSlaveBoardHardwareVersion", &RobotState::getSlaveBoardHardwareVersion, release)
        .def("getToolUniqueId", &RobotState::getToolUniqueId, release)
        .def("getToolFirmwareVersion", &RobotState::getToolFirmwareVersion, release)
        .def("getToolHardwareVersion", &RobotState::getToolHardwareVersion, release)
        .def("getPedestalUniqueId", &RobotState::getPedestalUniqueId, release)
        .def("getPedestalFirmwareVersion", &RobotState::getPedestalFirmwareVersion, release)
        .def("getPedestalHardwareVersion", &RobotState::getPedestalHardwareVersion, release)
        .def("getJointTargetPositions", &RobotState::getJointTargetPositions, release)
        .def("getJointTargetSpeeds", &RobotState::getJointTargetSpeeds, release)
        .def("getJointTargetAccelerations", &RobotState::getJointTargetAccelerations, release)
        .def("getJointTargetTorques", &RobotState::getJointTargetTorques, release)
        .def("getJointTargetCurrents", &RobotState::getJointTargetCurrents, release)
        .def("getControlBoxTemperature", &RobotState::getControlBoxTemperature, release)
        .def("getControlBoxHumidity", &RobotState::getControlBoxHumidity, release)
        .def("getMainVoltage", &RobotState::getMainVoltage, release)
        .def("getMainCurrent", &RobotState::getMainCurrent, release)
        .def("getRobotVoltage", &RobotState::getRobotVoltage, release)
        .def("getRobotCurrent", &RobotState::getRobotCurrent, release);
}

} // namespace pyovra
} // namespace kest
