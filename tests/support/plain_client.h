#pragma once

// A plain client of a stream service on loopback TCP or a local socket, as a user's own program
// is: it writes what a test gives it, reads only when asked, and can shut its writing side, close
// or reset.

#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "fake_controller/stream_server.h"
#include "support/wait.h"

namespace support {

/// A plain client on loopback TCP or a local socket: it writes what a test gives it and reads
/// only when asked.
class PlainClient
{
public:
    /// `receiveBuffer` > 0: the socket's receive buffer, so that a client that does not read
    /// backs the program up after that many bytes, not after the kernel's largest buffer.
    explicit PlainClient(int port, int receiveBuffer = 0)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (receiveBuffer > 0)
            ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(static_cast<std::uint16_t>(port));
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<const sockaddr *>(&at), sizeof at) == 0;
    }
    /// A client of the local stream socket at `path`.
    explicit PlainClient(const std::string &path)
    {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un at{};
        at.sun_family = AF_UNIX;
        path.copy(at.sun_path, sizeof at.sun_path - 1);
        connected_ = ::connect(fd_, reinterpret_cast<const sockaddr *>(&at), sizeof at) == 0;
    }
    ~PlainClient()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    PlainClient(const PlainClient &) = delete;
    PlainClient &operator=(const PlainClient &) = delete;

    bool connected() const { return connected_; }

    /// Its own port.
    int localPort() const
    {
        sockaddr_in at{};
        socklen_t length = sizeof at;
        ::getsockname(fd_, reinterpret_cast<sockaddr *>(&at), &length);
        return ntohs(at.sin_port);
    }

    /// Waits until the program on `port` has read everything this client wrote: nothing waits in
    /// this client's send queue, nor in the program's receive queue (/proc/net/tcp), so that the
    /// next write reaches the program in a read of its own.
    bool takenBy(int port) const
    {
        return waitUntil([&] { return unsent() == 0 && unreadBy(port) == 0; });
    }
    /// The same on a local socket, whose send queue holds what the program has not read.
    bool taken() const
    {
        return waitUntil([&] { return unsent() == 0; });
    }

    /// Waits up to `timeout` until bytes from the program wait in this client's receive buffer,
    /// without reading them: closing the socket then resets the connection.
    bool unreadArrived(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const
    {
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, static_cast<int>(timeout.count())) > 0 && (p.revents & POLLIN) != 0;
    }

    /// Writes all of `bytes`; false once the program has closed the connection (or `shutdown`).
    bool send(const std::string &bytes)
    {
        for (std::size_t at = 0; at < bytes.size();) {
            const ssize_t n = ::send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            at += static_cast<std::size_t>(n);
        }
        return true;
    }

    /// Reads until `complete` holds for what was read, the link ends or `timeout` passes.
    std::string readUntil(const std::function<bool(const std::string &)> &complete,
                          std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        std::string bytes;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        char buffer[65536];
        while (!complete(bytes) && std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) {
                ended_ = true;
                break;
            }
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
        return bytes;
    }

    /// The payload of the next frame ("" when none came within `timeout`).
    std::string frame(std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        std::string payload;
        char kind = 0;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!fake::takeFrame(read_, payload, kind)) {
            const auto left = deadline - std::chrono::steady_clock::now();
            if (ended_ || left <= left.zero())
                return "";
            read_ += readUntil([](const std::string &bytes) { return !bytes.empty(); },
                               std::chrono::duration_cast<std::chrono::milliseconds>(left));
        }
        return payload;
    }

    /// The payloads of the frames that come until `deadline`.
    std::vector<std::string> framesUntil(std::chrono::steady_clock::time_point deadline)
    {
        std::vector<std::string> payloads;
        while (std::chrono::steady_clock::now() < deadline) {
            read_ +=
                readUntil([&](const std::string &) { return std::chrono::steady_clock::now() >= deadline; },
                          std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now()));
            std::string payload;
            char kind = 0;
            while (fake::takeFrame(read_, payload, kind))
                payloads.push_back(payload);
        }
        return payloads;
    }

    /// Whether the program ends the connection within 10 s (what comes before is dropped).
    bool endedByProgram()
    {
        readUntil([](const std::string &) { return false; });
        return ended_;
    }

    /// Skips the real-time greeting.
    bool greeted()
    {
        read_ += readUntil([](const std::string &bytes) { return bytes.find("\n\n") != std::string::npos; });
        const auto end = read_.find("\n\n");
        if (end == std::string::npos)
            return false;
        read_.erase(0, end + 2);
        return true;
    }

    /// Stops both directions: a send blocked in another thread returns.
    void shutdown() { ::shutdown(fd_, SHUT_RDWR); }
    /// Shuts its writing side only, as one-shot clients do once they have sent their requests: the
    /// service reads end of stream, and this client still reads.
    void shutdownWrites() { ::shutdown(fd_, SHUT_WR); }
    /// Closes its socket; with bytes in it not read yet, the system resets the connection.
    void closeSocket()
    {
        ::close(fd_);
        fd_ = -1;
    }
    /// Closes with a reset (the service's next read or write fails at once).
    void reset()
    {
        const linger abortive{1, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
        closeSocket();
    }

    /// Reads until the service ends the stream or `timeout` passes; `ended` tells which.
    std::string readToEnd(std::chrono::milliseconds timeout, bool &ended)
    {
        const std::string bytes = read_ + readUntil([](const std::string &) { return false; }, timeout);
        read_.clear();
        ended = ended_;
        return bytes;
    }

private:
    long unsent() const
    {
        int bytes = -1;
        return ::ioctl(fd_, SIOCOUTQ, &bytes) == 0 ? bytes : -1;
    }

    /// Bytes the program has received on `port` from this client and not read yet (the receive
    /// queue of its end of the connection in /proc/net/tcp); -1 when that is not listed.
    long unreadBy(int port) const
    {
        const int mine = localPort();
        std::ifstream table("/proc/net/tcp");
        std::string line;
        std::getline(table, line); // the heading
        while (std::getline(table, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues;
            fields >> slot >> local >> remote >> state >> queues;
            const auto portOf = [](const std::string &address) {
                return std::stoi(address.substr(address.find(':') + 1), nullptr, 16);
            };
            if (portOf(local) == port && portOf(remote) == mine)
                return std::stol(queues.substr(queues.find(':') + 1), nullptr, 16);
        }
        return -1;
    }

    int fd_ = -1;
    bool connected_ = false;
    bool ended_ = false;
    std::string read_; // read, not taken yet
};

} // namespace support
