// The controller-wide services: RuntimeMachine, SystemInfo, Math, Serial, Socket, RegisterControl.
//
// Handles of the robot API: made only by the getters of RpcClient and RobotInterface (Python
// cannot construct them), every method one remote call run without the interpreter lock.

#include "bindings.h"

#include "ovra_sdk/runtime_machine.h"
#include "ovra_sdk/system_info.h"
#include "ovra_sdk/math_service.h"
#include "ovra_sdk/serial.h"
#include "ovra_sdk/socket.h"
#include "ovra_sdk/register_control.h"

namespace kest {
namespace pyovra {

using namespace common_interface;

// Registers the six controller services under their C++ names. Each class is held by
// std::shared_ptr, so a Python object shares ownership of its service with every other holder of
// that pointer instead of owning it alone. pybind11 looks up a class when it converts a getter's
// result, so these only have to be registered before Python first calls such a getter. None of
// them declares a base, so their order within this function does not matter.
void bindControllerServices(py::module_ &m)
{
    // Each Python name is the C++ name unchanged. Each method is bound by taking the member's
    // address, which compiles only while that name has no overload. Adding an overload to any
    // method here needs py::overload_cast, as OutputBuilder.push uses.
    py::class_<RuntimeMachine, std::shared_ptr<RuntimeMachine>>(m, "RuntimeMachine")
        .def("newTask", &RuntimeMachine::newTask, release)
        .def("deleteTask", &RuntimeMachine::deleteTask, release)
        .def("detachTask", &RuntimeMachine::detachTask, release)
        .def("isTaskAlive", &RuntimeMachine::isTaskAlive, release)
        .def("nop", &RuntimeMachine::nop, release)
        .def("setPlanContext", &RuntimeMachine::setPlanContext, release)
        .def("gotoLine", &RuntimeMachine::gotoLine, release)
        .def("getAdvancePlanContext", &RuntimeMachine::getAdvancePlanContext, release)
        .def("getAdvancePtr", &RuntimeMachine::getAdvancePtr, release)
        .def("getMainPtr", &RuntimeMachine::getMainPtr, release)
        .def("getPlanContext", &RuntimeMachine::getPlanContext, release)
        .def("getExecutionStatus", &RuntimeMachine::getExecutionStatus, release)
        .def("loadProgram", &RuntimeMachine::loadProgram, release)
        .def("runProgram", &RuntimeMachine::runProgram, release)
        .def("start", &RuntimeMachine::start, release)
        .def("stop", &RuntimeMachine::stop, release)
        .def("abort", &RuntimeMachine::abort, release)
        .def("pause", &RuntimeMachine::pause, release)
        .def("step", &RuntimeMachine::step, release)
        .def("setResumeWait", &RuntimeMachine::setResumeWait, release)
        .def("resume", &RuntimeMachine::resume, release)
        .def("getStatus", &RuntimeMachine::getStatus, release)
        .def("setBreakPoint", &RuntimeMachine::setBreakPoint, release)
        .def("removeBreakPoint", &RuntimeMachine::removeBreakPoint, release)
        .def("clearBreakPoints", &RuntimeMachine::clearBreakPoints, release)
        .def("timerStart", &RuntimeMachine::timerStart, release)
        .def("timerStop", &RuntimeMachine::timerStop, release)
        .def("timerReset", &RuntimeMachine::timerReset, release)
        .def("timerDelete", &RuntimeMachine::timerDelete, release)
        .def("getTimer", &RuntimeMachine::getTimer, release)
        .def("triggBegin", &RuntimeMachine::triggBegin, release)
        .def("triggEnd", &RuntimeMachine::triggEnd, release)
        .def("triggInterrupt", &RuntimeMachine::triggInterrupt, release)
        .def("getTriggInterrupts", &RuntimeMachine::getTriggInterrupts, release)
        ;

    // The version codes, hash, build date and system time reach Python exactly as pybind11
    // converts the C++ results. This binding adds no formatting or parsing of its own.
    py::class_<SystemInfo, std::shared_ptr<SystemInfo>>(m, "SystemInfo")
        .def("getControlSoftwareVersionCode", &SystemInfo::getControlSoftwareVersionCode, release)
        .def("getInterfaceVersionCode", &SystemInfo::getInterfaceVersionCode, release)
        .def("getControlSoftwareBuildDate", &SystemInfo::getControlSoftwareBuildDate, release)
        .def("getControlSoftwareVersionHash", &SystemInfo::getControlSoftwareVersionHash, release)
        .def("getControlSystemTime", &SystemInfo::getControlSystemTime, release)
        ;

    // No py::arg names or defaults are given for any method in this file. Python callers must
    // therefore pass every parameter the C++ signature declares, by position, and C++ default
    // arguments are not visible from Python.
    py::class_<Math, std::shared_ptr<Math>>(m, "Math")
        .def("poseAdd", &Math::poseAdd, release)
        .def("poseSub", &Math::poseSub, release)
        .def("interpolatePose", &Math::interpolatePose, release)
        .def("poseTrans", &Math::poseTrans, release)
        .def("poseTransInv", &Math::poseTransInv, release)
        .def("poseInverse", &Math::poseInverse, release)
        .def("poseDistance", &Math::poseDistance, release)
        .def("poseAngleDistance", &Math::poseAngleDistance, release)
        .def("poseEqual", &Math::poseEqual, release)
        .def("transferRefFrame", &Math::transferRefFrame, release)
        .def("poseRotation", &Math::poseRotation, release)
        .def("rpyToQuaternion", &Math::rpyToQuaternion, release)
        .def("quaternionToRpy", &Math::quaternionToRpy, release)
        .def("tcpOffsetIdentify", &Math::tcpOffsetIdentify, release)
        .def("calibrateCoordinate", &Math::calibrateCoordinate, release)
        .def("calculateCircleFourthPoint", &Math::calculateCircleFourthPoint, release)
        ;

    // The Python names keep the serial prefix, so a call reads serial.serialOpen(...). Renaming
    // one for Python means changing only its string here, while the member pointer keeps the C++
    // name.
    py::class_<Serial, std::shared_ptr<Serial>>(m, "Serial")
        .def("serialOpen", &Serial::serialOpen, release)
        .def("serialClose", &Serial::serialClose, release)
        .def("serialReadByte", &Serial::serialReadByte, release)
        .def("serialReadByteList", &Serial::serialReadByteList, release)
        .def("serialReadString", &Serial::serialReadString, release)
        .def("serialSendByte", &Serial::serialSendByte, release)
        .def("serialSendInt", &Serial::serialSendInt, release)
        .def("serialSendLine", &Serial::serialSendLine, release)
        .def("serialSendString", &Serial::serialSendString, release)
        .def("serialSendAllString", &Serial::serialSendAllString, release)
        ;

    // Unlike Serial, Socket has no single-byte reader. It adds socketReadAsciiFloat,
    // socketReadBinaryInteger and socketReadAllString, while its five senders match Serial's one
    // for one. Python code written for one class cannot assume the other's method set.
    py::class_<Socket, std::shared_ptr<Socket>>(m, "Socket")
        .def("socketOpen", &Socket::socketOpen, release)
        .def("socketClose", &Socket::socketClose, release)
        .def("socketReadAsciiFloat", &Socket::socketReadAsciiFloat, release)
        .def("socketReadBinaryInteger", &Socket::socketReadBinaryInteger, release)
        .def("socketReadByteList", &Socket::socketReadByteList, release)
        .def("socketReadString", &Socket::socketReadString, release)
        .def("socketReadAllString", &Socket::socketReadAllString, release)
        .def("socketSendByte", &Socket::socketSendByte, release)
        .def("socketSendInt", &Socket::socketSendInt, release)
        .def("socketSendLine", &Socket::socketSendLine, release)
        .def("socketSendString", &Socket::socketSendString, release)
        .def("socketSendAllString", &Socket::socketSendAllString, release)
        ;

    // Bound as get/set pairs in order: typed input and output registers, Int16 registers, then
    // named variables (probed with hasNamedVariable and getNamedVariableType, removed with
    // clearNamedVariable), then the modbus signal calls. A get after a set is two separate calls,
    // and nothing in this binding makes such a pair atomic.
    py::class_<RegisterControl, std::shared_ptr<RegisterControl>>(m, "RegisterControl")
        .def("getBoolInput", &RegisterControl::getBoolInput, release)
        .def("setBoolInput", &RegisterControl::setBoolInput, release)
        .def("getInt32Input", &RegisterControl::getInt32Input, release)
        .def("setInt32Input", &RegisterControl::setInt32Input, release)
        .def("getFloatInput", &RegisterControl::getFloatInput, release)
        .def("setFloatInput", &RegisterControl::setFloatInput, release)
        .def("getDoubleInput", &RegisterControl::getDoubleInput, release)
        .def("setDoubleInput", &RegisterControl::setDoubleInput, release)
        .def("getBoolOutput", &RegisterControl::getBoolOutput, release)
        .def("setBoolOutput", &RegisterControl::setBoolOutput, release)
        .def("getInt32Output", &RegisterControl::getInt32Output, release)
        .def("setInt32Output", &RegisterControl::setInt32Output, release)
        .def("getFloatOutput", &RegisterControl::getFloatOutput, release)
        .def("setFloatOutput", &RegisterControl::setFloatOutput, release)
        .def("getDoubleOutput", &RegisterControl::getDoubleOutput, release)
        .def("setDoubleOutput", &RegisterControl::setDoubleOutput, release)
        .def("getInt16Register", &RegisterControl::getInt16Register, release)
        .def("setInt16Register", &RegisterControl::setInt16Register, release)
        .def("variableUpdated", &RegisterControl::variableUpdated, release)
        .def("hasNamedVariable", &RegisterControl::hasNamedVariable, release)
        .def("getNamedVariableType", &RegisterControl::getNamedVariableType, release)
        .def("getBool", &RegisterControl::getBool, release)
        .def("setBool", &RegisterControl::setBool, release)
        .def("getVecChar", &RegisterControl::getVecChar, release)
        .def("setVecChar", &RegisterControl::setVecChar, release)
        .def("getInt32", &RegisterControl::getInt32, release)
        .def("setInt32", &RegisterControl::setInt32, release)
        .def("getVecInt32", &RegisterControl::getVecInt32, release)
        .def("setVecInt32", &RegisterControl::setVecInt32, release)
        .def("getFloat", &RegisterControl::getFloat, release)
        .def("setFloat", &RegisterControl::setFloat, release)
        .def("getVecFloat", &RegisterControl::getVecFloat, release)
        .def("setVecFloat", &RegisterControl::setVecFloat, release)
        .def("getDouble", &RegisterControl::getDouble, release)
        .def("setDouble", &RegisterControl::setDouble, release)
        .def("getVecDouble", &RegisterControl::getVecDouble, release)
        .def("setVecDouble", &RegisterControl::setVecDouble, release)
        .def("getString", &RegisterControl::getString, release)
        .def("setString", &RegisterControl::setString, release)
        .def("clearNamedVariable", &RegisterControl::clearNamedVariable, release)
        .def("modbusAddSignal", &RegisterControl::modbusAddSignal, release)
        .def("modbusDeleteSignal", &RegisterControl::modbusDeleteSignal, release)
        .def("modbusDeleteAllSignals", &RegisterControl::modbusDeleteAllSignals, release)
        .def("modbusGetSignalStatus", &RegisterControl::modbusGetSignalStatus, release)
        .def("modbusGetSignalNames", &RegisterControl::modbusGetSignalNames, release)
        .def("modbusGetSignalTypes", &RegisterControl::modbusGetSignalTypes, release)
        .def("modbusGetSignalValues", &RegisterControl::modbusGetSignalValues, release)
        .def("modbusGetSignalErrors", &RegisterControl::modbusGetSignalErrors, release)
        .def("modbusSendCustomCommand", &RegisterControl::modbusSendCustomCommand, release)
        .def("modbusSetDigitalInputAction", &RegisterControl::modbusSetDigitalInputAction, release)
        .def("modbusSetOutputRunstate", &RegisterControl::modbusSetOutputRunstate, release)
        .def("modbusSetOutputSignal", &RegisterControl::modbusSetOutputSignal, release)
        .def("modbusSetOutputSignalPulse", &RegisterControl::modbusSetOutputSignalPulse, release)
        .def("modbusSetSignalUpdateFrequency", &RegisterControl::modbusSetSignalUpdateFrequency, release)
        ;
}

} // namespace pyovra
} // namespace kest
