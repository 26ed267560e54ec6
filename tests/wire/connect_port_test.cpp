// A port outside 0-65535 is refused by the connect of every client that takes one, before any
// socket is opened: cut to its low 16 bits it would reach another service. Each client is tried
// against a fake service listening on the port that the cut of most rows gives.

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "fake_controller/rpc_service.h"
#include "fake_controller/rtde_service.h"
#include "fake_controller/script_service.h"
#include "ovra_sdk/rpc_client.h"
#include "ovra_sdk/rtde_client.h"
#include "ovra_sdk/script_client.h"
#include "rtde/rtde_seams.h"
#include "script/script_seams.h"
#include "support/log_recorder.h"

namespace wire {
namespace connect_port_test {
namespace {

using support::LogRecord;
using support::LogRecorder;

/// One client and the fake service it is pointed at.
class Subject
{
public:
    virtual ~Subject() = default;
    /// Where the service listens.
    virtual std::uint16_t servicePort() const = 0;
    /// Connects to 127.0.0.1:`port`; the result as a number, or "throws: <what()>".
    virtual std::string connect(int port) = 0;
    /// Whether the client holds a link or a greeting.
    virtual bool linked() = 0;
    /// Whether anything reached the service: a connection, a request, a datagram.
    virtual bool serviceReached() const = 0;
    /// What connect gives for a refused port, and its Error record.
    virtual std::string refusal(int port) const = 0;
    virtual LogRecord refusalRecord(int port) const = 0;

    LogRecorder log;
};

std::string outOfRange(int port) { return "port " + std::to_string(port) + " is outside 0-65535"; }

class Rpc : public Subject
{
public:
    Rpc() { client_.setLogHandler(log.handler()); }
    std::uint16_t servicePort() const override { return service_.port(); }
    std::string connect(int port) override { return std::to_string(client_.connect("127.0.0.1", port)); }
    bool linked() override { return client_.hasConnected(); }
    bool serviceReached() const override { return service_.connections() > 0 || service_.requestCount() > 0; }
    std::string refusal(int) const override { return "-8"; }
    LogRecord refusalRecord(int port) const override
    {
        return {1, "connector_asio", 106,
                "Connect to 127.0.0.1:" + std::to_string(port) + " FAILED: " + outOfRange(port)};
    }

private:
    fake::RpcService service_;
    kest::ovra_sdk::RpcClient client_;
};

/// TCP (mode 0) or UDP (any mode but 0 and 1). UDP waits briefly for a greeting, so that a port
/// where nothing answers fails soon.
class Rtde : public Subject
{
public:
    explicit Rtde(bool udp)
        : udp_(udp), seams_(periods()),
          service_(udp ? fake::RtdeService::Transport::Udp : fake::RtdeService::Transport::Tcp),
          client_(udp ? 7 : 0)
    {
        client_.setLogHandler(log.handler());
    }
    std::uint16_t servicePort() const override { return service_.port(); }
    std::string connect(int port) override
    {
        try {
            return std::to_string(client_.connect("127.0.0.1", port));
        } catch (const std::system_error &e) {
            return std::string("throws: ") + e.what();
        }
    }
    bool linked() override { return client_.hasConnected() || client_.getProtocolVersion() != -1; }
    bool serviceReached() const override { return service_.connections() > 0 || service_.greetingRequests() > 0; }
    std::string refusal(int port) const override
    {
        return udp_ ? "throws: " + outOfRange(port) + ": Invalid argument" : "-1";
    }
    LogRecord refusalRecord(int port) const override
    {
        return udp_ ? LogRecord{1, "connector_rtde_udp", 57, "RTDE UDP client connect info FAILED: " + outOfRange(port)}
                    : LogRecord{1, "connector_rtde_tcp", 41, "RTDE client connect info FAILED: " + outOfRange(port)};
    }

private:
    static kest::ovra_sdk::rtde::Periods periods()
    {
        kest::ovra_sdk::rtde::Periods p;
        p.connectWait = std::chrono::milliseconds(10000);
        p.greetingWait = std::chrono::milliseconds(300);
        return p;
    }

    const bool udp_;
    kest::ovra_sdk::rtde::ScopedSeams seams_;
    fake::RtdeService service_;
    kest::ovra_sdk::RtdeClient client_;
};

class Script : public Subject
{
public:
    Script()
    {
        kest::ovra_sdk::detail::resetScriptSeams();
        client_.setLogHandler(log.handler());
    }
    std::uint16_t servicePort() const override { return service_.port(); }
    std::string connect(int port) override { return std::to_string(client_.connect("127.0.0.1", port)); }
    bool linked() override { return client_.hasConnected(); }
    bool serviceReached() const override { return service_.accepted() > 0; }
    std::string refusal(int) const override { return "-1"; }
    LogRecord refusalRecord(int port) const override
    {
        return {1, "connector_script_tcp", 131, "SCRIPT client connected FAILED: " + outOfRange(port)};
    }

private:
    fake::ScriptService service_;
    kest::ovra_sdk::ScriptClient client_{0};
};

/// What a connect to one end of the range gives, as before ports were checked: nothing listens
/// there, so the system's own failure (0 is no port a TCP or UDP peer can have; only an empty
/// host with port 0 would take RpcClient to its local socket).
struct EndRow
{
    int port;
    std::string result;
    std::string record; // the one record's text, "" for none
};

struct ClientCase
{
    const char *name;
    std::unique_ptr<Subject> (*make)();
    std::vector<EndRow> ends;
};

const ClientCase kClients[] = {
    {"RpcClient",
     [] { return std::unique_ptr<Subject>(new Rpc); },
     {{0, "-8", "Connect to 127.0.0.1:0 FAILED: Connection refused"},
      {65535, "-8", "Connect to 127.0.0.1:65535 FAILED: Connection refused"}}},
    {"RtdeClient TCP",
     [] { return std::unique_ptr<Subject>(new Rtde(false)); },
     {{0, "-1", "RTDE client connect info FAILED: Connection refused"},
      {65535, "-1", "RTDE client connect info FAILED: Connection refused"}}},
    {"RtdeClient UDP",
     [] { return std::unique_ptr<Subject>(new Rtde(true)); },
     {{0, "throws: send_to: Invalid argument", ""}, {65535, "throws: receive_from: Connection timed out", ""}}},
    {"ScriptClient",
     [] { return std::unique_ptr<Subject>(new Script); },
     {{0, "-1", "SCRIPT client connected FAILED: Connection refused"},
      {65535, "-1", "SCRIPT client connected FAILED: Connection refused"}}},
};

struct PortRow
{
    std::string name;
    long long port; // an int; computed wider so that the rows near INT_MIN and INT_MAX do not wrap
};

/// Ports outside 0-65535: the values a caller mistypes, and those whose low 16 bits are `service`.
std::vector<PortRow> refusedPorts(std::uint16_t service)
{
    const long long p = service;
    return {
        {"-1", -1},
        {"65536", 65536},
        {"70000", 70000},
        {"INT_MAX", INT_MAX},
        {"INT_MIN", INT_MIN},
        {"service + 65536", p + 65536},
        {"service - 65536", p - 65536},
        {"service + 196608", p + 196608},
        {"service - 131072", p - 131072},
        {"the largest int cut to service", p + 65536LL * 32767},
        {"the smallest int cut to service", p + INT_MIN},
    };
}

} // namespace

TEST(ConnectPort, OnlyPortsFromZeroTo65535AreTried)
{
    for (const auto &clientCase : kClients) {
        const auto subject = clientCase.make();
        for (const auto &row : refusedPorts(subject->servicePort())) {
            ASSERT_GE(row.port, INT_MIN);
            ASSERT_LE(row.port, INT_MAX);
            const int port = static_cast<int>(row.port);
            SCOPED_TRACE(std::string(clientCase.name) + ", port " + row.name + " (" + std::to_string(port) + ")");
            subject->log.clear();

            EXPECT_EQ(subject->connect(port), subject->refusal(port));
            EXPECT_EQ(subject->log.records(), std::vector<LogRecord>{subject->refusalRecord(port)});
            EXPECT_FALSE(subject->linked());
            EXPECT_FALSE(subject->serviceReached());
        }
        for (const auto &row : clientCase.ends) {
            SCOPED_TRACE(std::string(clientCase.name) + ", port " + std::to_string(row.port));
            const auto fresh = clientCase.make(); // no earlier attempt to report

            EXPECT_EQ(fresh->connect(row.port), row.result);
            if (row.record.empty())
                EXPECT_EQ(fresh->log.records(), std::vector<LogRecord>{});
            else
                EXPECT_EQ(fresh->log.messages(), std::vector<std::string>{row.record});
            EXPECT_FALSE(fresh->linked());
        }
    }
}

} // namespace connect_port_test
} // namespace wire
