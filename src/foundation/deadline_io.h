#pragma once

#include <chrono>
#include <cstddef>
#include <system_error>
#include <utility>

#include "ovra_sdk/export.h"

namespace kest {
namespace io {

// Blocking socket calls do not honour socket time-outs under asio on Linux, so every wait here
// is a poll() against an absolute deadline on a non-blocking descriptor.

using Clock = std::chrono::steady_clock;

/// A check that a host (the Python module) installs so that waits end early on its threads: every
/// wait below runs it before it starts and at least every kWaitCheckPeriodMs while it lasts, and
/// ends as if its deadline had passed when it answers true. Without one, a wait is a single poll()
/// to its deadline. The check runs on the waiting thread and must be cheap when it has nothing to do.
using WaitCheck = bool (*)();
constexpr int kWaitCheckPeriodMs = 50;
OVRA_SDK_API void setWaitCheck(WaitCheck check);

/// Whether the host's check ends the waits of the calling thread now: a call that gave up after
/// such a wait leaves nothing half done behind. Always false without a check. Long work of a call
/// that is no wait (a large script prepared for sending) asks it between slices of that work.
bool waitsCutShort();

/// What a wait asks after each run of the host's check, which may have run host code (a Python
/// signal handler) that used the waiting client: closed or replaced its link, so that another
/// socket may now have the descriptor's number, or done the waiting work itself (a nested request
/// that read this one's reply). True ends the wait at once, and its caller looks why.
class WaitWatch
{
public:
    virtual bool changed() const = 0;

protected:
    ~WaitWatch() = default;
};

/// A WaitWatch asking `changed`, a callable (a lambda of references).
template <class Changed>
class WatchWith final : public WaitWatch
{
public:
    explicit WatchWith(Changed changed) : changed_(std::move(changed)) {}
    bool changed() const override { return changed_(); }

private:
    Changed changed_;
};

/// Milliseconds left until `deadline`, at least 0.
int remainingMs(Clock::time_point deadline);

/// Waits until `fd` has any of `events` (POLLIN, POLLOUT); false when the deadline passed first,
/// the host's check cut the wait short, or `watch` saw a change (the caller tells these apart).
/// Errors and hang-ups count as ready, so the following call reports them.
bool waitReady(int fd, short events, Clock::time_point deadline, const WaitWatch *watch = nullptr);

/// Finishes a non-blocking connect started on `fd`: waits for it, then reads its outcome;
/// timed_out when the wait ended first (see waitReady).
std::error_code finishConnect(int fd, Clock::time_point deadline, const WaitWatch *watch = nullptr);

/// Sends all `length` bytes (no SIGPIPE). Returns timed_out when the wait for room ended first
/// (see waitReady).
std::error_code sendAll(int fd, const void *data, std::size_t length, Clock::time_point deadline,
                        const WaitWatch *watch = nullptr);
/// As above, for `length` bytes of `data` followed by `tailLength` bytes of `tail`: one stream of
/// bytes, which leaves in one piece as far as the socket takes it, without a copy joining them.
std::error_code sendAll(int fd, const void *data, std::size_t length, const void *tail,
                        std::size_t tailLength, Clock::time_point deadline, const WaitWatch *watch = nullptr);

enum class LinkState
{
    Open,
    EndOfStream,
    Failed
};

/// Probes a stream without consuming from it: Open while data waits or none has come yet.
/// On Failed, `error` describes the failure.
LinkState probeLink(int fd, std::error_code &error);

/// The text reported for a peer that closed its end (the same text asio gives).
constexpr const char *kEndOfStreamText = "End of file";

} // namespace io
} // namespace kest
