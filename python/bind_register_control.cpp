// RegisterControl: registers, named variables and Modbus signals.

#include "bindings.h"

#include "ovra_sdk/register_control.h"

namespace kest {
namespace pyovra {

using common_interface::RegisterControl;

// Adds RegisterControl to module m. Run it only once, because pybind11 rejects a second
// registration of one C++ type. Each getter and setter is its own remote call with the interpreter
// lock released, so a set followed by a get from Python is two calls, and another Python thread
// may run between them. pybind11 checks argument types before the call: a Python float is refused
// where a C++ integer is expected, and so is an integer outside a 32-bit parameter's range. Both
// raise TypeError without reaching the controller.
void bindRegisterControl(py::module_ &m)
{
    // Python names equal the C++ member names, so the input, output, named-variable and modbus
    // groups keep their C++ spelling, and a member that gains an overload needs py::overload_cast
    // here. A value held as a C++ float is narrowed on the way in: 0.1 written from Python reads
    // back as about 0.10000000149, so compare such values with a tolerance. Vector parameters are
    // copied from Python lists on each call, and vector results arrive as new lists. A native
    // OvraException from any method keeps its type and message in Python.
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
        .def("modbusSetSignalUpdateFrequency", &RegisterControl::modbusSetSignalUpdateFrequency, release);
}

} // namespace pyovra
} // namespace kest
