#include "rtde/rtde_core.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "foundation/deadline_io.h"

namespace kest {
namespace ovra_sdk {
namespace rtde {

using Clock = std::chrono::steady_clock;

std::shared_ptr<Core> Core::create(const Policy &policy)
{
    std::shared_ptr<Core> core(new Core(policy));
    core->poller_.start(core);
    return core;
}

Core::Core(const Policy &policy)
    : policy_(policy), periods_(rtde::periods()), registry_(policy.countPackages), poller_(*this)
{
}

void Core::shutdown()
{
    if (inherited()) {
        forsake();
        return;
    }
    alive_ = false;
    loggedIn_ = false;
    if (poller_.onThread())
        closed_ = true; // the thread ends after the callback that destroys its client
    {
        std::lock_guard<std::mutex> lock(linkMutex_);
        if (link_)
            ::shutdown(link_->socket.get(), SHUT_RDWR); // ends a read the thread waits in
    }
    poller_.stop();
    closed_ = true;
    std::lock_guard<std::mutex> lock(linkMutex_);
    link_.reset();
    linkGeneration_ = 0;
}

void Core::forsake()
{
    if (forsaken_.exchange(true))
        return;
    keepUntilExit(shared_from_this());
    // The link's lock is free unless a thread of the parent was changing the link at the fork:
    // then its descriptor is left open, for this process's end or exec to close.
    std::unique_lock<std::mutex> lock(linkMutex_, std::try_to_lock);
    if (lock.owns_lock() && link_)
        ::close(link_->socket.release());
    poller_.forsake();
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
    if (!closed_)
        handlers_.emitEvent(event);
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
    // The polling thread waits in its reads, coming back at least this often for its timers and
    // a logout (see Poller::pollLink).
    const auto wait = std::min({std::chrono::milliseconds(100), periods_.keepAliveTick, periods_.rateCheck});
    link->readsWait = !waitInReads(link->socket.get(), wait);
    std::shared_ptr<Link> previous;
    {
        std::lock_guard<std::mutex> lock(linkMutex_);
        previous = std::move(link_);
        link_ = link;
        linkGeneration_ = link->generation;
        socketExists_ = true;
        if (policy_.stream)
            connected_ = true;
        if (previous)
            loggedIn_ = false; // a login made on the link replaced
    }
    if (previous)
        ::shutdown(previous->socket.get(), SHUT_RDWR);
    poller_.notify();
    poller_.wake();
}

void Core::startLink(const std::shared_ptr<Link> &link, Greeting greeting)
{
    registry_.startLink(link->generation, greeting.version, std::move(greeting.input),
                        std::move(greeting.output));
    installLink(link);
}

bool Core::takeLogin(std::uint64_t expected)
{
    std::lock_guard<std::mutex> lock(linkMutex_);
    if (expected != 0 && linkGeneration_ != expected)
        return false;
    loggedIn_ = true;
    return true;
}

std::shared_ptr<Link> Core::loggedInLink(bool &loggedIn) const
{
    std::lock_guard<std::mutex> lock(linkMutex_);
    loggedIn = loggedIn_;
    return link_;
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
    poller_.wake();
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
        if (previous)
            loggedIn_ = false; // a login made on the link closed
    }
    if (previous) {
        ::shutdown(previous->socket.get(), SHUT_RDWR);
        poller_.wake();
    }
    return existed;
}

void Core::dropForeign(const sockaddr_storage &from)
{
    if (foreignDatagrams_.fetch_add(1) == 0)
        log(policy_.foreignDatagram, hostText(from));
}

std::shared_ptr<Link> Core::probeLink()
{
    if (!policy_.stream || !connected_)
        return nullptr;
    auto link = currentLink();
    if (!link)
        return nullptr;
    std::error_code error;
    if (io::probeLink(link->socket.get(), error) == io::LinkState::Open)
        return link;
    loseLink(link);
    return nullptr;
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
        error =
            (errno == EINPROGRESS || errno == EINTR) ? io::finishConnect(fd, connectDeadline) : lastError();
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
            : error == std::errc::message_size
                ? "greeting longer than " + std::to_string(kMaxGreetingBytes) + " bytes"
                : error.message());
        return -1;
    }
    auto parsed = parseGreeting(greeting);
    auto link = makeLink(std::move(socket));
    link->early = std::move(rest);
    startLink(link, std::move(parsed));
    return 0;
}

int Core::login()
{
    std::uint64_t link = 0; // over UDP a login needs no link
    if (policy_.stream) {
        const auto probed = probeLink();
        if (!probed)
            return -1;
        link = probed->generation;
    }
    const auto start = Clock::now();
    const auto result = poller_.login(link, start + periods_.loginWait);
    if (result == Poller::Login::LinkEnded)
        return -1; // as when the probe finds no link
    if (result == Poller::Login::Acknowledged) {
        log(policy_.loginSucceed);
        return 0;
    }
    const auto waited = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
    log(policy_.loginTimeout, waited, "us");
    return -1;
}

int Core::logout()
{
    if (inherited())
        return 0;
    loggedIn_ = false;
    poller_.wake();
    return 0;
}

int Core::disconnectLink(std::uint64_t only)
{
    if (inherited()) {
        forsake();
        return 0;
    }
    std::unique_lock<TimedRecursiveMutex> ops(opMutex_, std::defer_lock);
    if (poller_.onThread()) {
        // A handler destroying the client may hold the lock while it waits for this thread to
        // end: then the client is gone, and so is the link.
        while (!ops.try_lock_for(std::chrono::milliseconds(10)))
            if (!alive_)
                return 0;
    } else {
        ops.lock();
    }
    if (!policy_.stream)
        return 0;
    if (only != 0 && linkGeneration_ != only)
        return 0; // that link has ended already; the current one is not its
    if (!connected_) {
        registry_.forgetLink(); // what a link lost on its own left
        return 0;
    }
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
    poller_.notify();
    poller_.wake();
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
    // A failed announcement may still have reached the service in part: the topic stays
    // declared, so that removeTopic can give its channel back.
    if (publish(kAnnounceChannel, [&recipe](OutputBuilder &builder) { builder.push(recipe); }) != 0)
        return -1;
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

} // namespace rtde
} // namespace ovra_sdk
} // namespace kest
