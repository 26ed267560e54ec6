// Host code that runs inside a request's wait and uses the waiting client: the Python module's
// wait check runs signal handlers there, and such a handler may close or replace the link the
// request waits on (another socket may then take its descriptor's number) or make a request of
// its own on the same client. Here the test plays the handler's part (support/host_code.h) at
// the first wait of the call, while a request waits for its reply or for room to write its frame,
// or a connect for its connection. The waiting request reads and writes nothing that is not its
// own link's, ends at once when its link is gone, and gets its own reply when the handler's
// request read it; the handler's request gets its own, and the peer gets both frames whole.

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "fake_controller/stream_server.h"
#include "ovra_sdk/ovra_exception.h"
#include "ovra_sdk/rpc_client.h"
#include "ovra_sdk/system_info.h"
#include "support/host_code.h"
#include "support/wait.h"
#include "support/watchdog.h"

namespace wire {
namespace rpc_host_code_test {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;
using kest::common_interface::OvraException;
using kest::ovra_sdk::RpcClient;

const char *const kWaiting = "RegisterControl.setString";      // the request that waits
const char *const kNested = "SystemInfo.getControlSystemTime"; // the handler's request

std::string replyFrame(const std::string &id, const json &result)
{
    return fake::frame(json{{"id", id}, {"jsonrpc", "2.0"}, {"result", result}}.dump());
}

/// A TCP listener on a free loopback port (`port`), with `receiveBuffer` bytes of receive buffer
/// when positive.
int loopbackListener(int backlog, int receiveBuffer, int &port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (receiveBuffer > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    ::bind(fd, reinterpret_cast<sockaddr *>(&at), sizeof at);
    ::listen(fd, backlog);
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&at), &length);
    port = ntohs(at.sin_port);
    return fd;
}

/// A controller on loopback that answers the version check and the robot names itself and hands
/// every other request to `answer` (which returns the bytes to write back, maybe none). It reads
/// only while reading is on, so that a request of several megabytes fills the client's socket.
class Peer
{
public:
    using Answer = std::function<std::string(const json &request)>;

    // A small receive buffer, inherited by what it accepts.
    explicit Peer(Answer answer) : answer_(std::move(answer)), listener_(loopbackListener(4, 64 << 10, port_))
    {
        thread_ = std::thread([this] { serve(); });
    }
    ~Peer()
    {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }

    int port() const { return port_; }
    /// What it writes to each client as it accepts it.
    void setGreeting(std::string bytes)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        greeting_ = std::move(bytes);
    }
    void setReading(bool on) { reading_ = on; }
    /// The methods received, in order.
    std::vector<std::string> methods() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return methods_;
    }
    /// The id of the first request of `method` (waits up to 10 s for it).
    std::string idOf(const std::string &method) const
    {
        std::string id;
        support::waitUntil([&] {
            std::lock_guard<std::mutex> lock(mutex_);
            for (std::size_t i = 0; i < methods_.size(); ++i)
                if (methods_[i] == method)
                    id = ids_[i];
            return !id.empty();
        });
        return id;
    }

private:
    void serve()
    {
        std::vector<int> connections;
        std::vector<std::string> buffers;
        while (!stop_) {
            std::vector<pollfd> polls{{listener_, POLLIN, 0}};
            for (const int fd : connections)
                polls.push_back({fd, static_cast<short>(reading_ ? POLLIN : 0), 0});
            if (::poll(polls.data(), polls.size(), 10) <= 0)
                continue;
            if (polls[0].revents & POLLIN) {
                const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                connections.push_back(fd);
                buffers.emplace_back();
                send(fd, greeting());
            }
            for (std::size_t i = 1; i < polls.size(); ++i) {
                if (!(polls[i].revents & (POLLIN | POLLHUP)))
                    continue;
                char chunk[65536];
                const ssize_t n = ::recv(polls[i].fd, chunk, sizeof chunk, MSG_DONTWAIT);
                if (n > 0)
                    buffers[i - 1].append(chunk, static_cast<std::size_t>(n));
                std::string payload;
                char kind = 0;
                while (fake::takeFrame(buffers[i - 1], payload, kind)) {
                    // Only the id and the method, which come before the parameters (members are
                    // in name order): a request of megabytes is not parsed whole.
                    const auto params = payload.find(",\"params\":");
                    const json request =
                        json::parse(params == std::string::npos ? payload : payload.substr(0, params) + "}", nullptr, false);
                    if (request.is_object())
                        send(polls[i].fd, answerTo(request));
                    else
                        record("(not JSON)", "");
                }
            }
        }
        for (const int fd : connections)
            ::close(fd);
    }

    std::string answerTo(const json &request)
    {
        const std::string method = request.at("method");
        const std::string id = request.at("id");
        record(method, id);
        if (method == "SystemInfo.getInterfaceVersionCode")
            return replyFrame(id, 22003);
        if (method == "getRobotNames")
            return replyFrame(id, {"rob1"});
        return answer_(request);
    }

    std::string greeting() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return greeting_;
    }

    void record(const std::string &method, const std::string &id)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        methods_.push_back(method);
        ids_.push_back(id);
    }

    static void send(int fd, const std::string &bytes)
    {
        for (std::size_t at = 0; at < bytes.size();) {
            const ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            at += static_cast<std::size_t>(n);
        }
    }

    Answer answer_;
    int port_ = 0;
    int listener_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> reading_{true};
    mutable std::mutex mutex_;
    std::string greeting_;
    std::vector<std::string> methods_;
    std::vector<std::string> ids_;
    std::thread thread_;
};

/// The descriptor of this process's TCP socket whose own port is `port`'s peer, i.e. the client
/// side of the one connection to `port`.
int clientDescriptorOf(int port)
{
    for (int fd = 3; fd < 1024; ++fd) {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &length) == 0 && peer.sin_family == AF_INET &&
            ntohs(peer.sin_port) == port)
            return fd;
    }
    return -1;
}

/// What the handler does.
enum class Act
{
    Disconnect, // and another socket takes the descriptor's number, with bytes waiting on it
    Reconnect,  // to another controller, which sends a frame with the waiting request's id first
    Request     // a request of its own on the same client
};

/// Where the waiting call stands when the handler runs.
enum class Phase
{
    Reply,   // a request whose frame is out, the reply held back
    Frame,   // a request whose frame of 8 MiB is partly out, the peer not reading
    Connect, // a connect to a port whose connections are not answered
};

const std::string kTimedOut = "-1 setString-RPC request timeout.";

const struct
{
    const char *name;
    Act act;
    Phase phase;
    std::string outcome; // of the waiting request
} kCases[] = {
    {"disconnect while the reply is awaited", Act::Disconnect, Phase::Reply, kTimedOut},
    {"disconnect while the frame goes out", Act::Disconnect, Phase::Frame, kTimedOut},
    {"reconnect elsewhere while the reply is awaited", Act::Reconnect, Phase::Reply, kTimedOut},
    {"reconnect elsewhere while the frame goes out", Act::Reconnect, Phase::Frame, kTimedOut},
    {"a request while the reply is awaited", Act::Request, Phase::Reply, "5"},
    {"a request while the frame goes out", Act::Request, Phase::Frame, "5"},
    {"reconnect elsewhere while a connect waits", Act::Reconnect, Phase::Connect, "-8"},
};

/// A loopback port whose connections wait for an answer that does not come: its listener's
/// queue is full (one connection, never accepted), so the system drops further requests.
class UnansweredPort
{
public:
    UnansweredPort() : listener_(loopbackListener(0, 0, port_))
    {
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        at.sin_port = htons(static_cast<std::uint16_t>(port_));
        ::connect(filler_, reinterpret_cast<sockaddr *>(&at), sizeof at);
    }
    ~UnansweredPort()
    {
        ::close(filler_);
        ::close(listener_);
    }
    int port() const { return port_; }

private:
    int port_ = 0;
    int listener_;
    int filler_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
};

/// Bytes waiting on `fd` (without blocking).
std::size_t unread(int fd)
{
    char buffer[4096];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

std::string outcome(const std::function<std::string()> &call)
{
    try {
        return call();
    } catch (const OvraException &e) {
        return std::to_string(e.code()) + " " + e.what();
    }
}

} // namespace

TEST(RpcHostCode, AHandlerInAWaitUsesTheWaitingClient)
{
    const support::Watchdog watchdog("host code in a request's wait", 120s);
    const std::string large(8u << 20, 'v');
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        // The first controller holds the waiting request's reply until the handler's request
        // comes, then sends both.
        std::unique_ptr<Peer> first;
        first = std::make_unique<Peer>([&first](const json &request) -> std::string {
            if (request.at("method") == kWaiting)
                return "";
            return replyFrame(first->idOf(kWaiting), 5) + replyFrame(request.at("id"), 7);
        });
        Peer elsewhere([](const json &request) { return replyFrame(request.at("id"), 8); });

        RpcClient client;
        client.setLogHandler([](int, const char *, int, const std::string &) {});
        client.setRequestTimeout(60000);
        if (c.phase != Phase::Connect) {
            ASSERT_EQ(client.connect("127.0.0.1", first->port()), 0);
            ASSERT_EQ(client.login("user", "password"), 0);
        }
        const UnansweredPort unanswered;
        const auto registers = client.getRegisterControl();
        const auto system = client.getSystemInfo();
        if (c.phase == Phase::Frame)
            first->setReading(false);

        int foreign[2] = {-1, -1}; // the socket that took the descriptor's number, and its peer
        std::string nested;
        const support::HostCode host;
        support::HostCode::arm([&] {
            switch (c.act) {
            case Act::Disconnect: {
                const int fd = clientDescriptorOf(first->port());
                EXPECT_EQ(client.disconnect(), 0);
                ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, foreign), 0);
                if (foreign[0] != fd) {
                    ASSERT_EQ(::dup2(foreign[0], fd), fd);
                    ::close(foreign[0]);
                    foreign[0] = fd;
                }
                EXPECT_EQ(::send(foreign[1], std::string(112, 'x').data(), 112, 0), 112);
                break;
            }
            case Act::Reconnect:
                // The other controller greets with a frame that carries the waiting request's id.
                if (c.phase == Phase::Reply)
                    elsewhere.setGreeting(replyFrame(first->idOf(kWaiting), 9));
                EXPECT_EQ(client.disconnect(), 0);
                EXPECT_EQ(client.connect("127.0.0.1", elsewhere.port()), 0);
                break;
            case Act::Request:
                first->setReading(true);
                nested = outcome([&] { return std::to_string(system->getControlSystemTime()); });
                break;
            }
        });

        const auto began = std::chrono::steady_clock::now();
        const std::string waited = outcome([&] {
            if (c.phase == Phase::Connect)
                return std::to_string(client.connect("127.0.0.1", unanswered.port()));
            return std::to_string(registers->setString("k", c.phase == Phase::Frame ? large : "v"));
        });
        EXPECT_EQ(waited, c.outcome);
        EXPECT_LT(std::chrono::steady_clock::now() - began, 30s) << "its time-out is 60 s: it did not wait for it";

        switch (c.act) {
        case Act::Disconnect:
            EXPECT_EQ(unread(foreign[0]), 112u) << "the bytes on the descriptor's new socket";
            EXPECT_EQ(unread(foreign[1]), 0u) << "bytes written to the descriptor's new socket";
            ::close(foreign[0]);
            ::close(foreign[1]);
            EXPECT_FALSE(client.hasConnected());
            break;
        case Act::Reconnect:
            EXPECT_TRUE(client.hasConnected());
            ASSERT_EQ(client.login("user", "password"), 0);
            EXPECT_EQ(outcome([&] { return std::to_string(system->getControlSystemTime()); }), "8");
            EXPECT_EQ(elsewhere.methods(),
                      (std::vector<std::string>{"SystemInfo.getInterfaceVersionCode", "getRobotNames", kNested}));
            break;
        case Act::Request:
            EXPECT_EQ(nested, "7");
            EXPECT_EQ(first->methods(), (std::vector<std::string>{"SystemInfo.getInterfaceVersionCode",
                                                                  "getRobotNames", kWaiting, kNested}))
                << "both frames whole, the waiting one first";
            break;
        }
    }
}

} // namespace rpc_host_code_test
} // namespace wire
