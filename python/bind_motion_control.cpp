// MotionControl: joint, linear, circular, spline, servo and speed motion.

#include "bindings.h"

#include "ovra_sdk/motion_control.h"

namespace kest {
namespace pyovra {

using common_interface::MotionControl;

// Adds the MotionControl type to module m. Call it only once, since pybind11 rejects registering
// one C++ type twice. Python names are exactly the C++ member names, restoPath included, so
// renaming a member renames the Python method and breaks scripts that use it. A native exception
// that leaves one of these calls goes through the module's local translator: an OvraException
// stays OvraException, std::out_of_range becomes IndexError, std::invalid_argument becomes
// ValueError, and other std::exception types become RuntimeError.
void bindMotionControl(py::module_ &m)
{
    // Handles are held by shared_ptr and have no py::init, so instances come only from native
    // getters. With release, each motion call runs without the interpreter lock, so other Python
    // threads keep running while one call waits for the controller. The native method must
    // therefore not touch Python objects. Vector arguments are copied in on each call, so editing
    // a Python list after passing it changes nothing that was already sent. A member that gains an
    // overload must be bound through py::overload_cast, as OutputBuilder does.
    py::class_<MotionControl, std::shared_ptr<MotionControl>>(m, "MotionControl")
        .def("getEqradius", &MotionControl::getEqradius, release)
        .def("getSpeedFraction", &MotionControl::getSpeedFraction, release)
        .def("setSpeedFraction", &MotionControl::setSpeedFraction, release)
        .def("speedFractionCritical", &MotionControl::speedFractionCritical, release)
        .def("isSpeedFractionCritical", &MotionControl::isSpeedFractionCritical, release)
        .def("pathOffsetEnable", &MotionControl::pathOffsetEnable, release)
        .def("pathOffsetSet", &MotionControl::pathOffsetSet, release)
        .def("pathOffsetDisable", &MotionControl::pathOffsetDisable, release)
        .def("jointOffsetEnable", &MotionControl::jointOffsetEnable, release)
        .def("jointOffsetSet", &MotionControl::jointOffsetSet, release)
        .def("jointOffsetDisable", &MotionControl::jointOffsetDisable, release)
        .def("getTrajectoryQueueSize", &MotionControl::getTrajectoryQueueSize, release)
        .def("getQueueSize", &MotionControl::getQueueSize, release)
        .def("getExecId", &MotionControl::getExecId, release)
        .def("getDuration", &MotionControl::getDuration, release)
        .def("getMotionLeftTime", &MotionControl::getMotionLeftTime, release)
        .def("getProgress", &MotionControl::getProgress, release)
        .def("setWorkObjectHold", &MotionControl::setWorkObjectHold, release)
        .def("getWorkObjectHold", &MotionControl::getWorkObjectHold, release)
        .def("getPauseJointPositions", &MotionControl::getPauseJointPositions, release)
        .def("setFuturePointSamplePeriod", &MotionControl::setFuturePointSamplePeriod, release)
        .def("getFuturePathPointsJoint", &MotionControl::getFuturePathPointsJoint, release)
        .def("setServoMode", &MotionControl::setServoMode, release)
        .def("isServoModeEnabled", &MotionControl::isServoModeEnabled, release)
        .def("servoJoint", &MotionControl::servoJoint, release)
        .def("followJoint", &MotionControl::followJoint, release)
        .def("followLine", &MotionControl::followLine, release)
        .def("speedJoint", &MotionControl::speedJoint, release)
        .def("resumeSpeedJoint", &MotionControl::resumeSpeedJoint, release)
        .def("speedLine", &MotionControl::speedLine, release)
        .def("resumeSpeedLine", &MotionControl::resumeSpeedLine, release)
        .def("moveSpline", &MotionControl::moveSpline, release)
        .def("moveJoint", &MotionControl::moveJoint, release)
        .def("resumeMoveJoint", &MotionControl::resumeMoveJoint, release)
        .def("moveLine", &MotionControl::moveLine, release)
        .def("moveProcess", &MotionControl::moveProcess, release)
        .def("resumeMoveLine", &MotionControl::resumeMoveLine, release)
        .def("moveCircle", &MotionControl::moveCircle, release)
        .def("setCirclePathMode", &MotionControl::setCirclePathMode, release)
        .def("moveCircle2", &MotionControl::moveCircle2, release)
        .def("moveIntersection", &MotionControl::moveIntersection, release)
        .def("pathBufferAlloc", &MotionControl::pathBufferAlloc, release)
        .def("pathBufferAppend", &MotionControl::pathBufferAppend, release)
        .def("pathBufferEval", &MotionControl::pathBufferEval, release)
        .def("pathBufferValid", &MotionControl::pathBufferValid, release)
        .def("pathBufferFree", &MotionControl::pathBufferFree, release)
        .def("pathBufferList", &MotionControl::pathBufferList, release)
        .def("movePathBuffer", &MotionControl::movePathBuffer, release)
        .def("stopJoint", &MotionControl::stopJoint, release)
        .def("resumeStopJoint", &MotionControl::resumeStopJoint, release)
        .def("stopLine", &MotionControl::stopLine, release)
        .def("resumeStopLine", &MotionControl::resumeStopLine, release)
        .def("weaveStart", &MotionControl::weaveStart, release)
        .def("weaveEnd", &MotionControl::weaveEnd, release)
        .def("storePath", &MotionControl::storePath, release)
        .def("stopMove", &MotionControl::stopMove, release)
        .def("startMove", &MotionControl::startMove, release)
        .def("clearPath", &MotionControl::clearPath, release)
        .def("restoPath", &MotionControl::restoPath, release)
        .def("conveyorTrackCircle", &MotionControl::conveyorTrackCircle, release)
        .def("conveyorTrackLine", &MotionControl::conveyorTrackLine, release)
        .def("conveyorTrackStop", &MotionControl::conveyorTrackStop, release);
}

} // namespace pyovra
} // namespace kest
