// RuntimeMachine: the controller's program runtime: tasks, programs, break points, timers and triggers.

#include "bindings.h"

#include "ovra_sdk/runtime_machine.h"

namespace kest {
namespace pyovra {

using common_interface::RuntimeMachine;

// Registers RuntimeMachine on m under the same name, held through std::shared_ptr. No constructor
// is bound, so Python works only with an instance that C++ returns.
void bindRuntimeMachine(py::module_ &m)
{
    // Every call maps straight to its C++ member with release, so one that blocks, for example
    // while waiting on a task or a program, holds up only its own Python thread and not the
    // interpreter. Tasks, break points, timers and triggers are all kept by RuntimeMachine; this
    // binding stores nothing between calls.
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
        .def("getTriggInterrupts", &RuntimeMachine::getTriggInterrupts, release);
}

} // namespace pyovra
} // namespace kest
