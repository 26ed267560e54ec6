/*
 * Client-side stubs for the program runtime service: task control, plan context, program loading
 * and stepping, breakpoints, timers and triggers. Each is sent as a remote call named after the
 * method, with arguments keyed by name. RuntimeMachineImpl keeps no state. getStatus and
 * getNamedStatus ask the same remote method and differ only in how the reply is read.
 * namedRuntimeState reaches getNamedStatus from a plain RuntimeMachine reference by recovering the
 * RuntimeMachine1 behind it.
 */
#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/json_forms.h"
#include "jsonrpc/remote_call.h"
#include "ovra_sdk/runtime_machine.h"
#include "remote/service_object.h"

namespace kest {
namespace jsonrpc_client {

class RuntimeMachineImpl : public RemoteService
{
public:
    using RemoteService::RemoteService;
    using PlanContext = std::tuple<int, int, std::string>;
    using ExecutionStatus = std::tuple<std::string, std::string>;

    int newTask(bool daemon) { return call<int>("newTask", {{"daemon", daemon}}); }
    int deleteTask(int tid) { return call<int>("deleteTask", {{"tid", tid}}); }
    int detachTask(int tid) { return call<int>("detachTask", {{"tid", tid}}); }
    bool isTaskAlive(int tid) { return call<bool>("isTaskAlive", {{"tid", tid}}); }
    int nop() { return call<int>("nop"); }
    int setPlanContext(int tid, int lineno, const std::string &comment) { return call<int>("setPlanContext", {{"tid", tid}, {"lineno", lineno}, {"comment", comment}}); }
    int gotoLine(int lineno) { return call<int>("gotoLine", {{"lineno", lineno}}); }
    // PlanContext is read by position as two ints and a text, the same shape that setPlanContext
    // sends as tid, lineno and comment.
    PlanContext getAdvancePlanContext(int tid) { return call<PlanContext>("getAdvancePlanContext", {{"tid", tid}}); }
    int getAdvancePtr(int tid) { return call<int>("getAdvancePtr", {{"tid", tid}}); }
    int getMainPtr(int tid) { return call<int>("getMainPtr", {{"tid", tid}}); }
    PlanContext getPlanContext(int tid) { return call<PlanContext>("getPlanContext", {{"tid", tid}}); }
    // Passes an explicit empty parameter object. The reply is read as two texts by position.
    ExecutionStatus getExecutionStatus() { return call<ExecutionStatus>("getExecutionStatus", {}); }
    int loadProgram(const std::string &program) { return call<int>("loadProgram", {{"program", program}}); }
    int runProgram() { return call<int>("runProgram"); }
    int start() { return call<int>("start"); }
    int stop() { return call<int>("stop"); }
    int abort() { return call<int>("abort"); }
    int pause() { return call<int>("pause"); }
    int step() { return call<int>("step"); }
    int setResumeWait(bool wait) { return call<int>("setResumeWait", {{"wait", wait}}); }
    int resume() { return call<int>("resume"); }
    common_interface::RuntimeState getStatus() { return call<common_interface::RuntimeState>("getStatus"); }
    /// getStatus read strictly: the state the reply names, none when it names no state (an unknown
    /// text, a number, null, ...), which getStatus reads as Running.
    std::optional<common_interface::RuntimeState> getNamedStatus()
    {
        // Calls the same remote method as getStatus, but the third argument swaps in
        // readNamedState as the reply reader.
        return call<std::optional<common_interface::RuntimeState>>("getStatus", {}, &readNamedState);
    }
    int setBreakPoint(int lineno) { return call<int>("setBreakPoint", {{"lineno", lineno}}); }
    int removeBreakPoint(int lineno) { return call<int>("removeBreakPoint", {{"lineno", lineno}}); }
    int clearBreakPoints() { return call<int>("clearBreakPoints"); }
    int timerStart(const std::string &name) { return call<int>("timerStart", {{"name", name}}); }
    int timerStop(const std::string &name) { return call<int>("timerStop", {{"name", name}}); }
    int timerReset(const std::string &name) { return call<int>("timerReset", {{"name", name}}); }
    int timerDelete(const std::string &name) { return call<int>("timerDelete", {{"name", name}}); }
    double getTimer(const std::string &name) { return call<double>("getTimer", {{"name", name}}); }
    // triggBegin and triggInterrupt send the same distance and delay pair under their own method
    // names.
    int triggBegin(double distance, double delay) { return call<int>("triggBegin", {{"distance", distance}, {"delay", delay}}); }
    int triggEnd() { return call<int>("triggEnd"); }
    int triggInterrupt(double distance, double delay) { return call<int>("triggInterrupt", {{"distance", distance}, {"delay", delay}}); }
    std::vector<int> getTriggInterrupts() { return call<std::vector<int>>("getTriggInterrupts"); }

private:
    static void readNamedState(const json &j, std::optional<common_interface::RuntimeState> &out)
    {
        // state starts value-initialised and is copied into out only when runtimeStateNamed
        // accepts j. Otherwise out is left untouched.
        common_interface::RuntimeState state{};
        if (common_interface::runtimeStateNamed(j, state))
            out = state;
    }
};

using RuntimeMachine1 = ServiceObject<common_interface::RuntimeMachine, RuntimeMachineImpl>;

/// The runtime's state as the reply to getStatus names it, none when it names no state: for the
/// SDK's own callers that must not take an unknown state for a running program (the legacy stops).
/// `runtime` is one the SDK made. Remote failures throw as getStatus's do.
inline std::optional<common_interface::RuntimeState> namedRuntimeState(common_interface::RuntimeMachine &runtime)
{
    // The cast succeeds only for a RuntimeMachine1, the ServiceObject wrapper declared above. Any
    // other RuntimeMachine implementation goes to throwNoImplementation.
    auto *const made = dynamic_cast<RuntimeMachine1 *>(&runtime);
    if (!made)
        common_interface::throwNoImplementation();
    // Goes through the wrapper's implementation() to reach the stubs' getNamedStatus, which is not
    // part of the RuntimeMachine interface.
    return made->implementation().getNamedStatus();
}

} // namespace jsonrpc_client
} // namespace kest
