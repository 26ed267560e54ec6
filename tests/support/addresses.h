#pragma once

// Where a test's services listen, or where nothing does.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string>

namespace support {

/// "/tmp/ovra-<tag>-<process>-<serial><suffix>": distinct for every call and every test process,
/// and short enough for a local socket's path.
inline std::string tempPath(const std::string &tag, const std::string &suffix)
{
    static std::atomic<int> serial{0};
    return "/tmp/ovra-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + suffix;
}

/// A loopback port that was free a moment ago and on which nothing listens.
inline std::uint16_t closedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr *>(&address), length) == 0 &&
                       ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound ? ntohs(address.sin_port) : 0;
}

} // namespace support
