#pragma once

// The JSON-RPC peer of the round-trip benchmarks: one blocking thread per connection reads a
// request frame and writes the reply frame at once. It parses nothing but the "id" text, so the
// server side costs the same for the SDK and for the raw baseline, and as little as possible.

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"

namespace bench {

/// The reply text for a request: its "id", and ["rob1"] for "getRobotNames", else 22003 (an
/// interface version the SDK accepts, and the result of the measured call).
inline void replyFor(const char *request, std::size_t length, std::string &reply)
{
    const std::string_view text(request, length);
    static const std::string_view idKey = "\"id\":\"";
    std::string_view id;
    const auto at = text.find(idKey);
    if (at != std::string_view::npos) {
        const auto from = at + idKey.size();
        const auto to = text.find('"', from);
        if (to != std::string_view::npos)
            id = text.substr(from, to - from);
    }
    const bool names = text.find("getRobotNames") != std::string_view::npos;
    reply.assign("SOF\x01\0\0\0\0", 8);
    reply.append("{\"id\":\"").append(id).append("\",\"jsonrpc\":\"2.0\",\"result\":");
    reply.append(names ? "[\"rob1\"]" : "22003").append("}");
    const auto n = static_cast<std::uint32_t>(reply.size() - 8);
    reply[4] = static_cast<char>(n >> 24);
    reply[5] = static_cast<char>(n >> 16);
    reply[6] = static_cast<char>(n >> 8);
    reply[7] = static_cast<char>(n);
}

class RpcPeer
{
public:
    /// Empty path: loopback TCP on any free port.
    explicit RpcPeer(const std::string &path = {})
        : listener_(path.empty() ? Listener::tcp() : Listener::local(path)), acceptor_([this] { acceptLoop(); })
    {
    }
    ~RpcPeer() { stop(); }
    RpcPeer(const RpcPeer &) = delete;
    RpcPeer &operator=(const RpcPeer &) = delete;

    std::uint16_t port() const { return listener_.port(); }
    const std::string &path() const { return listener_.path(); }

    void stop()
    {
        if (stopped_)
            return;
        stopped_ = true;
        listener_.shutdown();
        if (acceptor_.joinable())
            acceptor_.join();
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto &fd : peers_)
            fd->shutdown();
        for (auto &t : threads_)
            t.join();
    }

private:
    void acceptLoop()
    {
        for (;;) {
            Fd fd = listener_.accept();
            if (fd.get() < 0)
                return;
            std::lock_guard<std::mutex> lock(mutex_);
            peers_.push_back(std::make_unique<Fd>(std::move(fd)));
            const int raw = peers_.back()->get();
            threads_.emplace_back([raw] { serve(raw); });
        }
    }

    static void serve(int fd)
    {
        FrameReader reader(fd, 4096);
        std::string reply;
        const char *payload;
        std::size_t length;
        while (reader.next(payload, length)) {
            replyFor(payload, length, reply);
            if (!writeAll(fd, reply.data(), reply.size()))
                return;
        }
    }

    Listener listener_;
    bool stopped_ = false;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Fd>> peers_;
    std::vector<std::thread> threads_;
    std::thread acceptor_;
};

} // namespace bench
