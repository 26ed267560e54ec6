/*
 * Forwards each RuntimeMachine call to impl() with the same arguments and returns its result
 * unchanged; the calls cover task and breakpoint management, timers and trigger points. Nothing
 * here keeps task ids, line numbers or timer names. Any rule on call order, such as loading before
 * running, is therefore enforced, if at all, behind impl().
 */
#include "ovra_sdk/runtime_machine.h"

#include "remote/runtime_machine_impl.h"

namespace kest {
namespace common_interface {

// No tid passed to the methods below is checked here; an unknown or negative tid reaches impl() as
// given.
int RuntimeMachine::newTask(bool daemon) { return impl().newTask(daemon); }
int RuntimeMachine::deleteTask(int tid) { return impl().deleteTask(tid); }
int RuntimeMachine::detachTask(int tid) { return impl().detachTask(tid); }
bool RuntimeMachine::isTaskAlive(int tid) { return impl().isTaskAlive(tid); }
int RuntimeMachine::nop() { return impl().nop(); }
int RuntimeMachine::setPlanContext(int tid, int lineno, const std::string &comment) { return impl().setPlanContext(tid, lineno, comment); }
int RuntimeMachine::gotoLine(int lineno) { return impl().gotoLine(lineno); }
// The tuple is returned exactly as impl() builds it, with no meaning attached here.
std::tuple<int, int, std::string> RuntimeMachine::getAdvancePlanContext(int tid) { return impl().getAdvancePlanContext(tid); }
int RuntimeMachine::getAdvancePtr(int tid) { return impl().getAdvancePtr(tid); }
int RuntimeMachine::getMainPtr(int tid) { return impl().getMainPtr(tid); }
std::tuple<int, int, std::string> RuntimeMachine::getPlanContext(int tid) { return impl().getPlanContext(tid); }
std::tuple<std::string, std::string> RuntimeMachine::getExecutionStatus() { return impl().getExecutionStatus(); }
int RuntimeMachine::loadProgram(const std::string &program) { return impl().loadProgram(program); }
int RuntimeMachine::runProgram() { return impl().runProgram(); }
int RuntimeMachine::start() { return impl().start(); }
int RuntimeMachine::stop() { return impl().stop(); }
int RuntimeMachine::abort() { return impl().abort(); }
int RuntimeMachine::pause() { return impl().pause(); }
int RuntimeMachine::step() { return impl().step(); }
int RuntimeMachine::setResumeWait(bool wait) { return impl().setResumeWait(wait); }
int RuntimeMachine::resume() { return impl().resume(); }
RuntimeState RuntimeMachine::getStatus() { return impl().getStatus(); }
// lineno reaches impl() as given: a duplicate or out-of-range line is neither refused nor merged
// here.
int RuntimeMachine::setBreakPoint(int lineno) { return impl().setBreakPoint(lineno); }
int RuntimeMachine::removeBreakPoint(int lineno) { return impl().removeBreakPoint(lineno); }
int RuntimeMachine::clearBreakPoints() { return impl().clearBreakPoints(); }
// Timers are named only by the string; this file keeps no registry, so an empty or unknown name
// passes through.
int RuntimeMachine::timerStart(const std::string &name) { return impl().timerStart(name); }
int RuntimeMachine::timerStop(const std::string &name) { return impl().timerStop(name); }
int RuntimeMachine::timerReset(const std::string &name) { return impl().timerReset(name); }
int RuntimeMachine::timerDelete(const std::string &name) { return impl().timerDelete(name); }
double RuntimeMachine::getTimer(const std::string &name) { return impl().getTimer(name); }
// distance and delay are forwarded unscaled and unchecked, so a negative or zero value is left to
// impl().
int RuntimeMachine::triggBegin(double distance, double delay) { return impl().triggBegin(distance, delay); }
int RuntimeMachine::triggEnd() { return impl().triggEnd(); }
int RuntimeMachine::triggInterrupt(double distance, double delay) { return impl().triggInterrupt(distance, delay); }
std::vector<int> RuntimeMachine::getTriggInterrupts() { return impl().getTriggInterrupts(); }

} // namespace common_interface
} // namespace kest
