// The fake controller program's command line, as a user types it: --help prints the usage, and
// every option or value it cannot take, and every value of its scenario file of the wrong kind or
// range, is refused by name, with the exit code 2, before it binds anything (it prints no ports).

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
        {{"--scenario", ""}, 2, "fake_controller: --scenario: an empty path names no file\n"},
        {{"--log", ""}, 2, "fake_controller: --log: an empty path names no file\n"},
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

/// One run of the program with a scenario file: refused with `refusal` after the file's name, or
/// accepted (it prints its ports) when `refusal` is empty.
struct ScenarioValue
{
    std::string file;
    std::string refusal;
};

std::string inStream(const std::string &keys) { return R"({"rtde": {"streams": [{)" + keys + "}]}}"; }
std::string inMethod(const std::string &keys) { return R"({"rpc": {"methods": {"m": {)" + keys + "}}}}"; }

TEST(FakeProgramScenario, EveryValueIsCheckedForItsKindAndRangeAndARefusalNamesItsKey)
{
    const std::string channel = "rtde.streams.0.channel is not a whole number from 0 to 99";
    const std::string hz = "rtde.streams.0.hz is not a number from 1e-09 to 10000";
    const std::string count = "rtde.streams.0.count is not a whole number from 0 to 18446744073709551615";
    const std::string delay = "rpc.methods.m.delay_ms is not a whole number from 0 to 86400000";
    const std::string gap = "rpc.methods.m.gap_ms is not a whole number from 0 to 86400000";
    const std::string piece = "rpc.methods.m.piece_bytes is not a whole number from 0 to 4294967295";
    const std::string code = "rpc.methods.m.error.code is not a whole number from -2147483648 to 2147483647";
    const std::string sequence = "rpc.methods.m.sequence is not an array of one or more answers";
    const std::string answerKeys = "(known here: result, error, payload, delay_ms, piece_bytes, gap_ms";
    const ScenarioValue rows[] = {
        // The file and its sections.
        {"{}", ""},
        {"[]", "the file is not an object"},
        {"null", "the file is not an object"},
        {R"({"rcp": {}})", "rcp is not a known key (known here: rpc, rtde, script)"},
        {R"({"rpc": []})", "rpc is not an object"},
        {R"({"rpc": {"method": {}}})", "rpc.method is not a known key (known here: methods)"},
        {R"({"rtde": 5})", "rtde is not an object"},
        {R"({"rtde": {"greeting": "x"}})", "rtde.greeting is not a known key (known here: greeting_text, auto_stream, streams)"},
        {R"({"script": {"answer_assignment": false}})", "script.answer_assignment is not a known key (known here: answer_assignments)"},
        // Methods.
        {R"({"rpc": {"methods": {}}})", ""},
        {R"({"rpc": {"methods": [{"result": 1}]}})", "rpc.methods is not an object"},
        {R"({"rpc": {"methods": {"m": 5}}})", "rpc.methods.m is not an object"},
        {inMethod(R"("reslut": 1)"), "rpc.methods.m.reslut is not a known key " + answerKeys + ", sequence)"},
        {inMethod(""), ""},
        {inMethod(R"("result": null)"), ""},
        {inMethod(R"("result": 1, "payload": "x")"), "rpc.methods.m holds more than one of result, error and payload"},
        {inMethod(R"("error": {"code": -1, "message": "m"}, "result": 1)"), "rpc.methods.m holds more than one of result, error and payload"},
        {inMethod(R"("payload": "not JSON")"), ""},
        {inMethod(R"("payload": 5)"), "rpc.methods.m.payload is not a text"},
        {inMethod(R"("payload": null)"), "rpc.methods.m.payload is not a text"},
        // Errors.
        {inMethod(R"("error": 5)"), "rpc.methods.m.error is not an object"},
        {inMethod(R"("error": "m")"), "rpc.methods.m.error is not an object"},
        {inMethod(R"("error": {"code": -32000, "message": "m"})"), ""},
        {inMethod(R"("error": {"code": -32000, "message": "m", "data": [1]})"), ""},
        {inMethod(R"("error": {"code": -32000, "message": "m", "detail": 1})"), "rpc.methods.m.error.detail is not a known key (known here: code, message, data)"},
        {inMethod(R"("error": {"message": "m"})"), "rpc.methods.m.error.code is missing"},
        {inMethod(R"("error": {"code": -1})"), "rpc.methods.m.error.message is missing"},
        {inMethod(R"("error": {"code": -1, "message": 5})"), "rpc.methods.m.error.message is not a text"},
        {inMethod(R"("error": {"code": -2147483649, "message": "m"})"), code},
        {inMethod(R"("error": {"code": -2147483648, "message": "m"})"), ""},
        {inMethod(R"("error": {"code": 2147483647, "message": "m"})"), ""},
        {inMethod(R"("error": {"code": 2147483648, "message": "m"})"), code},
        {inMethod(R"("error": {"code": -1.5, "message": "m"})"), code},
        {inMethod(R"("error": {"code": "-1", "message": "m"})"), code},
        // Timing.
        {inMethod(R"("delay_ms": -1)"), delay},
        {inMethod(R"("delay_ms": 0)"), ""},
        {inMethod(R"("delay_ms": 86400000)"), ""},
        {inMethod(R"("delay_ms": 86400001)"), delay},
        {inMethod(R"("delay_ms": 1.5)"), delay},
        {inMethod(R"("gap_ms": 86400000, "piece_bytes": 1)"), ""},
        {inMethod(R"("gap_ms": 86400001, "piece_bytes": 1)"), gap},
        {inMethod(R"("piece_bytes": -1)"), piece},
        {inMethod(R"("piece_bytes": 0)"), ""},
        {inMethod(R"("piece_bytes": 4294967295)"), ""},
        {inMethod(R"("piece_bytes": 4294967296)"), piece},
        {inMethod(R"("piece_bytes": true)"), piece},
        // Sequences.
        {inMethod(R"("sequence": [{"result": 1}])"), ""},
        {inMethod(R"("sequence": [{"result": 1}], "result": 2, "delay_ms": 5)"), ""},
        {inMethod(R"("sequence": null)"), sequence},
        {inMethod(R"("sequence": {})"), sequence},
        {inMethod(R"("sequence": [])"), sequence},
        {inMethod(R"("sequence": {"result": 1})"), sequence},
        {inMethod(R"("sequence": [5])"), "rpc.methods.m.sequence.0 is not an object"},
        {inMethod(R"("sequence": [{"result": 1}, {"error": 5}])"), "rpc.methods.m.sequence.1.error is not an object"},
        {inMethod(R"("sequence": [{"sequence": [{"result": 1}]}])"), "rpc.methods.m.sequence.0.sequence is not a known key " + answerKeys + ")"},
        {inMethod(R"("sequence": [{"result": 1}], "delay_ms": 5)"), "rpc.methods.m.delay_ms times no answer: the entry has a sequence but no result, error or payload"},
        // The real-time section.
        {R"({"rtde": {"greeting_text": "hello\n\n", "auto_stream": false}})", ""},
        {R"({"rtde": {"greeting_text": 5}})", "rtde.greeting_text is not a text"},
        {R"({"rtde": {"auto_stream": "no"}})", "rtde.auto_stream is not true or false"},
        {R"({"rtde": {"auto_stream": 0}})", "rtde.auto_stream is not true or false"},
        {R"({"rtde": {"streams": {}}})", "rtde.streams is not an array"},
        {R"({"rtde": {"streams": [5]}})", "rtde.streams.0 is not an object"},
        {inStream(R"("channel": 0, "rate": 5)"), "rtde.streams.0.rate is not a known key (known here: channel, hz, count)"},
        {inStream(""), ""},
        {inStream(R"("channel": -1)"), channel},
        {inStream(R"("channel": 0)"), ""},
        {inStream(R"("channel": 99)"), ""},
        {inStream(R"("channel": 100)"), channel},
        {inStream(R"("channel": 1.5)"), channel},
        {inStream(R"("channel": 1.0)"), channel},
        {inStream(R"("channel": true)"), channel},
        {inStream(R"("channel": 1099511627776)"), channel},
        {inStream(R"("channel": 1e12)"), channel},
        {inStream(R"("hz": 0)"), hz},
        {inStream(R"("hz": 1e-10)"), hz},
        {inStream(R"("hz": 1e-9)"), ""},
        {inStream(R"("hz": 10000)"), ""},
        {inStream(R"("hz": 10000.5)"), hz},
        {inStream(R"("hz": "fast")"), hz},
        {inStream(R"("hz": true)"), hz},
        {inStream(R"("count": -1)"), count},
        {inStream(R"("count": 0)"), ""},
        {inStream(R"("count": 18446744073709551615)"), ""},
        {inStream(R"("count": 2.5)"), count},
        {R"({"rtde": {"streams": [{"channel": 1}, {"channel": 2}]}})", ""},
        {R"({"rtde": {"streams": [{"channel": 1}, {"channel": 2}, {"channel": 1}]}})", "rtde.streams.2.channel is the channel of rtde.streams.0 too"},
        {R"({"rtde": {"streams": [{"hz": 5}, {}]}})", "rtde.streams.1.channel is the channel of rtde.streams.0 too"},
        // The script section.
        {R"({"script": {"answer_assignments": false}})", ""},
        {R"({"script": {"answer_assignments": "yes"}})", "script.answer_assignments is not true or false"},
        {R"({"script": []})", "script is not an object"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.file);
        const support::TextFile file(row.file);
        const auto finished = support::runProgram(OVRA_FAKE_CONTROLLER_EXE, {"--scenario", file.path()}, 20s);
        if (row.refusal.empty()) {
            EXPECT_TRUE(finished.exitedWith(0)) << "status " << finished.status;
            EXPECT_EQ(finished.errors, "");
            EXPECT_EQ(finished.output.rfind("{\"rpc_port\":", 0), 0u) << finished.output;
        } else {
            EXPECT_TRUE(finished.exitedWith(2)) << "status " << finished.status;
            EXPECT_EQ(finished.errors,
                      "fake_controller: --scenario: '" + std::string(file.path()) + "': " + row.refusal + "\n");
            EXPECT_EQ(finished.output, "") << "it bound its ports";
        }
    }
}

} // namespace
} // namespace fake_program_command_line_test
} // namespace wire
