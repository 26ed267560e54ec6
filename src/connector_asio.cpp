#include "connector_asio.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "foundation/deadline_io.h"
#include "foundation/forced_unwind.h"
#include "foundation/log.h"
#include "foundation/port_range.h"
#include "foundation/request_veto.h"
#include "foundation/urgent_requests.h"
#include "ovra_sdk/ovra_exception.h"

namespace kest {
namespace ovra_sdk {

using common_interface::OvraException;

namespace {
namespace site {
constexpr LogSite kDisconnectBeforeConnect{4, "connector_asio", 59};
constexpr LogSite kConnectFailed{1, "connector_asio", 106};
constexpr LogSite kConnected{3, "connector_asio", 110};
constexpr LogSite kProbeFailed{4, "connector_asio", 128};
constexpr LogSite kLogin{3, "connector_asio", 154};
constexpr LogSite kLogout{3, "connector_asio", 172};
constexpr LogSite kDisconnected{3, "connector_asio", 198};
constexpr LogSite kReadMore{4, "connector_asio", 363};
} // namespace site

constexpr const char *kReadMoreText = "Read more ..."; // up to once per 1 KiB of a reply
constexpr std::chrono::milliseconds kLockWait{100};
// How much longer than a request time-out an urgent request waits for the link after the last
// request on it began: that request ends by then, however slowly its thread is scheduled.
constexpr std::chrono::milliseconds kUrgentSlack{1000};
constexpr std::size_t kReadChunk = 1024;
constexpr std::size_t kPassOverChunk = 64u << 10;
} // namespace

ConnectorAsio::ConnectorAsio() { parser_.setMaxLength(kMaxReplyBytes); }

ConnectorAsio::~ConnectorAsio()
{
    Lock lock(mutex_); // never inherited: the owner of an inherited connector keeps it
    closeSocket();
}

ConnectorAsio::Lock ConnectorAsio::tryLock()
{
    Lock lock(mutex_, std::defer_lock);
    (void)lock.try_lock_for(kLockWait);
    return lock;
}

ConnectorAsio::Lock ConnectorAsio::lockForRequest()
{
    UrgentRequests *const urgent = UrgentRequests::current();
    if (!urgent)
        return tryLock();
    Lock lock(mutex_, std::defer_lock);
    // Waits as long as the requests on the link go on, each within its time-out: behind another
    // urgent scope's few requests (a stop made just before), never behind a link that hangs.
    const auto waitBegan = std::chrono::steady_clock::now();
    const auto deadline = [&] {
        return std::max(waitBegan, requestBegan_.load()) + std::chrono::milliseconds(timeoutMs_.load()) +
               kUrgentSlack;
    };
    if (mutex_.try_lock_urgently_until(deadline)) {
        lock = Lock(mutex_, std::adopt_lock);
        urgent->keep(mutex_);
    }
    return lock;
}

void ConnectorAsio::setLogHandler(const LogHandler &handler)
{
    if (!inherited())
        handlers_.setLog(handler);
}

LogHandler ConnectorAsio::getLogHandler() { return inherited() ? LogHandler() : handlers_.log(); }

int ConnectorAsio::setEventHandler(const EventHandler &handler)
{
    if (!inherited())
        handlers_.setEvent(handler);
    return 0;
}

void ConnectorAsio::emitEvent(int event) { handlers_.emitEvent(event); }

void ConnectorAsio::setLastRequest(const std::string &request)
{
    std::lock_guard<std::mutex> guard(lastRequestMutex_);
    lastRequest_ = request;
}

std::string ConnectorAsio::lastRequest()
{
    std::lock_guard<std::mutex> guard(lastRequestMutex_);
    return lastRequest_;
}

void ConnectorAsio::closeSocket()
{
    socketFd_ = -1;
    if (socket_) {
        std::error_code ignored;
        socket_->close(ignored);
        socket_.reset();
        ++socketGeneration_;
    }
    hasSocket_ = false;
    // What they held belonged to the closed stream.
    parser_.reset();
    outgoing_.clear();
    sent_ = 0;
}

void ConnectorAsio::forsake()
{
    const int fd = socketFd_.exchange(-1);
    if (fd >= 0)
        ::close(fd);
}

int ConnectorAsio::connect(const std::string &host, int port)
{
    if (inherited())
        return -8;
    Lock lock(mutex_);
    const std::string target = host + ":" + std::to_string(port);
    if (!portInRange(port)) {
        Log(getLogHandler(), site::kConnectFailed)
            << "Connect to " << target << " FAILED: " << portOutOfRange(port);
        return -8;
    }
    dropEarlierSocket(target);
    // Only numeric addresses: a host name is refused here with the system error.
    const asio::ip::tcp::endpoint endpoint(asio::ip::make_address(host), static_cast<unsigned short>(port));
    socket_ = std::make_unique<Socket>(io_, asio::generic::stream_protocol(AF_INET, IPPROTO_TCP));
    std::error_code error;
    socket_->set_option(asio::socket_base::keep_alive(true), error);
    socket_->set_option(asio::ip::tcp::no_delay(true), error);
    return open(target, endpoint, error);
}

int ConnectorAsio::connectLocal(const std::string &path)
{
    if (inherited())
        return -8;
    Lock lock(mutex_);
    const std::string target = path + ":0";
    dropEarlierSocket(target);
    asio::generic::stream_protocol::endpoint endpoint;
    std::error_code error;
    try {
        endpoint = asio::local::stream_protocol::endpoint(path);
    } catch (const std::system_error &e) {
        error = e.code(); // a path too long for a local socket address
    }
    socket_ = std::make_unique<Socket>(io_, asio::generic::stream_protocol(AF_UNIX, 0));
    return open(target, endpoint, error);
}

void ConnectorAsio::dropEarlierSocket(const std::string &target)
{
    if (socket_) {
        closeSocket();
        Log(getLogHandler(), site::kDisconnectBeforeConnect) << "Disconnect before connect to " << target;
    }
}

int ConnectorAsio::open(const std::string &target, const asio::generic::stream_protocol::endpoint &endpoint,
                        std::error_code error)
{
    hasSocket_ = true;
    socketFd_ = socket_->native_handle();
    if (!error) {
        socket_->non_blocking(true, error);
        const int fd = socket_->native_handle();
        const auto deadline = std::chrono::steady_clock::now() + kConnectTimeout;
        const auto generation = socketGeneration_.load();
        const io::WatchWith replaced([&] { return socketGeneration_ != generation; });
        if (!error && ::connect(fd, endpoint.data(), static_cast<socklen_t>(endpoint.size())) != 0) {
            error = (errno == EINPROGRESS || errno == EINTR) ? io::finishConnect(fd, deadline, &replaced)
                                                             : std::error_code(errno, std::system_category());
        }
        // Host code that the wait ran (a Python signal handler) connected this client elsewhere:
        // that link is its own, and this connect is over.
        if (replaced.changed())
            error = std::make_error_code(std::errc::operation_canceled);
    }
    if (error) {
        Log(getLogHandler(), site::kConnectFailed)
            << "Connect to " << target << " FAILED: " << error.message();
        return -8;
    }
    connected_ = true; // before the record: its handler may already disconnect
    Log(getLogHandler(), site::kConnected) << "Connect to " << target;
    return 0;
}

bool ConnectorAsio::hasConnected()
{
    if (inherited())
        return false;
    Lock lock = tryLock();
    if (!lock.owns_lock())
        return connected_; // a request in flight owns the socket; it reports a lost link itself
    if (!connected_ || !socket_)
        return false;

    std::error_code error;
    const auto state = io::probeLink(socket_->native_handle(), error);
    if (state == io::LinkState::Open)
        return true;
    Log(getLogHandler(), site::kProbeFailed)
        << "Check connection with server FAILED: "
        << (state == io::LinkState::EndOfStream ? io::kEndOfStreamText : error.message());
    connected_ = false;
    closeSocket();
    loggedIn_ = false;
    emitEvent(1);
    return false;
}

int ConnectorAsio::login(const std::string & /*user*/, const std::string & /*password*/)
{
    // The service takes no credentials: logging in only enables requests.
    if (!connected_ || inherited())
        return 0;
    // Undone at once while a version check runs; a check that begins meanwhile undoes it itself.
    // Either way nothing goes out in between (Send refuses during a check).
    loggedIn_ = true;
    if (checks_ > 0) {
        loggedIn_ = false;
        return 0;
    }
    Log(getLogHandler(), site::kLogin) << "RPC Client login";
    return 0;
}

int ConnectorAsio::logout()
{
    if (inherited())
        return 0;
    loggedIn_ = false;
    Log(getLogHandler(), site::kLogout) << "RPC Client logout";
    return 0;
}

int ConnectorAsio::setRequestTimeout(int milliseconds)
{
    if (milliseconds > 0)
        timeoutMs_ = milliseconds;
    return 0;
}

int ConnectorAsio::disconnect()
{
    if (inherited()) {
        forsake();
        return 0;
    }
    Lock lock = tryLock();
    if (!lock.owns_lock())
        return -1; // never pull the socket from under another thread's request
    return disconnectLocked();
}

int ConnectorAsio::disconnectLink(std::uint64_t link)
{
    Lock lock = tryLock();
    if (!lock.owns_lock())
        return -1;
    if (linkId() != link)
        return 0;
    return disconnectLocked();
}

int ConnectorAsio::disconnectLocked()
{
    if (!connected_)
        return 0;
    std::error_code error;
    if (socket_)
        socket_->cancel(error);
    connected_ = false;
    closeSocket();
    loggedIn_ = false;
    if (error)
        return -1;
    Log(getLogHandler(), site::kDisconnected) << "RPC client disconnected.";
    emitEvent(1);
    return 0;
}

namespace {
// Trivially destructible: usable from any thread until the process ends.
thread_local ConnectorAsio::LoginFreeRequest *innermostLeave = nullptr;
} // namespace

ConnectorAsio::VersionCheck::VersionCheck(ConnectorAsio &connector) : connector_(connector)
{
    ++connector_.checks_;
    connector_.loggedIn_ = false;
}

ConnectorAsio::VersionCheck::~VersionCheck() { --connector_.checks_; }

ConnectorAsio::LoginFreeRequest::LoginFreeRequest(const ConnectorAsio &connector, std::uint64_t link)
    : connector_(&connector), link_(link), outer_(innermostLeave)
{
    innermostLeave = this;
}

ConnectorAsio::LoginFreeRequest::~LoginFreeRequest() { innermostLeave = outer_; }

std::uint64_t ConnectorAsio::LoginFreeRequest::take(const ConnectorAsio &connector)
{
    LoginFreeRequest *const leave = innermostLeave;
    if (!leave || leave->connector_ != &connector)
        return 0;
    leave->connector_ = nullptr;
    return leave->link_;
}

void ConnectorAsio::failTimedOut()
{
    hasConnected(); // a peer that went away is noticed and reported here
    throw OvraException(-6, "RPC request timeout.");
}

/// One request in flight: its reply, once read. Requests nest when a handler or host code that
/// runs during one makes a request of its own on the same thread; the innermost one reads the
/// socket for all of them.
struct ConnectorAsio::PendingReply
{
    const jsonrpccxx::ReplyFilter &isReply;
    PendingReply *below;      // the request this one interrupted, if any
    std::uint64_t generation; // of the socket it went out on
    std::string reply;
    bool done = false;
    bool empty = false;

    bool accepts(const char *payload, std::size_t length) const
    {
        return !isReply || isReply(payload, length);
    }
};

std::string ConnectorAsio::Send(const std::string &request, const jsonrpccxx::ReplyFilter &isReply)
{
    // Taken first, whatever becomes of this request: a request a handler makes while this one
    // runs must not find the leave still there.
    const std::uint64_t leave = LoginFreeRequest::take(*this);
    // A request that its thread's call may no longer send neither waits for the link nor goes out.
    if (RequestVeto::refusesHere())
        throw RequestRefused();
    if (inherited())
        throw OvraException(-1, "RPC client has not connected");
    Lock lock = lockForRequest();
    if (RequestVeto::refusesHere())
        throw RequestRefused();
    if (!connected_) {
        loggedIn_ = false;
        throw OvraException(-1, "RPC client has not connected");
    }
    const bool loginFree = leave != 0 && leave == socketGeneration_;
    if (!loginFree && (!loggedIn_ || checks_ > 0))
        throw OvraException(-2, "RPC client has not logined");
    if (!hasSocket_) {
        connected_ = false;
        loggedIn_ = false;
        throw OvraException(-3, "RPC client socket has not open");
    }
    if (!lock.owns_lock())
        throw OvraException(-4, "RPC client is busy(" + lastRequest() + ")");

    requestBegan_ = std::chrono::steady_clock::now();
    setLastRequest(request);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs_.load());

    // Waiting from before its frame goes out: a request that host code makes while this frame is
    // written may read this one's reply.
    PendingReply pending{isReply, reading_, socketGeneration_, std::string(), false, false};
    reading_ = &pending;
    struct Unstack
    {
        ConnectorAsio &connector;
        PendingReply &pending;
        ~Unstack()
        {
            connector.reading_ = pending.below;
            // Once the last reader on the socket gives up, nobody waits for the frame in progress:
            // its rest is passed over unread, however large, by whichever request reads next.
            if (!pending.done && pending.generation == connector.socketGeneration_ &&
                !connector.awaitedBelow(pending))
                connector.parser_.abandonFrame();
        }
    } unstack{*this, pending};

    sendFrame(request, pending, deadline);
    return readReply(pending, deadline);
}

void ConnectorAsio::sendFrame(const std::string &request, const PendingReply &pending, Deadline deadline)
{
    // The peer reads frames whole, one after another: another request's frame goes out first.
    writeOutgoing(pending, deadline);
    packFrame(request, outgoing_);
    sent_ = 0;
    writeOutgoing(pending, deadline);
}

void ConnectorAsio::writeOutgoing(const PendingReply &pending, Deadline deadline)
{
    const int fd = socket_->native_handle();
    const io::WatchWith changed(
        [&] { return socketGeneration_ != pending.generation || sent_ >= outgoing_.size(); });
    while (sent_ < outgoing_.size()) {
        const ssize_t n =
            ::send(fd, outgoing_.data() + sent_, outgoing_.size() - sent_, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0) {
            sent_ += static_cast<std::size_t>(n);
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            const std::error_code error(errno, std::system_category());
            disconnectLocked();
            throw OvraException(-5, "RPC send failed: " + error.message());
        }
        if (io::waitReady(fd, POLLOUT, deadline, &changed))
            continue;
        if (socketGeneration_ != pending.generation)
            failTimedOut(); // host code closed or replaced the socket: nothing more goes out on it
        if (sent_ >= outgoing_.size())
            return; // a request that host code made meanwhile wrote the rest
        // The frame may be partly out: the peer would take the next request's bytes as its rest
        // and never answer again. Closing the link makes the peer drop it unexecuted.
        disconnectLocked();
        throw OvraException(-6, "RPC request timeout.");
    }
}

void ConnectorAsio::offerToWaitingReaders(const PendingReply &innermost, const char *payload,
                                          std::size_t length)
{
    for (PendingReply *reader = innermost.below; reader; reader = reader->below) {
        if (!reader->done && reader->generation == socketGeneration_ && reader->accepts(payload, length)) {
            reader->reply.assign(payload, length);
            reader->done = true;
            return;
        }
    }
}

bool ConnectorAsio::awaitedBelow(const PendingReply &reader) const
{
    for (const PendingReply *below = reader.below; below; below = below->below)
        if (!below->done && below->generation == reader.generation)
            return true;
    return false;
}

std::string ConnectorAsio::readReply(PendingReply &pending, Deadline deadline)
{
    // Two captured pointers keep the handler within std::function's own storage: no allocation.
    const PackageParser::Handler onFrame = [this, &pending](const char *payload, std::size_t length, char) {
        if (length == 0) {
            pending.empty = true;
        } else if (pending.accepts(payload, length)) {
            pending.reply.assign(payload, length);
            pending.done = true;
        } else {
            // Another request's: a late answer, or the reply of a request that this one interrupted.
            offerToWaitingReaders(pending, payload, length);
        }
        return 0;
    };
    // A request that host code made while this one waited may have read this reply, or closed or
    // replaced the socket.
    const io::WatchWith changed([&] { return pending.done || socketGeneration_ != pending.generation; });

    // poll() only when a read would block: right after the send (the peer has not answered yet)
    // and after a read that found nothing. Once data flows, each read comes first.
    char buffer[kReadChunk];
    bool wouldBlock = true;
    for (;;) {
        if (pending.done)
            return std::move(pending.reply);
        if (socketGeneration_ != pending.generation)
            failTimedOut(); // no reply can come on a socket closed meanwhile
        const int fd = socket_->native_handle();
        if (wouldBlock && !io::waitReady(fd, POLLIN, deadline, &changed)) {
            if (changed.changed())
                continue;
            failTimedOut();
        }
        // The rest of a reply given up on goes in large reads, never beyond its end: what follows
        // it is read as every reply is.
        char *into = buffer;
        std::size_t size = sizeof buffer;
        const std::size_t passOver = std::min(parser_.abandonedBytesLeft(), kPassOverChunk);
        if (passOver > kReadChunk) {
            passOver_.resize(kPassOverChunk);
            into = passOver_.data();
            size = passOver;
        }
        const ssize_t n = ::recv(fd, into, size, MSG_DONTWAIT);
        wouldBlock = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        if (n < 0) {
            if (wouldBlock || errno == EINTR)
                continue;
            const std::error_code error(errno, std::system_category());
            disconnectLocked();
            throw OvraException(-7, "RPC client recv package failed: " + error.message());
        }
        if (n == 0)
            failTimedOut(); // the peer closed: no reply can come; the probe reports the loss
        try {
            parser_.parse(into, static_cast<std::size_t>(n), onFrame);
        } catch (const ForcedUnwind &) {
            throw;
        } catch (...) {
            // A reply larger than we accept, or a failure (memory exhausted) that lost bytes of
            // the stream: where the next frame begins is unknown, so the link cannot be trusted.
            disconnectLocked();
            throw;
        }
        if (pending.done)
            return std::move(pending.reply);
        // An empty reply frame ends the exchange unanswered: nothing read after it completes it.
        if (pending.empty)
            failTimedOut();
        if (parser_.inFrame()) {
            // The handler may make requests on this link (they read on behind this reply and may
            // complete it) or close it (the loop's top looks).
            emitLog(getLogHandler(), site::kReadMore, kReadMoreText);
            if (pending.done)
                return std::move(pending.reply);
        }
        // Data that keeps coming without an answer must not outlast the deadline either.
        if (io::Clock::now() >= deadline)
            failTimedOut();
    }
}

} // namespace ovra_sdk
} // namespace kest
