#pragma once

// The machinery every real-time transport shares: the topic registry operations, the polling
// thread with its login hand-shake, the read loop, record dispatch, the write path and the link
// state. A transport is this core plus a policy (its log texts and the few switches that tell
// TCP, the local socket and UDP apart) plus its own connect.
//
// Threads and ownership:
// - The polling thread alone reads the socket, parses frames and calls subscribers; it waits on
//   a condition variable while not logged in and otherwise in poll() on the socket and a wake-up
//   descriptor, so logout, disconnect and destruction take effect at once.
// - The current link is a shared Link; whoever ends it (disconnect, the probe, end of stream)
//   shuts it down and drops it from the core, and its descriptor is closed when the last user
//   lets go, so no thread ever polls or reads a closed or reused descriptor.
// - Writes go out on the caller's thread (or the polling thread for keep-alives) under one write
//   lock with a deadline; a frame cut short by the deadline keeps its rest queued ahead of
//   everything else, so the stream stays framed, and only that write's caller sees its result.
// - The registry has its own lock; user code (subscribers, handlers, publish callbacks) never
//   runs under any lock of the core.
// - The thread holds a reference to the core, so a callback may destroy the client that called
//   it: the thread is then detached instead of joined and ends after the callback.

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "foundation/client_handlers.h"
#include "foundation/log.h"
#include "jsonrpc/package_parser.h"
#include "ovra_sdk/handlers.h"
#include "ovra_sdk/rtde_records.h"
#include "rtde/record_codec.h"
#include "rtde/rtde_seams.h"
#include "rtde/topic_registry.h"

namespace kest {
namespace ovra_sdk {
namespace rtde {

/// What tells the transports apart.
struct Policy
{
    bool stream;          // a connected state, the link probe, end of stream as link loss
    bool keepAlive;       // "__ping__" from the third silent tick on
    bool countPackages;   // package counters and the rate check
    bool recordInMissing; // "Cannot find chanel" quotes the record

    // Registry operations.
    LogText setTopicNotConnected, setTopicNotLogined, inputPoolEmpty, outputPoolEmpty, unknownName, checkFailed;
    LogText removeNotConnected, removeNotLogined;
    LogText publishNotConnected, publishNotLogined, publishRecord, publishTooLarge;
    // Link.
    LogText alreadyConnected, disconnectBeforeConnect, connectingTo, connectFailed, connected, greetingFailed;
    LogText loginSucceed, loginTimeout, disconnected;
    // Polling.
    LogText startPolling, pausePolling, doReadFailed, recvFailed, data, retryFail, frameTooLarge;
    // Records.
    LogText cannotFindChanel, notArray, parseError, typeError, outOfRange, recordFailed, byteDump;
    // Writing.
    LogText sendNotLogined, sendTimeout, sendFailed, rateWarning;
};

/// Payloads above this are refused (kind-1 frames could announce up to 2 GiB): the link is
/// dropped, since the stream cannot be trusted after it.
constexpr std::size_t kMaxRecordBytes = 4u << 20;
/// A greeting that has not ended within this many bytes drops the link.
constexpr std::size_t kMaxGreetingBytes = 1u << 20;
/// The largest datagram taken; larger ones cannot exist over IPv4.
constexpr std::size_t kMaxDatagram = 65536;

/// A socket descriptor that closes itself.
class Descriptor
{
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor &&other) noexcept : fd_(other.release()) {}
    Descriptor &operator=(Descriptor &&other) noexcept;
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor();

    int get() const { return fd_; }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

/// One connected (TCP, local) or bound (UDP) socket.
struct Link
{
    Link(Descriptor socket, std::uint64_t generation);

    Descriptor socket;
    const std::uint64_t generation;
    sockaddr_storage peer{}; // UDP: the service's endpoint, the only accepted sender
    socklen_t peerLength = 0;
    std::string early;       // bytes that came with the greeting: the first records
    PackageParser parser;    // polling thread only
};

/// Reads a greeting object: "protocol" (text), "version" (int), "input" and "output" (objects of
/// ints). Throws the JSON library's errors for anything else.
void applyGreeting(const std::string &text, TopicRegistry &registry);

/// Same family, address and port.
bool samePeer(const sockaddr_storage &a, const sockaddr_storage &b);

/// The channel of a decoded record (element 0), converted like InputParser::popInt32; a missing
/// element 0 is read as null (type error 302).
int recordChannel(const FlatRecord &record);

class Core : public std::enable_shared_from_this<Core>
{
public:
    using Publisher = std::function<void(OutputBuilder &)>;

    /// Makes a core and starts its polling thread (a thread-start failure throws).
    static std::shared_ptr<Core> create(const Policy &policy);
    ~Core();
    Core(const Core &) = delete;
    Core &operator=(const Core &) = delete;

    /// Stops the polling thread (joined, or detached when called on it) and drops the link.
    void shutdown();

    const Policy &policy() const { return policy_; }
    TopicRegistry &registry() { return registry_; }
    const Periods &periods() const { return periods_; }

    void setLogHandler(const LogHandler &handler);
    int setEventHandler(const EventHandler &handler);
    void keepLinkCallback(std::function<void(bool)> callback);

    /// Serialises connect, disconnect and setTopic.
    std::unique_lock<std::recursive_mutex> lockOps() { return std::unique_lock<std::recursive_mutex>(opMutex_); }
    /// Link probe of the stream transports: takes no byte; a lost link is dropped (event 1).
    bool probe();
    bool loggedIn() const { return loggedIn_; }
    int login();
    int logout();
    int disconnect();

    /// Closes any previous socket, also one a failed connect left; true when there was one.
    bool dropSocket();
    /// Connects a stream socket (non-blocking connect and greeting, each with its deadline) and
    /// makes it the link. Returns 0 or -1; a malformed greeting throws.
    int connectStream(Descriptor socket, const sockaddr *address, socklen_t length);
    /// Makes `link` current and wakes the polling thread.
    void installLink(const std::shared_ptr<Link> &link);
    std::shared_ptr<Link> makeLink(Descriptor socket);

    int setTopic(bool toServer, const std::vector<std::string> &names, double frequency, int chanel);
    int removeTopic(bool toServer, int chanel);
    int subscribe(int chanel, Subscriber callback);
    int publish(int chanel, const Publisher &callback);

    template <class... Parts>
    void log(const LogText &entry, const Parts &...parts) const
    {
        if (!entry.text || detached_)
            return;
        Log record(logHandler(), entry.site);
        record << entry.text;
        (void)std::initializer_list<int>{((void)(record << parts), 0)...};
    }

private:
    explicit Core(const Policy &policy);

    LogHandler logHandler() const;
    void emitEvent(int event);
    std::shared_ptr<Link> currentLink() const;
    bool isCurrent(const Link &link) const { return link.generation == linkGeneration_.load(); }
    void loseLink(const std::shared_ptr<Link> &link);
    void notifyState();
    void wake();

    // Polling thread.
    void run();
    void acknowledge();
    void pollLink(const std::shared_ptr<Link> &link);
    void readStream(const std::shared_ptr<Link> &link);
    void readDatagram(const std::shared_ptr<Link> &link);
    void readFailed(const std::error_code &error);
    void feed(const std::shared_ptr<Link> &link, const char *data, std::size_t length);
    void onPackage(const char *payload, std::size_t length);
    void dispatch(const char *payload, std::size_t length);
    void runTimers(const std::shared_ptr<Link> &link);
    void checkRates();
    void sendPing(const std::shared_ptr<Link> &link);
    void flushQueued(const std::shared_ptr<Link> &link);

    // Writing.
    int send(const std::vector<char> &frame);
    std::error_code flushQueuedLocked(const Link &link, std::chrono::steady_clock::time_point deadline);

    const Policy &policy_;
    const Periods periods_;
    TopicRegistry registry_;

    std::recursive_mutex opMutex_;

    ClientHandlers handlers_;
    std::mutex linkCallbackMutex_;
    std::function<void(bool)> linkCallback_; // kept, never called

    mutable std::mutex linkMutex_;
    std::shared_ptr<Link> link_;
    std::atomic<std::uint64_t> linkGeneration_{0}; // of the current link; 0: none
    std::atomic<std::uint64_t> nextGeneration_{1};
    std::atomic<bool> socketExists_{false};

    std::atomic<bool> alive_{true};
    // Set when a callback destroyed its own client: the thread finishes without calling the
    // application's handlers, whose owners may be gone once the destruction returned.
    std::atomic<bool> detached_{false};
    std::atomic<bool> connected_{false};
    std::atomic<bool> loggedIn_{false};

    std::mutex stateMutex_;
    std::condition_variable stateChanged_; // wakes the waiting polling thread
    std::condition_variable acknowledged_; // wakes a login
    std::atomic<std::uint64_t> loginTicket_{0};
    std::atomic<std::uint64_t> ackTicket_{0};

    Descriptor wakeFd_;
    std::thread thread_;
    std::atomic<std::thread::id> threadId_{};

    std::mutex writeMutex_;
    std::string queued_; // the rest of a cut-short frame, then keep-alives
    std::uint64_t queuedGeneration_ = 0;
    std::atomic<bool> hasQueued_{false};

    // Polling thread only.
    std::vector<char> readBuffer_;
    RecordDecoder decoder_;
    InputParser::Impl *reader_ = nullptr;
    int idleTicks_ = 0;
    int readFailures_ = 0;
    std::chrono::steady_clock::time_point nextTick_;
    std::chrono::steady_clock::time_point nextRateCheck_;
};

} // namespace rtde
} // namespace ovra_sdk
} // namespace kest
