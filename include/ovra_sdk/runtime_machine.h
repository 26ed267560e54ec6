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
    /// Creates a task (a daemon task with `daemon`).
    int newTask(bool daemon);
    /// Deletes task `tid`.
    int deleteTask(int tid);
    /// Detaches task `tid`.
    int detachTask(int tid);
    /// Whether task `tid` is alive.
    bool isTaskAlive(int tid);
    /// No operation: a round trip to the controller.
    int nop();
    /// Sets the plan context (line number and comment) of task `tid`.
    int setPlanContext(int tid, int lineno, const std::string &comment);
    /// Moves execution to line `lineno`.
    int gotoLine(int lineno);
    /// Task id, line number and comment, as setPlanContext takes them.
    std::tuple<int, int, std::string> getAdvancePlanContext(int tid);
    /// Advance pointer (line) of task `tid`.
    int getAdvancePtr(int tid);
    /// Main pointer (line) of task `tid`.
    int getMainPtr(int tid);
    /// Task id, line number and comment, as setPlanContext takes them.
    std::tuple<int, int, std::string> getPlanContext(int tid);
    /// Two texts describing the execution, as the controller words them.
    std::tuple<std::string, std::string> getExecutionStatus();
    /// Loads the program named `program`.
    int loadProgram(const std::string &program);
    /// Runs the loaded program.
    int runProgram();
    /// Starts the runtime.
    int start();
    /// Stops the runtime.
    int stop();
    /// Aborts the runtime.
    int abort();
    /// Pauses the runtime.
    int pause();
    /// Executes one step.
    int step();
    /// Sets whether resume waits.
    int setResumeWait(bool wait);
    /// Resumes the paused runtime.
    int resume();
    /// The runtime's state; an unknown reply reads as Running, and Stepping is never returned.
    RuntimeState getStatus();
    /// Sets a breakpoint at line `lineno`.
    int setBreakPoint(int lineno);
    /// Removes the breakpoint at line `lineno`.
    int removeBreakPoint(int lineno);
    /// Removes every breakpoint.
    int clearBreakPoints();
    /// Starts the named timer.
    int timerStart(const std::string &name);
    /// Stops the named timer.
    int timerStop(const std::string &name);
    /// Resets the named timer.
    int timerReset(const std::string &name);
    /// Deletes the named timer.
    int timerDelete(const std::string &name);
    /// The value of the named timer, in the controller's unit.
    double getTimer(const std::string &name);
    /// A trigger given by a distance and a delay, in the controller's units.
    int triggBegin(double distance, double delay);
    /// Ends the trigger begun by triggBegin.
    int triggEnd();
    /// An interrupt trigger given by a distance and a delay, in the controller's units.
    int triggInterrupt(double distance, double delay);
    /// The pending trigger interrupts.
    std::vector<int> getTriggInterrupts();
};

} // namespace common_interface
} // namespace kest
