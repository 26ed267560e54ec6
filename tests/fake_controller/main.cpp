// The fake controller as a program: serves the controller's services on loopback (and optionally
// local sockets) until it receives SIGTERM/SIGINT or, when its standard input is a pipe, until
// that pipe closes. Its options are kUsage (program_options.cpp), which --help (or -h) prints; an
// option given twice takes its last value. It checks its options and its scenario file whole, then
// binds every service, then opens its log and prints its ports. What it cannot take is refused
// with one line on the standard error stream naming the option (and the port, path or scenario
// key), and the exit code 2: an unknown option, an option without its value, a value it cannot
// take (an empty file path, one socket path for two options), a scenario value of the wrong kind
// or range, a socket path that holds anything but a stale socket, a port or path it cannot bind.
// A refusal leaves nothing bound and nothing made: what was bound is closed, no log is created.
//
// A socket path is taken when nothing is there, or when a stale socket is (a socket file nobody
// listens on, left by a program that ended), which it replaces. A file, a directory or a socket
// something listens on (another service's of the same program too) is refused and left as it is.
// At its end the program removes the sockets it made and nothing else (not a file put in their
// place).
//
// Ports of 0 (the default) take any free port. Prints the bound ports as one JSON line, e.g.
// {"rpc_port":40123,"rtde_port":40124,"rtde_udp_port":40125,"script_port":40126}. With
// --legacy-port P the legacy service's controller also runs: JSON-RPC on P + 4 and real-time TCP
// on P + 10, always with the simulated robot and the answers of legacy_control.h,
// legacy_kinematics.h and legacy_motion.h (0: any P for which both are free; the line then holds
// "legacy_port" too). The scenario file is a JSON object; every key is optional:
//   {"rpc": {"methods": {"rob1.RobotState.getJointPositions": {"result": [0,0,0,0,0,0]},
//                        "rob1.MotionControl.moveJoint": {"error": {"code": -32000, "message": "m"}},
//                        "SystemInfo.getControlSystemTime": {"result": 5, "delay_ms": 20},
//                        "SystemInfo.getControlSoftwareBuildDate": {"payload": "not JSON"},
//                        "rob1.MotionControl.getExecId": {"sequence": [{"result": 7}, {"result": 7}],
//                                                         "result": -1}}},
//    "rtde": {"greeting_text": "...", "auto_stream": true,
//             "streams": [{"channel": 0, "hz": 500, "count": 0}]},
//    "script": {"answer_assignments": true}}
// A key it does not know (a misspelt "rcp") and a value of the wrong kind or range refuse the file.
// A method's answer holds at most one of "result" (any value; none of the three: a null result),
// "error" (an object of "code", a whole number from -2^31 to 2^31 - 1, "message", a text, and
// optionally "data", any value) and "payload" (a text, sent verbatim as its reply frame's text).
// "delay_ms" (0 to 86,400,000) holds the reply back that many milliseconds, and "piece_bytes" (0,
// the default: in one write, up to 2^32 - 1) writes it that many bytes at a time with "gap_ms" (0
// to 86,400,000, default 2) after each piece; whatever they say, a reply waits for its client
// within limits.h's bound (one longer than it is dropped). A "sequence", an array of one or more
// such answers, answers the next calls in order; then the entry's own answer holds, if it has a
// result, error or payload (its timing keys need one), else the method is answered as if the file
// did not name it. Each of "streams" is one stream per channel (0 to 99, default 0) at "hz" (a
// frequency a client could announce: 1e-9 to 10,000, default 500) from the program's start to
// every connection of each real-time service (over UDP: the address of the latest datagram),
// record n being [channel, n]; "count" is how many records it sends in all (0, the default:
// without end). "greeting_text" (a text) replaces the greeting. RTDE output topics a client
// announces are streamed at their frequency unless "auto_stream" (true or false) is false. Scripts
// that assign variables ("x = 5") are answered with "updateVariable" events, and error("...") with
// an "error" event, unless "answer_assignments" (true or false) is false. Everything received is
// appended to the log file as it arrives, one JSON object per line (in memory each service keeps
// only the latest of it, so a session of any length runs in the same memory):
//   {"service":"rpc","payload":"..."}  {"service":"rtde","payload":[channel, ...]}
//   {"service":"script","payload":"..."}
// With --robots, a simulated controller with those robots answers (robot_model.h): joint moves,
// state, I/O, registers and real-time fields follow one another. Scenario methods still win.
// No client ends the program or makes it grow without bound: limits.h has the bounds, and the
// services write what they refuse or drop to the standard error stream (notice.h).

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "fake_controller/fake_controller.h"
#include "fake_controller/free_memory.h"
#include "fake_controller/legacy_control.h"
#include "fake_controller/legacy_controller.h"
#include "fake_controller/legacy_kinematics.h"
#include "fake_controller/legacy_motion.h"
#include "fake_controller/limits.h"
#include "fake_controller/program_options.h"
#include "fake_controller/robot_model.h"
#include "fake_controller/scenario_file.h"

namespace {

using namespace fake::program;

// What each service keeps in memory of what it received: the program may run for days.
const fake::History kHistory = fake::History::window(fake::limits::kKeptMessages, fake::limits::kKeptBytes,
                                                     fake::limits::kKeptMessageBytes);

volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }

// Appends one JSON line per received message once opened; shared by the services' threads.
class ReceiveLog
{
public:
    void open(const std::string &path)
    {
        if (path.empty())
            return;
        std::lock_guard<std::mutex> lock(mutex_);
        out_.open(path, std::ios::app);
        if (!out_.is_open())
            throw refused("--log", "cannot open '" + path + "' to append to it");
    }
    void write(const char *service, const fake::json &payload)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!out_.is_open())
            return;
        out_ << fake::json{{"service", service}, {"payload", payload}}.dump(
                    -1, ' ', false, fake::json::error_handler_t::replace)
             << std::endl;
    }

private:
    std::mutex mutex_;
    std::ofstream out_;
};

// Makes what `option` binds; a failure (a busy port, a path it may not take) is refused by the
// option's name. What was bound before is closed, and its sockets removed, as main() unwinds.
template <class Make>
auto boundFor(const char *option, Make make) -> decltype(make())
{
    try {
        return make();
    } catch (const std::exception &e) {
        throw refused(option, e.what());
    }
}

// A parent that holds our standard input as a pipe ends us by closing it (even if it dies).
bool stdinClosed()
{
    struct stat info;
    if (::fstat(0, &info) != 0 || !S_ISFIFO(info.st_mode))
        return false;
    pollfd p{0, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0)
        return false;
    char buffer[256];
    return ::read(0, buffer, sizeof buffer) <= 0;
}

} // namespace

int main(int argc, char **argv)
{
    try {
        const Options options = parse(argc, argv);
        if (options.help) {
            std::cout << kUsage << std::flush;
            return 0;
        }
        const Scenario scenario = loadScenario(options.scenario);
        ReceiveLog log; // opened once everything is bound: a refusal leaves no file behind
        std::signal(SIGTERM, onSignal);
        std::signal(SIGINT, onSignal);
        std::signal(SIGPIPE, SIG_IGN);

        // Declared ahead of the services, whose handlers call it, so that it outlives them.
        std::unique_ptr<fake::RobotModel> model;
        if (!options.robots.empty())
            model = std::make_unique<fake::RobotModel>(options.robots);

        std::vector<std::unique_ptr<fake::RpcService>> rpc;
        rpc.push_back(boundFor("--rpc-port", [&] {
            return std::make_unique<fake::RpcService>(fake::ListenAt::tcp(options.rpcPort));
        }));
        if (!options.rpcSocket.empty())
            rpc.push_back(boundFor("--rpc-socket", [&] {
                return std::make_unique<fake::RpcService>(fake::ListenAt::local(options.rpcSocket));
            }));
        for (auto &service : rpc) {
            service->keepHistory(kHistory);
            service->onRequest([&log](const fake::RpcRequest &r) { log.write("rpc", r.payload); });
            if (model)
                model->install(*service);
            applyMethods(*service, scenario);
        }

        using fake::RtdeService;
        std::vector<std::unique_ptr<RtdeService>> rtde;
        rtde.push_back(boundFor("--rtde-port", [&] {
            return std::make_unique<RtdeService>(RtdeService::Transport::Tcp, options.rtdePort);
        }));
        rtde.push_back(boundFor("--rtde-udp-port", [&] {
            return std::make_unique<RtdeService>(RtdeService::Transport::Udp, options.rtdeUdpPort);
        }));
        if (!options.rtdeSocket.empty())
            rtde.push_back(boundFor("--rtde-socket", [&] {
                return std::make_unique<RtdeService>(RtdeService::Transport::Local, 0, options.rtdeSocket);
            }));
        for (auto &service : rtde) {
            service->keepHistory(kHistory);
            service->onRecord([&log, &model](const fake::RtdeRecord &r) {
                log.write("rtde", r.value.is_discarded() ? fake::json(r.payload) : r.value);
                if (model)
                    model->inputRecord(r.value);
            });
            if (model)
                service->setFieldSource(
                    [&model](const std::string &name) { return model->outputField(name); });
            service->setAutoStream(scenario.autoStream);
            if (scenario.greeting)
                service->setGreeting(*scenario.greeting);
            for (const auto &stream : scenario.streams)
                service->startStream(stream);
        }

        std::vector<std::unique_ptr<fake::ScriptService>> script;
        script.push_back(boundFor("--script-port", [&] {
            return std::make_unique<fake::ScriptService>(fake::ListenAt::tcp(options.scriptPort));
        }));
        if (!options.scriptSocket.empty())
            script.push_back(boundFor("--script-socket", [&] {
                return std::make_unique<fake::ScriptService>(fake::ListenAt::local(options.scriptSocket));
            }));
        for (auto &service : script) {
            service->keepHistory(kHistory);
            service->onReceive([&log](const std::string &text) { log.write("script", text); });
            if (scenario.answerAssignments)
                service->answerAssignments();
        }

        std::unique_ptr<fake::LegacyController> legacy;
        std::unique_ptr<fake::LegacyControlAnswers> legacyAnswers; // control, IO and safety calls
        std::unique_ptr<fake::LegacyKinematics> legacyKinematics;  // kinematics and conversions
        std::unique_ptr<fake::LegacyMotionAnswers> legacyMotion;   // motion commands
        if (options.legacyPort >= 0) {
            fake::LegacyController::Options legacyOptions;
            legacyOptions.basePort = static_cast<std::uint16_t>(options.legacyPort);
            if (!options.robots.empty())
                legacyOptions.robots = options.robots;
            legacyOptions.autoStream = scenario.autoStream;
            legacy = boundFor("--legacy-port",
                              [&] { return std::make_unique<fake::LegacyController>(legacyOptions); });
            legacyAnswers = std::make_unique<fake::LegacyControlAnswers>(
                legacy->rpc(), fake::LegacyBoard{}, fake::LegacyStatus{}, legacy->model().robots().front());
            legacyKinematics = std::make_unique<fake::LegacyKinematics>(*legacy);
            legacyMotion = std::make_unique<fake::LegacyMotionAnswers>(*legacy, legacyKinematics.get());
            legacy->rpc().keepHistory(kHistory);
            legacy->rtde().keepHistory(kHistory);
            legacy->rpc().onRequest([&log](const fake::RpcRequest &r) { log.write("rpc", r.payload); });
            legacy->rtde().onRecord([&log, &legacy](const fake::RtdeRecord &r) {
                log.write("rtde", r.value.is_discarded() ? fake::json(r.payload) : r.value);
                legacy->model().inputRecord(r.value);
            });
            applyMethods(legacy->rpc(), scenario);
        }

        log.open(options.log);
        fake::json ports = {{"rpc_port", rpc.front()->port()},
                            {"rtde_port", rtde[0]->port()},
                            {"rtde_udp_port", rtde[1]->port()},
                            {"script_port", script[0]->port()}};
        if (legacy)
            ports["legacy_port"] = legacy->basePort();
        std::cout << ports.dump() << std::endl;

        fake::FreeMemory freeMemory;
        for (int tick = 1; !stopRequested && !stdinClosed(); ++tick) {
            ::usleep(20000);
            if (tick % 50 == 0)
                freeMemory.giveBack(); // every second
        }
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "fake_controller: %s\n", e.what());
        return 2;
    }
}
