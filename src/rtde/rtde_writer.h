#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "rtde/rtde_link.h"

namespace kest {
namespace ovra_sdk {
namespace rtde {

/// The write side of a link: one frame at a time, each within its deadline. Frames go out on
/// the caller's thread (keep-alives on the polling thread). A stream frame cut short by its
/// deadline leaves its rest queued ahead of everything else, so the stream stays framed; the
/// polling thread finishes it when the socket drains, and only that frame's caller sees the
/// time-out.
class Writer
{
public:
    using Clock = std::chrono::steady_clock;
    enum class Outcome
    {
        Sent,
        TimedOut,
        Failed
    };

    /// Writes one whole frame. On a stream it follows any queued rest: a rest still waiting at
    /// the deadline means this frame is not started (TimedOut). `queuedRest` tells that part of
    /// this frame now waits for the polling thread. A datagram goes in one piece. A frame that
    /// host code running in this thread's own write (a Python signal handler) writes is not
    /// started either (TimedOut): it can neither go out inside that frame nor wait for it.
    Outcome write(const Link &link, bool stream, const char *frame, std::size_t length,
                  Clock::time_point deadline, std::error_code &error, bool &queuedRest);
    /// Queues a keep-alive unless bytes wait anyway, and writes what the socket takes now.
    std::error_code ping(const Link &link);
    /// Writes what the socket takes now of the queued bytes.
    std::error_code flush(const Link &link);
    /// True while queued bytes wait for the socket.
    bool pending() const { return pending_; }

private:
    std::error_code flushLocked(const Link &link, Clock::time_point deadline);

    std::mutex mutex_;
    std::atomic<std::thread::id> writing_{}; // the thread that holds mutex_ in write()
    std::string queued_;                     // the rest of a cut-short frame, then keep-alives
    std::uint64_t queuedGeneration_ = 0;
    std::atomic<bool> pending_{false};
};

} // namespace rtde
} // namespace ovra_sdk
} // namespace kest
