#pragma once

// The fake controller's own log lines, on the standard error stream: what it refused or dropped
// from a client, and what it ended when a client left. Received messages go to the program's
// log file instead (main.cpp).

#include <string>

namespace fake {

/// Writes "fake_controller: <service>: <text>" as one line.
void notice(const char *service, const std::string &text);

} // namespace fake
