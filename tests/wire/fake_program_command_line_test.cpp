// The fake controller program's command line, as a user types it: --help prints the usage, and
// every option or value it cannot take, every value of its scenario file of the wrong kind or
// range, a socket path holding anything but a stale socket and a port it cannot bind are refused
// by name, with the exit code 2, leaving nothing bound or made (it prints no ports). It never
// removes a file it did not make.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/addresses.h"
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
    const std::string socket = support::tempPath("unbound", ".sock");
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
        {{"--rpc-socket", socket, "--rtde-socket", socket}, 2, "fake_controller: --rtde-socket: '" + socket + "' is the path of --rpc-socket too\n"},
        {{"--script-socket", socket, "--rtde-socket", socket}, 2, "fake_controller: --script-socket: '" + socket + "' is the path of --rtde-socket too\n"},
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

/// The program's runs with each of `runs`, a few at a time: each costs mostly the program's start,
/// several times longer under a sanitizer.
std::vector<support::Finished> runEach(const std::vector<std::vector<std::string>> &runs)
{
    std::vector<support::Finished> finished(runs.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (int worker = 0; worker < 4; ++worker)
        workers.emplace_back([&] {
            for (std::size_t i = next++; i < runs.size(); i = next++)
                finished[i] = support::runProgram(OVRA_FAKE_CONTROLLER_EXE, runs[i], 20s);
        });
    for (auto &worker : workers)
        worker.join();
    return finished;
}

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
        // Errors.
        {inMethod(R"("error": 5)"), "rpc.methods.m.error is not an object"},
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
        {inMethod(R"("sequence": [5])"), "rpc.methods.m.sequence.0 is not an object"},
        {inMethod(R"("sequence": [{"result": 1}, {"error": 5}])"), "rpc.methods.m.sequence.1.error is not an object"},
        {inMethod(R"("sequence": [{"sequence": [{"result": 1}]}])"), "rpc.methods.m.sequence.0.sequence is not a known key " + answerKeys + ")"},
        {inMethod(R"("sequence": [{"result": 1}], "delay_ms": 5)"), "rpc.methods.m.delay_ms times no answer: the entry has a sequence but no result, error or payload"},
        // The real-time section.
        {R"({"rtde": {"greeting_text": "hello\n\n", "auto_stream": false}})", ""},
        {R"({"rtde": {"greeting_text": 5}})", "rtde.greeting_text is not a text"},
        {R"({"rtde": {"auto_stream": "no"}})", "rtde.auto_stream is not true or false"},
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
    };
    std::vector<std::unique_ptr<support::TextFile>> files;
    std::vector<std::vector<std::string>> runs;
    for (const auto &row : rows) {
        files.push_back(std::make_unique<support::TextFile>(row.file));
        runs.push_back({"--scenario", files.back()->path()});
    }
    const auto ran = runEach(runs);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const auto &row = rows[i];
        const auto &file = *files[i];
        const auto &finished = ran[i];
        SCOPED_TRACE(row.file);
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

/// A loopback port the test holds: a TCP listener or a bound UDP socket.
class HeldPort
{
public:
    explicit HeldPort(int type, std::uint16_t port = 0) : fd_(::socket(AF_INET, type | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        socklen_t length = sizeof address;
        held_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr *>(&address), length) == 0 &&
                (type != SOCK_STREAM || ::listen(fd_, 4) == 0) &&
                ::getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &length) == 0;
        port_ = ntohs(address.sin_port);
    }
    ~HeldPort()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    HeldPort(const HeldPort &) = delete;
    HeldPort &operator=(const HeldPort &) = delete;

    bool held() const { return held_; }
    std::uint16_t port() const { return port_; }

private:
    int fd_;
    bool held_ = false;
    std::uint16_t port_ = 0;
};

sockaddr_un localAddress(const std::string &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    return address;
}

/// A local stream socket bound at `path`, listening or not; -1 when it cannot be made.
int localSocket(const std::string &path, bool listening)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = localAddress(path);
    if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0 &&
        (!listening || ::listen(fd, 4) == 0))
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

/// Whether something accepts connections at `path`.
bool listenedOn(const std::string &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = localAddress(path);
    const bool connected = fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return connected;
}

std::string fileText(const std::string &path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

enum class There
{
    Nothing,
    File,        // a user's file
    Folder,      // an empty folder
    StaleSocket, // a socket file nobody listens on, left by a program that ended
    LiveSocket   // a socket someone listens on
};

/// One run of the program with a socket path: `args` with "@" for the path and "%" for another
/// spelling of it. `errors` is its standard error stream whole when empty or ending with a line break, else
/// the start of its only line (the system's error text follows).
struct SocketPathRow
{
    There there;
    std::vector<std::string> args;
    int exitCode;
    std::string errors;
};

std::string withPath(std::string text, const std::string &path)
{
    const std::string spelling = "/tmp/." + path.substr(4); // path is /tmp/...
    for (auto at = text.find_first_of("@%"); at != std::string::npos; at = text.find_first_of("@%", at)) {
        const std::string &by = text[at] == '@' ? path : spelling;
        text.replace(at, 1, by);
        at += by.size();
    }
    return text;
}

/// Checks a run's end: its code, and its one line on the standard error stream (see SocketPathRow).
void expectEnded(const support::Finished &finished, int exitCode, const std::string &errors)
{
    EXPECT_TRUE(finished.exitedWith(exitCode)) << "status " << finished.status;
    if (errors.empty() || errors.back() == '\n') {
        EXPECT_EQ(finished.errors, errors);
    } else {
        EXPECT_EQ(finished.errors.rfind(errors, 0), 0u) << finished.errors;
        EXPECT_EQ(std::count(finished.errors.begin(), finished.errors.end(), '\n'), 1) << finished.errors;
    }
    if (exitCode == 0)
        EXPECT_EQ(finished.output.rfind("{\"rpc_port\":", 0), 0u) << finished.output;
    else
        EXPECT_EQ(finished.output, "") << "it bound its ports";
}

TEST(FakeProgramSocketPaths, OnlyAFreePathOrAStaleSocketIsTakenAndWhatItDidNotMakeIsLeftAsItIs)
{
    const std::string notes = "a user's notes\n";
    const std::string prefix = "fake_controller: ";
    const SocketPathRow rows[] = {
        {There::File, {"--rpc-socket", "@"}, 2, prefix + "--rpc-socket: '@' is a file, not a socket\n"},
        {There::File, {"--rpc-socket", "%"}, 2, prefix + "--rpc-socket: '%' is a file, not a socket\n"},
        {There::Folder, {"--rtde-socket", "@"}, 2, prefix + "--rtde-socket: '@' is a directory, not a socket\n"},
        {There::LiveSocket, {"--script-socket", "@"}, 2, prefix + "--script-socket: '@' is a socket something listens on\n"},
        {There::StaleSocket, {"--rpc-socket", "@"}, 0, ""},
        {There::StaleSocket, {"--rtde-socket", "@"}, 0, ""},
        {There::StaleSocket, {"--script-socket", "@"}, 0, ""},
        {There::Nothing, {"--script-socket", "@"}, 0, ""},
        // One path for two services, however spelt: the second would take the first one's place.
        {There::Nothing, {"--rpc-socket", "@", "--script-socket", "@"}, 2, prefix + "--script-socket: '@' is the path of --rpc-socket too\n"},
        {There::Nothing, {"--rtde-socket", "@", "--script-socket", "%"}, 2, prefix + "--script-socket: '%' is a socket something listens on\n"},
        {There::StaleSocket, {"--rpc-socket", "@", "--rtde-socket", "%"}, 2, prefix + "--rtde-socket: '%' is a socket something listens on\n"},
        {There::Nothing, {"--rpc-socket", "@/inside.sock"}, 2, prefix + "--rpc-socket: cannot bind '@/inside.sock': "},
        {There::File, {"--rpc-socket", "@/inside.sock"}, 2, prefix + "--rpc-socket: cannot bind '@/inside.sock': "},
    };
    for (const auto &row : rows) {
        const std::string path = support::tempPath("path", ".sock");
        std::vector<std::string> args;
        for (const auto &arg : row.args)
            args.push_back(withPath(arg, path));
        SCOPED_TRACE(::testing::PrintToString(args) + " with " + ::testing::PrintToString(static_cast<int>(row.there)));
        int listener = -1;
        switch (row.there) {
        case There::Nothing:
            break;
        case There::File:
            std::ofstream(path) << notes;
            break;
        case There::Folder:
            ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
            break;
        case There::StaleSocket:
            ASSERT_EQ(::close(localSocket(path, false)), 0);
            break;
        case There::LiveSocket:
            listener = localSocket(path, true);
            ASSERT_GE(listener, 0);
            break;
        }

        expectEnded(support::runProgram(OVRA_FAKE_CONTROLLER_EXE, args, 20s), row.exitCode, withPath(row.errors, path));

        struct stat info;
        const bool exists = ::lstat(path.c_str(), &info) == 0;
        switch (row.there) {
        case There::File:
            EXPECT_EQ(fileText(path), notes);
            break;
        case There::Folder:
            EXPECT_TRUE(exists && S_ISDIR(info.st_mode));
            break;
        case There::LiveSocket:
            EXPECT_TRUE(listenedOn(path)) << "the socket someone listens on is gone";
            ::close(listener);
            break;
        case There::Nothing:
        case There::StaleSocket:
            // What it bound it removed at its end, and nothing else was there.
            EXPECT_FALSE(exists) << "left at " << path;
            break;
        }
        ::rmdir(path.c_str());
        std::remove(path.c_str());
    }

    // While it runs, a stale socket's path is its own socket; a file put in that socket's place is
    // not its to remove at its end.
    const std::string path = support::tempPath("path", ".sock");
    ASSERT_EQ(::close(localSocket(path, false)), 0);
    {
        const support::FakeProgram program(OVRA_FAKE_CONTROLLER_EXE, {"--rtde-socket", path});
        EXPECT_TRUE(listenedOn(path));
        ASSERT_EQ(std::remove(path.c_str()), 0);
        std::ofstream(path) << notes;
    }
    EXPECT_EQ(fileText(path), notes);
    std::remove(path.c_str());
}

/// One option given a port the test holds: refused by its name and that port.
struct BusyPortRow
{
    const char *option;
    int type;         // SOCK_STREAM or SOCK_DGRAM
    int offset;       // the option's value is the held port less this
    const char *port; // how the refusal names the held port
};

TEST(FakeProgramBusyPorts, APortItCannotBindIsRefusedByItsOptionAndLeavesNothingBehind)
{
    const BusyPortRow rows[] = {
        {"--rpc-port", SOCK_STREAM, 0, "port"},
        {"--rtde-port", SOCK_STREAM, 0, "port"},
        {"--rtde-udp-port", SOCK_DGRAM, 0, "UDP port"},
        {"--script-port", SOCK_STREAM, 0, "port"},
        {"--legacy-port", SOCK_STREAM, 4, "port"},  // its JSON-RPC port, P + 4
        {"--legacy-port", SOCK_STREAM, 10, "port"}, // its real-time port, P + 10
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.option) + " " + std::to_string(row.offset));
        // The legacy base port's real-time port, P + 10, is bound first: for P + 4 it must be free.
        std::unique_ptr<HeldPort> held;
        for (int tries = 0; tries < 100 && !held; ++tries) {
            held = std::make_unique<HeldPort>(row.type);
            const int realtime = held->port() - row.offset + 10;
            if (!held->held() || realtime > 65535 ||
                (realtime != held->port() && !HeldPort(SOCK_STREAM, static_cast<std::uint16_t>(realtime)).held()))
                held.reset();
        }
        ASSERT_TRUE(held);
        // Every socket path and the log are made before the last port is bound, or would be after.
        const std::vector<std::string> made = {support::tempPath("busy", ".sock"), support::tempPath("busy", ".sock"),
                                               support::tempPath("busy", ".sock"), support::tempPath("busy", ".log")};
        const auto finished = support::runProgram(
            OVRA_FAKE_CONTROLLER_EXE,
            {row.option, std::to_string(held->port() - row.offset), "--rpc-socket", made[0], "--rtde-socket", made[1],
             "--script-socket", made[2], "--log", made[3]},
            20s);
        expectEnded(finished, 2,
                    std::string("fake_controller: ") + row.option + ": cannot bind " + row.port + " " +
                        std::to_string(held->port()) + ": ");
        for (const auto &path : made) {
            EXPECT_NE(::access(path.c_str(), F_OK), 0) << "left at " << path;
            std::remove(path.c_str());
        }
    }
}

} // namespace
} // namespace fake_program_command_line_test
} // namespace wire
