#pragma once

// The clients take a port as an int, and a socket address keeps only its low 16 bits: a port
// outside 0-65535 would reach another service. Each client refuses one before it opens anything.

#include <string>

namespace kest {

constexpr int kHighestPort = 65535;

constexpr bool portInRange(int port) { return port >= 0 && port <= kHighestPort; }

/// The reason a refused port is logged with: "port <port> is outside 0-65535".
inline std::string portOutOfRange(int port) { return "port " + std::to_string(port) + " is outside 0-65535"; }

} // namespace kest
