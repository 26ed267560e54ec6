#pragma once

// Shared by the binding sources of the module: one source per bound class (or per small group
// named after its members), so that they compile in parallel; module.cpp defines the contents in
// their order.
//
// The robot API classes are handles: made only by the getters of RpcClient and RobotInterface
// (Python cannot construct them), every method one remote call.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "blocking_call.h"
#include "callback.h"

namespace kest {
namespace pyovra {

namespace py = pybind11;

/// Every bound call that can block or take a connector, engine or registry lock runs without the
/// interpreter lock, so the clients' polling threads can call Python meanwhile, and ends early
/// on Ctrl-C (see blocking_call.h).
const auto release = py::call_guard<BlockingCall>();

// The controller-wide services.
void bindRuntimeMachine(py::module_ &m);
void bindSystemInfo(py::module_ &m);
void bindMath(py::module_ &m);
void bindSerial(py::module_ &m);
void bindSocket(py::module_ &m);
void bindRegisterControl(py::module_ &m);
// One robot's services.
void bindRobotInterface(py::module_ &m);
void bindRobotConfig(py::module_ &m);
void bindMotionControl(py::module_ &m);
void bindForceControl(py::module_ &m);
void bindIoControl(py::module_ &m);
void bindSyncMove(py::module_ &m);
void bindRobotAlgorithm(py::module_ &m);
void bindRobotManage(py::module_ &m);
void bindRobotState(py::module_ &m);
void bindTrace(py::module_ &m);
// The API root, the three clients, and the writer, reader and builder handed to their callables.
void bindOvraApi(py::module_ &m);
void bindRpcClient(py::module_ &m);
void bindRtdeClient(py::module_ &m);
void bindScriptClient(py::module_ &m);
void bindScriptWriter(py::module_ &m);
void bindInputParser(py::module_ &m);
void bindOutputBuilder(py::module_ &m);
// The enumerations, the two records, the exception and the two text functions.
void bindEnums(py::module_ &m);
void bindRobotMsg(py::module_ &m);
void bindRtdeRecipe(py::module_ &m);
void bindOvraException(py::module_ &m);
void bindTextFunctions(py::module_ &m);

} // namespace pyovra
} // namespace kest
