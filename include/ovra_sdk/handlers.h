#pragma once

#include <functional>
#include <string>

namespace kest {

/// Receives one log record: level (0 Critical ... 5 BackTrace), source file name, line, message.
/// Called on the thread that logs: the caller's thread for JSON-RPC requests, the polling thread
/// of a real-time or script client.
using LogHandler = std::function<void(int level, const char *file, int line, const std::string &message)>;

/// Receives link events; connectors call it with 1 when their link is lost or closed.
using EventHandler = std::function<void(int event)>;

} // namespace kest
