// Synchronised motion, algorithms, management, state and trace.
//
// Handles of the robot API: made only by the getters of RpcClient and RobotInterface (Python
// cannot construct them), every method one remote call run without the interpreter lock.

#include "bindings.h"

#include "ovra_sdk/sync_move.h"
#include "ovra_sdk/robot_algorithm.h"
#include "ovra_sdk/robot_manage.h"
#include "ovra_sdk/robot_state.h"
#include "ovra_sdk/trace.h"

namespace kest {
namespace pyovra {

using namespace common_interface;

// Adds five service types to module m in one pass. Each class_ registers its Python type as it is
// constructed, so the chained object can be dropped at the semicolon. Call this only once, since
// pybind11 refuses a second registration of the same C++ type. The order of the five does not
// matter for calls, because argument and result types are looked up when a method runs.
void bindRobotServicesB(py::module_ &m)
{
    // SyncMove's methods keep their C++ names, including the On, Off, Suspend and Resume forms.
    // With the lock released, a Python thread blocked in one of these calls does not stop other
    // Python threads. A native exception from these calls is raised in Python through the module
    // translator, so an OvraException arrives as OvraException, with any bytes that are not UTF-8
    // in its message replaced.
    py::class_<SyncMove, std::shared_ptr<SyncMove>>(m, "SyncMove")
        .def("sync", &SyncMove::sync, release)
        .def("syncMoveOn", &SyncMove::syncMoveOn, release)
        .def("syncMoveSegment", &SyncMove::syncMoveSegment, release)
        .def("syncMoveOff", &SyncMove::syncMoveOff, release)
        .def("syncMoveUndo", &SyncMove::syncMoveUndo, release)
        .def("waitSyncTasks", &SyncMove::waitSyncTasks, release)
        .def("isSyncMoveOn", &SyncMove::isSyncMoveOn, release)
        .def("syncMoveSuspend", &SyncMove::syncMoveSuspend, release)
        .def("syncMoveResume", &SyncMove::syncMoveResume, release)
        ;

    // RobotAlgorithm is held by shared_ptr like the other handles, so a handle kept in Python
    // keeps its native object alive for as long as Python refers to it. Each member is taken by
    // plain member pointer, so a member that becomes overloaded must switch to py::overload_cast
    // or this binding stops compiling.
    py::class_<RobotAlgorithm, std::shared_ptr<RobotAlgorithm>>(m, "RobotAlgorithm")
        .def("calibrateTcpForceSensor", &RobotAlgorithm::calibrateTcpForceSensor, release)
        .def("calibrateTcpForceSensor2", &RobotAlgorithm::calibrateTcpForceSensor2, release)
        .def("payloadIdentify", &RobotAlgorithm::payloadIdentify, release)
        .def("payloadCalculateFinished", &RobotAlgorithm::payloadCalculateFinished, release)
        .def("getPayloadIdentifyResult", &RobotAlgorithm::getPayloadIdentifyResult, release)
        .def("generatePayloadIdentifyTraj", &RobotAlgorithm::generatePayloadIdentifyTraj, release)
        .def("payloadIdentifyTrajGenFinished", &RobotAlgorithm::payloadIdentifyTrajGenFinished, release)
        .def("frictionModelIdentify", &RobotAlgorithm::frictionModelIdentify, release)
        .def("calibWorkpieceCoordinatePara", &RobotAlgorithm::calibWorkpieceCoordinatePara, release)
        .def("forwardDynamics", &RobotAlgorithm::forwardDynamics, release)
        .def("forwardKinematics", &RobotAlgorithm::forwardKinematics, release)
        .def("forwardToolKinematics", &RobotAlgorithm::forwardToolKinematics, release)
        .def("inverseKinematics", &RobotAlgorithm::inverseKinematics, release)
        .def("inverseKinematicsAll", &RobotAlgorithm::inverseKinematicsAll, release)
        .def("inverseToolKinematics", &RobotAlgorithm::inverseToolKinematics, release)
        .def("inverseToolKinematicsAll", &RobotAlgorithm::inverseToolKinematicsAll, release)
        .def("pathMovej", &RobotAlgorithm::pathMovej, release)
        .def("pathBlend3Points", &RobotAlgorithm::pathBlend3Points, release)
        ;

    // Setters and their matching getters, such as setSim and isSimulationEnabled, are separate
    // remote calls, so reading state just after changing it costs a second call. Each call runs
    // with the interpreter lock released, so a long call here leaves other Python threads running.
    // A native std::invalid_argument or std::domain_error arrives as ValueError, and
    // std::bad_alloc arrives as MemoryError.
    py::class_<RobotManage, std::shared_ptr<RobotManage>>(m, "RobotManage")
        .def("poweron", &RobotManage::poweron, release)
        .def("startup", &RobotManage::startup, release)
        .def("poweroff", &RobotManage::poweroff, release)
        .def("backdrive", &RobotManage::backdrive, release)
        .def("freedrive", &RobotManage::freedrive, release)
        .def("setSim", &RobotManage::setSim, release)
        .def("setOperationalMode", &RobotManage::setOperationalMode, release)
        .def("getOperationalMode", &RobotManage::getOperationalMode, release)
        .def("getRobotControlMode", &RobotManage::getRobotControlMode, release)
        .def("isSimulationEnabled", &RobotManage::isSimulationEnabled, release)
        .def("isFreedriveEnabled", &RobotManage::isFreedriveEnabled, release)
        .def("isBackdriveEnabled", &RobotManage::isBackdriveEnabled, release)
        .def("setUnlockProtectiveStop", &RobotManage::setUnlockProtectiveStop, release)
        .def("startRecord", &RobotManage::startRecord, release)
        .def("stopRecord", &RobotManage::stopRecord, release)
        .def("pauseRecord", &RobotManage::pauseRecord, release)
        .def("restartInterfaceBoard", &RobotManage::restartInterfaceBoard, release)
        .def("setLinkModeEnable", &RobotManage::setLinkModeEnable, release)
        .def("isLinkModeEnabled", &RobotManage::isLinkModeEnabled, release)
        ;

    // Every getter is its own remote call, so values read one after another, for example
    // getTcpPose and then getJointPositions, are not guaranteed to describe the same instant.
    // Vector results arrive as new Python lists each time, so a list kept from one call does not
    // follow later changes. Names keep the C++ spelling, getElbowPosistion included, and renaming
    // the member renames the Python method.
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
        .def("getRobotCurrent", &RobotState::getRobotCurrent, release)
        ;

    // Trace is bound like the other handles: a shared_ptr holder, no constructor, C++ names, and
    // release on each method so the call runs without the interpreter lock. A native exception
    // with an empty text still reaches Python with a message, because the translator substitutes
    // its fixed fallback text.
    py::class_<Trace, std::shared_ptr<Trace>>(m, "Trace")
        .def("alarm", &Trace::alarm, release)
        .def("popup", &Trace::popup, release)
        .def("textmsg", &Trace::textmsg, release)
        .def("peek", &Trace::peek, release)
        ;
}

} // namespace pyovra
} // namespace kest
