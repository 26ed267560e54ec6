// The write path: publish builds a record and sends it as one frame; keep-alives and the rest of
// frames cut short by their deadline are queued for the polling thread.

#include "rtde/rtde_writer.h"

#include "rtde/record_access.h"
#include "rtde/rtde_core.h"

namespace kest {
namespace ovra_sdk {
namespace rtde {

namespace {
constexpr char kPing[9] = {'_', '_', 'p', 'i', 'n', 'g', '_', '_', '\0'};
} // namespace

std::error_code Writer::flushLocked(const Link &link, Clock::time_point deadline)
{
    if (queued_.empty())
        return {};
    if (queuedGeneration_ != link.generation) {
        queued_.clear(); // the rest of a frame for a link that is gone
    } else {
        std::size_t written = 0;
        const auto error = writeSome(link.socket.get(), queued_.data(), queued_.size(), deadline, written);
        queued_.erase(0, written);
        if (error && error != std::errc::timed_out)
            return error;
    }
    pending_ = !queued_.empty();
    return {};
}

Writer::Outcome Writer::write(const Link &link, bool stream, const char *frame, std::size_t length,
                              Clock::time_point deadline, std::error_code &error, bool &queuedRest)
{
    queuedRest = false;
    if (writing_.load() == std::this_thread::get_id())
        return Outcome::TimedOut;
    bool timedOut = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        writing_ = std::this_thread::get_id();
        const struct Done
        {
            std::atomic<std::thread::id> &writing;
            ~Done() { writing = std::thread::id(); }
        } done{writing_};
        if (!stream) {
            error = sendDatagram(link.socket.get(), link.peer, link.peerLength, frame, length, deadline);
        } else {
            error = flushLocked(link, deadline);
            if (!error && !queued_.empty()) {
                timedOut = true; // an earlier frame still goes first: this one is not started
            } else if (!error) {
                std::size_t written = 0;
                error = writeSome(link.socket.get(), frame, length, deadline, written);
                if (error == std::errc::timed_out && written > 0) {
                    queued_.assign(frame + written, length - written);
                    queuedGeneration_ = link.generation;
                    pending_ = true;
                    queuedRest = true;
                }
            }
        }
    }
    if (timedOut || error == std::errc::timed_out)
        return Outcome::TimedOut;
    return error ? Outcome::Failed : Outcome::Sent;
}

std::error_code Writer::ping(const Link &link)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!queued_.empty() && queuedGeneration_ == link.generation)
        return {}; // bytes are waiting to go out anyway
    queued_.assign(kPing, sizeof kPing);
    queuedGeneration_ = link.generation;
    return flushLocked(link, Clock::now());
}

std::error_code Writer::flush(const Link &link)
{
    std::lock_guard<std::mutex> lock(mutex_);
    return flushLocked(link, Clock::now());
}

int Core::publish(int chanel, const Publisher &callback)
{
    if (policy_.stream && !probe()) {
        log(policy_.publishNotConnected);
        return -1;
    }
    // The record goes to the link the client is logged in on, or nowhere: never to a link that
    // replaced it while the callback ran, before any login there.
    bool loggedIn = false;
    const auto link = loggedInLink(loggedIn);
    if (!loggedIn) {
        log(policy_.publishNotLogined);
        return -1;
    }
    json record = json::array({chanel});
    if (!callback)
        return -1;
    auto *writer = new OutputBuilder::Impl;
    OutputBuilder builder(writer);
    release(writer); // the builder and its copies own it now
    writer->attach(record);
    {
        DetachOnExit<OutputBuilder::Impl> detach(writer);
        callback(builder);
    }
    if (shuttingDown())
        return -1;                             // the callback destroyed the client: nothing is sent
    log(policy_.publishRecord, record.dump()); // a text that is no UTF-8 throws here
    const auto payload = json::to_cbor(record);
    if (payload.size() > kMaxFramePayload) {
        log(policy_.publishTooLarge, payload.size(), " bytes");
        return -1;
    }
    std::vector<char> frame;
    writeFrame(payload.data(), payload.size(), frame);
    return send(frame, link);
}

int Core::send(const std::vector<char> &frame, const std::shared_ptr<Link> &link)
{
    if (policy_.stream && !loggedIn_) {
        log(policy_.sendNotLogined);
        return -1;
    }
    if (!link || !isCurrent(*link)) {
        log(policy_.sendFailed, std::make_error_code(std::errc::not_connected).message());
        return -1;
    }
    std::error_code error;
    bool queuedRest = false;
    const auto outcome = writer_.write(*link, policy_.stream, frame.data(), frame.size(),
                                       Writer::Clock::now() + periods_.sendWait, error, queuedRest);
    if (queuedRest)
        poller_.wake(); // the polling thread finishes the frame when the socket drains
    if (outcome == Writer::Outcome::TimedOut) {
        log(policy_.sendTimeout);
        return -1;
    }
    if (outcome == Writer::Outcome::Failed) {
        log(policy_.sendFailed, error.message());
        if (policy_.stream)
            disconnectLink(link->generation);
        return -1;
    }
    return 0;
}

void Core::sendPing(const Link &link) { writeFailed(link, writer_.ping(link)); }

void Core::flushQueued(const Link &link) { writeFailed(link, writer_.flush(link)); }

void Core::writeFailed(const Link &link, const std::error_code &error)
{
    if (!error)
        return;
    log(policy_.sendFailed, error.message());
    disconnectLink(link.generation);
}

} // namespace rtde
} // namespace ovra_sdk
} // namespace kest
