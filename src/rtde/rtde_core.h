#pragma once

// What every real-time transport shares: the link state, the topic registry and its operations,
// login and disconnect. A transport is this core plus a policy (its log texts and the few
// switches that tell TCP, the local socket and UDP apart) plus its own connect. The roles around
// it have files of their own: the polling thread (rtde_poller), the write path and publish
// (rtde_writer), the greeting (greeting) and the socket helpers (socket_io).
//
// Threads and ownership:
// - The current link is a shared Link; whoever ends it (disconnect, the probe, end of stream)
//   shuts it down and drops it from the core (see rtde_link.h).
// - What belongs to a link ends with it: the login is cleared under the link lock whenever the
//   link changes, so a login made on one link never passes to the next; the registry belongs to
//   the link whose greeting it holds (topic_registry.h); a failure found on a link that is no
//   longer current never ends the current one.
// - The registry has its own lock; user code (subscribers, handlers, publish callbacks) never
//   runs under any lock of the core.
// - The polling thread holds a reference to the core, and so does every call of the client while
//   it runs, so a handler may destroy the client that called it: on the polling thread the thread
//   is then detached instead of joined and ends after the handler; on the caller's thread the
//   call ends with its failure result. Once the client is gone, none of its handlers is called.
// - In a forked child, a core made by an ancestor is inherited (see foundation/lineage.h): the
//   client answers as one without a link, and shutdown and disconnect only forsake the core.

#include <sys/socket.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/client_handlers.h"
#include "foundation/lineage.h"
#include "foundation/log.h"
#include "foundation/timed_recursive_mutex.h"
#include "ovra_sdk/handlers.h"
#include "ovra_sdk/rtde_records.h"
#include "rtde/greeting.h"
#include "rtde/rtde_link.h"
#include "rtde/rtde_poller.h"
#include "rtde/rtde_seams.h"
#include "rtde/rtde_writer.h"
#include "rtde/socket_io.h"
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
    LogText setTopicNotConnected, setTopicNotLogined, inputPoolEmpty, outputPoolEmpty, unknownName,
        checkFailed;
    LogText removeNotConnected, removeNotLogined;
    LogText publishNotConnected, publishNotLogined, publishRecord, publishTooLarge;
    // Link.
    LogText alreadyConnected, disconnectBeforeConnect, connectingTo, connectFailed, connected, greetingFailed;
    LogText loginSucceed, loginTimeout, disconnected;
    // Polling.
    LogText startPolling, pausePolling, doReadFailed, recvFailed, data, retryFail, frameTooLarge,
        foreignDatagram;
    // Records.
    LogText cannotFindChanel, notArray, parseError, typeError, outOfRange, recordFailed, byteDump;
    // Writing.
    LogText sendNotLogined, sendTimeout, sendFailed, rateWarning;
};

class Core : public std::enable_shared_from_this<Core>
{
public:
    using Publisher = std::function<void(OutputBuilder &)>;

    /// Makes a core and starts its polling thread (a thread-start failure throws).
    static std::shared_ptr<Core> create(const Policy &policy);
    Core(const Core &) = delete;
    Core &operator=(const Core &) = delete;

    /// Stops the polling thread (joined, or detached when called on it) and drops the link; no
    /// handler is called after it.
    void shutdown();
    /// True once the client is gone (shutdown began): a call still running returns its failure.
    bool shuttingDown() const { return !alive_; }
    /// Whether this process is a forked descendant of the one that made the core.
    bool inherited() const { return lineage_.inherited(); }
    /// In a forked child: closes this process's copies of the core's descriptors and keeps the core
    /// for good, without a lock that may wait, a byte sent, a shutdown(2) or a join.
    void forsake();

    const Policy &policy() const { return policy_; }
    TopicRegistry &registry() { return registry_; }
    const Periods &periods() const { return periods_; }

    void setLogHandler(const LogHandler &handler);
    int setEventHandler(const EventHandler &handler);
    void keepLinkCallback(std::function<void(bool)> callback);

    /// Serialises connect, disconnect and setTopic.
    std::unique_lock<TimedRecursiveMutex> lockOps()
    {
        return std::unique_lock<TimedRecursiveMutex>(opMutex_);
    }
    /// Link probe of the stream transports: takes no byte; a lost link is dropped (event 1).
    bool probe() { return probeLink() != nullptr; }
    /// probe, giving the link found up (null when none).
    std::shared_ptr<Link> probeLink();
    bool loggedIn() const { return loggedIn_; }
    /// Counts a datagram from another host than the service's, which is dropped; the first is logged.
    void dropForeign(const sockaddr_storage &from);
    /// Datagrams dropped because they came from another host than the service's.
    std::uint64_t foreignDatagrams() const { return foreignDatagrams_; }
    int login();
    int logout();
    int disconnect() { return disconnectLink(0); }

    /// Closes any previous socket, also one a failed connect left; true when there was one. The
    /// login of a link it closes ends with it.
    bool dropSocket();
    /// Connects a stream socket (non-blocking connect and greeting, each with its deadline) and
    /// makes it the link. Returns 0 or -1; a malformed greeting throws.
    int connectStream(Descriptor socket, const sockaddr *address, socklen_t length);
    /// Makes `link` current with its greeting and wakes the polling thread. It starts as after
    /// disconnect: the registry and the login of an earlier link end (a login made while no link
    /// was up, which UDP allows, passes to it).
    void startLink(const std::shared_ptr<Link> &link, Greeting greeting);
    std::shared_ptr<Link> makeLink(Descriptor socket);

    int setTopic(bool toServer, const std::vector<std::string> &names, double frequency, int chanel);
    int removeTopic(bool toServer, int chanel);
    int subscribe(int chanel, Subscriber callback);
    int publish(int chanel, const Publisher &callback);

    template <class... Parts>
    void log(const LogText &entry, const Parts &...parts) const
    {
        if (!entry.text || closed_)
            return;
        Log record(logHandler(), entry.site);
        record << entry.text;
        (void)std::initializer_list<int>{((void)(record << parts), 0)...};
    }

private:
    friend class Poller;

    explicit Core(const Policy &policy);

    LogHandler logHandler() const;
    void emitEvent(int event);
    std::shared_ptr<Link> currentLink() const;
    bool isCurrent(const Link &link) const { return link.generation == linkGeneration_.load(); }
    void installLink(const std::shared_ptr<Link> &link);
    void loseLink(const std::shared_ptr<Link> &link);
    /// Sets the logged-in flag when the link is `expected` (0: whichever is current, none
    /// included); false when that link has ended meanwhile.
    bool takeLogin(std::uint64_t expected);
    /// The current link and whether the client is logged in on it, read together.
    std::shared_ptr<Link> loggedInLink(bool &loggedIn) const;
    /// disconnect, when the link of generation `only` (0: any) is still current.
    int disconnectLink(std::uint64_t only);

    // Writing (rtde_writer.cpp).
    /// Sends one frame on `link`, which must still be current.
    int send(const std::vector<char> &frame, const std::shared_ptr<Link> &link);
    void sendPing(const Link &link);
    void flushQueued(const Link &link);
    void writeFailed(const Link &link, const std::error_code &error);

    const Policy &policy_;
    const Periods periods_;
    TopicRegistry registry_;

    TimedRecursiveMutex opMutex_;

    ClientHandlers handlers_;
    std::mutex linkCallbackMutex_;
    std::function<void(bool)> linkCallback_; // kept, never called

    mutable std::mutex linkMutex_;
    std::shared_ptr<Link> link_;
    std::atomic<std::uint64_t> linkGeneration_{0}; // of the current link; 0: none
    std::atomic<std::uint64_t> nextGeneration_{1};
    std::atomic<bool> socketExists_{false};
    std::atomic<std::uint64_t> foreignDatagrams_{0};

    std::atomic<bool> alive_{true};
    // Set when the client is gone: its handlers' owners may be gone too, so nothing calls them.
    std::atomic<bool> closed_{false};
    std::atomic<bool> connected_{false};
    std::atomic<bool> loggedIn_{false};

    const Lineage lineage_;
    std::atomic<bool> forsaken_{false};

    Writer writer_;
    Poller poller_; // last: its thread uses everything above
};

} // namespace rtde
} // namespace ovra_sdk
} // namespace kest
