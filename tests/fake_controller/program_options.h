#pragma once

// The fake controller program's command line: its usage text and the options it takes. A value an
// option cannot take is refused (refused()) before anything is bound.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace fake {
namespace program {

/// What --help prints.
extern const char *const kUsage;

/// An option's value the program cannot take: "<option>: <why>".
std::runtime_error refused(const std::string &option, const std::string &why);

struct Options
{
    bool help = false;
    std::uint16_t rpcPort = 0;
    std::string rpcSocket;
    std::uint16_t rtdePort = 0;
    std::uint16_t rtdeUdpPort = 0;
    std::string rtdeSocket;
    std::uint16_t scriptPort = 0;
    std::string scriptSocket;
    int legacyPort = -1; // -1: no legacy controller
    std::string scenario;
    std::string log;
    std::vector<std::string> robots;
};

/// The options of argv; throws std::runtime_error with the one line to print for an unknown
/// option, a missing value or a value an option cannot take.
Options parse(int argc, char **argv);

} // namespace program
} // namespace fake
