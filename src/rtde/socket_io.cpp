/*
 * Wraps plain POSIX socket calls for the transports. It gives a descriptor that closes what it
 * owns, errno as a std::error_code, and stream and datagram sends bound by a deadline that wait
 * for POLLOUT between non-blocking attempts. It also switches reads to block with a receive
 * time-out, and compares and formats IPv4 and IPv6 addresses.
 */
#include "rtde/socket_io.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <sys/time.h>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include "foundation/deadline_io.h"

namespace kest {
namespace ovra_sdk {
namespace rtde {

using Clock = std::chrono::steady_clock;

Descriptor &Descriptor::operator=(Descriptor &&other) noexcept
{
    // Self-assignment is skipped, because closing fd_ first would close the descriptor that is
    // about to be kept.
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

Descriptor::~Descriptor()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::error_code lastError() { return std::error_code(errno, std::system_category()); }

bool retryable(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

std::error_code writeSome(int fd, const char *data, std::size_t length, Clock::time_point deadline,
                          std::size_t &written)
{
    written = 0;
    while (written < length) {
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of SIGPIPE. MSG_DONTWAIT
        // keeps each attempt non-blocking even after waitInReads has made the socket blocking.
        const ssize_t n = ::send(fd, data + written, length - written, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0) {
            written += static_cast<std::size_t>(n);
            continue;
        }
        // An interrupted send is retried at once, without waiting for room.
        if (errno == EINTR)
            continue;
        if (!retryable(errno))
            return lastError();
        // On EAGAIN the loop waits for room until the deadline. A time-out leaves `written` at the
        // count already sent, which callers use to queue the rest.
        if (!io::waitReady(fd, POLLOUT, deadline))
            return std::make_error_code(std::errc::timed_out);
    }
    return {};
}

std::error_code sendDatagram(int fd, const sockaddr_storage &to, socklen_t toLength, const char *data,
                             std::size_t length, Clock::time_point deadline)
{
    for (;;) {
        const ssize_t n = ::sendto(fd, data, length, MSG_NOSIGNAL | MSG_DONTWAIT,
                                   reinterpret_cast<const sockaddr *>(&to), toLength);
        // A datagram socket takes the whole datagram or fails, so no partial count is tracked
        // here.
        if (n >= 0)
            return {};
        if (!retryable(errno))
            return lastError();
        if (!io::waitReady(fd, POLLOUT, deadline))
            return std::make_error_code(std::errc::timed_out);
    }
}

std::error_code waitInReads(int fd, std::chrono::milliseconds wait)
{
    const auto micro = std::chrono::duration_cast<std::chrono::microseconds>(wait).count();
    // Splits the wait into seconds and microseconds: 1500 ms gives {1, 500000}.
    const timeval limit{static_cast<time_t>(micro / 1000000), static_cast<suseconds_t>(micro % 1000000)};
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0)
        return lastError();
    const int flags = ::fcntl(fd, F_GETFL, 0);
    // Clears O_NONBLOCK, so a read without MSG_DONTWAIT blocks until data arrives or the
    // SO_RCVTIMEO limit passes.
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return lastError();
    return {};
}

bool sameHost(const sockaddr_storage &a, const sockaddr_storage &b)
{
    if (a.ss_family != b.ss_family)
        return false;
    if (a.ss_family == AF_INET) {
        const auto &x = reinterpret_cast<const sockaddr_in &>(a);
        const auto &y = reinterpret_cast<const sockaddr_in &>(b);
        return x.sin_addr.s_addr == y.sin_addr.s_addr;
    }
    if (a.ss_family == AF_INET6) {
        const auto &x = reinterpret_cast<const sockaddr_in6 &>(a);
        const auto &y = reinterpret_cast<const sockaddr_in6 &>(b);
        return std::memcmp(&x.sin6_addr, &y.sin6_addr, sizeof x.sin6_addr) == 0;
    }
    // Any other family, such as AF_UNIX, never counts as the same host.
    return false;
}

std::string hostText(const sockaddr_storage &address)
{
    char text[INET6_ADDRSTRLEN] = {};
    const void *raw = nullptr;
    if (address.ss_family == AF_INET)
        raw = &reinterpret_cast<const sockaddr_in &>(address).sin_addr;
    else if (address.ss_family == AF_INET6)
        raw = &reinterpret_cast<const sockaddr_in6 &>(address).sin6_addr;
    // An unknown family or a failed conversion gives "?".
    if (!raw || !::inet_ntop(address.ss_family, raw, text, sizeof text))
        return "?";
    return text;
}

} // namespace rtde
} // namespace ovra_sdk
} // namespace kest
