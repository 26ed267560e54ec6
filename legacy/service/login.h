#pragma once

// The ports of a legacy login: from one base port, JSON-RPC on port + 4 and the real-time link on
// port + 10; and the end of the calls running on a service whose context ends.

#include "foundation/port_range.h"
#include "ovra_sdk/legacy/service_interface.h"

namespace kest {
namespace legacy {

constexpr int kRpcPortOffset = 4;
constexpr int kRtdePortOffset = 10;

/// Whether `port` is a base port both of whose links are TCP ports (0 to 65525): any other is
/// refused before anything is connected, never cut to 16 bits.
constexpr bool validBasePort(int port) { return port >= 0 && port <= kHighestPort - kRtdePortOffset; }

/// Ends the calls running on the service for good, as its context ends: the JSON-RPC link is
/// logged out, so none of them sends anything more (a list or a track stops between two steps)
/// and their waits end as after a logout; no later login opens it again.
void endRunningCalls(ServiceInterface::Impl &d) noexcept;

} // namespace legacy
} // namespace kest
