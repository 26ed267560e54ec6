#pragma once

// Settings of the script channel that tests change: the local socket's path and the periods that
// would make tests slow. The public API always starts from the defaults below.

#include <chrono>
#include <cstddef>
#include <string>

namespace kest {
namespace ovra_sdk {
namespace detail {

/// The controller's local script socket, "/run/kest/script.socket".
std::string scriptSocketPath();
void setScriptSocketPath(const std::string &path);

/// How long `login` waits for the polling thread: 1 000 000 us (it fails after more than that).
std::chrono::microseconds scriptLoginWait();
void setScriptLoginWait(std::chrono::microseconds wait);

/// How long one script may take to leave (the service not reading): 10 s.
std::chrono::milliseconds scriptSendWait();
void setScriptSendWait(std::chrono::milliseconds wait);

/// The most event text kept while waiting for its terminator: 16 MiB; more drops the link.
/// Read when a connector is made.
std::size_t scriptPendingCap();
void setScriptPendingCap(std::size_t bytes);

/// Restores every setting above to its default.
void resetScriptSeams();

} // namespace detail
} // namespace ovra_sdk
} // namespace kest
