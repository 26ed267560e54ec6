#include "script/script_channel.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "foundation/forced_unwind.h"
#include "script/script_seams.h"
#include "script/script_writer.h"

namespace kest {
namespace ovra_sdk {

namespace {
constexpr std::size_t kReadBytes = 65536;
constexpr std::chrono::seconds kConnectWait{10};

std::string systemMessage(int error) { return std::error_code(error, std::system_category()).message(); }

// Reads the file at `path` whole. Text mode changes nothing on this platform, so it is read as it
// is. A file that cannot be opened or read is an error: sending part of a script, or none, as if
// it were the script would report a failure as success. The host may cut a large read short
// (operation_canceled): it is asked before each slice.
std::error_code readWholeFile(const std::string &path, std::string &text)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::error_code(errno, std::system_category());
    std::error_code error;
    char block[65536];
    for (std::size_t slice = 0;;) {
        if (text.size() >= slice) {
            if (io::waitsCutShort()) {
                error = std::make_error_code(std::errc::operation_canceled);
                break;
            }
            slice = text.size() + kScriptSlice;
        }
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got > 0) {
            text.append(block, static_cast<std::size_t>(got));
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            error = std::error_code(errno, std::system_category());
            break;
        }
    }
    ::close(fd);
    if (error)
        text.clear();
    return error;
}
} // namespace

ConnectorScript::~ConnectorScript() = default;

std::error_code connectBefore(ScriptSocket &socket, const asio::generic::stream_protocol::endpoint &endpoint,
                              io::Clock::time_point deadline)
{
    const int fd = static_cast<int>(socket.native_handle());
    if (::connect(fd, endpoint.data(), static_cast<socklen_t>(endpoint.size())) == 0)
        return {};
    if (errno == EINPROGRESS || errno == EINTR)
        return io::finishConnect(fd, deadline);
    return std::error_code(errno, std::system_category());
}

// ---------------------------------------------------------------------------------------------
// Construction and shut-down

ScriptChannel::ScriptChannel(const ScriptTransport &transport)
    : transport_(transport), splitter_(detail::scriptPendingCap()), readBuffer_(kReadBytes)
{
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0)
        throw std::system_error(errno, std::system_category(), "eventfd");
}

ScriptChannel::~ScriptChannel()
{
    link_.reset();
    ::close(wakeFd_);
}

void ScriptChannel::start()
{
    thread_ = std::thread([self = shared_from_this()] { self->pollLoop(); });
    pollId_ = thread_.get_id();
}

void ScriptChannel::close()
{
    if (inherited()) {
        forsake();
        return;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(linkMutex_);
        if (const auto link = takeLink())
            shutdownLink(*link);
        alive_ = false;
        loggedIn_ = false;
        wakeSignal_.notify_all();
    }
    wake();
}

void ScriptChannel::shutdown()
{
    if (inherited()) {
        forsake();
        return;
    }
    close();
    if (!thread_.joinable())
        return;
    if (onPollThread())
        thread_.detach(); // a handler destroyed its client: the thread ends when it returns
    else
        thread_.join();
}

void ScriptChannel::forsake()
{
    if (forsaken_.exchange(true))
        return;
    keepUntilExit(shared_from_this());
    // The link's guard is free unless a thread of the parent was changing the link at the fork:
    // then its descriptor is left open, for this process's end or exec to close. The socket object
    // keeps its number, but the channel being kept, it never closes it again.
    std::unique_lock<std::mutex> guard(linkGuard_, std::try_to_lock);
    if (guard.owns_lock() && link_)
        ::close(link_->fd());
    ::close(wakeFd_);
    if (thread_.joinable())
        keepUntilExit(std::move(thread_));
}

// ---------------------------------------------------------------------------------------------
// Handlers and records

void ScriptChannel::setLogHandler(const LogHandler &handler)
{
    if (!inherited())
        handlers_.setLog(handler);
}

LogHandler ScriptChannel::logHandler() const { return handlers_.log(); }

bool ScriptChannel::mayLog() const
{
    // Once the client is destroyed (perhaps by a handler of a call still running), the channel
    // only winds down: the client's handlers may be gone with it.
    return alive_;
}

void ScriptChannel::log(const LogText &record, const std::string &detail) const
{
    if (mayLog())
        Log(logHandler(), record.site) << record.text << detail;
}

int ScriptChannel::subscribeVariableUpdate(const VariableUpdateHandler &handler)
{
    if (inherited())
        return 0;
    std::lock_guard<std::mutex> lock(scriptHandlersMutex_);
    scriptHandlers_.update = handler;
    return 0;
}

int ScriptChannel::subscribeScriptError2(const ScriptError2Handler &handler)
{
    if (inherited())
        return 0;
    std::lock_guard<std::mutex> lock(scriptHandlersMutex_);
    scriptHandlers_.error2 = handler;
    return 0;
}

int ScriptChannel::subscribeScriptError(const ScriptErrorHandler &handler)
{
    if (inherited())
        return 0;
    std::lock_guard<std::mutex> lock(scriptHandlersMutex_);
    scriptHandlers_.error = handler;
    return 0;
}

int ScriptChannel::setEventHandler(const EventHandler &handler)
{
    if (inherited())
        return 0;
    handlers_.setEvent(handler);
    return 0;
}

void ScriptChannel::emitEvent(int event)
{
    handlers_.emitEvent(event,
                        [this](const std::string &failure) { log(transport_.handlerFailed, failure); });
}

int ScriptChannel::handleMessage(std::string text)
{
    if (inherited())
        return -1;
    ScriptEventHandlers handlers;
    {
        std::lock_guard<std::mutex> lock(scriptHandlersMutex_);
        handlers = scriptHandlers_;
    }
    const LogHandler logTo = handlers_.log();
    const LogHandler guarded = [this, &logTo](int level, const char *file, int line,
                                              const std::string &message) {
        if (!mayLog())
            return;
        if (logTo)
            logTo(level, file, line, message);
        else
            defaultLogHandler(level, file, line, message);
    };
    return decodeScriptEvent(std::move(text), handlers, guarded, transport_.parseFailed);
}

// ---------------------------------------------------------------------------------------------
// The link

ScriptChannel::LinkPtr ScriptChannel::currentLink() const
{
    std::lock_guard<std::mutex> lock(linkGuard_);
    return link_;
}

ScriptChannel::LinkPtr ScriptChannel::takeLink()
{
    std::lock_guard<std::mutex> lock(linkGuard_);
    connected_ = false;
    if (link_)
        loggedIn_ = false; // the login ends with its link
    return std::move(link_);
}

bool ScriptChannel::loginOn(const LinkPtr &link)
{
    std::lock_guard<std::mutex> lock(linkGuard_);
    if (!link || link_ != link)
        return false;
    loggedIn_ = true;
    return true;
}

void ScriptChannel::loseLink(const LinkPtr &link)
{
    if (dropLink(link))
        emitEvent(1);
}

bool ScriptChannel::dropLink(const LinkPtr &link)
{
    {
        std::lock_guard<std::mutex> lock(linkGuard_);
        if (!link || link_ != link)
            return false; // already dropped by another thread: it reported the loss
        link_.reset();
        connected_ = false;
        loggedIn_ = false;
    }
    shutdownLink(*link);
    wake();
    return true;
}

std::error_code ScriptChannel::shutdownLink(const Link &link)
{
    // The descriptor itself is closed by the link's last holder (see Link).
    if (::shutdown(link.fd(), SHUT_RDWR) == 0 || errno == ENOTCONN)
        return {};
    return std::error_code(errno, std::system_category());
}

void ScriptChannel::wake()
{
    const std::uint64_t one = 1;
    (void)!::write(wakeFd_, &one, sizeof one);
}

int ScriptChannel::connect(const std::string &host, int port)
{
    if (inherited())
        return -1;
    std::lock_guard<std::recursive_mutex> lock(linkMutex_);
    if (hasConnected()) {
        log(transport_.alreadyConnected);
        return 1;
    }
    if (!alive_)
        return -1; // the probe's event handler destroyed the client
    auto socket = transport_.open(io_, host, port, logHandler(), io::Clock::now() + kConnectWait);
    if (!socket)
        return -1;
    {
        std::lock_guard<std::mutex> guard(linkGuard_);
        link_ = std::make_shared<Link>(Link{std::move(socket), ++generation_});
        connected_ = true;
        loggedIn_ = false; // a new link starts logged out
    }
    wake();
    return 0;
}

bool ScriptChannel::hasConnected() { return probe() != nullptr; }

ScriptChannel::LinkPtr ScriptChannel::probe()
{
    if (!connected_ || inherited())
        return nullptr;
    auto link = currentLink();
    if (!link)
        return nullptr;
    std::error_code error;
    if (io::probeLink(link->fd(), error) == io::LinkState::Open)
        return link;
    loseLink(link);
    return nullptr;
}

int ScriptChannel::disconnect()
{
    if (inherited()) {
        forsake();
        return 0;
    }
    std::lock_guard<std::recursive_mutex> lock(linkMutex_);
    return disconnectLocked();
}

int ScriptChannel::disconnectLocked()
{
    const auto link = takeLink();
    if (!link)
        return 0;
    loggedIn_ = false;
    const auto error = shutdownLink(*link);
    wake();
    if (error) {
        log(transport_.disconnectFailed, error.message());
        return -1;
    }
    log(transport_.disconnected);
    wakeSignal_.notify_one();
    emitEvent(1);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Login hand-over

void ScriptChannel::acknowledge()
{
    std::lock_guard<std::mutex> lock(ackMutex_);
    if (!acknowledged_) {
        acknowledged_ = true;
        ackSignal_.notify_all();
    }
}

int ScriptChannel::login()
{
    // The login is the probed link's: when that link ends before the flag is set (another thread
    // or a handler closed or replaced it), nothing is set, as if the probe had found no link.
    const auto link = probe();
    if (!link)
        return -1;
    if (onPollThread()) {
        // From a handler: the thread goes on reading when the handler returns.
        if (!loginOn(link))
            return -1;
        log(transport_.login);
        return 0;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(linkMutex_);
        if (!loginOn(link))
            return -1;
        {
            std::lock_guard<std::mutex> ack(ackMutex_);
            acknowledged_ = false;
        }
        wakeSignal_.notify_one();
        wake();
    }
    const auto started = io::Clock::now();
    const auto limit = detail::scriptLoginWait() + std::chrono::microseconds(1);
    bool acknowledged;
    {
        std::unique_lock<std::mutex> ack(ackMutex_);
        acknowledged = ackSignal_.wait_until(ack, started + limit, [this] { return acknowledged_; });
    }
    if (acknowledged) {
        log(transport_.login);
        return 0;
    }
    const auto waited = std::chrono::duration_cast<std::chrono::microseconds>(io::Clock::now() - started);
    log(transport_.loginTimeout, std::to_string(waited.count()) + "us");
    return -1;
}

int ScriptChannel::logout()
{
    if (inherited())
        return 0;
    loggedIn_ = false;
    log(transport_.logout);
    wake(); // the thread pauses now, with no read left behind
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Sending

template <class MakeText>
int ScriptChannel::sendChecked(const ScriptSendRecords &records, bool checkTerminator, bool eventOnFailure,
                               MakeText makeText)
{
    if (inherited())
        return -1;
    std::lock_guard<std::recursive_mutex> lock(linkMutex_);
    // Host code that runs in this thread's wait for room (a Python signal handler) may send: its
    // text cannot go out inside the one being written, nor wait for it.
    if (sending_) {
        log(records.writeFailed, std::make_error_code(std::errc::device_or_resource_busy).message());
        return -1;
    }
    const auto link = currentLink();
    if (!connected_ || !link) {
        log(records.notConnected);
        return -1;
    }
    if (!loggedIn_) {
        log(records.notLogined);
        return -1;
    }
    // Making and checking a large script takes time in proportion to its size: the host may cut
    // the send short meanwhile (Ctrl-C in Python), as it ends the write's waits. Nothing has left
    // then, and the link stays.
    std::string made;
    const std::string *text = &made;
    if (!makeText(made, text))
        return -1;
    if (checkTerminator) {
        const auto at = misplacedTerminator(*text, &io::waitsCutShort);
        if (at == kScanStopped)
            return -1;
        if (at != std::string::npos) {
            log(transport_.misplacedTerminator, std::to_string(at) + "]\n");
            return -1;
        }
    }
    sending_ = true;
    const auto error = io::sendAll(link->fd(), text->data(), text->size(), kScriptTerminator,
                                   kScriptTerminatorSize, io::Clock::now() + detail::scriptSendWait());
    sending_ = false;
    if (!error)
        return 0;
    // Part of the script may have left: the stream cannot carry another one.
    log(records.writeFailed, error.message());
    if (dropLink(link) && eventOnFailure)
        emitEvent(1);
    return -1;
}

int ScriptChannel::sendString(const std::string &script)
{
    return sendChecked(transport_.sendString, true, false, [&](std::string &, const std::string *&text) {
        text = &script; // sent as it is, without a copy
        return true;
    });
}

int ScriptChannel::sendFile(const std::string &path)
{
    return sendChecked(transport_.sendFile, true, true, [&](std::string &made, const std::string *&) {
        const auto error = readWholeFile(path, made);
        if (error && error != std::errc::operation_canceled)
            log(transport_.fileUnreadable, path + ": " + error.message());
        return !error;
    });
}

int ScriptChannel::send(const std::string &name, const ScriptBody &body)
{
    return sendChecked(transport_.send, false, false, [&](std::string &made, const std::string *&) {
        made = detail::namedScript(name, body);
        return true;
    });
}

// ---------------------------------------------------------------------------------------------
// The polling thread

void ScriptChannel::pollLoop()
{
    while (alive_) {
        try {
            {
                std::unique_lock<std::recursive_mutex> lock(linkMutex_);
                if (alive_ && !loggedIn_)
                    wakeSignal_.wait(lock);
                acknowledge();
            }
            if (!alive_)
                break;
            if (loggedIn_)
                readWhileLoggedIn();
        } catch (const ForcedUnwind &) {
            throw;
        } catch (...) {
            // Nothing may end the thread (a record that could not be made, say): pause instead.
            loggedIn_ = false;
        }
    }
}

void ScriptChannel::readWhileLoggedIn()
{
    auto link = currentLink();
    if (!connected_ || !link) {
        log(transport_.readNotConnected);
        loggedIn_ = false; // pause instead of spinning on a link that is gone
        return;
    }
    try {
        transport_.prepareRead(*link->socket);
    } catch (const ForcedUnwind &) {
        throw;
    } catch (...) {
        // Only a preference of the socket: reading works without it.
    }
    log(transport_.startPolling);
    while (alive_ && loggedIn_) {
        acknowledge();
        link = currentLink();
        if (!link) {
            loggedIn_ = false;
            break;
        }
        try {
            readOnce(link);
        } catch (const std::exception &e) {
            readFailed(link, e.what());
        } catch (const ForcedUnwind &) {
            throw;
        } catch (...) {
            readFailed(link, "Unknown exception");
        }
    }
    log(transport_.pausePolling);
}

void ScriptChannel::readOnce(const LinkPtr &link)
{
    if (link->generation != readGeneration_) {
        // Text left by an earlier link never prefixes this one's, and its events are not handed on.
        splitter_.clear();
        ready_.clear();
        readGeneration_ = link->generation;
    }
    if (!ready_.empty()) {
        deliver(link); // events a logout held back come before anything read now
        return;
    }
    pollfd waits[2] = {{link->fd(), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    if (::poll(waits, 2, -1) < 0) {
        if (errno != EINTR)
            readFailed(link, systemMessage(errno));
        return;
    }
    if (waits[1].revents != 0) {
        std::uint64_t count;
        (void)!::read(wakeFd_, &count, sizeof count);
    }
    if (waits[0].revents == 0 || !alive_ || !loggedIn_ || currentLink() != link)
        return; // what waits stays in the socket for the next login; an old link is ignored

    const ssize_t got = ::recv(link->fd(), readBuffer_.data(), readBuffer_.size(), MSG_DONTWAIT);
    if (got > 0) {
        const bool kept = splitter_.feed(readBuffer_.data(), static_cast<std::size_t>(got),
                                         [this](std::string text) { ready_.push_back(std::move(text)); });
        deliver(link);
        if (!kept)
            readFailed(link, "event text longer than " + std::to_string(splitter_.cap()) + " bytes");
    } else if (got == 0) {
        loseLink(link); // the service closed its end: an orderly close, not a read failure
    } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
        readFailed(link, systemMessage(errno));
    }
}

void ScriptChannel::deliver(const LinkPtr &link)
{
    // A handler may log out, close or replace the link, or destroy the client: the events read
    // with its own then wait for the next login on this link, or are dropped with the link.
    while (!ready_.empty()) {
        if (!alive_ || currentLink() != link) {
            ready_.clear();
            return;
        }
        if (!loggedIn_)
            return;
        std::string text = std::move(ready_.front());
        ready_.pop_front();
        handleMessage(std::move(text));
    }
}

void ScriptChannel::readFailed(const LinkPtr &link, const std::string &reason)
{
    {
        std::lock_guard<std::recursive_mutex> lock(linkMutex_);
        if (currentLink() != link)
            return; // the link was replaced or dropped meanwhile; that path reported it
        disconnectLocked();
    }
    log(transport_.readFailed, reason);
}

// ---------------------------------------------------------------------------------------------

ScriptConnector::ScriptConnector(const ScriptTransport &transport)
    : channel_(std::make_shared<ScriptChannel>(transport))
{
    channel_->start();
}

ScriptConnector::~ScriptConnector() { channel_->shutdown(); }

} // namespace ovra_sdk
} // namespace kest
