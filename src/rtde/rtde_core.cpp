#include "rtde/rtde_core.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "foundation/deadline_io.h"
#include "foundation/forced_unwind.h"
#include "foundation/json_number.h"
#include "foundation/json_text.h"
#include "rtde/record_access.h"

namespace kest {
namespace ovra_sdk {
namespace rtde {

using Clock = std::chrono::steady_clock;

namespace {

constexpr char kPing[9] = {'_', '_', 'p', 'i', 'n', 'g', '_', '_', '\0'};
constexpr std::size_t kStreamReadBytes = 64u << 10;

std::error_code lastError() { return std::error_code(errno, std::system_category()); }

bool retryable(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

// Writes as much of [data, data + length) as the deadline allows; `written` tells how much went.
std::error_code writeSome(int fd, const char *data, std::size_t length, Clock::time_point deadline,
                          std::size_t &written)
{
    written = 0;
    while (written < length) {
        const ssize_t n = ::send(fd, data + written, length - written, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0) {
            written += static_cast<std::size_t>(n);
            continue;
        }
        if (errno == EINTR)
            continue;
        if (!retryable(errno))
            return lastError();
        if (!io::waitReady(fd, POLLOUT, deadline))
            return std::make_error_code(std::errc::timed_out);
    }
    return {};
}

std::error_code sendDatagram(const Link &link, const char *data, std::size_t length, Clock::time_point deadline)
{
    const int fd = link.socket.get();
    for (;;) {
        const ssize_t n = ::sendto(fd, data, length, MSG_NOSIGNAL | MSG_DONTWAIT,
                                   reinterpret_cast<const sockaddr *>(&link.peer), link.peerLength);
        if (n >= 0)
            return {};
        if (!retryable(errno))
            return lastError();
        if (!io::waitReady(fd, POLLOUT, deadline))
            return std::make_error_code(std::errc::timed_out);
    }
}

std::map<std::string, int> nameMap(const json &names)
{
    if (!names.is_object())
        return names.get<std::map<std::string, int>>(); // throws "type must be object, but is ..."
    std::map<std::string, int> result;
    for (const auto &item : names.items())
        result.emplace(item.key(), jsonToInteger<int>(item.value()));
    return result;
}

// Reads until "}\n\n"; the greeting is the text up to there, anything after it is the stream's.
std::error_code readGreeting(int fd, Clock::time_point deadline, std::string &greeting, std::string &rest)
{
    static const std::string end = "}\n\n";
    std::string data;
    char buffer[4096];
    for (;;) {
        if (!io::waitReady(fd, POLLIN, deadline))
            return std::make_error_code(std::errc::timed_out);
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0)
            return std::make_error_code(std::errc::connection_aborted);
        if (n < 0) {
            if (retryable(errno))
                continue;
            return lastError();
        }
        const std::size_t from = data.size() >= end.size() ? data.size() - (end.size() - 1) : 0;
        data.append(buffer, static_cast<std::size_t>(n));
        const auto at = data.find(end, from);
        if (at != std::string::npos) {
            greeting = data.substr(0, at + end.size());
            rest = data.substr(at + end.size());
            return {};
        }
        if (data.size() > kMaxGreetingBytes)
            return std::make_error_code(std::errc::message_size);
    }
}

} // namespace

Descriptor &Descriptor::operator=(Descriptor &&other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

Descriptor::~Descriptor()
{
    if (fd_ >= 0)
        ::close(fd_);
}

Link::Link(Descriptor descriptor, std::uint64_t number) : socket(std::move(descriptor)), generation(number)
{
    parser.setMaxLength(kMaxRecordBytes);
}

void applyGreeting(const std::string &text, TopicRegistry &registry)
{
    const json greeting = kest::parseJsonText(text);
    // A missing key reads as null, so the conversion below names what it found.
    const auto member = [&greeting](const char *key) -> json {
        if (!greeting.is_object())
            return greeting.at(key); // throws type error 304
        const auto found = greeting.find(key);
        return found == greeting.end() ? json() : *found;
    };
    (void)member("protocol").get<std::string>();
    const int version = jsonToInteger<int>(member("version"));
    auto input = nameMap(member("input"));
    auto output = nameMap(member("output"));
    registry.setGreeting(version, std::move(input), std::move(output));
}

bool samePeer(const sockaddr_storage &a, const sockaddr_storage &b)
{
    if (a.ss_family != b.ss_family)
        return false;
    if (a.ss_family == AF_INET) {
        const auto &x = reinterpret_cast<const sockaddr_in &>(a);
        const auto &y = reinterpret_cast<const sockaddr_in &>(b);
        return x.sin_port == y.sin_port && x.sin_addr.s_addr == y.sin_addr.s_addr;
    }
    if (a.ss_family == AF_INET6) {
        const auto &x = reinterpret_cast<const sockaddr_in6 &>(a);
        const auto &y = reinterpret_cast<const sockaddr_in6 &>(b);
        return x.sin6_port == y.sin6_port && std::memcmp(&x.sin6_addr, &y.sin6_addr, sizeof x.sin6_addr) == 0;
    }
    return false;
}

int recordChannel(const FlatRecord &record)
{
    const auto &root = record.node(0);
    if (root.count == 0)
        return jsonToInteger<int>(json());
    const auto &element = record.node(1);
    switch (element.type) {
    case json::value_t::number_unsigned:
        return static_cast<int>(element.unsignedInteger);
    case json::value_t::number_integer:
        return static_cast<int>(element.integer);
    default:
        return jsonToInteger<int>(record.shell(element));
    }
}

std::shared_ptr<Core> Core::create(const Policy &policy)
{
    std::shared_ptr<Core> core(new Core(policy));
    core->thread_ = std::thread([self = core] { self->run(); });
    core->threadId_ = core->thread_.get_id();
    return core;
}

Core::Core(const Policy &policy)
    : policy_(policy), periods_(rtde::periods()), registry_(policy.countPackages),
      wakeFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), readBuffer_(kStreamReadBytes > kMaxDatagram ? kStreamReadBytes : kMaxDatagram)
{
    if (!wakeFd_)
        throw std::system_error(lastError(), "eventfd");
    const auto now = Clock::now();
    nextTick_ = now + periods_.keepAliveTick;
    nextRateCheck_ = now + periods_.rateCheck;
}

Core::~Core() { release(reader_); }

void Core::shutdown()
{
    alive_ = false;
    loggedIn_ = false;
    notifyState();
    wake();
    if (thread_.joinable()) {
        if (std::this_thread::get_id() == threadId_.load()) {
            detached_ = true;
            thread_.detach(); // a callback destroys its own client: the thread ends after it
        } else
            thread_.join();
    }
    std::lock_guard<std::mutex> lock(linkMutex_);
    link_.reset();
    linkGeneration_ = 0;
}

void Core::setLogHandler(const LogHandler &handler) { handlers_.setLog(handler); }

LogHandler Core::logHandler() const { return handlers_.log(); }

int Core::setEventHandler(const EventHandler &handler)
{
    handlers_.setEvent(handler);
    return 0;
}

void Core::keepLinkCallback(std::function<void(bool)> callback)
{
    std::lock_guard<std::mutex> lock(linkCallbackMutex_);
    linkCallback_ = std::move(callback);
}

void Core::emitEvent(int event)
{
    if (!detached_)
        handlers_.emitEvent(event);
}

void Core::notifyState()
{
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
    }
    stateChanged_.notify_all();
}

void Core::wake()
{
    const std::uint64_t one = 1;
    (void)!::write(wakeFd_.get(), &one, sizeof one);
}

std::shared_ptr<Link> Core::currentLink() const
{
    std::lock_guard<std::mutex> lock(linkMutex_);
    return link_;
}

std::shared_ptr<Link> Core::makeLink(Descriptor socket)
{
    return std::make_shared<Link>(std::move(socket), nextGeneration_.fetch_add(1));
}

void Core::installLink(const std::shared_ptr<Link> &link)
{
    std::shared_ptr<Link> previous;
    {
        std::lock_guard<std::mutex> lock(linkMutex_);
        previous = std::move(link_);
        link_ = link;
        linkGeneration_ = link->generation;
        socketExists_ = true;
        if (policy_.stream)
            connected_ = true;
    }
    if (previous)
        ::shutdown(previous->socket.get(), SHUT_RDWR);
    notifyState();
    wake();
}

void Core::loseLink(const std::shared_ptr<Link> &link)
{
    {
        std::lock_guard<std::mutex> lock(linkMutex_);
        if (link_ != link)
            return; // already ended by another thread
        link_.reset();
        linkGeneration_ = 0;
        socketExists_ = false;
        connected_ = false;
        loggedIn_ = false;
    }
    ::shutdown(link->socket.get(), SHUT_RDWR);
    wake();
    emitEvent(1);
}

bool Core::dropSocket()
{
    std::shared_ptr<Link> previous;
    bool existed;
    {
        std::lock_guard<std::mutex> lock(linkMutex_);
        previous = std::move(link_);
        linkGeneration_ = 0;
        connected_ = false;
        existed = socketExists_.exchange(false) || previous;
    }
    if (previous) {
        ::shutdown(previous->socket.get(), SHUT_RDWR);
        wake();
    }
    return existed;
}

bool Core::probe()
{
    if (!policy_.stream || !connected_)
        return false;
    const auto link = currentLink();
    if (!link)
        return false;
    std::error_code error;
    if (io::probeLink(link->socket.get(), error) == io::LinkState::Open)
        return true;
    loseLink(link);
    return false;
}

int Core::connectStream(Descriptor socket, const sockaddr *address, socklen_t length)
{
    socketExists_ = true; // a failed attempt leaves its socket behind until the next connect
    const int fd = socket.get();
    std::error_code error;
    const int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0)
        error = lastError();
    const auto connectDeadline = Clock::now() + periods_.connectWait;
    if (!error && ::connect(fd, address, length) != 0) {
        error = (errno == EINPROGRESS || errno == EINTR) ? io::finishConnect(fd, connectDeadline) : lastError();
    }
    if (error) {
        log(policy_.connectFailed, error.message());
        return -1;
    }
    log(policy_.connected);

    std::string greeting, rest;
    error = readGreeting(fd, Clock::now() + periods_.greetingWait, greeting, rest);
    if (error) {
        log(policy_.greetingFailed,
            error == std::errc::connection_aborted ? std::string(io::kEndOfStreamText)
            : error == std::errc::message_size ? "greeting longer than " + std::to_string(kMaxGreetingBytes) + " bytes"
                                               : error.message());
        return -1;
    }
    applyGreeting(greeting, registry_);
    auto link = makeLink(std::move(socket));
    link->early = std::move(rest);
    installLink(link);
    return 0;
}

int Core::login()
{
    if (policy_.stream && !probe())
        return -1;
    std::uint64_t ticket;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        loggedIn_ = true;
        ticket = loginTicket_.fetch_add(1) + 1;
        if (std::this_thread::get_id() == threadId_.load())
            ackTicket_ = ticket; // the thread sees the login when its callback returns
    }
    stateChanged_.notify_all();
    wake();

    const auto start = Clock::now();
    bool acknowledged;
    {
        std::unique_lock<std::mutex> lock(stateMutex_);
        acknowledged = acknowledged_.wait_until(lock, start + periods_.loginWait,
                                                [&] { return ackTicket_.load() >= ticket; });
    }
    if (acknowledged) {
        log(policy_.loginSucceed);
        return 0;
    }
    const auto waited = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
    log(policy_.loginTimeout, waited, "us");
    return -1;
}

int Core::logout()
{
    loggedIn_ = false;
    wake();
    return 0;
}

int Core::disconnect()
{
    auto ops = lockOps();
    if (!policy_.stream || !connected_)
        return 0;
    std::shared_ptr<Link> previous;
    {
        std::lock_guard<std::mutex> lock(linkMutex_);
        previous = std::move(link_);
        linkGeneration_ = 0;
        socketExists_ = false;
        loggedIn_ = false;
        connected_ = false;
    }
    if (previous)
        ::shutdown(previous->socket.get(), SHUT_RDWR);
    registry_.reset();
    notifyState();
    wake();
    log(policy_.disconnected);
    ops.unlock();
    emitEvent(1);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Registry operations.

int Core::setTopic(bool toServer, const std::vector<std::string> &names, double frequency, int chanel)
{
    if (policy_.stream && !probe()) {
        log(policy_.setTopicNotConnected);
        return -1;
    }
    if (!loggedIn_) {
        log(policy_.setTopicNotLogined);
        return -1;
    }
    auto ops = lockOps();
    RtdeRecipe recipe;
    recipe.to_server = toServer;
    recipe.frequency = frequency;
    recipe.segments = names;
    const auto taken = registry_.take(recipe, chanel);
    if (taken.status == TopicRegistry::Taken::UnknownName) {
        log(policy_.unknownName, taken.unknownName, " in input/output map");
        log(policy_.checkFailed);
        return -1;
    }
    if (taken.status == TopicRegistry::Taken::PoolEmpty) {
        log(toServer ? policy_.inputPoolEmpty : policy_.outputPoolEmpty);
        return -2;
    }
    recipe.chanel = taken.chanel;
    if (publish(kAnnounceChannel, [&recipe](OutputBuilder &builder) { builder.push(recipe); }) != 0) {
        registry_.untake(toServer, taken);
        return -1;
    }
    return taken.chanel;
}

int Core::removeTopic(bool toServer, int chanel)
{
    if (policy_.stream && !probe()) {
        log(policy_.removeNotConnected);
        return 1;
    }
    if (!loggedIn_) {
        log(policy_.removeNotLogined);
        return 1;
    }
    registry_.remove(toServer, chanel);
    RtdeRecipe removal;
    removal.to_server = toServer;
    removal.chanel = chanel;
    (void)publish(kAnnounceChannel, [&removal](OutputBuilder &builder) { builder.push(removal); });
    return 0;
}

int Core::subscribe(int chanel, Subscriber callback)
{
    registry_.subscribe(chanel, std::move(callback));
    return 0;
}

int Core::publish(int chanel, const Publisher &callback)
{
    if (policy_.stream && !probe()) {
        log(policy_.publishNotConnected);
        return -1;
    }
    if (!loggedIn_) {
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
    log(policy_.publishRecord, record.dump()); // a text that is no UTF-8 throws here
    const auto payload = json::to_cbor(record);
    if (payload.size() > kMaxFramePayload) {
        log(policy_.publishTooLarge, payload.size(), " bytes");
        return -1;
    }
    std::vector<char> frame;
    writeFrame(payload.data(), payload.size(), frame);
    return send(frame);
}

// ---------------------------------------------------------------------------------------------
// Writing.

std::error_code Core::flushQueuedLocked(const Link &link, Clock::time_point deadline)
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
    hasQueued_ = !queued_.empty();
    return {};
}

int Core::send(const std::vector<char> &frame)
{
    if (policy_.stream && !loggedIn_) {
        log(policy_.sendNotLogined);
        return -1;
    }
    const auto link = currentLink();
    if (!link) {
        log(policy_.sendFailed, std::make_error_code(std::errc::not_connected).message());
        return -1;
    }
    const auto deadline = Clock::now() + periods_.sendWait;
    std::error_code error;
    bool timedOut = false;
    {
        std::lock_guard<std::mutex> lock(writeMutex_);
        if (!policy_.stream) {
            error = sendDatagram(*link, frame.data(), frame.size(), deadline);
        } else {
            error = flushQueuedLocked(*link, deadline);
            if (!error && !queued_.empty()) {
                timedOut = true; // an earlier frame still goes first: this one is not started
            } else if (!error) {
                std::size_t written = 0;
                error = writeSome(link->socket.get(), frame.data(), frame.size(), deadline, written);
                if (error == std::errc::timed_out && written > 0) {
                    queued_.assign(frame.data() + written, frame.size() - written);
                    queuedGeneration_ = link->generation;
                    hasQueued_ = true;
                    wake(); // the polling thread finishes the frame when the socket drains
                }
            }
        }
    }
    if (error == std::errc::timed_out)
        timedOut = true;
    if (timedOut) {
        log(policy_.sendTimeout);
        return -1;
    }
    if (error) {
        log(policy_.sendFailed, error.message());
        if (policy_.stream)
            disconnect();
        return -1;
    }
    return 0;
}

void Core::sendPing(const std::shared_ptr<Link> &link)
{
    std::error_code error;
    {
        std::lock_guard<std::mutex> lock(writeMutex_);
        if (!queued_.empty() && queuedGeneration_ == link->generation)
            return; // bytes are waiting to go out anyway
        queued_.assign(kPing, sizeof kPing);
        queuedGeneration_ = link->generation;
        error = flushQueuedLocked(*link, Clock::now());
    }
    if (error) {
        log(policy_.sendFailed, error.message());
        disconnect();
    }
}

void Core::flushQueued(const std::shared_ptr<Link> &link)
{
    std::error_code error;
    {
        std::lock_guard<std::mutex> lock(writeMutex_);
        error = flushQueuedLocked(*link, Clock::now());
    }
    if (error) {
        log(policy_.sendFailed, error.message());
        disconnect();
    }
}

// ---------------------------------------------------------------------------------------------
// Polling thread.

void Core::acknowledge()
{
    if (ackTicket_.load() == loginTicket_.load())
        return;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        ackTicket_ = loginTicket_.load();
    }
    acknowledged_.notify_all();
}

void Core::run()
{
    try {
        for (;;) {
            std::shared_ptr<Link> link;
            {
                std::unique_lock<std::mutex> lock(stateMutex_);
                for (;;) {
                    if (ackTicket_.load() != loginTicket_.load()) {
                        ackTicket_ = loginTicket_.load();
                        acknowledged_.notify_all();
                    }
                    if (!alive_)
                        return;
                    if (loggedIn_) {
                        link = currentLink();
                        if (link)
                            break;
                    }
                    stateChanged_.wait(lock);
                }
            }
            pollLink(link);
        }
    } catch (const ForcedUnwind &) {
        throw;
    } catch (...) {
        // Nothing may leave the thread; every handler below already contains its own failures,
        // so this only guards against the unforeseen (an allocation failure).
    }
}

void Core::pollLink(const std::shared_ptr<Link> &link)
{
    log(policy_.startPolling);
    if (!link->early.empty()) {
        const std::string early = std::move(link->early);
        link->early.clear();
        feed(link, early.data(), early.size());
    }
    for (;;) {
        acknowledge();
        if (!alive_)
            break;
        if (!isCurrent(*link)) {
            log(policy_.doReadFailed);
            break;
        }
        if (!loggedIn_)
            break;

        int timeout = -1;
        if (policy_.keepAlive || policy_.countPackages) {
            const auto next = std::min(policy_.keepAlive ? nextTick_ : Clock::time_point::max(),
                                       policy_.countPackages ? nextRateCheck_ : Clock::time_point::max());
            timeout = io::remainingMs(next);
        }
        pollfd fds[2] = {{link->socket.get(), static_cast<short>(POLLIN | (hasQueued_ ? POLLOUT : 0)), 0},
                         {wakeFd_.get(), POLLIN, 0}};
        const int ready = ::poll(fds, 2, timeout);
        if (ready < 0 && errno != EINTR) {
            readFailed(lastError());
            continue;
        }
        if (ready > 0) {
            if (fds[1].revents & POLLIN) {
                std::uint64_t count;
                (void)!::read(wakeFd_.get(), &count, sizeof count);
            }
            if (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) {
                if (policy_.stream)
                    readStream(link);
                else
                    readDatagram(link);
            }
            if ((fds[0].revents & POLLOUT) && isCurrent(*link))
                flushQueued(link);
        }
        if (isCurrent(*link) && loggedIn_)
            runTimers(link);
    }
    log(policy_.pausePolling);
}

void Core::readStream(const std::shared_ptr<Link> &link)
{
    const ssize_t n = ::recv(link->socket.get(), readBuffer_.data(), readBuffer_.size(), MSG_DONTWAIT);
    if (n < 0 && retryable(errno))
        return;
    idleTicks_ = 0;
    if (n > 0) {
        readFailures_ = 0;
        if (isCurrent(*link))
            feed(link, readBuffer_.data(), static_cast<std::size_t>(n));
        return;
    }
    if (n == 0 || errno == ECONNRESET || errno == EPIPE || errno == ENOTCONN) {
        loseLink(link); // end of stream or reset: the link is gone (no-op when ended by us)
        return;
    }
    readFailed(lastError());
}

void Core::readDatagram(const std::shared_ptr<Link> &link)
{
    sockaddr_storage from{};
    socklen_t fromLength = sizeof from;
    const ssize_t n = ::recvfrom(link->socket.get(), readBuffer_.data(), readBuffer_.size(), MSG_DONTWAIT,
                                 reinterpret_cast<sockaddr *>(&from), &fromLength);
    if (n < 0) {
        if (!retryable(errno))
            readFailed(lastError());
        return;
    }
    if (!samePeer(from, link->peer))
        return; // not the service: ignored
    readFailures_ = 0;
    if (!isCurrent(*link))
        return;
    // Every datagram stands alone: a lost one cannot leave half a frame behind.
    link->parser.reset();
    feed(link, readBuffer_.data(), static_cast<std::size_t>(n));
}

void Core::readFailed(const std::error_code &error)
{
    log(policy_.recvFailed, error.message());
    log(policy_.data);
    if (++readFailures_ <= 3)
        return;
    log(policy_.retryFail);
    readFailures_ = 0;
    if (policy_.stream)
        disconnect();
    else
        loggedIn_ = false; // stop receiving until the next login
}

void Core::feed(const std::shared_ptr<Link> &link, const char *data, std::size_t length)
{
    try {
        link->parser.parse(data, length, [this](char *payload, std::size_t size, char) {
            onPackage(payload, size);
            return 0;
        });
    } catch (const std::length_error &e) {
        log(policy_.frameTooLarge, e.what());
        if (policy_.stream)
            disconnect();
    }
}

void Core::onPackage(const char *payload, std::size_t length)
{
    const LogText *failure = nullptr;
    std::string message;
    try {
        dispatch(payload, length);
        return;
    } catch (const json::parse_error &e) {
        failure = &policy_.parseError;
        message = e.what();
    } catch (const json::type_error &e) {
        failure = &policy_.typeError;
        message = e.what();
    } catch (const json::out_of_range &e) {
        failure = &policy_.outOfRange;
        message = e.what();
    } catch (const std::exception &e) {
        failure = &policy_.recordFailed;
        message = e.what();
    } catch (const ForcedUnwind &) {
        throw;
    } catch (...) {
        failure = &policy_.recordFailed;
        message = "unknown exception";
    }
    try {
        log(*failure, message);
        log(policy_.byteDump, dumpBytes(payload, length));
    } catch (const ForcedUnwind &) {
        throw;
    } catch (...) {
        // Out of memory while reporting: the record is dropped all the same.
    }
}

void Core::dispatch(const char *payload, std::size_t length)
{
    if (decoder_.decode(payload, length) == RecordDecoder::Result::ParseError) {
        log(policy_.parseError, decoder_.error());
        log(policy_.byteDump, dumpBytes(payload, length));
        return;
    }
    const FlatRecord &record = decoder_.record();
    if (record.hasBadText())
        (void)record.toJson().dump(); // the writer reports the bad byte as its type error 316
    if (record.node(0).type != json::value_t::array) {
        log(policy_.notArray, '"', record.toJson().dump(), '"');
        return;
    }
    const int chanel = recordChannel(record);
    const auto subscriber = registry_.subscriber(chanel);
    if (!subscriber) {
        if (policy_.recordInMissing)
            log(policy_.cannotFindChanel, chanel, ": \"", record.toJson().dump(), '"');
        else
            log(policy_.cannotFindChanel, chanel);
        return;
    }
    reader_ = InputParser::Impl::reusable(reader_);
    reader_->attach(record);
    {
        DetachOnExit<InputParser::Impl> detach(reader_);
        InputParser parser(reader_);
        (*subscriber)(parser);
    }
    if (policy_.countPackages)
        registry_.countPackage(chanel);
}

void Core::runTimers(const std::shared_ptr<Link> &link)
{
    const auto now = Clock::now();
    if (policy_.keepAlive && now >= nextTick_) {
        nextTick_ = now + periods_.keepAliveTick;
        if (idleTicks_++ > 1)
            sendPing(link);
    }
    if (policy_.countPackages && now >= nextRateCheck_) {
        nextRateCheck_ = now + periods_.rateCheck;
        checkRates();
    }
}

void Core::checkRates()
{
    for (const auto &rate : registry_.takeRates()) {
        if (rate.count < rateThreshold(rate.recipe))
            log(policy_.rateWarning, rate.chanel, " of RTDE received ", rate.count, " packages less than ",
                rate.recipe.frequency * 5.0, " in ", 5, " seconds");
    }
}

} // namespace rtde
} // namespace ovra_sdk
} // namespace kest
