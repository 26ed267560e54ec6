#include "stream_server.h"

#include <cstdio>
#include <netinet/in.h>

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

Connection::Connection(StreamSocket socket) : socket_(std::move(socket)) {}

void Connection::start(OnData onData, OnClosed onClosed)
{
    onData_ = std::move(onData);
    onClosed_ = std::move(onClosed);
    reading_ = true;
    readNext();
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

void Connection::queued(std::size_t bytes)
{
    backlog_ += bytes;
    if (policy_ != Backlog::DropOldest || backlog_ <= backlogLimit_)
        return;
    // The chunk being written stays: asio still reads its bytes.
    auto first = writes_.begin() + (writing_ && !writes_.empty() ? 1 : 0);
    while (backlog_ > backlogLimit_ && first != writes_.end()) {
        backlog_ -= first->bytes.size();
        dropped_ += first->bytes.size();
        first = writes_.erase(first);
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
    if (!toldBackedUp_)
        notice(service_, "a client that does not read: not read while " + std::to_string(backlog_) +
                             " bytes wait for it");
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
    if (pumping_)
        return; // a producer that sends: its answer goes in after the one being made
    pumping_ = true;
    const bool bounded = policy_ == Backlog::StopReading;
    // Answers written at once go out joined up to this many bytes a write: a reading peer takes
    // megabytes of small events in a few hundred writes.
    constexpr std::size_t kJoined = 64u << 10;
    std::string joined;
    const auto flush = [this, &joined] {
        if (!joined.empty())
            queue(Outgoing{std::move(joined)});
        joined.clear();
    };
    while (socket_.is_open() && (held_ || !producers_.empty())) {
        if (!held_) {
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
            if (answer.bytes.empty())
                continue;
            // The one place where what waits for a bounded peer is held to its limit, whatever the
            // answer's delay or pieces.
            if (bounded && answer.bytes.size() > backlogLimit_) {
                notice(service_, "dropped an answer of " + std::to_string(answer.bytes.size()) +
                                     " bytes, more than " + std::to_string(backlogLimit_) +
                                     " bytes may wait for a client");
                continue;
            }
            held_ = std::move(answer);
        }
        if (bounded && backlog_ + joined.size() + held_->bytes.size() > backlogLimit_) {
            flush();
            tellBackedUp();
            break; // made on as the writes drain
        }
        const bool whole = held_->piece == 0 || held_->piece >= held_->bytes.size();
        if (held_->delay.count() <= 0 && whole) {
            joined += held_->bytes;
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
    if (producers_.empty() && !held_) {
        readNext();
        closeOnceWritten();
    }
}

void Connection::queue(Outgoing answer)
{
    if (!socket_.is_open())
        return;
    const std::size_t size = answer.bytes.size();
    if (answer.delay.count() > 0) {
        auto timer = std::make_shared<asio::steady_timer>(socket_.get_executor(), answer.delay);
        ++later_;
        queued(size);
        answer.delay = std::chrono::milliseconds(0);
        timer->async_wait(
            [self = shared_from_this(), timer, answer = std::move(answer)](std::error_code) mutable {
                --self->later_;
                self->writtenOut(answer.bytes.size());
                self->queue(std::move(answer));
                self->closeOnceWritten();
            });
        return;
    }
    if (answer.piece == 0 || answer.piece >= size) {
        writes_.push_back({std::move(answer.bytes), std::chrono::milliseconds(0)});
    } else {
        for (std::size_t at = 0; at < size; at += answer.piece)
            writes_.push_back({answer.bytes.substr(at, answer.piece), answer.gap});
    }
    writeNext();
    queued(size);
}

void Connection::writtenOut(std::size_t bytes) { backlog_ -= bytes; }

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
    if (!pumping_)
        producers_.clear();
    held_.reset();
    tellClosed();
}

void Connection::tellClosed()
{
    if (toldClosed_)
        return;
    toldClosed_ = true;
    if (onClosed_)
        onClosed_();
}

void Connection::writeNext()
{
    if (writing_ || writes_.empty() || !socket_.is_open())
        return;
    writing_ = true;
    asio::async_write(socket_, asio::buffer(writes_.front().bytes),
                      [self = shared_from_this()](std::error_code error, std::size_t) {
                          const auto gap = self->writes_.front().gapAfter;
                          const std::size_t size = self->writes_.front().bytes.size();
                          self->writes_.pop_front();
                          self->writtenOut(size);
                          if (error || !self->socket_.is_open()) {
                              self->writing_ = false;
                              self->dropQueuedWrites();
                              if (error)
                                  self->closed(); // the peer is gone: so is what it sent
                              return;
                          }
                          if (!self->producers_.empty() || self->held_)
                              self->pump(); // room for more of what they make
                          const auto next = [self] {
                              self->writing_ = false;
                              self->writeNext();
                              self->closeOnceWritten();
                          };
                          if (gap.count() <= 0) {
                              next();
                              return;
                          }
                          auto timer =
                              std::make_shared<asio::steady_timer>(self->socket_.get_executor(), gap);
                          timer->async_wait([timer, next](std::error_code) { next(); });
                      });
}

void Connection::dropQueuedWrites()
{
    // The chunk being written stays until its completion: asio still reads its bytes.
    const auto first = writing_ && !writes_.empty() ? writes_.begin() + 1 : writes_.begin();
    for (auto it = first; it != writes_.end(); ++it)
        backlog_ -= it->bytes.size();
    writes_.erase(first, writes_.end());
}

void Connection::close()
{
    std::error_code ignored;
    socket_.shutdown(asio::socket_base::shutdown_both, ignored);
    socket_.close(ignored);
    dropQueuedWrites();
    if (!pumping_)
        producers_.clear(); // else the pump ends them once its producer returns
    held_.reset();
}

void Connection::reset()
{
    std::error_code ignored;
    socket_.set_option(asio::socket_base::linger(true, 0), ignored);
    socket_.close(ignored);
    dropQueuedWrites();
    if (!pumping_)
        producers_.clear();
    held_.reset();
}

namespace {
asio::generic::stream_protocol::endpoint endpointFor(const ListenAt &at)
{
    if (!at.path.empty())
        return asio::local::stream_protocol::endpoint(at.path);
    return asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), at.port);
}
} // namespace

Listener::Listener(asio::io_context &io, const ListenAt &at, OnAccept onAccept)
    : acceptor_(io), onAccept_(std::move(onAccept)), path_(at.path)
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
}

void Listener::acceptNext()
{
    acceptor_.async_accept([this](std::error_code error, StreamSocket socket) {
        if (error)
            return; // closed
        if (onAccept_)
            onAccept_(std::make_shared<Connection>(std::move(socket)));
        acceptNext();
    });
}

std::string frame(const std::string &payload, char kind)
{
    const auto n = static_cast<std::uint32_t>(payload.size());
    std::string out = {'S', 'O', 'F', kind};
    if (kind == 0) {
        out += static_cast<char>(n >> 8);
        out += static_cast<char>(n);
    } else if (kind == 1) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out += static_cast<char>(n >> shift);
    }
    return out + payload;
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
