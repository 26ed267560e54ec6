#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ovra_sdk/enums.h"
#include "ovra_sdk/handle.h"
#include "ovra_sdk/records.h"

namespace kest {
namespace jsonrpc_client {
class TraceImpl;
} // namespace jsonrpc_client

namespace common_interface {

/// Controller messages of one robot: alarms, pop-ups and the recent message log.
///
/// Every method is one remote call, made on the caller's thread; it blocks until the reply
/// arrives or the client's request time-out passes, and throws OvraException on failure.
/// alarm, popup and textmsg return the controller's integer result unchanged.
class OVRA_SDK_API Trace : public Handle<jsonrpc_client::TraceImpl>
{
public:
    using Handle::Handle;

    /// Raises the alarm `code`; `args` fill the placeholders of its message text, in order.
    int alarm(TraceLevel level, int code, const std::vector<std::string> &args);
    /// Shows a pop-up with `title` and `msg`; `mode` is the controller's pop-up mode.
    int popup(TraceLevel level, const std::string &title, const std::string &msg, int mode);
    /// Hands a plain text message to the controller.
    int textmsg(const std::string &msg);
    /// Controller messages, selected by `num` and `last_time` as the controller defines; both go
    /// out as unsigned numbers.
    std::vector<RobotMsg> peek(std::uint64_t num, std::uint64_t last_time);
};

} // namespace common_interface
} // namespace kest
