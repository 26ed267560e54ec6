#pragma once

// Shared by the binding sources of the module. The module is split over several sources so that
// they compile in parallel; module.cpp defines the contents in their order.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "callback.h"

namespace kest {
namespace pyovra {

namespace py = pybind11;

/// Every bound call that can block or take a connector, engine or registry lock runs without the
/// interpreter lock, so the clients' polling threads can call Python meanwhile.
const auto release = py::call_guard<py::gil_scoped_release>();

/// The controller-wide services: RuntimeMachine, SystemInfo, Math, Serial, Socket, RegisterControl.
void bindControllerServices(py::module_ &m);
/// RobotInterface, RobotConfig, MotionControl, ForceControl, IoControl.
void bindRobotServicesA(py::module_ &m);
/// SyncMove, RobotAlgorithm, RobotManage, RobotState, Trace.
void bindRobotServicesB(py::module_ &m);
/// OvraApi, the three clients, ScriptWriter, InputParser, OutputBuilder.
void bindClients(py::module_ &m);
/// The 16 enumerations.
void bindEnums(py::module_ &m);
/// RobotMsg, RtdeRecipe, the exception OvraException and the two text functions.
void bindRecordsAndFunctions(py::module_ &m);

} // namespace pyovra
} // namespace kest
