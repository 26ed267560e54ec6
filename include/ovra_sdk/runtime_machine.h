#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "ovra_sdk/enums.h"
#include "ovra_sdk/handle.h"

namespace kest {
namespace jsonrpc_client {
class RuntimeMachineImpl;
} // namespace jsonrpc_client

namespace common_interface {

/// The controller's program runtime: tasks, program execution, breakpoints, timers and triggers.
///
/// Every method is one remote call, made on the caller's thread; it blocks until the reply
/// arrives or the client's request time-out passes, and throws OvraException on failure.
/// An int result is the controller's return code (0 for success), returned unchanged; a non-zero
/// code does not throw.
class OVRA_SDK_API RuntimeMachine : public Handle<jsonrpc_client::RuntimeMachineImpl>
{
public:
    using Handle::Handle;
    int newTask(bool daemon);
    int deleteTask(int tid);
    int detachTask(int tid);
    bool isTaskAlive(int tid);
    /// No operation: a round trip to the controller.
    int nop();
    /// Sets the plan context (line number and comment) of task `tid`.
    int setPlanContext(int tid, int lineno, const std::string &comment);
    int gotoLine(int lineno);
    /// Task id, line number and comment, as setPlanContext takes them.
    std::tuple<int, int, std::string> getAdvancePlanContext(int tid);
    int getAdvancePtr(int tid);
    int getMainPtr(int tid);
    /// Task id, line number and comment, as setPlanContext takes them.
    std::tuple<int, int, std::string> getPlanContext(int tid);
    /// Two texts describing the execution, as the controller words them.
    std::tuple<std::string, std::string> getExecutionStatus();
    int loadProgram(const std::string &program);
    int runProgram();
    int start();
    int stop();
    int abort();
    int pause();
    int step();
    int setResumeWait(bool wait);
    int resume();
    /// The runtime's state; an unknown reply reads as Running, and Stepping is never returned.
    RuntimeState getStatus();
    int setBreakPoint(int lineno);
    int removeBreakPoint(int lineno);
    int clearBreakPoints();
    int timerStart(const std::string &name);
    int timerStop(const std::string &name);
    int timerReset(const std::string &name);
    int timerDelete(const std::string &name);
    /// The value of the named timer, in the controller's unit.
    double getTimer(const std::string &name);
    /// A trigger given by a distance and a delay, in the controller's units.
    int triggBegin(double distance, double delay);
    int triggEnd();
    int triggInterrupt(double distance, double delay);
    std::vector<int> getTriggInterrupts();
};

} // namespace common_interface
} // namespace kest
