// The fake controller as a program: serves the controller's services on loopback (and optionally
// local sockets) until it receives SIGTERM/SIGINT or, when its standard input is a pipe, until
// that pipe closes. Its options are kUsage below, which --help (or -h) prints; an unknown option,
// an option without its value or a value it cannot take is refused with one line on the standard
// error stream and the exit code 2, before anything is bound.
//
// Ports of 0 (the default) take any free port. Prints the bound ports as one JSON line, e.g.
// {"rpc_port":40123,"rtde_port":40124,"rtde_udp_port":40125,"script_port":40126}. With
// --legacy-port P the legacy service's controller also runs: JSON-RPC on P + 4 and real-time TCP
// on P + 10, always with the simulated robot and the answers of legacy_control.h,
// legacy_kinematics.h and legacy_motion.h (0: any P for which both are free; the line then holds
// "legacy_port" too). The scenario file is JSON:
//   {"rpc": {"methods": {"rob1.RobotState.getJointPositions": {"result": [0,0,0,0,0,0]},
//                        "rob1.MotionControl.moveJoint": {"error": {"code": -32000, "message": "m"}},
//                        "SystemInfo.getControlSystemTime": {"result": 5, "delay_ms": 20},
//                        "SystemInfo.getControlSoftwareBuildDate": {"payload": "not JSON"},
//                        "rob1.MotionControl.getExecId": {"sequence": [{"result": 7}, {"result": 7}],
//                                                         "result": -1}}},
//    "rtde": {"greeting_text": "...", "auto_stream": true,
//             "streams": [{"channel": 0, "hz": 500, "count": 0}]},
//    "script": {"answer_assignments": true}}
// A method's "payload" is sent verbatim as its reply frame's text; "delay_ms" holds its reply
// back that many milliseconds, and "piece_bytes" (with "gap_ms", default 2) writes it that many
// bytes at a time; whatever they say, a reply waits for its client within limits.h's bound (one
// longer than it is dropped). A "sequence" answers the next calls in order, then the entry's own
// answer (if any) holds. A scenario value of the wrong kind (a text for a number, a negative
// delay, a stream frequency a client could not announce) refuses the file. RTDE output topics a
// client announces are streamed at their frequency unless "auto_stream" is false. Scripts that
// assign variables ("x = 5") are answered with "updateVariable" events, and error("...") with an
// "error" event, unless "answer_assignments" is false. Everything received is appended to the log file as
// it arrives, one JSON object per line (in memory each service keeps only the latest of it, so a
// session of any length runs in the same memory):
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
#include "fake_controller/legacy_control.h"
#include "fake_controller/legacy_controller.h"
#include "fake_controller/legacy_kinematics.h"
#include "fake_controller/legacy_motion.h"
#include "fake_controller/limits.h"
#include "fake_controller/robot_model.h"

namespace {

// What each service keeps in memory of what it received: the program may run for days.
const fake::History kHistory = fake::History::window(fake::limits::kKeptMessages, fake::limits::kKeptBytes,
                                                     fake::limits::kKeptMessageBytes);

volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }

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
                   also serve the service on a local socket at PATH
  --legacy-port P  also run the legacy controller: JSON-RPC on P + 4, real-time on P + 10
                   (P from 0 to 65525; 0: any P for which both are free)
  --scenario FILE  scripted answers, delays, pieces and streams (JSON, described at the top of
                   tests/fake_controller/main.cpp)
  --log FILE       append everything received to FILE, one JSON object per line
  --robots NAMES   answer as a simulated controller with these robots (comma-separated)
  -h, --help       print this and exit
)";

/// An option's value the program cannot take: refused before anything is bound.
std::runtime_error refused(const std::string &option, const std::string &why)
{
    return std::runtime_error(option + ": " + why);
}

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
    const std::size_t longest = sizeof(sockaddr_un::sun_path) - 1;
    if (text.empty() || text.size() > longest)
        throw refused(option,
                      "'" + text + "' is not a socket path of 1 to " + std::to_string(longest) + " bytes");
    return text;
}

std::vector<std::string> namesOf(const std::string &option, const std::string &text)
{
    std::vector<std::string> names;
    std::string::size_type from = 0;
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

Options parse(int argc, char **argv)
{
    using Take = std::function<void(Options &, const std::string &option, const std::string &value)>;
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
             o.legacyPort = portOf(option, value, 65535 - fake::LegacyController::kRtdeOffset);
         }},
        {"--scenario", [](Options &o, const std::string &, const std::string &value) { o.scenario = value; }},
        {"--log", [](Options &o, const std::string &, const std::string &value) { o.log = value; }},
        {"--robots", [](Options &o, const std::string &option,
                        const std::string &value) { o.robots = namesOf(option, value); }},
    };
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            o.help = true;
            return o;
        }
        const auto take = takes.find(option);
        if (take == takes.end())
            throw std::runtime_error("unknown option '" + option + "' (--help lists them)");
        if (i + 1 == argc)
            throw refused(option, "needs a value");
        take->second(o, option, argv[++i]);
    }
    return o;
}

// What a scenario file says, read whole before anything is bound.
struct Scenario
{
    struct Method
    {
        std::string name;
        std::vector<fake::RpcReply> sequence;
        std::optional<fake::RpcReply> answer;
    };
    std::vector<Method> methods;
    bool autoStream = true;
    std::optional<std::string> greeting;
    std::vector<fake::RtdeStream> streams;
    bool answerAssignments = true;
};

// `entry[key]` as a whole number from 0 to `highest` (`fallback` when absent).
std::uint64_t wholeNumber(const fake::json &entry, const char *key, std::uint64_t fallback,
                          std::uint64_t highest, const std::string &where)
{
    const auto found = entry.find(key);
    if (found == entry.end())
        return fallback;
    if (!found->is_number_unsigned() || found->get<std::uint64_t>() > highest)
        throw std::runtime_error(where + "." + key + " is not a whole number from 0 to " +
                                 std::to_string(highest));
    return found->get<std::uint64_t>();
}

fake::RpcReply replyFrom(const fake::json &entry, const std::string &where)
{
    if (!entry.is_object())
        throw std::runtime_error(where + " is not an object");
    fake::RpcReply reply =
        entry.contains("payload") ? fake::RpcReply::raw(entry["payload"].get<std::string>())
        : entry.contains("error") ? fake::RpcReply::withErrorObject(entry["error"])
                                  : fake::RpcReply::withResult(entry.value("result", fake::json()));
    constexpr std::uint64_t kDay = 24 * 3600 * 1000; // milliseconds
    reply.delay = std::chrono::milliseconds(wholeNumber(entry, "delay_ms", 0, kDay, where));
    reply.piece = wholeNumber(entry, "piece_bytes", 0, std::numeric_limits<std::uint32_t>::max(), where);
    reply.gap = std::chrono::milliseconds(wholeNumber(entry, "gap_ms", 2, kDay, where));
    return reply;
}

Scenario scenarioOf(const fake::json &file)
{
    Scenario scenario;
    const fake::json methods = file.value("rpc", fake::json::object()).value("methods", fake::json::object());
    for (const auto &method : methods.items()) {
        const std::string where = "rpc.methods." + method.key();
        const fake::json &entry = method.value();
        Scenario::Method answers{method.key(), {}, {}};
        const fake::json sequence = entry.value("sequence", fake::json::array());
        for (std::size_t i = 0; i < sequence.size(); ++i)
            answers.sequence.push_back(replyFrom(sequence.at(i), where + ".sequence." + std::to_string(i)));
        if (!entry.contains("sequence") || entry.contains("result") || entry.contains("error") ||
            entry.contains("payload"))
            answers.answer = replyFrom(entry, where);
        scenario.methods.push_back(std::move(answers));
    }
    const fake::json rtde = file.value("rtde", fake::json::object());
    scenario.autoStream = rtde.value("auto_stream", true);
    if (rtde.contains("greeting_text"))
        scenario.greeting = rtde["greeting_text"].get<std::string>();
    const fake::json streams = rtde.value("streams", fake::json::array());
    for (std::size_t i = 0; i < streams.size(); ++i) {
        const std::string where = "rtde.streams." + std::to_string(i);
        fake::RtdeStream stream;
        stream.channel = streams.at(i).value("channel", 0);
        stream.hz = streams.at(i).value("hz", 500.0);
        if (!(stream.hz >= fake::limits::kLowestStreamHz && stream.hz <= fake::limits::kStreamHz)) {
            std::ostringstream range;
            range << fake::limits::kLowestStreamHz << " to " << fake::limits::kStreamHz;
            throw std::runtime_error(where + ".hz is not from " + range.str());
        }
        stream.count =
            wholeNumber(streams.at(i), "count", 0, std::numeric_limits<std::uint64_t>::max(), where);
        scenario.streams.push_back(stream);
    }
    scenario.answerAssignments = file.value("script", fake::json::object()).value("answer_assignments", true);
    return scenario;
}

// The scenario file at `path` (none: the defaults); refused whole when it cannot be read or holds
// a value of the wrong kind.
Scenario loadScenario(const std::string &path)
{
    if (path.empty())
        return {};
    std::ifstream in(path);
    if (!in)
        throw refused("--scenario", "cannot read '" + path + "'");
    try {
        return scenarioOf(fake::json::parse(in));
    } catch (const fake::json::exception &e) {
        throw refused("--scenario", "'" + path + "': " + e.what());
    } catch (const std::runtime_error &e) {
        throw refused("--scenario", "'" + path + "': " + e.what());
    }
}

// Installs the scenario's answers on `service`.
void applyMethods(fake::RpcService &service, const Scenario &scenario)
{
    for (const auto &method : scenario.methods) {
        for (const auto &step : method.sequence)
            service.once(method.name, step);
        if (method.answer)
            service.on(method.name, *method.answer);
    }
}

// Appends one JSON line per received message; shared by the services' threads.
class ReceiveLog
{
public:
    explicit ReceiveLog(const std::string &path)
    {
        if (path.empty())
            return;
        out_.open(path, std::ios::app);
        if (!out_.is_open())
            throw refused("--log", "cannot open '" + path + "' to append to it");
    }
    void write(const char *service, const fake::json &payload)
    {
        if (!out_.is_open())
            return;
        std::lock_guard<std::mutex> lock(mutex_);
        out_ << fake::json{{"service", service}, {"payload", payload}}.dump(
                    -1, ' ', false, fake::json::error_handler_t::replace)
             << std::endl;
    }

private:
    std::mutex mutex_;
    std::ofstream out_;
};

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
        ReceiveLog log(options.log);
        std::signal(SIGTERM, onSignal);
        std::signal(SIGINT, onSignal);
        std::signal(SIGPIPE, SIG_IGN);

        // Declared ahead of the services, whose handlers call it, so that it outlives them.
        std::unique_ptr<fake::RobotModel> model;
        if (!options.robots.empty())
            model = std::make_unique<fake::RobotModel>(options.robots);

        std::vector<std::unique_ptr<fake::RpcService>> rpc;
        rpc.push_back(std::make_unique<fake::RpcService>(fake::ListenAt::tcp(options.rpcPort)));
        if (!options.rpcSocket.empty())
            rpc.push_back(std::make_unique<fake::RpcService>(fake::ListenAt::local(options.rpcSocket)));
        for (auto &service : rpc) {
            service->keepHistory(kHistory);
            service->onRequest([&log](const fake::RpcRequest &r) { log.write("rpc", r.payload); });
            if (model)
                model->install(*service);
            applyMethods(*service, scenario);
        }

        using fake::RtdeService;
        std::vector<std::unique_ptr<RtdeService>> rtde;
        rtde.push_back(std::make_unique<RtdeService>(RtdeService::Transport::Tcp, options.rtdePort));
        rtde.push_back(std::make_unique<RtdeService>(RtdeService::Transport::Udp, options.rtdeUdpPort));
        if (!options.rtdeSocket.empty())
            rtde.push_back(
                std::make_unique<RtdeService>(RtdeService::Transport::Local, 0, options.rtdeSocket));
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
        script.push_back(std::make_unique<fake::ScriptService>(fake::ListenAt::tcp(options.scriptPort)));
        if (!options.scriptSocket.empty())
            script.push_back(
                std::make_unique<fake::ScriptService>(fake::ListenAt::local(options.scriptSocket)));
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
            legacy = std::make_unique<fake::LegacyController>(legacyOptions);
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

        fake::json ports = {{"rpc_port", rpc.front()->port()},
                            {"rtde_port", rtde[0]->port()},
                            {"rtde_udp_port", rtde[1]->port()},
                            {"script_port", script[0]->port()}};
        if (legacy)
            ports["legacy_port"] = legacy->basePort();
        std::cout << ports.dump() << std::endl;

        while (!stopRequested && !stdinClosed())
            ::usleep(20000);
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "fake_controller: %s\n", e.what());
        return 2;
    }
}
