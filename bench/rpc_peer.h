#pragma once

// The JSON-RPC peer of the round-trip benchmarks: one blocking thread per connection reads a
// request frame and writes the reply frame at once. It parses nothing but the "id" and "method"
// texts and answers with prepared result texts, so the server side costs the same for the SDK and
// for the raw baseline, and as little as possible.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench_support.h"

namespace bench {

/// The text of a JSON string member `"key":"value"` of a request, or empty.
inline std::string_view textMember(std::string_view text, std::string_view key)
{
    const auto at = text.find(key);
    if (at == std::string_view::npos)
        return {};
    const auto from = at + key.size();
    const auto to = text.find('"', from);
    return to == std::string_view::npos ? std::string_view() : text.substr(from, to - from);
}

/// Result texts by method name; any other method is answered with 22003 (an interface version
/// the SDK accepts, and the result of the small measured call).
using Results = std::map<std::string, std::string, std::less<>>;

/// The reply frame for a request: its "id", and the method's result text.
inline void replyFor(const char *request, std::size_t length, std::string &reply, const Results &results = {})
{
    const std::string_view text(request, length);
    const auto id = textMember(text, "\"id\":\"");
    const auto result = results.find(textMember(text, "\"method\":\""));
    reply.assign("SOF\x01\0\0\0\0", 8);
    reply.append("{\"id\":\"").append(id).append("\",\"jsonrpc\":\"2.0\",\"result\":");
    reply.append(result != results.end() ? std::string_view(result->second) : std::string_view("22003"))
        .append("}");
    const auto n = static_cast<std::uint32_t>(reply.size() - 8);
    reply[4] = static_cast<char>(n >> 24);
    reply[5] = static_cast<char>(n >> 16);
    reply[6] = static_cast<char>(n >> 8);
    reply[7] = static_cast<char>(n);
}

class RpcPeer
{
public:
    /// Empty path: loopback TCP on any free port. `results` answers methods by name (default:
    /// "getRobotNames" ["rob1"]); every serving thread runs on `core` when it is not negative.
    explicit RpcPeer(const std::string &path = {}, Results results = {}, int core = -1)
        : listener_(path.empty() ? Listener::tcp() : Listener::local(path)),
          results_(withRobotNames(std::move(results))), core_(core), acceptor_([this] { acceptLoop(); })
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
            threads_.emplace_back([this, raw] { serve(raw); });
        }
    }

    static Results withRobotNames(Results results)
    {
        results.emplace("getRobotNames", "[\"rob1\"]");
        return results;
    }

    void serve(int fd) const
    {
        if (core_ >= 0)
            pinCurrentThread(core_);
        FrameReader reader(fd, 4096);
        std::string reply;
        const char *payload;
        std::size_t length;
        while (reader.next(payload, length)) {
            replyFor(payload, length, reply, results_);
            if (!writeAll(fd, reply.data(), reply.size()))
                return;
        }
    }

    Listener listener_;
    const Results results_;
    const int core_;
    bool stopped_ = false;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Fd>> peers_;
    std::vector<std::thread> threads_;
    std::thread acceptor_;
};

} // namespace bench
