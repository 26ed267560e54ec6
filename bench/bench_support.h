#pragma once

// Plain-socket pieces the benchmarks share: the peers and baselines are written with blocking
// system calls only, so that what they cost is the floor the SDK is compared with.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

/// CPU time (user and system) of the calling thread, in nanoseconds.
inline double threadCpuNs()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

/// Binds the calling thread to one core, so that a figure does not depend on where the scheduler
/// happens to put the threads of a round trip. A core outside the process's allowed set is
/// reported on the standard error stream and the thread stays where it was.
inline void pinCurrentThread(int core)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(core, &set);
    const int error = ::pthread_setaffinity_np(::pthread_self(), sizeof set, &set);
    if (error != 0)
        std::fprintf(stderr, "bench: cannot pin a thread to core %d: %s\n", core, std::strerror(error));
}

/// Two cores: those the environment variable `name` names ("A,B"), else `first` and `second`, else
/// (a process confined to fewer cores, as CI may run it) the first two it may use.
inline std::pair<int, int> twoCores(const char *name, int first, int second)
{
    std::pair<int, int> cores{first, second};
    if (const char *text = std::getenv(name)) {
        std::sscanf(text, "%d,%d", &cores.first, &cores.second);
        return cores;
    }
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0 ||
        (CPU_ISSET(first, &allowed) && CPU_ISSET(second, &allowed)))
        return cores;
    std::vector<int> usable;
    for (int core = 0; core < CPU_SETSIZE; ++core)
        if (CPU_ISSET(core, &allowed))
            usable.push_back(core);
    cores.first = usable.empty() ? 0 : usable.front();
    cores.second = usable.size() > 1 ? usable[1] : cores.first;
    return cores;
}

/// Set by the test suite: run every figure briefly, only to show that it still works.
inline bool quick()
{
    const char *value = std::getenv("OVRA_BENCH_QUICK");
    return value && *value && std::strcmp(value, "0") != 0;
}

/// A count or a length the environment variable `name` sets, else `fallback`.
inline std::size_t setting(const char *name, std::size_t fallback)
{
    const char *text = std::getenv(name);
    char *end = nullptr;
    const unsigned long long value = text ? std::strtoull(text, &end, 10) : 0;
    return text && *text && end && *end == '\0' && value > 0 ? static_cast<std::size_t>(value) : fallback;
}

[[noreturn]] inline void fail(const char *what)
{
    throw std::system_error(errno, std::system_category(), what);
}

/// A descriptor that closes itself.
class Fd
{
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd &&other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Fd &operator=(Fd &&other) noexcept
    {
        if (this != &other) {
            reset();
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd() { reset(); }

    int get() const { return fd_; }
    void reset()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    /// Ends both directions; a thread blocked on it returns.
    void shutdown() const
    {
        if (fd_ >= 0)
            ::shutdown(fd_, SHUT_RDWR);
    }

private:
    int fd_ = -1;
};

inline void noDelay(int fd)
{
    const int on = 1;
    (void)::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

/// A listening socket on 127.0.0.1 (any free port) or at a local socket path.
class Listener
{
public:
    static Listener tcp()
    {
        Listener l;
        l.fd_ = Fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (l.fd_.get() < 0)
            fail("socket");
        const int on = 1;
        (void)::setsockopt(l.fd_.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(l.fd_.get(), reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            fail("bind");
        socklen_t length = sizeof address;
        ::getsockname(l.fd_.get(), reinterpret_cast<sockaddr *>(&address), &length);
        l.port_ = ntohs(address.sin_port);
        if (::listen(l.fd_.get(), 16) != 0)
            fail("listen");
        return l;
    }

    static Listener local(const std::string &path)
    {
        Listener l;
        ::unlink(path.c_str());
        l.fd_ = Fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (l.fd_.get() < 0)
            fail("socket");
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        if (::bind(l.fd_.get(), reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            fail("bind");
        if (::listen(l.fd_.get(), 16) != 0)
            fail("listen");
        l.path_ = path;
        return l;
    }

    Listener() = default;
    Listener(Listener &&) = default;
    Listener &operator=(Listener &&) = default;
    ~Listener()
    {
        if (!path_.empty() && fd_.get() >= 0)
            ::unlink(path_.c_str());
    }

    /// The next connection; an invalid Fd once the listener is shut down.
    Fd accept() const
    {
        Fd peer(::accept4(fd_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (peer.get() >= 0 && path_.empty())
            noDelay(peer.get());
        return peer;
    }
    void shutdown() const { fd_.shutdown(); }

    std::uint16_t port() const { return port_; }
    const std::string &path() const { return path_; }

private:
    Fd fd_;
    std::uint16_t port_ = 0;
    std::string path_;
};

/// `receiveBuffer` > 0: the socket's receive buffer, set before it connects (a client that does
/// not read then backs its peer up after about that many bytes).
inline Fd connectTcp(std::uint16_t port, int receiveBuffer = 0)
{
    Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0)
        fail("socket");
    if (receiveBuffer > 0)
        (void)::setsockopt(fd.get(), SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    noDelay(fd.get());
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::connect(fd.get(), reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        fail("connect");
    return fd;
}

inline Fd connectLocal(const std::string &path)
{
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0)
        fail("socket");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (::connect(fd.get(), reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        fail("connect");
    return fd;
}

/// False when the peer closed or the link failed.
inline bool writeAll(int fd, const char *data, std::size_t length)
{
    while (length > 0) {
        const ssize_t n = ::send(fd, data, length, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

/// Reads "SOF" frames (kind 0: 2-byte length, kind 1: 4-byte length) from a blocking socket.
/// Deliberately minimal: well-formed input only, which is all the benchmark peers send.
class FrameReader
{
public:
    /// With `pollFirst`, every read first waits in poll() with a (generous) time limit.
    explicit FrameReader(int fd, std::size_t chunk = 64 * 1024, bool pollFirst = false)
        : fd_(fd), pollFirst_(pollFirst), buffer_(chunk)
    {
    }

    /// The next frame's payload, or false at end of stream. Valid until the next call.
    bool next(const char *&payload, std::size_t &length)
    {
        for (;;) {
            const std::size_t available = end_ - begin_;
            if (available >= 6) {
                const auto *p = reinterpret_cast<const unsigned char *>(buffer_.data() + begin_);
                const std::size_t header = p[3] == 0 ? 6 : 8;
                if (available >= header) {
                    const std::size_t size = p[3] == 0 ? (std::size_t(p[4]) << 8 | p[5])
                                                       : (std::size_t(p[4]) << 24 | std::size_t(p[5]) << 16 |
                                                          std::size_t(p[6]) << 8 | p[7]);
                    if (available >= header + size) {
                        payload = buffer_.data() + begin_ + header;
                        length = size;
                        begin_ += header + size;
                        return true;
                    }
                    if (header + size > buffer_.size())
                        buffer_.resize(header + size);
                }
            }
            if (begin_ > 0) {
                std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
                end_ -= begin_;
                begin_ = 0;
            }
            if (pollFirst_) {
                pollfd p{fd_, POLLIN, 0};
                if (::poll(&p, 1, 10000) <= 0)
                    return false;
            }
            const ssize_t n =
                ::recv(fd_, buffer_.data() + end_, buffer_.size() - end_, pollFirst_ ? MSG_DONTWAIT : 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            end_ += static_cast<std::size_t>(n);
        }
    }

private:
    int fd_;
    bool pollFirst_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0, end_ = 0;
};

inline std::string frame(const std::string &payload, char kind)
{
    std::string out = {'S', 'O', 'F', kind};
    const auto n = static_cast<std::uint32_t>(payload.size());
    if (kind == 0) {
        out += static_cast<char>(n >> 8);
        out += static_cast<char>(n);
    } else {
        out += static_cast<char>(n >> 24);
        out += static_cast<char>(n >> 16);
        out += static_cast<char>(n >> 8);
        out += static_cast<char>(n);
    }
    return out + payload;
}

/// The value below which `share` of the samples lie (nearest rank); the samples get sorted.
inline double percentile(std::vector<double> &samples, double share)
{
    if (samples.empty())
        return 0.0;
    std::sort(samples.begin(), samples.end());
    const auto rank = static_cast<std::size_t>(share * static_cast<double>(samples.size() - 1) + 0.5);
    return samples[std::min(rank, samples.size() - 1)];
}

inline double mean(const std::vector<double> &samples)
{
    double sum = 0;
    for (double s : samples)
        sum += s;
    return samples.empty() ? 0.0 : sum / static_cast<double>(samples.size());
}

} // namespace bench
