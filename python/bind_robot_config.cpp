// RobotConfig: the robot's configuration.

#include "bindings.h"

#include "ovra_sdk/robot_config.h"

namespace kest {
namespace pyovra {

using common_interface::RobotConfig;

// Registers RobotConfig on m under the same name. pybind11 can hand a RobotConfig to Python only
// after this has run, so it must be called while the module is set up, before Python reaches any
// method that returns one. No constructor is bound, so Python cannot create a RobotConfig itself.
// It only holds instances that C++ returns. They are held through std::shared_ptr, so Python and
// C++ share ownership, and the object lives as long as either side keeps a pointer.
void bindRobotConfig(py::module_ &m)
{
    // Each method keeps its C++ name and is bound by a plain member pointer. Adding an overload of
    // any of them to RobotConfig makes that &RobotConfig:: name ambiguous and stops this from
    // compiling; pick one with a static_cast, as bind_script_writer.cpp does for append. Every
    // method takes release, as on the clients, whose calls run without the interpreter lock, so
    // other Python threads keep running during a call. A getter result that converts to a Python
    // list is a fresh copy: editing it changes nothing until it is passed back, e.g.
    // getHomePosition's list to setHomePosition.
    py::class_<RobotConfig, std::shared_ptr<RobotConfig>>(m, "RobotConfig")
        .def("getDof", &RobotConfig::getDof, release)
        .def("getName", &RobotConfig::getName, release)
        .def("getCycletime", &RobotConfig::getCycletime, release)
        .def("setSlowDownFraction", &RobotConfig::setSlowDownFraction, release)
        .def("getSlowDownFraction", &RobotConfig::getSlowDownFraction, release)
        .def("getRobotType", &RobotConfig::getRobotType, release)
        .def("getRobotSubType", &RobotConfig::getRobotSubType, release)
        .def("getControlBoxType", &RobotConfig::getControlBoxType, release)
        .def("getDefaultToolAcc", &RobotConfig::getDefaultToolAcc, release)
        .def("getDefaultToolSpeed", &RobotConfig::getDefaultToolSpeed, release)
        .def("getDefaultJointAcc", &RobotConfig::getDefaultJointAcc, release)
        .def("getDefaultJointSpeed", &RobotConfig::getDefaultJointSpeed, release)
        .def("setMountingPose", &RobotConfig::setMountingPose, release)
        .def("getMountingPose", &RobotConfig::getMountingPose, release)
        .def("setCollisionLevel", &RobotConfig::setCollisionLevel, release)
        .def("getCollisionLevel", &RobotConfig::getCollisionLevel, release)
        .def("setCollisionStopType", &RobotConfig::setCollisionStopType, release)
        .def("getCollisionStopType", &RobotConfig::getCollisionStopType, release)
        .def("setHomePosition", &RobotConfig::setHomePosition, release)
        .def("getHomePosition", &RobotConfig::getHomePosition, release)
        .def("setFreedriveDamp", &RobotConfig::setFreedriveDamp, release)
        .def("getFreedriveDamp", &RobotConfig::getFreedriveDamp, release)
        .def("getTcpForceSensorNames", &RobotConfig::getTcpForceSensorNames, release)
        .def("selectTcpForceSensor", &RobotConfig::selectTcpForceSensor, release)
        .def("hasTcpForceSensor", &RobotConfig::hasTcpForceSensor, release)
        .def("setTcpForceOffset", &RobotConfig::setTcpForceOffset, release)
        .def("getTcpForceOffset", &RobotConfig::getTcpForceOffset, release)
        .def("getBaseForceSensorNames", &RobotConfig::getBaseForceSensorNames, release)
        .def("selectBaseForceSensor", &RobotConfig::selectBaseForceSensor, release)
        .def("hasBaseForceSensor", &RobotConfig::hasBaseForceSensor, release)
        .def("setBaseForceOffset", &RobotConfig::setBaseForceOffset, release)
        .def("getBaseForceOffset", &RobotConfig::getBaseForceOffset, release)
        .def("setPersistentParameters", &RobotConfig::setPersistentParameters, release)
        .def("setKinematicsCompensate", &RobotConfig::setKinematicsCompensate, release)
        .def("setHardwareCustomParameters", &RobotConfig::setHardwareCustomParameters, release)
        .def("getHardwareCustomParameters", &RobotConfig::getHardwareCustomParameters, release)
        .def("setRobotZero", &RobotConfig::setRobotZero, release)
        .def("getKinematicsParam", &RobotConfig::getKinematicsParam, release)
        .def("getKinematicsCompensate", &RobotConfig::getKinematicsCompensate, release)
        .def("getSafetyParametersCheckSum", &RobotConfig::getSafetyParametersCheckSum, release)
        .def("confirmSafetyParameters", &RobotConfig::confirmSafetyParameters, release)
        .def("calcSafetyParametersCheckSum", &RobotConfig::calcSafetyParametersCheckSum, release)
        .def("getJointMaxPositions", &RobotConfig::getJointMaxPositions, release)
        .def("getJointMinPositions", &RobotConfig::getJointMinPositions, release)
        .def("getJointMaxSpeeds", &RobotConfig::getJointMaxSpeeds, release)
        .def("getJointMaxAccelerations", &RobotConfig::getJointMaxAccelerations, release)
        .def("getTcpMaxSpeeds", &RobotConfig::getTcpMaxSpeeds, release)
        .def("getTcpMaxAccelerations", &RobotConfig::getTcpMaxAccelerations, release)
        .def("toolSpaceInRange", &RobotConfig::toolSpaceInRange, release)
        .def("setPayload", &RobotConfig::setPayload, release)
        .def("getPayload", &RobotConfig::getPayload, release)
        .def("getTcpOffset", &RobotConfig::getTcpOffset, release)
        .def("getGravity", &RobotConfig::getGravity, release)
        .def("setGravity", &RobotConfig::setGravity, release)
        .def("setTcpOffset", &RobotConfig::setTcpOffset, release)
        .def("setToolInertial", &RobotConfig::setToolInertial, release)
        .def("firmwareUpdate", &RobotConfig::firmwareUpdate, release)
        .def("getFirmwareUpdateProcess", &RobotConfig::getFirmwareUpdateProcess, release)
        .def("setTcpForceSensorPose", &RobotConfig::setTcpForceSensorPose, release)
        .def("getTcpForceSensorPose", &RobotConfig::getTcpForceSensorPose, release);
}

} // namespace pyovra
} // namespace kest
