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
    if (policy_ == Backlog::Unlimited || backlog_ <= backlogLimit_)
        return;
    if (policy_ == Backlog::StopReading) {
        backedUp_ = true;
        tellBackedUp();
        return;
    }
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

void Connection::pump()
{
    if (pumping_)
        return; // a producer that sends: its piece goes in after the one being made
    pumping_ = true;
    const bool bounded = policy_ == Backlog::StopReading;
    // Pieces go out joined up to this many bytes a write: a reading peer takes megabytes of small
    // events in a few hundred writes.
    constexpr std::size_t kJoined = 64u << 10;
    std::string joined;
    const auto flush = [this, &joined] {
        if (joined.empty() || !socket_.is_open())
            return;
        const std::size_t size = joined.size();
        writes_.push_back({std::move(joined), std::chrono::milliseconds(0)});
        joined.clear();
        writeNext();
        queued(size);
    };
    while (socket_.is_open() && (held_ || !producers_.empty())) {
        if (!held_) {
            std::string piece;
            bool more = false;
            try {
                more = producers_.front()(piece);
            } catch (const std::exception &e) {
                notice(service_, std::string("dropped the rest of an answer: ") + e.what());
            }
            if (!more) {
                producers_.pop_front();
                continue;
            }
            if (piece.empty()) {
                flush();
                if (backlog_ > 0)
                    break; // asked again as the writes drain
                continue;
            }
            if (bounded && piece.size() > backlogLimit_) {
                notice(service_, "dropped an answer of " + std::to_string(piece.size()) +
                                     " bytes, more than " + std::to_string(backlogLimit_) +
                                     " bytes may wait for a client");
                continue;
            }
            held_ = std::move(piece);
        }
        if (bounded && backlog_ + joined.size() + held_->size() > backlogLimit_) {
            flush();
            tellBackedUp();
            break; // made on as the writes drain
        }
        joined += *held_;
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
    if (producers_.empty() && !held_)
        readNext();
}

void Connection::writtenOut(std::size_t bytes)
{
    backlog_ -= bytes;
    if (backedUp_ && backlog_ <= backlogLimit_ / 2) {
        backedUp_ = false;
        readNext();
    }
}

void Connection::readNext()
{
    if (!reading_ || paused_ || backedUp_ || readPending_ || !socket_.is_open() || !producers_.empty() ||
        held_)
        return;
    readPending_ = true;
    socket_.async_read_some(asio::buffer(buffer_),
                            [self = shared_from_this()](std::error_code error, std::size_t n) {
                                self->readPending_ = false;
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

void Connection::closed()
{
    if (!reading_)
        return;
    reading_ = false;
    std::error_code ignored;
    socket_.close(ignored);
    if (!pumping_)
        producers_.clear();
    held_.reset();
    if (onClosed_)
        onClosed_();
}

void Connection::send(std::string bytes) { sendInPieces(std::move(bytes), 0, std::chrono::milliseconds(0)); }

void Connection::sendInPieces(std::string bytes, std::size_t piece, std::chrono::milliseconds gap)
{
    const std::size_t size = bytes.size();
    if (piece == 0 || piece >= bytes.size()) {
        writes_.push_back({std::move(bytes), std::chrono::milliseconds(0)});
    } else {
        for (std::size_t at = 0; at < bytes.size(); at += piece)
            writes_.push_back({bytes.substr(at, piece), gap});
    }
    writeNext();
    queued(size);
}

void Connection::sendLater(std::string bytes, std::chrono::milliseconds delay)
{
    auto timer = std::make_shared<asio::steady_timer>(socket_.get_executor(), delay);
    ++later_;
    queued(bytes.size());
    timer->async_wait([self = shared_from_this(), timer, bytes = std::move(bytes)](std::error_code) mutable {
        --self->later_;
        self->writtenOut(bytes.size());
        self->send(std::move(bytes));
    });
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
                          if (gap.count() == 0) {
                              self->writing_ = false;
                              self->writeNext();
                              return;
                          }
                          auto timer =
                              std::make_shared<asio::steady_timer>(self->socket_.get_executor(), gap);
                          timer->async_wait([self, timer](std::error_code) {
                              self->writing_ = false;
                              self->writeNext();
                          });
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
    if (!at.path.empty()) {
        std::remove(at.path.c_str());
        return asio::local::stream_protocol::endpoint(at.path);
    }
    return asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), at.port);
}
} // namespace

Listener::Listener(asio::io_context &io, const ListenAt &at, OnAccept onAccept)
    : acceptor_(io), onAccept_(std::move(onAccept)), path_(at.path)
{
    const auto endpoint = endpointFor(at);
    acceptor_.open(endpoint.protocol());
    if (at.path.empty())
        acceptor_.set_option(asio::socket_base::reuse_address(true));
    acceptor_.bind(endpoint);
    acceptor_.listen();
    if (at.path.empty()) {
        const auto bound = acceptor_.local_endpoint();
        port_ = ntohs(reinterpret_cast<const sockaddr_in *>(bound.data())->sin_port);
    }
    acceptNext();
}

Listener::~Listener()
{
    if (!path_.empty())
        std::remove(path_.c_str());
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
