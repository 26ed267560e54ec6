#include "stream_server.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include "limits.h"
#include "notice.h"

namespace fake {

IoThread::IoThread() : guard_(io_.get_executor()), thread_([this] { io_.run(); }) {}

IoThread::~IoThread() { stop(); }

void IoThread::stop()
{
    if (!thread_.joinable())
        return;
    guard_.reset();
    io_.stop();
    thread_.join();
}

Connection::Connection(StreamSocket socket)
    : socket_(std::move(socket)), gapTimer_(socket_.get_executor()), laterTimer_(socket_.get_executor())
{
}

void Connection::start(OnData onData, OnClosed onClosed)
{
    onData_ = std::move(onData);
    onClosed_ = std::move(onClosed);
    reading_ = true;
    readNext();
    watchPeer();
}

void Connection::pauseReading() { paused_ = true; }

void Connection::resumeReading()
{
    paused_ = false;
    readNext();
}

void Connection::limitBacklog(std::size_t bytes, Backlog policy, const char *service)
{
    backlogLimit_ = bytes;
    policy_ = policy;
    service_ = service;
}

std::size_t Connection::costOf(const Waiting &waiting) { return waiting.size() + limits::kAnswerBookkeeping; }

void Connection::dropOldest()
{
    if (policy_ != Backlog::DropOldest)
        return;
    // The answer being written stays: asio still reads its bytes. One that waits alone stays when
    // its bytes fit, as a bounded peer's answer does.
    const auto alone = [this] {
        return writes_.size() == 1 && sending_.empty() && later_.empty() && backlog_ <= backlogLimit_;
    };
    while (cost_ > backlogLimit_ && !writes_.empty() && !alone()) {
        backlog_ -= writes_.front().size();
        cost_ -= costOf(writes_.front());
        dropped_ += writes_.front().size();
        writes_.pop_front();
    }
    // Told at 1, 2, 4, ... MiB: a few lines however long the client stays.
    const std::size_t mib = dropped_ >> 20;
    if (mib > 0 && mib >= 2 * droppedTold_) {
        droppedTold_ = mib;
        notice(service_, "a client that does not read: " + std::to_string(mib) +
                             " MiB dropped of what was queued for it");
    }
}

void Connection::tellBackedUp()
{
    // The client may be reading, slowly or not, or its answers may be held back: said once.
    if (!toldBackedUp_)
        notice(service_, "not reading a client while " + std::to_string(backlog_) + " bytes wait for it");
    toldBackedUp_ = true;
}

void Connection::sendAsRead(Producer producer)
{
    producers_.push_back(std::move(producer));
    pump();
}

Connection::Producer Connection::once(Outgoing answer)
{
    return [answer = std::move(answer), given = false](Outgoing &out) mutable {
        if (given)
            return false;
        out = std::move(answer);
        given = true;
        return true;
    };
}

void Connection::send(Outgoing answer)
{
    if (policy_ == Backlog::StopReading)
        sendAsRead(once(std::move(answer)));
    else
        queue(std::move(answer));
}

void Connection::pump()
{
    if (pumping_ || turnWaits_)
        return; // a producer that sends: its answer goes in after the one being made; or the
                // connection waits for its next turn
    pumping_ = true;
    const bool bounded = policy_ == Backlog::StopReading;
    std::string joined;
    const auto flush = [this, &joined] {
        if (!joined.empty())
            queue(Outgoing{std::move(joined)});
        joined.clear();
    };
    std::size_t calls = 0, made = 0;
    bool turnEnded = false;
    while (socket_.is_open() && (held_ || !producers_.empty())) {
        if (!held_) {
            if (calls == limits::kTurnAnswers || made >= limits::kTurnBytes) {
                turnEnded = true;
                break;
            }
            ++calls;
            Outgoing answer;
            bool more = false;
            try {
                more = producers_.front()(answer);
            } catch (const std::exception &e) {
                notice(service_, std::string("dropped the rest of an answer: ") + e.what());
            }
            if (!more) {
                producers_.pop_front();
                continue;
            }
            if (answer.size() == 0)
                continue;
            made += answer.size();
            // The one place where what waits for a bounded peer is held to its limit, whatever the
            // answer's delay or pieces.
            if (bounded && answer.size() > backlogLimit_) {
                notice(service_, "dropped an answer of " + std::to_string(answer.size()) +
                                     " bytes, more than " + std::to_string(backlogLimit_) +
                                     " bytes may wait for a client");
                continue;
            }
            held_ = std::move(answer);
        }
        // An answer fits once what waits leaves room for it, or when nothing waits.
        const std::size_t waiting = cost_ + (joined.empty() ? 0 : joined.size() + limits::kAnswerBookkeeping);
        if (bounded && waiting > 0 && waiting + held_->size() + limits::kAnswerBookkeeping > backlogLimit_) {
            flush();
            tellBackedUp();
            break; // made on as the writes drain
        }
        // Small answers written at once go out joined, up to kJoined bytes a write: a reading peer
        // takes megabytes of small events in a few hundred writes, each counted once against the
        // limit. A larger answer goes as it is, never copied again.
        const bool whole = held_->piece == 0 || held_->piece >= held_->size();
        if (held_->delay.count() <= 0 && whole && held_->size() < kJoined) {
            joined += held_->bytes;
            if (held_->tail)
                joined += *held_->tail;
        } else {
            flush();
            queue(std::move(*held_));
        }
        held_.reset();
        if (joined.size() >= kJoined)
            flush();
    }
    flush();
    pumping_ = false;
    if (!socket_.is_open()) {
        producers_.clear();
        held_.reset();
    }
    if (turnEnded) {
        // The rest is made in a turn of its own, after what the other connections wait for.
        turnWaits_ = true;
        asio::post(socket_.get_executor(), [self = shared_from_this()] {
            self->turnWaits_ = false;
            self->pump();
        });
        return;
    }
    if (producers_.empty() && !held_) {
        readNext();
        closeOnceWritten();
    }
}

namespace {
// When something made now and held back by `delay` is due: the clock's end at the latest.
std::chrono::steady_clock::time_point dueAfter(std::chrono::milliseconds delay)
{
    const auto now = std::chrono::steady_clock::now();
    const auto room = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::time_point::max() - now);
    return delay < room ? now + delay : std::chrono::steady_clock::time_point::max();
}
} // namespace

void Connection::queue(Outgoing answer)
{
    if (!socket_.is_open() || answer.size() == 0)
        return;
    Waiting waiting{std::move(answer.bytes), std::move(answer.tail), 0, answer.piece, answer.gap};
    if (waiting.piece >= waiting.size())
        waiting.piece = 0;
    waiting.bytes.shrink_to_fit(); // a joined answer's slack is no part of what it counts
    backlog_ += waiting.size();
    cost_ += costOf(waiting);
    if (answer.delay.count() > 0) {
        later_.emplace(dueAfter(answer.delay), std::move(waiting)); // after those due at the same time
        awaitNextDue();
        return;
    }
    writes_.push_back(std::move(waiting));
    dropOldest();
    writeNext();
}

void Connection::awaitNextDue()
{
    if (later_.empty() || (laterAwaited_ && *laterAwaited_ <= later_.begin()->first))
        return;
    laterAwaited_ = later_.begin()->first;
    laterTimer_.expires_at(*laterAwaited_); // ends the wait for a later one
    laterTimer_.async_wait([self = shared_from_this()](std::error_code error) {
        if (error)
            return; // set anew, or the connection closed
        self->laterAwaited_.reset();
        self->releaseDue();
    });
}

void Connection::releaseDue()
{
    const auto now = Clock::now();
    while (!later_.empty() && later_.begin()->first <= now) {
        writes_.push_back(std::move(later_.begin()->second));
        later_.erase(later_.begin());
    }
    awaitNextDue();
    writeNext();
    closeOnceWritten();
}

void Connection::readNext()
{
    if (!reading_ || paused_ || readPending_ || !socket_.is_open() || !producers_.empty() || held_)
        return;
    readPending_ = true;
    socket_.async_read_some(asio::buffer(buffer_),
                            [self = shared_from_this()](std::error_code error, std::size_t n) {
                                self->readPending_ = false;
                                if (error == asio::error::eof && self->socket_.is_open()) {
                                    self->inputEnded();
                                    return;
                                }
                                if (error) {
                                    self->closed();
                                    return;
                                }
                                if (self->onData_)
                                    self->onData_(self->buffer_, n);
                                if (!self->socket_.is_open()) {
                                    self->closed(); // the service closed it on what it read
                                    return;
                                }
                                self->readNext();
                            });
}

void Connection::watchPeer()
{
    // Woken by a reset, the peer's close of a local socket or urgent data; a read would see the
    // first two too, but nothing reads while answers wait to be made, and then a reset or close
    // is seen only here.
    socket_.async_wait(asio::socket_base::wait_error, [self = shared_from_this()](std::error_code error) {
        if (error || !self->socket_.is_open())
            return;
        if (self->peerGone()) {
            self->closed();
            return;
        }
        self->watchPeer();
    });
}

bool Connection::peerGone()
{
    pollfd state{socket_.native_handle(), POLLIN, 0};
    if (::poll(&state, 1, 0) == 1 && (state.revents & (POLLHUP | POLLERR)) != 0)
        return true;
    // Urgent data has no place in the stream: dropped, else the wait would end again at once.
    char urgent;
    (void)::recv(socket_.native_handle(), &urgent, 1, MSG_OOB | MSG_DONTWAIT);
    return false;
}

void Connection::inputEnded()
{
    // Every producer was done before this read: all the peer asked for is queued or on its way.
    reading_ = false;
    inputEnded_ = true;
    tellClosed();
    closeOnceWritten();
}

void Connection::closeOnceWritten()
{
    if (inputEnded_ && socket_.is_open() && written())
        close();
}

void Connection::closed()
{
    reading_ = false;
    std::error_code ignored;
    socket_.close(ignored);
    dropWaiting();
    tellClosed();
    releaseHandlers();
}

void Connection::tellClosed()
{
    if (toldClosed_)
        return;
    toldClosed_ = true;
    if (onClosed_)
        onClosed_();
}

void Connection::releaseHandlers()
{
    // Posted: this may run inside one of them. The service is told of the close first, also when
    // nothing was reading.
    asio::post(socket_.get_executor(), [self = shared_from_this()] {
        self->tellClosed();
        self->onData_ = nullptr;
        self->onClosed_ = nullptr;
    });
}

std::size_t Connection::Waiting::buffers(std::size_t from, std::size_t to, asio::const_buffer *out) const
{
    std::size_t count = 0;
    if (from < bytes.size())
        out[count++] = asio::buffer(bytes.data() + from, std::min(to, bytes.size()) - from);
    if (to > bytes.size()) {
        const std::size_t start = std::max(from, bytes.size()) - bytes.size();
        out[count++] = asio::buffer(tail->data() + start, to - bytes.size() - start);
    }
    return count;
}

void Connection::writeNext()
{
    if (writing_ || pausing_ || !socket_.is_open())
        return;
    // Whole answers that wait go out together, one written in pieces alone, in one system call of
    // at most a turn's bytes: the system's copy of them is a bounded slice too.
    std::size_t gathered = 0;
    for (const auto &w : sending_)
        gathered += w.size() - w.written;
    while (!writes_.empty() && sending_.size() < kGathered && gathered < limits::kTurnBytes &&
           (sending_.empty() || (sending_.back().piece == 0 && writes_.front().piece == 0))) {
        gathered += writes_.front().size();
        sending_.push_back(std::move(writes_.front()));
        writes_.pop_front();
    }
    if (sending_.empty())
        return;
    std::array<asio::const_buffer, 2 * kGathered> buffers; // those past the answers stay empty
    std::size_t count = 0, room = limits::kTurnBytes;
    for (const auto &w : sending_) {
        const std::size_t pieceEnd = w.piece == 0 ? w.size() : (w.written / w.piece + 1) * w.piece;
        const std::size_t end = std::min({w.size(), pieceEnd, w.written + room});
        count += w.buffers(w.written, end, buffers.data() + count);
        room -= end - w.written;
        if (room == 0 || w.piece != 0)
            break;
    }
    writing_ = true;
    socket_.async_write_some(buffers, [self = shared_from_this()](std::error_code error, std::size_t n) {
        self->wrote(error, n);
    });
}

void Connection::wrote(std::error_code error, std::size_t n)
{
    writing_ = false;
    if (error || !socket_.is_open()) {
        dropWaiting();
        if (error)
            closed(); // the peer is gone: so is what it sent
        return;
    }
    backlog_ -= n;
    std::chrono::milliseconds gap{0};
    for (std::size_t rest = n; rest > 0;) {
        Waiting &w = sending_.front();
        const std::size_t taken = std::min(rest, w.size() - w.written);
        w.written += taken;
        rest -= taken;
        if (w.piece != 0 && (w.written % w.piece == 0 || w.written == w.size()))
            gap = w.gap;
        if (w.written == w.size()) {
            cost_ -= costOf(w);
            sending_.pop_front();
        }
    }
    if (!producers_.empty() || held_)
        pump(); // room for more of what they make
    if (gap.count() > 0 && socket_.is_open()) {
        pausing_ = true;
        gapTimer_.expires_after(gap);
        gapTimer_.async_wait([self = shared_from_this()](std::error_code waited) {
            if (waited)
                return; // the connection closed
            self->pausing_ = false;
            self->writeNext();
            self->closeOnceWritten();
        });
        return;
    }
    writeNext();
    closeOnceWritten();
}

void Connection::dropWaiting()
{
    writes_.clear();
    later_.clear();
    laterAwaited_.reset();
    laterTimer_.cancel();
    pausing_ = false;
    gapTimer_.cancel();
    if (!writing_)
        sending_.clear(); // else asio still reads their bytes: they go at the write's completion
    backlog_ = 0;
    cost_ = 0;
    for (const auto &w : sending_) {
        backlog_ += w.size() - w.written;
        cost_ += costOf(w);
    }
    if (!pumping_)
        producers_.clear(); // else the pump ends them once its producer returns
    held_.reset();
}

void Connection::close()
{
    std::error_code ignored;
    socket_.shutdown(asio::socket_base::shutdown_both, ignored);
    socket_.close(ignored);
    dropWaiting();
    releaseHandlers();
}

void Connection::reset()
{
    std::error_code ignored;
    socket_.set_option(asio::socket_base::linger(true, 0), ignored);
    socket_.close(ignored);
    dropWaiting();
    releaseHandlers();
}

namespace {
asio::generic::stream_protocol::endpoint endpointFor(const ListenAt &at)
{
    if (!at.path.empty())
        return asio::local::stream_protocol::endpoint(at.path);
    return asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), at.port);
}
} // namespace

Listener::Listener(asio::io_context &io, const ListenAt &at, const char *service, OnAccept onAccept)
    : acceptor_(io), retry_(io), service_(service), onAccept_(std::move(onAccept)), path_(at.path)
{
    if (!at.path.empty())
        clearStaleSocket(at.path);
    const auto endpoint = endpointFor(at);
    acceptor_.open(endpoint.protocol());
    if (at.path.empty())
        acceptor_.set_option(asio::socket_base::reuse_address(true));
    std::error_code error;
    acceptor_.bind(endpoint, error);
    if (!error && !at.path.empty())
        created_.take(at.path);
    if (!error)
        acceptor_.listen(asio::socket_base::max_listen_connections, error);
    if (!error)
        acceptor_.non_blocking(true, error); // accepts only a client that waits (acceptNext)
    if (error)
        throw std::system_error(error, at.path.empty() ? "cannot bind port " + std::to_string(at.port)
                                                       : "cannot bind '" + at.path + "'");
    if (at.path.empty()) {
        const auto bound = acceptor_.local_endpoint();
        port_ = ntohs(reinterpret_cast<const sockaddr_in *>(bound.data())->sin_port);
    }
    acceptNext();
}

void Listener::close()
{
    std::error_code ignored;
    acceptor_.close(ignored);
    retry_.cancel();
}

std::string Listener::where() const
{
    return path_.empty() ? "port " + std::to_string(port_) : "'" + path_ + "'";
}

void Listener::acceptNext()
{
    // Accepted once a client waits: the system gives an accept a descriptor before it looks for
    // a client, so at the limit an accept fails even with none waiting, which is no episode.
    acceptor_.async_wait(asio::socket_base::wait_read, [this](std::error_code waited) {
        if (waited || !acceptor_.is_open())
            return; // closed
        std::error_code error;
        StreamSocket socket = acceptor_.accept(error);
        if (error == asio::error::would_block || error == asio::error::try_again ||
            error == asio::error::connection_aborted || error == asio::error::interrupted)
            return acceptNext(); // the client left, or another took it
        if (error) {
            // Out of descriptors (or memory): the client waits in the system's queue, and the
            // listener stays readable, so it tries again after a pause rather than at once.
            if (!failing_)
                notice(service_, "cannot accept a client on " + where() + ": " + error.message() +
                                     "; trying again every " + std::to_string(kAcceptRetry.count()) + " ms");
            failing_ = true;
            retry_.expires_after(kAcceptRetry);
            retry_.async_wait([this](std::error_code paused) {
                if (!paused && acceptor_.is_open())
                    acceptNext();
            });
            return;
        }
        if (failing_)
            notice(service_, "accepting clients on " + where() + " again");
        failing_ = false;
        if (path_.empty()) {
            // Each write goes out as it is made, not once the peer acknowledges the one before.
            std::error_code ignored;
            socket.set_option(asio::ip::tcp::no_delay(true), ignored);
        }
        if (onAccept_)
            onAccept_(std::make_shared<Connection>(std::move(socket)));
        // The next in a turn of its own: clients that waited while descriptors ran out, and left
        // meanwhile, are each closed before the next is taken, and a flood of connections keeps
        // no other client waiting.
        asio::post(acceptor_.get_executor(), [this] {
            if (acceptor_.is_open())
                acceptNext();
        });
    });
}

std::string frameHeader(std::size_t length, char kind)
{
    const auto n = static_cast<std::uint32_t>(length);
    std::string out = {'S', 'O', 'F', kind};
    if (kind == 0) {
        out += static_cast<char>(n >> 8);
        out += static_cast<char>(n);
    } else if (kind == 1) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out += static_cast<char>(n >> shift);
    }
    return out;
}

std::string frame(const std::string &payload, char kind)
{
    std::string out = frameHeader(payload.size(), kind);
    out.reserve(out.size() + payload.size()); // one allocation, one copy of the payload
    out += payload;
    return out;
}

namespace {
// The header's size and the payload length it states, once the whole header is in `buffer`.
bool readHeader(const std::string &buffer, std::size_t &header, std::size_t &length)
{
    if (buffer.size() < 4 || buffer.compare(0, 3, "SOF") != 0)
        return false;
    const char kind = buffer[3];
    header = kind == 0 ? 6 : kind == 1 ? 8 : 4;
    if (buffer.size() < header)
        return false;
    length = 0;
    for (std::size_t i = 4; i < header; ++i)
        length = (length << 8) | static_cast<unsigned char>(buffer[i]);
    return true;
}
} // namespace

bool frameTooLong(const std::string &buffer, std::size_t limit)
{
    std::size_t header = 0, length = 0;
    return readHeader(buffer, header, length) && length > limit;
}

bool takeFrame(std::string &buffer, std::string &payload, char &kind, std::string *wholeFrame)
{
    for (;;) {
        const auto start = buffer.find("SOF");
        if (start == std::string::npos) {
            // Keep a possible beginning of "SOF" at the end.
            const std::size_t keep = buffer.size() >= 2 && buffer.compare(buffer.size() - 2, 2, "SO") == 0 ? 2
                                     : !buffer.empty() && buffer.back() == 'S'                             ? 1
                                                                               : 0;
            buffer.erase(0, buffer.size() - keep);
            return false;
        }
        buffer.erase(0, start);
        std::size_t header = 0, length = 0;
        if (!readHeader(buffer, header, length))
            return false;
        kind = buffer[3];
        if (buffer.size() < header + length)
            return false;
        payload = buffer.substr(header, length);
        if (wholeFrame)
            *wholeFrame = buffer.substr(0, header + length);
        buffer.erase(0, header + length);
        return true;
    }
}

} // namespace fake
