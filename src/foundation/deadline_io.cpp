/*
 * Implements socket primitives bounded by a deadline. Each wait polls a non-blocking descriptor
 * against an absolute steady-clock deadline, and when the host has installed a check, the wait is
 * cut into slices of kWaitCheckPeriodMs with the check run between them. finishConnect and sendAll
 * build on waitReady, while probeLink peeks without waiting. The only shared state is the
 * process-wide atomic check pointer, which setWaitCheck stores and each wait or send loads once at
 * its start.
 */
#include "foundation/deadline_io.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>

namespace kest {
namespace io {

namespace {

// There is one pointer for the whole process: replacing it affects only waits and sends that start
// afterwards, because running ones keep the value they loaded.
std::atomic<WaitCheck> waitCheck{nullptr};

} // namespace

void setWaitCheck(WaitCheck check) { waitCheck.store(check); }

bool waitsCutShort()
{
    const WaitCheck check = waitCheck.load(std::memory_order_acquire);
    return check != nullptr && check();
}

int remainingMs(Clock::time_point deadline)
{
    // The value is rounded up, so a deadline 0.3 ms away gives 1 rather than 0, which poll would
    // treat as no wait at all; a past deadline is clamped to 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

bool waitReady(int fd, short events, Clock::time_point deadline, const WaitWatch *watch)
{
    const WaitCheck check = waitCheck.load(std::memory_order_acquire);
    for (;;) {
        // The check runs before every poll, the first included, and the watch is asked only when a
        // check is installed.
        if (check != nullptr && (check() || (watch != nullptr && watch->changed())))
            return false;
        int timeout = remainingMs(deadline);
        if (check != nullptr)
            timeout = std::min(timeout, kWaitCheckPeriodMs);
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, timeout);
        if (n > 0)
            return true;
        if (n == 0) {
            // Without a check, a zero from poll means the deadline has passed; with one, the wait
            // ends only once no time remains.
            if (check == nullptr || remainingMs(deadline) == 0)
                return false;
            continue; // a slice between two checks
        }
        // EINTR falls through to a new pass, which reruns the check and recomputes the timeout.
        if (errno != EINTR)
            return true; // let the following call report the error
    }
}

std::error_code finishConnect(int fd, Clock::time_point deadline, const WaitWatch *watch)
{
    if (!waitReady(fd, POLLOUT, deadline, watch))
        return std::make_error_code(std::errc::timed_out);
    int error = 0;
    socklen_t size = sizeof(error);
    // SO_ERROR holds the result of the connect; a value of 0 gives an empty error_code, which
    // means success.
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
        error = errno;
    return std::error_code(error, std::system_category());
}

std::error_code sendAll(int fd, const void *data, std::size_t length, Clock::time_point deadline,
                        const WaitWatch *watch)
{
    return sendAll(fd, data, length, nullptr, 0, deadline, watch);
}

std::error_code sendAll(int fd, const void *data, std::size_t length, const void *tail,
                        std::size_t tailLength, Clock::time_point deadline, const WaitWatch *watch)
{
    // const_cast is needed only because iovec's base pointer is non-const; sendmsg reads the bytes
    // and does not write through it.
    iovec pieces[2] = {{const_cast<void *>(data), length}, {const_cast<void *>(tail), tailLength}};
    iovec *at = pieces;
    std::size_t count = 2;
    // A peer that reads as fast as this thread writes never makes it wait: the host's check then
    // runs between writes, as often as in a wait.
    const WaitCheck check = waitCheck.load(std::memory_order_acquire);
    // Without a check, nextCheck sits at the maximum time point, so the periodic check never
    // fires.
    auto nextCheck = check != nullptr ? Clock::now() + std::chrono::milliseconds(kWaitCheckPeriodMs)
                                      : Clock::time_point::max();
    for (;;) {
        if (check != nullptr && Clock::now() >= nextCheck) {
            if (check() || (watch != nullptr && watch->changed()))
                return std::make_error_code(std::errc::timed_out);
            nextCheck = Clock::now() + std::chrono::milliseconds(kWaitCheckPeriodMs);
        }
        // Skips exhausted pieces, including a null tail of length 0, so sendmsg never receives an
        // empty piece. When both lengths are 0, the loop ends with success and no system call is
        // made.
        while (count > 0 && at->iov_len == 0) {
            ++at;
            --count;
        }
        if (count == 0)
            break;
        msghdr message{};
        message.msg_iov = at;
        message.msg_iovlen = count;
        const ssize_t n = ::sendmsg(fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0) {
            // Advances past what was sent. For example, with data 100 bytes, tail 20 and n = 110,
            // the first piece is emptied and skipped, and the remaining 10 bytes trim the tail
            // down to 10. A piece emptied exactly at the end stays in place for the skip loop
            // above.
            for (auto sent = static_cast<std::size_t>(n); sent > 0;) {
                const std::size_t taken = std::min(sent, at->iov_len);
                at->iov_base = static_cast<char *>(at->iov_base) + taken;
                at->iov_len -= taken;
                sent -= taken;
                if (at->iov_len == 0 && sent > 0) {
                    ++at;
                    --count;
                }
            }
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return std::error_code(errno, std::system_category());
        if (!waitReady(fd, POLLOUT, deadline, watch))
            return std::make_error_code(std::errc::timed_out);
    }
    return {};
}

LinkState probeLink(int fd, std::error_code &error)
{
    char byte;
    for (;;) {
        // MSG_PEEK leaves any byte in the stream for the real reader.
        const ssize_t n = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n > 0)
            return LinkState::Open;
        if (n == 0)
            return LinkState::EndOfStream;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return LinkState::Open;
        error = std::error_code(errno, std::system_category());
        return LinkState::Failed;
    }
}

} // namespace io
} // namespace kest
