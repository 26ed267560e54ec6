#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <asio.hpp>

#include "foundation/client_handlers.h"
#include "foundation/lineage.h"
#include "jsonrpc/json_rpc_client.h"
#include "jsonrpc/package_parser.h"
#include "foundation/timed_recursive_mutex.h"
#include "ovra_sdk/handlers.h"

namespace kest {
namespace ovra_sdk {

/// The link operations of a JSON-RPC connector, as `RpcClient` drives them.
class Connector : public jsonrpccxx::IClientConnector
{
public:
    virtual void setLogHandler(const LogHandler &handler) = 0;
    virtual int setEventHandler(const EventHandler &handler) = 0;
    virtual int connect(const std::string &host, int port) = 0;
    virtual int connectLocal(const std::string &path) = 0;
    virtual bool hasConnected() = 0;
    virtual int login(const std::string &user, const std::string &password) = 0;
    virtual bool hasLogined() = 0;
    virtual int setRequestTimeout(int milliseconds) = 0;
    virtual int logout() = 0;
    virtual int disconnect() = 0;
    virtual LogHandler getLogHandler() = 0;
};

/// The framed byte link of the JSON-RPC client, over TCP (IPv4) or a local stream socket.
///
/// A request runs entirely on the caller's thread: it writes one frame and waits, with poll() on
/// a non-blocking socket, until the matching reply frame is complete or the request time-out
/// passes. Requests, the probe and disconnect are serialised by one recursive timed lock; a
/// request that cannot take it within 100 ms fails as busy. An urgent request (UrgentRequests)
/// waits for it ahead of the others, up to the request time-out and a second after the last
/// request on the link began. A request that its thread's RequestVeto refuses is not sent. Before
/// login a request is refused, unless its thread holds a LoginFreeRequest for it.
///
/// The parser keeps its place from request to request on one socket: the rest of a frame that a
/// request gave up on is read as that frame's rest by the next one (and passed over by its id).
/// A handler that runs while a request waits (the log handler on "Read more ...", or host code
/// that the host's wait check runs: a Python signal handler) may make requests on the same link:
/// they go out behind the frame being written, and a frame that one of them reads for a request
/// further down its thread's stack is handed to that request. A request whose link such code
/// closed or replaced ends at once, and never touches the descriptor again.
///
/// In a forked child, a connector made by an ancestor is inherited (see foundation/lineage.h): it
/// answers as one never connected whose connects fail, without a log record or a lock; its
/// disconnect only closes this process's copy of the socket, and its owner keeps it for good.
class ConnectorAsio : public Connector
{
public:
    ConnectorAsio();
    ~ConnectorAsio() override;

    using jsonrpccxx::IClientConnector::Send;
    std::string Send(const std::string &request, const jsonrpccxx::ReplyFilter &isReply) override;

    void setLogHandler(const LogHandler &handler) override;
    int setEventHandler(const EventHandler &handler) override;
    /// Over TCP to a numeric IPv4 address, whatever the port. Throws std::system_error for a host
    /// text that is no numeric address.
    int connect(const std::string &host, int port) override;
    /// To the local stream socket at `path`; its records name it as "<path>:0".
    int connectLocal(const std::string &path) override;
    /// Live probe of the link; a closed link is dropped and reported to the event handler.
    bool hasConnected() override;
    /// The link up now, as far as this connector knows without probing it (0: none). Every link
    /// has a number of its own.
    std::uint64_t linkId() const { return connected_ ? socketGeneration_.load() : 0; }
    /// Enables requests, unless a version check runs (VersionCheck): then nothing changes.
    int login(const std::string &user, const std::string &password) override;
    bool hasLogined() override { return !inherited() && loggedIn_; }
    int setRequestTimeout(int milliseconds) override;
    int logout() override;
    int disconnect() override;
    /// Disconnects when `link` (linkId) is the link up; returns 0 when it is not (leaves the other
    /// link alone), else as disconnect().
    int disconnectLink(std::uint64_t link);
    LogHandler getLogHandler() override;
    /// Whether this process is a forked descendant of the one that made the connector.
    bool inherited() const { return lineage_.inherited(); }

    /// Marks an interface-version check running for its lifetime: the link is logged out when it
    /// begins, and until it ends no login takes effect and no request goes out but the check's own
    /// (LoginFreeRequest), whatever thread or handler makes it.
    class VersionCheck
    {
    public:
        explicit VersionCheck(ConnectorAsio &connector);
        ~VersionCheck();
        VersionCheck(const VersionCheck &) = delete;
        VersionCheck &operator=(const VersionCheck &) = delete;

    private:
        ConnectorAsio &connector_;
    };

    /// Lets one request go out before login: the first one the calling thread sends on
    /// `connector` while the scope lives (the interface-version check's own), if `link` (linkId)
    /// is still the link up then. Nothing else gets that leave: not another thread's request, nor
    /// one that a handler makes while that request runs, nor a request on a link that replaced it.
    class LoginFreeRequest
    {
    public:
        LoginFreeRequest(const ConnectorAsio &connector, std::uint64_t link);
        ~LoginFreeRequest();
        LoginFreeRequest(const LoginFreeRequest &) = delete;
        LoginFreeRequest &operator=(const LoginFreeRequest &) = delete;

        /// The link on which the calling thread's innermost scope lets a request on `connector` go
        /// out before login (0: none); the leave is used up either way, so it serves one request.
        static std::uint64_t take(const ConnectorAsio &connector);

    private:
        const ConnectorAsio *connector_;
        std::uint64_t link_;
        LoginFreeRequest *outer_;
    };

    /// The largest reply frame accepted; a larger one drops the link.
    static constexpr std::size_t kMaxReplyBytes = 64u << 20;
    /// Deadline of a connect and the socket time-outs set on every link.
    static constexpr std::chrono::milliseconds kConnectTimeout{10000};

private:
    using Socket = asio::generic::stream_protocol::socket;
    using Lock = std::unique_lock<TimedRecursiveMutex>;
    using Deadline = std::chrono::steady_clock::time_point;

    Lock tryLock();
    /// The lock of a request: urgent (UrgentRequests) or with the 100 ms busy rule.
    Lock lockForRequest();
    void closeSocket();
    /// In a forked child: closes this process's copy of the socket, touching nothing else.
    void forsake();
    int disconnectLocked();
    /// Closes the socket of an earlier connect, saying so with the new connect's `target`.
    void dropEarlierSocket(const std::string &target);
    /// Connects the socket made for `endpoint`; `target` names it in the records.
    int open(const std::string &target, const asio::generic::stream_protocol::endpoint &endpoint,
             std::error_code error);
    [[noreturn]] void failTimedOut();
    struct PendingReply;
    /// Writes `request` as one frame, after the rest of a frame that a request further down the
    /// thread's stack was writing when host code made this one.
    void sendFrame(const std::string &request, const PendingReply &pending, Deadline deadline);
    /// Writes what is left of the frame going out.
    void writeOutgoing(const PendingReply &pending, Deadline deadline);
    std::string readReply(PendingReply &pending, Deadline deadline);
    /// Hands a frame that the innermost reader refused to a reader further down the stack.
    void offerToWaitingReaders(const PendingReply &innermost, const char *payload, std::size_t length);
    /// Whether a reader further down the stack than `reader` still waits on the same socket.
    bool awaitedBelow(const PendingReply &reader) const;
    void emitEvent(int event);
    void setLastRequest(const std::string &request);
    std::string lastRequest();

    TimedRecursiveMutex mutex_;
    asio::io_context io_;
    std::unique_ptr<Socket> socket_;
    /// Counts the sockets closed, from 1: while a socket is open, its number (a link's linkId). A
    /// request whose handler or host code closed or replaced its socket notices.
    std::atomic<std::uint64_t> socketGeneration_{1};
    PackageParser parser_;
    /// The frame going out and how much of it has left: a request that host code makes while
    /// another request's frame is partly out writes that frame's rest first.
    std::vector<char> outgoing_;
    std::size_t sent_ = 0;
    /// Where the rest of an abandoned reply is read, in large reads: it is neither kept nor looked
    /// at, so passing over it costs little however large it is.
    std::vector<char> passOver_;
    /// The innermost reply being read on the lock holder's thread (readers nest through handlers).
    PendingReply *reading_ = nullptr;

    std::atomic<bool> connected_{false};
    std::atomic<bool> loggedIn_{false};
    /// Version checks running (VersionCheck).
    std::atomic<int> checks_{0};
    std::atomic<bool> hasSocket_{false};
    std::atomic<int> timeoutMs_{10};
    /// When the last request took the link and went out.
    std::atomic<Deadline> requestBegan_{};
    /// The socket's descriptor while it is open: cleared before it closes, so a forked child that
    /// finds it set (whatever lock the fork left held) closes its own copy of an open socket.
    std::atomic<int> socketFd_{-1};
    const Lineage lineage_;

    ClientHandlers handlers_;
    std::mutex lastRequestMutex_;
    std::string lastRequest_;
};

} // namespace ovra_sdk
} // namespace kest
