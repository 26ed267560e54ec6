// The fake controller program under careless and hostile clients, as a user runs it (a process of
// its own, over real sockets): each bad message gets its service's error answer, is dropped with
// a notice, or closes its own connection, and a normal call from another client succeeds after
// it. Clients that flood it and do not read, or leave topics behind, leave it within its memory
// bounds and idle once they have gone, by its own figures in /proc.

#include <gtest/gtest.h>

#include <dirent.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "fake_controller/fake_controller.h"
#include "fake_controller/legacy_controller.h"
#include "fake_controller/limits.h"
#include "support/fake_exchanges.h"
#include "support/fake_program.h"
#include "support/plain_client.h"
#include "support/text_file.h"
#include "support/wait.h"

namespace wire {
namespace fake_program_clients_test {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;
using support::FakeProgram;
using support::waitUntil;

/// Whether the program runs with a sanitizer's runtime, whose allocator keeps its own books: its
/// memory is not measured then.
constexpr bool kSanitized = OVRA_FAKE_CONTROLLER_SANITIZED;

/// How much the program's peak resident memory may grow in one row, and the CPU share it may take
/// once the client has gone: generous, yet far below what an unbounded queue or a stream left
/// running takes.
constexpr double kGrowthMiB = 48;
constexpr double kIdleShare = 0.15;
constexpr std::chrono::milliseconds kIdleWindow{500};

using Client = support::PlainClient;

/// A plain real-time client on loopback UDP: its own address, the datagrams it is sent.
class UdpClient
{
public:
    explicit UdpClient(int port) : port_(port)
    {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<const sockaddr *>(&at), sizeof at);
    }
    ~UdpClient() { close(); }
    UdpClient(const UdpClient &) = delete;
    UdpClient &operator=(const UdpClient &) = delete;

    /// Closes its socket: the system refuses what is sent to its port from then on.
    void close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

    bool send(const std::string &bytes)
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(port_));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr *>(&to), sizeof to) ==
               static_cast<ssize_t>(bytes.size());
    }

    /// Receives datagrams until `enough` holds for those received, or `timeout` passes (with no
    /// time-out: those that have come); returns them.
    std::vector<std::string> receive(std::chrono::milliseconds timeout,
                                     const std::function<bool(const std::vector<std::string> &)> &enough = {})
    {
        std::vector<std::string> datagrams;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        char buffer[65536];
        do {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(std::max<long>(0, std::min<long>(left.count(), 100)))) <= 0)
                continue;
            for (ssize_t n; (n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT)) >= 0;)
                datagrams.emplace_back(buffer, static_cast<std::size_t>(n));
        } while ((!enough || !enough(datagrams)) && std::chrono::steady_clock::now() < deadline);
        return datagrams;
    }

    /// Asks for the greeting and waits for it.
    bool greeted()
    {
        send("__getInputOutputMap");
        const auto datagrams = receive(10s, [](const std::vector<std::string> &got) {
            return !got.empty() && got.back().find("\n\n") != std::string::npos;
        });
        return !datagrams.empty() && datagrams.back().find("\n\n") != std::string::npos;
    }

private:
    int port_;
    int fd_ = -1;
};

/// The records of `channel` among `datagrams` (each datagram holds whole frames).
std::size_t recordsOf(int channel, const std::vector<std::string> &datagrams)
{
    std::size_t count = 0;
    for (std::string rest : datagrams) {
        std::string payload;
        char kind = 0;
        while (fake::takeFrame(rest, payload, kind)) {
            const json record = json::from_cbor(payload, true, false);
            count += record.is_array() && !record.empty() && record[0] == channel ? 1 : 0;
        }
    }
    return count;
}

std::string request(const json &id, const json &method, const std::string &paramsText = "")
{
    return R"({"id":)" + id.dump() + R"(,"jsonrpc":"2.0","method":)" + method.dump() +
           (paramsText.empty() ? "" : R"(,"params":)" + paramsText) + "}";
}

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

/// An announcement of an output topic, encoded as a client sends it.
std::string announcement(const json &recipe) { return fake::RtdeService::encode({100, recipe}); }

json outputTopic(const json &chanel, const json &frequency, const json &segments = {"timestamp"})
{
    return {{"chanel", chanel}, {"frequency", frequency}, {"segments", segments}, {"to_server", false}, {"trigger", 0}};
}

/// The ports of the program's services.
struct Ports
{
    int rpc, rtde, script, legacyRpc, legacyRtde;

    explicit Ports(const FakeProgram &program)
        : rpc(program.port("rpc_port")), rtde(program.port("rtde_port")), script(program.port("script_port")),
          legacyRpc(program.port("legacy_port") + fake::LegacyController::kRpcOffset),
          legacyRtde(program.port("legacy_port") + fake::LegacyController::kRtdeOffset)
    {
    }
};

std::vector<std::string> withOptions(std::vector<std::string> options, const std::vector<std::string> &more)
{
    options.insert(options.end(), more.begin(), more.end());
    return options;
}

/// The program with every service and a simulated robot.
class Program
{
public:
    /// `more`: options beside those.
    explicit Program(const std::vector<std::string> &more = {})
        : program(OVRA_FAKE_CONTROLLER_EXE, withOptions({"--robots", "rob1", "--legacy-port", "0"}, more)),
          ports(program)
    {
    }

    /// A normal call of every service from a client of its own succeeds.
    void expectServing()
    {
        ASSERT_TRUE(program.running()) << program.errors();
        for (const int port : {ports.rpc, ports.legacyRpc}) {
            Client client(port);
            EXPECT_TRUE(support::versionAnswered(client)) << "port " << port;
        }
        for (const int port : {ports.rtde, ports.legacyRtde}) {
            Client client(port);
            EXPECT_TRUE(client.greeted()) << "port " << port;
        }
        Client script(ports.script);
        EXPECT_TRUE(support::assignmentAnswered(script));
    }

    /// A fresh UDP client gets the real-time greeting.
    void expectUdpServing()
    {
        UdpClient client(program.port("rtde_udp_port"));
        EXPECT_TRUE(client.greeted());
    }

    /// Waits up to `timeout` for the program to write a notice holding `text`.
    bool noticed(const std::string &text, std::chrono::milliseconds timeout = 10s)
    {
        return waitUntil([&] { return program.errors().find(text) != std::string::npos; }, timeout);
    }

    /// Whether the program stays idle over a while: its CPU time grows by a small share of it.
    double cpuShareOverAWhile()
    {
        const double before = program.cpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(kIdleWindow);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return (program.cpuSeconds() - before) / wall;
    }

    FakeProgram program;
    Ports ports;
};

// ---- Item 1: messages that each used to end the program ----

enum class Service
{
    Rpc,
    LegacyRpc,
    Rtde,
    LegacyRtde,
    Script
};

const char *nameOf(Service service)
{
    switch (service) {
    case Service::Rpc:
        return "JSON-RPC";
    case Service::LegacyRpc:
        return "legacy JSON-RPC";
    case Service::Rtde:
        return "real-time";
    case Service::LegacyRtde:
        return "legacy real-time";
    case Service::Script:
        return "script";
    }
    return "";
}

struct BadMessage
{
    const char *what;
    Service service;
    std::string bytes;
    /// The answer: a JSON-RPC reply's text, a real-time record (JSON) or a script's events; empty:
    /// none, the program writes `notice` and, when `closes`, ends the connection.
    std::string answer;
    std::string notice;
    bool closes = false;
};

std::string invalidRequest(const json &id)
{
    return R"({"error":{"code":-32600,"message":"Invalid Request"},"id":)" + id.dump() + R"(,"jsonrpc":"2.0"})";
}

std::string refusedTopic(const std::string &why, const json &chanel = nullptr)
{
    json answer = {{"error", why}};
    if (!chanel.is_null())
        answer["chanel"] = chanel;
    return json::array({100, answer}).dump();
}

std::vector<BadMessage> badMessages()
{
    const std::string deepCbor = std::string(65000, '\x81') + '\x01'; // [[[...[1]...]]] in one kind-0 frame
    std::vector<BadMessage> rows;
    for (const json &method : {json(5), json::object(), json::array(), json(nullptr), json(true)})
        rows.push_back({"a method that is not a text", Service::Rpc, fake::frame(request("m", method)),
                        invalidRequest("m"), "refused a request: a method that is not a text"});
    rows.push_back({"an id nested 100,000 deep", Service::Rpc,
                    fake::frame(R"({"id":)" + nested(100000) + R"(,"jsonrpc":"2.0","method":"x"})"),
                    invalidRequest(nullptr), "refused a request: nested deeper than 64 levels"});
    rows.push_back({"params nested 100,000 deep", Service::LegacyRpc,
                    fake::frame(request(7, "SystemInfo.getInterfaceVersionCode", nested(100000))), invalidRequest(7),
                    "refused a request: nested deeper than 64 levels"});
    rows.push_back({"a pose of texts", Service::LegacyRpc,
                    fake::frame(request("w", "rob1.MotionControl.moveLine", R"({"pose":["a","b","c","d","e","f"]})")),
                    R"({"error":{"code":-32602,"message":"Invalid params"},"id":"w","jsonrpc":"2.0"})", ""});
    rows.push_back({"a frame header claiming 4 GiB", Service::Rpc, std::string("SOF\x01\xff\xff\xff\xff{", 9), "",
                    "rpc: a frame longer than 4194304 bytes: connection closed", true});
    for (const Service rtde : {Service::Rtde, Service::LegacyRtde}) {
        json recipe = outputTopic(3, 50.0);
        recipe["to_server"] = "yes";
        rows.push_back({"to_server that is a text", rtde, announcement(recipe),
                        refusedTopic("to_server is not a boolean", 3), "refused a topic: to_server is not a boolean"});
        // Passed over up to the frame, however much of a frame's or a ping's start it holds.
        rows.push_back({"garbage holding starts of frames and pings", rtde,
                        std::string("S_SO__pi\xff\0S__ping_SSO", 21) + std::string(100000, 'S') + "__" +
                            announcement(recipe),
                        refusedTopic("to_server is not a boolean", 3), "refused a topic: to_server is not a boolean"});
        rows.push_back({"a chanel that is a text", rtde, announcement(outputTopic("3", 50.0)),
                        refusedTopic("chanel is not an integer from 0 to 99"), "refused a topic: chanel"});
        rows.push_back({"a frequency that is a text", rtde, announcement(outputTopic(3, "fast")),
                        refusedTopic("frequency is not a number", 3), "refused a topic: frequency is not a number"});
        rows.push_back({"a record nested 65,000 deep", rtde, fake::frame(deepCbor, 0), "",
                        "dropped a record nested deeper than 64 levels"});
        rows.push_back({"a JSON record nested 32,000 deep", rtde, fake::frame(nested(32000), 0), "",
                        "dropped a record nested deeper than 64 levels"});
        rows.push_back({"a record nested 1,000,000 deep", rtde, fake::frame(std::string(1000000, '\x81') + '\x01', 1),
                        "", "rtde: a frame longer than 65535 bytes: connection closed", true});
    }
    // Each control character is written back as \u0001: an event longer than what may wait.
    rows.push_back({"an event longer than what may wait for a client", Service::Script,
                    "x = '" + std::string(fake::limits::kQueuedBytes / 6 + (64 << 10), '\x01') + "'\ny = 2" +
                        fake::kScriptEnd,
                    fake::scriptEvent({{"event", "updateVariable"}, {"name", "y"}, {"type", "number"}, {"value", 2}}),
                    "script: dropped an answer of"});
    rows.push_back({"a variable that holds invalid UTF-8", Service::Script,
                    std::string("x = \"\xff\"\ny = 2") + fake::kScriptEnd,
                    fake::scriptEvent({{"event", "updateVariable"}, {"name", "y"}, {"type", "number"}, {"value", 2}}),
                    "script: dropped an event whose text is not UTF-8"});
    return rows;
}

int portOf(const Ports &ports, Service service)
{
    switch (service) {
    case Service::Rpc:
        return ports.rpc;
    case Service::LegacyRpc:
        return ports.legacyRpc;
    case Service::Rtde:
        return ports.rtde;
    case Service::LegacyRtde:
        return ports.legacyRtde;
    case Service::Script:
        return ports.script;
    }
    return 0;
}

TEST(FakeProgramClients, EachBadMessageGetsItsAnswerOrIsDroppedAndTheProgramGoesOn)
{
    Program p;
    for (const auto &row : badMessages()) {
        SCOPED_TRACE(std::string(nameOf(row.service)) + ": " + row.what);
        Client client(portOf(p.ports, row.service));
        ASSERT_TRUE(client.connected());
        const bool realTime = row.service == Service::Rtde || row.service == Service::LegacyRtde;
        if (realTime) {
            ASSERT_TRUE(client.greeted());
        }
        client.send(row.bytes); // may fail part way once the program has closed the connection
        if (row.closes) {
            EXPECT_TRUE(client.endedByProgram());
        } else if (row.service == Service::Script) {
            EXPECT_EQ(client.readUntil([&](const std::string &bytes) { return bytes.size() >= row.answer.size(); }),
                      row.answer);
        } else if (!row.answer.empty()) {
            const std::string payload = client.frame();
            if (realTime) {
                const json record = json::from_cbor(payload, true, false);
                EXPECT_EQ(record.dump(), row.answer);
            } else {
                EXPECT_EQ(payload, row.answer);
            }
        }
        if (!row.notice.empty()) {
            EXPECT_TRUE(p.noticed(row.notice)) << p.program.errors();
        }
        p.expectServing();
    }
}

TEST(FakeProgramClients, ARequestOfTheLimitsDepthIsAnsweredAndOneLevelMoreRefused)
{
    // The request's own object is the first level: parameters nested 63 deep make 64 levels.
    Program p;
    Client client(p.ports.legacyRpc);
    ASSERT_TRUE(client.connected());
    const std::size_t within = fake::limits::kNesting - 1;
    for (const std::size_t depth : {within - 1, within, within + 1}) {
        SCOPED_TRACE("parameters nested " + std::to_string(depth) + " deep");
        ASSERT_TRUE(client.send(fake::frame(request(7, "SystemInfo.getInterfaceVersionCode", nested(depth)))));
        const json reply = json::parse(client.frame(), nullptr, false);
        if (depth <= within) {
            EXPECT_TRUE(reply.contains("result")) << reply.dump();
        } else {
            EXPECT_EQ(reply.dump(), invalidRequest(7));
        }
    }
    EXPECT_TRUE(p.noticed("refused a request: nested deeper than 64 levels")) << p.program.errors();
}

// ---- Item 2: clients that would grow the program without bound ----

/// A client of `port` that writes `bytes` over and over (up to `times`) without reading, from a
/// thread of its own, until the program stops reading it (`stopped` is noticed) or all is sent.
/// Returns once it has left.
void floodWithoutReading(Program &p, int port, const std::string &bytes, int times, const std::string &stopped)
{
    Client client(port, 64 << 10);
    ASSERT_TRUE(client.connected());
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < times && client.send(bytes); ++i) {
        }
        done = true;
    });
    const bool held = waitUntil([&] { return done || p.program.errors().find(stopped) != std::string::npos; }, 60s);
    client.shutdown();
    writer.join();
    EXPECT_TRUE(held);
    EXPECT_FALSE(done && p.program.errors().find(stopped) == std::string::npos)
        << "the program read everything it was sent: " << bytes.size() * static_cast<std::size_t>(times) << " bytes";
}

/// A real-time client that announces `recipes` and never reads what it is sent; returns once it
/// has left, after the program took every announcement (and wrote `whileThere`).
void announceAndLeave(Program &p, const std::vector<json> &recipes, const std::string &whileThere = "")
{
    Client client(p.ports.rtde, 64 << 10);
    ASSERT_TRUE(client.connected());
    std::string bytes;
    for (const auto &recipe : recipes)
        bytes += announcement(recipe);
    json last = outputTopic(0, 1.0);
    last["to_server"] = "last"; // refused, after all the others
    EXPECT_TRUE(client.send(bytes + announcement(last)));
    EXPECT_TRUE(p.noticed("refused a topic: to_server is not a boolean", 60s)) << p.program.errors();
    if (!whileThere.empty()) {
        EXPECT_TRUE(p.noticed(whileThere, 60s)) << p.program.errors();
    }
}

struct Flood
{
    const char *what;
    std::function<void(Program &)> client;
    /// A notice the program writes once the client has gone and its topics with it (or "").
    std::string afterwards;
    /// Whether it takes hundreds of megabytes to show its bound: it runs where memory is measured.
    bool heavy = false;
};

std::vector<Flood> floods()
{
    std::string lines; // about 12 bytes of events for each of its 6 bytes
    for (int i = 0; i < 50000; ++i)
        lines += "x = 1\n";
    std::vector<json> everyChannel;
    for (int chanel = 0; chanel < 2000; ++chanel)
        everyChannel.push_back(outputTopic(chanel, 500.0));
    std::vector<json> heaviest;
    for (int chanel = 0; chanel < fake::limits::kChannels; ++chanel)
        heaviest.push_back(outputTopic(chanel, fake::limits::kStreamHz, std::vector<std::string>(64, "R1_actual_q")));
    std::vector<json> inputTopics; // some 60 KB each
    for (int chanel = 0; chanel < 1000; ++chanel) {
        json topic = outputTopic(chanel, 500.0, std::vector<std::string>(500, std::string(119, 'n') + "_0"));
        topic["to_server"] = true;
        inputTopics.push_back(topic);
    }
    return {
        {"a frame header claiming 4 GiB, and 128 MiB after it",
         [](Program &p) {
             for (const int port : {p.ports.rpc, p.ports.rtde}) {
                 Client client(port);
                 const std::string body(1 << 20, 'x');
                 bool open = client.send(std::string("SOF\x01\xff\xff\xff\xff", 8));
                 for (int i = 0; i < 128 && open; ++i)
                     open = client.send(body);
                 EXPECT_FALSE(open) << "port " << port << ": the program took 128 MiB of one frame";
             }
         },
         ""},
        {"JSON-RPC requests pipelined and never read",
         [](Program &p) {
             std::string requests;
             for (int i = 0; i < 10000; ++i)
                 requests += fake::frame(request(i, "SystemInfo.getInterfaceVersionCode"));
             floodWithoutReading(p, p.ports.rpc, requests, 400, "rpc: not reading a client while");
         },
         "", true},
        {"scripts whose events are never read",
         [lines](Program &p) {
             floodWithoutReading(p, p.ports.script, lines + fake::kScriptEnd, 100, "script: not reading a client while");
         },
         "", true},
        {"a subscriber that never reads",
         [heaviest](Program &p) { announceAndLeave(p, heaviest, "64 MiB dropped"); },
         "rtde: a client left: its 100 topics ended", true},
        {"a frequency of Infinity",
         [](Program &p) {
             Client client(p.ports.rtde);
             ASSERT_TRUE(client.greeted());
             client.send(announcement(outputTopic(0, std::numeric_limits<double>::infinity())));
             const json answer = json::from_cbor(client.frame(), true, false);
             EXPECT_EQ(answer.dump(), refusedTopic("frequency is not from 1e-09 to 10000 hertz", 0));
         },
         ""},
        {"2,000 channels announced, then the client leaves",
         [everyChannel](Program &p) { announceAndLeave(p, everyChannel); },
         "rtde: a client left: its 100 topics ended"},
        {"input topics of 500 names on 1,000 channels",
         [inputTopics](Program &p) { announceAndLeave(p, inputTopics, "refused a topic: chanel is not an integer"); },
         "", true},
        {"named values with distinct keys of 1 MiB",
         [](Program &p) {
             Client client(p.ports.rpc);
             std::string key(1 << 20, 'k');
             const int calls = 100;
             for (int i = 0; i < calls; ++i) {
                 key.replace(0, 8, std::to_string(10000000 + i));
                 ASSERT_TRUE(client.send(fake::frame(
                     request(i, "RegisterControl.setInt32", json{{"key", key}, {"value", i}}.dump()))));
                 ASSERT_FALSE(client.frame().empty()) << "call " << i;
             }
         },
         "", true},
    };
}

TEST(FakeProgramClients, CarelessClientsLeaveItWithinItsBoundsAndIdle)
{
    for (const auto &flood : floods()) {
        SCOPED_TRACE(flood.what);
        if (flood.heavy && kSanitized)
            continue;
        Program p;
        p.expectServing();
        const double before = p.program.peakResidentMiB();
        flood.client(p);
        if (!flood.afterwards.empty()) {
            EXPECT_TRUE(p.noticed(flood.afterwards)) << p.program.errors();
        }
        if (!kSanitized) {
            EXPECT_LT(p.program.peakResidentMiB() - before, kGrowthMiB) << "MiB at the most, from " << before;
        }
        EXPECT_LT(p.cpuShareOverAWhile(), kIdleShare) << "of a core once the client has gone";
        p.expectServing();
    }
}

// ---- The limits at their boundaries, whatever the reads and whatever one request makes ----

std::string refusedScript()
{
    return fake::scriptEvent({{"event", "error"},
                              {"data", "script longer than " + std::to_string(fake::limits::kScriptBytes) + " bytes"},
                              {"traceback", ""}});
}

TEST(FakeProgramClients, ScriptsUpToTheLimitRunWhereverTheirTerminatorIsSplitAndOneByteMoreIsRefused)
{
    Program p;
    const std::string end = fake::kScriptEnd;
    int row = 0;
    for (const std::size_t size : {fake::limits::kScriptBytes - 1, fake::limits::kScriptBytes,
                                   fake::limits::kScriptBytes + 1}) {
        // The first write holds the script and the terminator's bytes before byte `split`, the
        // program reads it all, and the rest of the terminator comes in a read of its own.
        for (std::size_t split = 0; split < end.size(); ++split, ++row) {
            SCOPED_TRACE(std::to_string(size) + " bytes, the terminator split before its byte " +
                         std::to_string(split));
            const std::string first = "y = " + std::to_string(row) + "\n";
            const std::string script = first + std::string(size - first.size(), '-'); // one event
            Client client(p.ports.script);
            ASSERT_TRUE(client.send(script + end.substr(0, split)));
            ASSERT_TRUE(client.takenBy(p.ports.script));
            ASSERT_TRUE(client.send(end.substr(split) + "z = 2" + end)); // and a script after it
            const std::string answer =
                (size <= fake::limits::kScriptBytes
                     ? fake::scriptEvent({{"event", "updateVariable"}, {"name", "y"}, {"type", "number"}, {"value", row}})
                     : refusedScript()) +
                fake::scriptEvent({{"event", "updateVariable"}, {"name", "z"}, {"type", "number"}, {"value", 2}});
            EXPECT_EQ(client.readUntil([&](const std::string &bytes) { return bytes.size() >= answer.size(); }),
                      answer);
            p.expectServing();
        }
    }
}

TEST(FakeProgramClients, ClientsThatDoNotReadTheEventsOfAMegabyteScriptHoldOnlyTheQueueBound)
{
    if (kSanitized)
        GTEST_SKIP() << "its memory is not measured under a sanitizer, and megabytes of events take long there";
    std::string assignments; // 262,143 short assignments: 17.5 MB of events
    while (assignments.size() + 4 <= fake::limits::kScriptBytes)
        assignments += "x=1\n";
    const std::string event =
        fake::scriptEvent({{"event", "updateVariable"}, {"name", "x"}, {"type", "number"}, {"value", 1}});
    const std::size_t events = assignments.size() / 4;
    constexpr double kMiB = 1 << 20;
    for (const int clients : {1, 4}) {
        SCOPED_TRACE(std::to_string(clients) + " clients");
        Program p;
        p.expectServing();
        const double before = p.program.peakResidentMiB();
        std::vector<std::unique_ptr<Client>> unread;
        for (int i = 0; i < clients; ++i) {
            unread.push_back(std::make_unique<Client>(p.ports.script, 64 << 10));
            ASSERT_TRUE(unread.back()->send(assignments + fake::kScriptEnd));
        }
        // Each is held once its queue is full.
        EXPECT_TRUE(waitUntil(
            [&] { return p.program.notices("script: not reading a client while") >= static_cast<std::size_t>(clients); },
            60s))
            << p.program.errors();
        // Per client: what waits for it, the script its events are made from and the copy that the
        // service keeps of what it received; and a small margin.
        const double bound = clients * (fake::limits::kQueuedBytes + 2 * fake::limits::kScriptBytes) / kMiB + 8;
        EXPECT_LT(p.program.peakResidentMiB() - before, bound) << "MiB at the most, from " << before;
        p.expectServing();
        // What waited is made on as the client reads: it gets every event.
        const std::string all = unread.front()->readUntil(
            [&](const std::string &bytes) { return bytes.size() >= events * event.size(); }, 120s);
        EXPECT_EQ(all.size(), events * event.size());
        EXPECT_EQ(all.substr(all.size() - std::min(all.size(), event.size())), event);
    }
}

struct Frequency
{
    const char *what;
    double hz;
    bool refused;
};

TEST(FakeProgramClients, ATopicIsRefusedUnlessItsPeriodFitsTheClockAndNeverStreamsFasterThanItsFrequency)
{
    const Frequency rows[] = {
        {"1e-300 Hz", 1e-300, true},
        {"1e-10 Hz", 1e-10, true},
        {"just below the lowest", std::nextafter(fake::limits::kLowestStreamHz, 0.0), true},
        {"the lowest", fake::limits::kLowestStreamHz, false},
        {"0.001 Hz", 0.001, false},
        {"the highest", fake::limits::kStreamHz, false},
        {"just above the highest", std::nextafter(fake::limits::kStreamHz, 1e300), true},
    };
    Program p;
    // Every row at once, each from a client of its own, over a window of about a second from its
    // announcement.
    std::vector<std::vector<std::string>> received(std::size(rows));
    std::vector<double> seconds(std::size(rows));
    std::vector<std::thread> clients;
    for (std::size_t i = 0; i < std::size(rows); ++i)
        clients.emplace_back([&, i] {
            Client client(p.ports.rtde);
            if (!client.greeted())
                return;
            const auto start = std::chrono::steady_clock::now();
            client.send(announcement(outputTopic(static_cast<int>(i), rows[i].hz)));
            received[i] = client.framesUntil(start + 1s);
            if (received[i].empty())
                received[i].push_back(client.frame()); // a slow machine's first answer
            seconds[i] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        });
    for (auto &client : clients)
        client.join();
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].what);
        const auto &frames = received[i];
        ASSERT_FALSE(frames.empty());
        if (rows[i].refused) {
            EXPECT_EQ(frames.size(), 1u);
            EXPECT_EQ(json::from_cbor(frames.front(), true, false).dump(),
                      refusedTopic("frequency is not from 1e-09 to 10000 hertz", static_cast<int>(i)));
        } else {
            // The first record goes at once, each next one a period later.
            EXPECT_EQ(json::from_cbor(frames.front(), true, false)[0], static_cast<int>(i));
            EXPECT_LE(static_cast<double>(frames.size()), rows[i].hz * seconds[i] + 1);
        }
    }
    p.expectServing();
}

// ---- Streams written as they are made ----

/// A first JSON-RPC call, answered at once.
bool calledOnce(Client &client)
{
    return client.send(fake::frame(request(1, "SystemInfo.getInterfaceVersionCode"))) &&
           client.frame() == R"({"id":1,"jsonrpc":"2.0","result":22003})";
}

/// Whether the program's end of the TCP connection from `clientPort` writes without delay
/// (TCP_NODELAY): 1 or 0, -1 when the program has no such socket. Read from a copy of its
/// descriptor (pidfd_getfd, which the system allows the process that started it).
int noDelayOf(const FakeProgram &program, int clientPort)
{
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, program.pid(), 0));
    DIR *folder = ::opendir(("/proc/" + std::to_string(program.pid()) + "/fd").c_str());
    int found = -1;
    while (pidfd >= 0 && folder && found < 0) {
        const dirent *entry = ::readdir(folder);
        if (!entry)
            break;
        const int copy = static_cast<int>(::syscall(SYS_pidfd_getfd, pidfd, std::atoi(entry->d_name), 0));
        if (copy < 0)
            continue;
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        int on = 0;
        socklen_t size = sizeof on;
        if (::getpeername(copy, reinterpret_cast<sockaddr *>(&peer), &length) == 0 && peer.sin_family == AF_INET &&
            ntohs(peer.sin_port) == clientPort && ::getsockopt(copy, IPPROTO_TCP, TCP_NODELAY, &on, &size) == 0)
            found = on != 0 ? 1 : 0;
        ::close(copy);
    }
    if (folder)
        ::closedir(folder);
    if (pidfd >= 0)
        ::close(pidfd);
    return found;
}

/// A first exchange with a service, after which the program has set its connection up.
struct Served
{
    const char *what;
    int port;
    std::function<bool(Client &)> exchange;
};

TEST(FakeProgramClients, EveryTcpConnectionOfEveryServiceWritesWithoutDelay)
{
    Program p;
    const auto greeted = [](Client &client) { return client.greeted(); };
    const Served rows[] = {
        {"JSON-RPC", p.ports.rpc, calledOnce},
        {"real-time", p.ports.rtde, greeted},
        {"script", p.ports.script, support::assignmentAnswered},
        {"legacy JSON-RPC", p.ports.legacyRpc, calledOnce},
        {"legacy real-time", p.ports.legacyRtde, greeted},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        Client client(row.port);
        ASSERT_TRUE(row.exchange(client));
        EXPECT_EQ(noDelayOf(p.program, client.localPort()), 1)
            << "1: written without delay, 0: held until the client acknowledges, -1: not found";
    }
}

/// A stream of small writes that a client reads from its start.
struct SmallWrites
{
    const char *what;
    int port;
    /// Asks for the stream: a real-time topic's announcement after the greeting, or a JSON-RPC
    /// call after a first one answered at once (the client then acknowledges what it reads with
    /// its next request, not at once, as a client in conversation does).
    std::function<bool(Client &)> ask;
};

/// The longest time between two reads that brought bytes of `row`'s stream, over its first
/// 100 ms, in milliseconds; -1 when it did not come.
double longestGapAtTheStart(const SmallWrites &row)
{
    Client client(row.port);
    if (!row.ask(client))
        return -1;
    std::vector<std::chrono::steady_clock::time_point> arrivals;
    std::size_t read = 0;
    client.readUntil(
        [&](const std::string &bytes) {
            if (bytes.size() > read)
                arrivals.push_back(std::chrono::steady_clock::now());
            read = bytes.size();
            return !arrivals.empty() && arrivals.back() - arrivals.front() >= 100ms;
        },
        10s);
    if (arrivals.size() < 2)
        return -1;
    double longest = 0;
    for (std::size_t i = 1; i < arrivals.size(); ++i)
        longest = std::max(longest, std::chrono::duration<double, std::milli>(arrivals[i] - arrivals[i - 1]).count());
    return longest;
}

TEST(FakeProgramClients, EveryStreamStartsWithoutAStallItsSmallWritesArriveAsTheyAreMade)
{
    const support::TextFile scenario(
        json{{"rpc", {{"methods", {{"Test.trickle", {{"result", std::string(400, 'x')}, {"piece_bytes", 4}, {"gap_ms", 2}}}}}}}}
            .dump());
    Program p({"--scenario", scenario.path()});
    const auto topic = [](Client &client) {
        return client.greeted() && client.send(announcement(outputTopic(0, 1000.0)));
    };
    const auto pieces = [](Client &client) {
        return calledOnce(client) && client.send(fake::frame(request(2, "Test.trickle")));
    };
    const SmallWrites rows[] = {
        {"a real-time topic of 1 kHz", p.ports.rtde, topic},
        {"a legacy real-time topic of 1 kHz", p.ports.legacyRtde, topic},
        {"a JSON-RPC answer in 4-byte pieces 2 ms apart", p.ports.rpc, pieces},
        {"a legacy JSON-RPC answer in 4-byte pieces 2 ms apart", p.ports.legacyRpc, pieces},
    };
    // Held back by the system until the client acknowledges the first write, the next ones would
    // arrive some 40 ms late, at every start. A loaded machine makes such a gap now and then
    // too, anywhere: a stream that shows one is watched again from a new start, up to three times.
    constexpr double kStallMs = 30;
    constexpr int kStarts = 3;
    std::vector<std::vector<double>> gaps(std::size(rows));
    std::vector<std::thread> clients;
    for (std::size_t i = 0; i < std::size(rows); ++i)
        clients.emplace_back([&, i] {
            while (gaps[i].size() < kStarts && (gaps[i].empty() || gaps[i].back() >= kStallMs))
                gaps[i].push_back(longestGapAtTheStart(rows[i]));
        });
    for (auto &client : clients)
        client.join();
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].what);
        std::string each;
        for (const double gap : gaps[i])
            each += " " + std::to_string(gap);
        EXPECT_TRUE(gaps[i].back() >= 0 && gaps[i].back() < kStallMs) << "longest gaps at each start, ms:" << each;
    }
}

TEST(FakeProgramClients, UdpTopicsStreamToTheAddressThatAnnouncedThemForAsLongAsItListens)
{
    Program p;
    const int udp = p.program.port("rtde_udp_port");

    // Beside the rows below: a client that announces a topic and then only listens, for 15 s (its
    // last 2 s apart: the stream still comes then).
    constexpr double kQuietHz = 100;
    constexpr auto kQuiet = 13s, kQuietEnd = 2s;
    std::vector<std::string> quietDatagrams, quietEnd;
    double quietSeconds = 0;
    bool quietGreeted = false;
    std::thread quiet([&] {
        UdpClient client(udp);
        quietGreeted = client.greeted();
        const auto start = std::chrono::steady_clock::now();
        client.send(announcement(outputTopic(1, kQuietHz)));
        quietDatagrams = client.receive(kQuiet);
        quietEnd = client.receive(kQuietEnd);
        quietSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    });

    {
        SCOPED_TRACE("another address sends a datagram");
        UdpClient owner(udp), stranger(udp);
        ASSERT_TRUE(owner.greeted());
        owner.send(announcement(outputTopic(2, 200.0)));
        const auto enough = [](std::size_t count) {
            return [count](const std::vector<std::string> &got) { return recordsOf(2, got) >= count; };
        };
        EXPECT_GE(recordsOf(2, owner.receive(10s, enough(5))), 5u);
        ASSERT_TRUE(stranger.greeted()); // the program has taken its datagram
        EXPECT_GE(recordsOf(2, owner.receive(10s, enough(20))), 20u) << "the stream left its owner";
        EXPECT_EQ(recordsOf(2, stranger.receive(0ms)), 0u) << "the stranger got the owner's records";
        p.expectServing();
        p.expectUdpServing();
    }
    {
        SCOPED_TRACE("a client closes its socket");
        UdpClient client(udp);
        ASSERT_TRUE(client.greeted());
        for (int chanel = 10; chanel < 30; ++chanel)
            client.send(announcement(
                outputTopic(chanel, fake::limits::kStreamHz, std::vector<std::string>(16, "R1_actual_q"))));
        EXPECT_GE(recordsOf(29, client.receive(10s, [](const std::vector<std::string> &got) {
                      return recordsOf(29, got) >= 10;
                  })),
                  10u);
        client.close();
        EXPECT_TRUE(p.noticed("a UDP client left", 30s)) << p.program.errors();
        EXPECT_TRUE(waitUntil([&] { return p.cpuShareOverAWhile() < kIdleShare; }, 30s))
            << "the program streams on to a socket that is gone";
        p.expectServing();
        p.expectUdpServing();
    }

    quiet.join();
    SCOPED_TRACE("a client that only listens");
    EXPECT_TRUE(quietGreeted);
    const std::size_t last = recordsOf(1, quietEnd), records = recordsOf(1, quietDatagrams) + last;
    EXPECT_GE(static_cast<double>(records), kQuietHz * 15 / 2) << "of " << kQuietHz * quietSeconds;
    EXPECT_LE(static_cast<double>(records), kQuietHz * quietSeconds + 1);
    EXPECT_GE(static_cast<double>(last), kQuietHz * 2 / 2) << "in the last 2 s";
    p.expectServing();
}

} // namespace
} // namespace fake_program_clients_test
} // namespace wire
