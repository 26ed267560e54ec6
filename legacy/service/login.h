#pragma once

// The ports of a legacy login: from one base port, JSON-RPC on port + 4 and the real-time link on
// port + 10.

namespace kest {
namespace legacy {

constexpr int kRpcPortOffset = 4;
constexpr int kRtdePortOffset = 10;

/// Whether `port` is a base port both of whose links are TCP ports (0 to 65525): any other is
/// refused before anything is connected, never cut to 16 bits.
constexpr bool validBasePort(int port) { return port >= 0 && port <= 65535 - kRtdePortOffset; }

} // namespace legacy
} // namespace kest
