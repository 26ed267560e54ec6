// The fake controller program's command line, as a user types it: --help prints the usage, and
// every option or value it cannot take is refused by name, with the exit code 2, before it binds
// anything (it prints no ports).

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/fake_program.h"
#include "support/text_file.h"

namespace wire {
namespace fake_program_command_line_test {
namespace {

using namespace std::chrono_literals;

struct CommandLine
{
    std::vector<std::string> args;
    int exitCode;
    /// Its standard error stream, whole; with exit code 0 the usage is on its standard output.
    std::string errors;
};

TEST(FakeProgramCommandLine, HelpPrintsTheUsageWhatItCannotTakeIsRefusedByNameAndPortZeroTakesAFreePort)
{
    const support::TextFile badScenario(R"({"rpc": {"methods": {"m": {"result": 1, "delay_ms": "soon"}}}})");
    const support::TextFile notJson("{\"rpc\": ");
    const std::string scenario = badScenario.path(), broken = notJson.path();
    const std::string port = "' is not a port from 0 to 65535\n";
    const CommandLine rows[] = {
        {{"--help"}, 0, ""},
        {{"-h"}, 0, ""},
        {{"--rpc-port", "0", "--help"}, 0, ""},
        {{"--rpc-prot", "5"}, 2, "fake_controller: unknown option '--rpc-prot' (--help lists them)\n"},
        {{"serve"}, 2, "fake_controller: unknown option 'serve' (--help lists them)\n"},
        {{"--rpc-port"}, 2, "fake_controller: --rpc-port: needs a value\n"},
        {{"--rpc-port", "0", "--log"}, 2, "fake_controller: --log: needs a value\n"},
        {{"--rpc-port", "-1"}, 2, "fake_controller: --rpc-port: '-1" + port},
        {{"--rpc-port", "65536"}, 2, "fake_controller: --rpc-port: '65536" + port},
        {{"--rpc-port", "70000"}, 2, "fake_controller: --rpc-port: '70000" + port},
        {{"--rpc-port", "12ab"}, 2, "fake_controller: --rpc-port: '12ab" + port},
        {{"--rtde-port", ""}, 2, "fake_controller: --rtde-port: '" + port},
        {{"--rtde-udp-port", "1e3"}, 2, "fake_controller: --rtde-udp-port: '1e3" + port},
        {{"--script-port", "99999999999999999999"}, 2, "fake_controller: --script-port: '99999999999999999999" + port},
        {{"--legacy-port", "65526"}, 2, "fake_controller: --legacy-port: '65526' is not a port from 0 to 65525\n"},
        {{"--rpc-socket", ""}, 2, "fake_controller: --rpc-socket: '' is not a socket path of 1 to 107 bytes\n"},
        {{"--robots", ","}, 2, "fake_controller: --robots: needs at least one name\n"},
        {{"--log", "/nonexistent/folder/log"}, 2, "fake_controller: --log: cannot open '/nonexistent/folder/log' to append to it\n"},
        {{"--scenario", "/nonexistent/scenario.json"}, 2, "fake_controller: --scenario: cannot read '/nonexistent/scenario.json'\n"},
        {{"--scenario", scenario}, 2, "fake_controller: --scenario: '" + scenario + "': rpc.methods.m.delay_ms is not a whole number from 0 to 86400000\n"},
    };
    for (const auto &row : rows) {
        std::string line;
        for (const auto &arg : row.args)
            line += " '" + arg + "'";
        SCOPED_TRACE("fake_controller" + line);
        // Its standard input is at its end: a program that serves instead ends at once, with the
        // ports it bound on its standard output.
        const auto finished = support::runProgram(OVRA_FAKE_CONTROLLER_EXE, row.args, 20s);
        EXPECT_TRUE(finished.exitedWith(row.exitCode)) << "status " << finished.status;
        EXPECT_EQ(finished.errors, row.errors);
        if (row.exitCode == 0) {
            EXPECT_EQ(finished.output.rfind("usage: fake_controller [--rpc-port N]", 0), 0u) << finished.output;
            for (const char *option : {"--rpc-port", "--rpc-socket", "--rtde-port", "--rtde-udp-port",
                                       "--rtde-socket", "--script-port", "--script-socket", "--legacy-port",
                                       "--scenario", "--log", "--robots", "-h, --help"})
                EXPECT_NE(finished.output.find(option), std::string::npos) << option;
        } else {
            EXPECT_EQ(finished.output, "") << "it bound its ports";
        }
    }
    // A scenario that is no JSON is refused by the option's name too.
    const auto finished = support::runProgram(OVRA_FAKE_CONTROLLER_EXE, {"--scenario", broken}, 20s);
    EXPECT_TRUE(finished.exitedWith(2)) << "status " << finished.status;
    EXPECT_EQ(finished.errors.rfind("fake_controller: --scenario: '" + broken + "': [json.exception.parse_error", 0), 0u)
        << finished.errors;
    EXPECT_EQ(finished.output, "");

    // Port 0, however written, takes a free port.
    const support::FakeProgram program(OVRA_FAKE_CONTROLLER_EXE, {"--rpc-port", "0", "--script-port", "00"});
    EXPECT_GT(program.port("rpc_port"), 0);
    EXPECT_GT(program.port("script_port"), 0);
    EXPECT_NE(program.port("rpc_port"), program.port("script_port"));
}

} // namespace
} // namespace fake_program_command_line_test
} // namespace wire
