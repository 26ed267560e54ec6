#pragma once

// Plain-socket pieces of the real-time transports: a descriptor that closes itself, errno as an
// error code, writes that report how far they got by their deadline, datagrams, and the host
// comparison that decides which datagrams are the service's.

#include <sys/socket.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <system_error>

namespace kest {
namespace ovra_sdk {
namespace rtde {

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

/// errno as an error code.
std::error_code lastError();

/// A non-blocking call that may succeed if tried again (would block, interrupted).
bool retryable(int error);

/// Writes as much of [data, data + length) as the deadline allows; `written` tells how much went.
std::error_code writeSome(int fd, const char *data, std::size_t length,
                          std::chrono::steady_clock::time_point deadline, std::size_t &written);

/// Sends one datagram to `to`, waiting for room until the deadline.
std::error_code sendDatagram(int fd, const sockaddr_storage &to, socklen_t toLength, const char *data,
                             std::size_t length, std::chrono::steady_clock::time_point deadline);

/// Makes a read without MSG_DONTWAIT wait for data, at most `wait` (the socket becomes blocking,
/// with that receive time-out; every other call on it passes MSG_DONTWAIT).
std::error_code waitInReads(int fd, std::chrono::milliseconds wait);

/// Same family and address; the ports may differ.
bool sameHost(const sockaddr_storage &a, const sockaddr_storage &b);

/// The numeric address of `address` (IPv4 or IPv6), without the port.
std::string hostText(const sockaddr_storage &address);

} // namespace rtde
} // namespace ovra_sdk
} // namespace kest
