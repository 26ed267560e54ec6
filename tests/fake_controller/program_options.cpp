/*
 * Turns the program's arguments into an Options record and refuses any value it cannot use with
 * one line that names the option. parse looks each argument up in a table of setters. Each setter
 * checks its value with a small validator (port, socket path, file path, name list) and stores it
 * in one field. An option given twice runs its setter again, so its last value stays. The
 * shared-socket-path check runs only after every argument is read, so it sees the final values.
 * --help ends reading at once, so nothing after it is checked.
 */
#include "fake_controller/program_options.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <utility>
#include <sys/un.h>

#include "fake_controller/legacy_controller.h"

namespace fake {
namespace program {

// Printed unchanged by --help. The bounds it states are the ones the setters enforce; the legacy
// bound comes from LegacyController::kRtdeOffset.
const char *const kUsage = R"(usage: fake_controller [--rpc-port N] [--rpc-socket PATH]
                       [--rtde-port N] [--rtde-udp-port N] [--rtde-socket PATH]
                       [--script-port N] [--script-socket PATH] [--legacy-port P]
                       [--scenario FILE] [--log FILE] [--robots NAME[,NAME...]]
       fake_controller --help

Serves the controller's JSON-RPC, real-time (TCP, UDP, local socket) and script services on
loopback until its standard input closes (when that is a pipe) or it gets SIGTERM or SIGINT, and
prints the ports it bound as one JSON line.

  --rpc-port N, --rtde-port N, --rtde-udp-port N, --script-port N
                   the service's port, from 0 to 65535 (0, the default: any free port)
  --rpc-socket PATH, --rtde-socket PATH, --script-socket PATH
                   also serve the service on a local socket at PATH, where nothing is or a
                   socket nobody listens on (anything else there is refused and left as it is)
  --legacy-port P  also run the legacy controller: JSON-RPC on P + 4, real-time on P + 10
                   (P from 0 to 65525; 0: any P for which both are free)
  --scenario FILE  scripted answers, delays, pieces and streams (JSON, described at the top of
                   tests/fake_controller/main.cpp)
  --log FILE       append everything received to FILE, one JSON object per line
  --robots NAMES   answer as a simulated controller with these robots (comma-separated)
  -h, --help       print this and exit

An option given twice takes its last value. What it cannot take or bind is refused with one line
naming the option, and the exit code 2.
)";

// Returned rather than thrown, so callers write `throw refused(...)`. For example, ("--log", "an
// empty path names no file") gives "--log: an empty path names no file".
std::runtime_error refused(const std::string &option, const std::string &why)
{
    return std::runtime_error(option + ": " + why);
}

namespace {

// Only one to five plain digits pass, so signs, spaces and "0x", which stoul alone would accept or
// skip, are refused. Five digits also keep stoul far from overflow. "007" is taken as 7, while
// "70000" passes the digit test and then fails 70000 > 65535.
std::uint16_t portOf(const std::string &option, const std::string &text, unsigned highest = 65535)
{
    const bool digits = !text.empty() && text.size() <= 5 &&
                        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits || std::stoul(text) > highest)
        throw refused(option, "'" + text + "' is not a port from 0 to " + std::to_string(highest));
    return static_cast<std::uint16_t>(std::stoul(text));
}

std::string socketPathOf(const std::string &option, const std::string &text)
{
    // sun_path must also hold the terminating NUL, so a path can use one byte less than its size.
    const std::size_t longest = sizeof(sockaddr_un::sun_path) - 1;
    if (text.empty() || text.size() > longest)
        throw refused(option,
                      "'" + text + "' is not a socket path of 1 to " + std::to_string(longest) + " bytes");
    return text;
}

std::string filePathOf(const std::string &option, const std::string &text)
{
    // Only emptiness is checked here; whether the file can be opened is decided later.
    if (text.empty())
        throw refused(option, "an empty path names no file");
    return text;
}

// Two services on one socket path: the second would take the first one's place.
void refuseSharedSocketPaths(const Options &o)
{
    // Each entry pairs an option's name with its field, so the message can name both options. Each
    // pair i < j is compared once, and the later option in this order is the one refused. With
    // --rpc-socket and --script-socket both "/tmp/s", --script-socket is named. An empty path
    // never matches, so services without a socket do not collide.
    const std::pair<const char *, const std::string *> sockets[] = {{"--rpc-socket", &o.rpcSocket},
                                                                    {"--rtde-socket", &o.rtdeSocket},
                                                                    {"--script-socket", &o.scriptSocket}};
    for (std::size_t i = 0; i < std::size(sockets); ++i)
        for (std::size_t j = i + 1; j < std::size(sockets); ++j)
            if (!sockets[i].second->empty() && *sockets[i].second == *sockets[j].second)
                throw refused(sockets[j].first,
                              "'" + *sockets[j].second + "' is the path of " + sockets[i].first + " too");
}

std::vector<std::string> namesOf(const std::string &option, const std::string &text)
{
    std::vector<std::string> names;
    std::string::size_type from = 0;
    // The loop runs while from <= size so that the piece after the last comma is taken. Empty
    // pieces are skipped. For "a,,b,": "a" is taken at comma 1; the comma at 2 gives nothing; "b"
    // is taken at comma 4; the last piece is empty (from 5, find gives npos, clamped to 5), and
    // from becomes 6, ending the loop. The result is {a, b}, while "" or "," give no names and are
    // refused.
    while (from <= text.size()) {
        const auto comma = std::min(text.find(',', from), text.size());
        if (comma > from)
            names.push_back(text.substr(from, comma - from));
        from = comma + 1;
    }
    if (names.empty())
        throw refused(option, "needs at least one name");
    return names;
}

} // namespace

Options parse(int argc, char **argv)
{
    using Take = std::function<void(Options &, const std::string &option, const std::string &value)>;
    // Builds a setter from a member pointer, so one lambda serves every port field; the same holds
    // for `socket` and socket-path fields.
    const auto port = [](std::uint16_t Options::*field) {
        return Take([field](Options &o, const std::string &option, const std::string &value) {
            o.*field = portOf(option, value);
        });
    };
    const auto socket = [](std::string Options::*field) {
        return Take([field](Options &o, const std::string &option, const std::string &value) {
            o.*field = socketPathOf(option, value);
        });
    };
    // Looked up by the exact argument text, so "--rpc-port=5" is an unknown option rather than an
    // option with a value.
    const std::map<std::string, Take> takes = {
        {"--rpc-port", port(&Options::rpcPort)},
        {"--rpc-socket", socket(&Options::rpcSocket)},
        {"--rtde-port", port(&Options::rtdePort)},
        {"--rtde-udp-port", port(&Options::rtdeUdpPort)},
        {"--rtde-socket", socket(&Options::rtdeSocket)},
        {"--script-port", port(&Options::scriptPort)},
        {"--script-socket", socket(&Options::scriptSocket)},
        {"--legacy-port",
         [](Options &o, const std::string &option, const std::string &value) {
             // The bound leaves room for the largest offset, so P plus that offset stays a valid
             // port. legacyPort is an int so that -1 can mean "not given".
             o.legacyPort = portOf(option, value, 65535 - LegacyController::kRtdeOffset);
         }},
        {"--scenario", [](Options &o, const std::string &option,
                          const std::string &value) { o.scenario = filePathOf(option, value); }},
        {"--log", [](Options &o, const std::string &option,
                     const std::string &value) { o.log = filePathOf(option, value); }},
        {"--robots", [](Options &o, const std::string &option,
                        const std::string &value) { o.robots = namesOf(option, value); }},
    };
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Returning here skips the remaining arguments and the socket-path check, so "--help
        // --bogus" prints the usage instead of refusing.
        if (option == "--help" || option == "-h") {
            o.help = true;
            return o;
        }
        const auto take = takes.find(option);
        if (take == takes.end())
            throw std::runtime_error("unknown option '" + option + "' (--help lists them)");
        // An option given as the last argument has nothing after it to take.
        if (i + 1 == argc)
            throw refused(option, "needs a value");
        // ++i consumes the value, so the next argument is taken as the value even when it starts
        // with "--".
        take->second(o, option, argv[++i]);
    }
    refuseSharedSocketPaths(o);
    return o;
}

} // namespace program
} // namespace fake
