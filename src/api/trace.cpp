/*
 * Forwards alarm, popup, textmsg and peek to impl() with their arguments unchanged and returns its
 * results as given.
 */
#include "ovra_sdk/trace.h"

#include "remote/trace_impl.h"

namespace kest {
namespace common_interface {

int Trace::alarm(TraceLevel level, int code, const std::vector<std::string> &args) { return impl().alarm(level, code, args); }
int Trace::popup(TraceLevel level, const std::string &title, const std::string &msg, int mode) { return impl().popup(level, title, msg, mode); }
int Trace::textmsg(const std::string &msg) { return impl().textmsg(msg); }
// num and last_time are unsigned, so a negative value from the caller wraps before reaching
// impl().
std::vector<RobotMsg> Trace::peek(std::uint64_t num, std::uint64_t last_time) { return impl().peek(num, last_time); }

} // namespace common_interface
} // namespace kest
