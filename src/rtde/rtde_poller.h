#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "ovra_sdk/rtde_records.h"
#include "rtde/record_codec.h"
#include "rtde/rtde_link.h"

namespace kest {
namespace ovra_sdk {
namespace rtde {

class Core;

/// The polling thread of a transport. It waits on a condition variable while its client is not
/// logged in, and otherwise in its reads of the link, which come back within 100 ms (or the
/// shorter timer period) when nothing arrives; disconnect and destruction shut the socket down,
/// which ends a read at once, and a logout takes effect when the read comes back. While queued
/// bytes wait for room it polls the link and a wake-up descriptor instead. It alone reads the
/// link, parses frames and calls subscribers; it acknowledges logins, runs the keep-alive and
/// rate timers and finishes queued writes.
class Poller
{
public:
    using Clock = std::chrono::steady_clock;

    explicit Poller(Core &core);
    ~Poller();
    Poller(const Poller &) = delete;
    Poller &operator=(const Poller &) = delete;

    /// Starts the thread, which holds `self` until it ends: a callback may destroy the client
    /// that called it. A thread-start failure throws.
    void start(std::shared_ptr<Core> self);
    /// Ends the thread: joined, or detached when called on the thread itself.
    void stop();
    /// In a forked child, where the thread does not exist: closes this process's copy of the wake-up
    /// descriptor and keeps the thread's handle for good, never joining it.
    void forsake();
    bool onThread() const { return std::this_thread::get_id() == threadId_.load(); }

    /// Interrupts the thread's poll().
    void wake();
    /// Wakes the thread waiting for a login or for its end.
    void notify();
    enum class Login
    {
        Acknowledged,
        TimedOut,
        LinkEnded // the link `link` named is no longer current: nothing was set
    };
    /// Sets the client's logged-in flag for the link of generation `link` (0: whichever is
    /// current) and waits until the thread has seen it.
    Login login(std::uint64_t link, Clock::time_point deadline);

private:
    void run();
    void acknowledge();
    void pollLink(const std::shared_ptr<Link> &link);
    void pollOnce(const std::shared_ptr<Link> &link);
    /// One read; `flags` 0 waits for data (up to the socket's receive time-out).
    void read(const std::shared_ptr<Link> &link, int flags);
    void readStream(const std::shared_ptr<Link> &link, int flags);
    void readDatagram(const std::shared_ptr<Link> &link, int flags);
    void readFailed(const Link &link, const std::error_code &error);
    void feed(const std::shared_ptr<Link> &link, const char *data, std::size_t length);
    /// Hands over one completed record, or holds it for the next login (see Link::held).
    void take(const std::shared_ptr<Link> &link, const char *payload, std::size_t length);
    /// Hands over the records held at a logout, as long as the client stays logged in.
    void handOverHeld(const std::shared_ptr<Link> &link);
    void onPackage(const Link &link, const char *payload, std::size_t length);
    void dispatch(const Link &link, const char *payload, std::size_t length);
    void runTimers(const std::shared_ptr<Link> &link);
    void checkRates();

    Core &core_;

    std::mutex stateMutex_;
    std::condition_variable stateChanged_; // wakes the waiting thread
    std::condition_variable acknowledged_; // wakes a login
    std::atomic<std::uint64_t> loginTicket_{0};
    std::atomic<std::uint64_t> ackTicket_{0};
    bool reading_ = false; // in its reading loop (guarded by stateMutex_)

    Descriptor wakeFd_;
    std::thread thread_;
    std::atomic<std::thread::id> threadId_{};

    // The thread's own.
    std::vector<char> readBuffer_;
    RecordDecoder decoder_;
    InputParser::Impl *reader_ = nullptr;
    std::size_t largestFrame_ = 0; // since the link's parser was last renewed
    int idleTicks_ = 0;
    int readFailures_ = 0;
    Clock::time_point nextTick_;
    Clock::time_point nextRateCheck_;
};

/// The channel of a decoded record (element 0), converted like InputParser::popInt32; a missing
/// element 0 is read as null (type error 302).
int recordChannel(const Record &record);

} // namespace rtde
} // namespace ovra_sdk
} // namespace kest
