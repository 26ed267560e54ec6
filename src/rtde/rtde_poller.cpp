#include "rtde/rtde_poller.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "foundation/deadline_io.h"
#include "foundation/forced_unwind.h"
#include "foundation/json_number.h"
#include "foundation/lineage.h"
#include "rtde/record_access.h"
#include "rtde/rtde_core.h"

namespace kest {
namespace ovra_sdk {
namespace rtde {

namespace {
constexpr std::size_t kStreamReadBytes = 64u << 10;
} // namespace

int recordChannel(const Record &record)
{
    if (record.count() == 0)
        return jsonToInteger<int>(json());
    return itemInteger<int>(readItem(record.data(), record.first()));
}

Poller::Poller(Core &core)
    : core_(core), wakeFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      readBuffer_(std::max(kStreamReadBytes, kMaxDatagram))
{
    if (!wakeFd_)
        throw std::system_error(lastError(), "eventfd");
    const auto now = Clock::now();
    nextTick_ = now + core.periods_.keepAliveTick;
    nextRateCheck_ = now + core.periods_.rateCheck;
}

Poller::~Poller() { release(reader_); }

void Poller::start(std::shared_ptr<Core> self)
{
    thread_ = std::thread([self] { self->poller_.run(); });
    threadId_ = thread_.get_id();
}

void Poller::stop()
{
    notify();
    wake();
    if (!thread_.joinable())
        return;
    if (onThread())
        thread_.detach(); // a callback destroys its own client: the thread ends after it
    else
        thread_.join();
}

void Poller::forsake()
{
    ::close(wakeFd_.release());
    if (thread_.joinable())
        keepUntilExit(std::move(thread_));
}

void Poller::notify()
{
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
    }
    stateChanged_.notify_all();
}

void Poller::wake()
{
    const std::uint64_t one = 1;
    (void)!::write(wakeFd_.get(), &one, sizeof one);
}

Poller::Login Poller::login(std::uint64_t link, Clock::time_point deadline)
{
    std::uint64_t ticket;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        if (!core_.takeLogin(link))
            return Login::LinkEnded;
        ticket = loginTicket_.fetch_add(1) + 1;
        // The thread sees the login when its callback returns, or at the latest when its read
        // comes back: it goes on reading or checks the flag again under this lock.
        if (onThread() || reading_)
            ackTicket_ = ticket;
    }
    stateChanged_.notify_all();
    wake();
    std::unique_lock<std::mutex> lock(stateMutex_);
    return acknowledged_.wait_until(lock, deadline, [&] { return ackTicket_.load() >= ticket; })
               ? Login::Acknowledged
               : Login::TimedOut;
}

void Poller::acknowledge()
{
    if (ackTicket_.load() == loginTicket_.load())
        return;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        ackTicket_ = loginTicket_.load();
    }
    acknowledged_.notify_all();
}

void Poller::run()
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
                    if (!core_.alive_)
                        return;
                    if (core_.loggedIn_) {
                        link = core_.currentLink();
                        if (link)
                            break;
                    }
                    stateChanged_.wait(lock);
                }
                reading_ = true;
            }
            pollLink(link);
            std::lock_guard<std::mutex> lock(stateMutex_);
            reading_ = false;
        }
    } catch (const ForcedUnwind &) {
        throw;
    } catch (...) {
        // Nothing may leave the thread; every handler below already contains its own failures,
        // so this only guards against the unforeseen (an allocation failure).
    }
}

void Poller::pollLink(const std::shared_ptr<Link> &link)
{
    const Policy &policy = core_.policy_;
    core_.log(policy.startPolling);
    if (!link->early.empty()) {
        const std::string early = std::move(link->early);
        link->early.clear();
        feed(link, early.data(), early.size());
    }
    for (;;) {
        acknowledge();
        if (!core_.alive_)
            break;
        if (!core_.isCurrent(*link)) {
            core_.log(policy.doReadFailed);
            break;
        }
        handOverHeld(link);
        if (!core_.loggedIn_) {
            // A disconnect clears the login after it ends the link: one that came since the check
            // above ended this read as well.
            if (!core_.isCurrent(*link))
                core_.log(policy.doReadFailed);
            break;
        }
        // The thread waits in the read itself: one system call per record, as a plain reader
        // makes. The read's time-out brings it back for its timers and a logout; whoever ends
        // the link shuts the socket down, which ends the read at once. Only while the rest of a
        // frame waits for room does the thread poll, for the socket to drain.
        if (link->readsWait && !core_.writer_.pending())
            read(link, 0);
        else
            pollOnce(link);
        if (core_.isCurrent(*link) && core_.loggedIn_)
            runTimers(link);
    }
    core_.log(policy.pausePolling);
}

void Poller::pollOnce(const std::shared_ptr<Link> &link)
{
    const Policy &policy = core_.policy_;
    int timeout = -1;
    if (policy.keepAlive || policy.countPackages) {
        const auto next = std::min(policy.keepAlive ? nextTick_ : Clock::time_point::max(),
                                   policy.countPackages ? nextRateCheck_ : Clock::time_point::max());
        timeout = io::remainingMs(next);
    }
    pollfd fds[2] = {
        {link->socket.get(), static_cast<short>(POLLIN | (core_.writer_.pending() ? POLLOUT : 0)), 0},
        {wakeFd_.get(), POLLIN, 0}};
    const int ready = ::poll(fds, 2, timeout);
    if (ready < 0 && errno != EINTR) {
        readFailed(*link, lastError());
        return;
    }
    if (ready <= 0)
        return;
    if (fds[1].revents & POLLIN) {
        std::uint64_t count;
        (void)!::read(wakeFd_.get(), &count, sizeof count);
    }
    if (fds[0].revents & (POLLIN | POLLERR | POLLHUP))
        read(link, MSG_DONTWAIT);
    if ((fds[0].revents & POLLOUT) && core_.isCurrent(*link))
        core_.flushQueued(*link);
}

void Poller::read(const std::shared_ptr<Link> &link, int flags)
{
    if (core_.policy_.stream)
        readStream(link, flags);
    else
        readDatagram(link, flags);
}

void Poller::readStream(const std::shared_ptr<Link> &link, int flags)
{
    const ssize_t n = ::recv(link->socket.get(), readBuffer_.data(), readBuffer_.size(), flags);
    if (n < 0 && retryable(errno))
        return; // nothing came within the read's time-out
    idleTicks_ = 0;
    if (n > 0) {
        readFailures_ = 0;
        if (core_.isCurrent(*link))
            feed(link, readBuffer_.data(), static_cast<std::size_t>(n));
        return;
    }
    if (n == 0 || errno == ECONNRESET || errno == EPIPE || errno == ENOTCONN) {
        core_.loseLink(link); // end of stream or reset: the link is gone (no-op when ended by us)
        return;
    }
    readFailed(*link, lastError());
}

void Poller::readDatagram(const std::shared_ptr<Link> &link, int flags)
{
    sockaddr_storage from{};
    socklen_t fromLength = sizeof from;
    const ssize_t n = ::recvfrom(link->socket.get(), readBuffer_.data(), readBuffer_.size(), flags,
                                 reinterpret_cast<sockaddr *>(&from), &fromLength);
    if (n < 0) {
        if (!retryable(errno))
            readFailed(*link, lastError());
        return;
    }
    if (!core_.isCurrent(*link) || !core_.alive_)
        return; // the link was ended (its shut-down socket reads as empty)
    if (!sameHost(from, link->peer)) {
        core_.dropForeign(from);
        return;
    }
    readFailures_ = 0;
    // A frame may span datagrams: the link's one parser keeps its state from one to the next.
    // After a lost datagram it goes on where it stood: bytes that cannot start a frame are
    // skipped up to the next "SOF", and a frame whose end was lost takes the bytes that follow
    // as its rest (and is then dropped as unreadable) before the frames after it are read again.
    feed(link, readBuffer_.data(), static_cast<std::size_t>(n));
}

void Poller::readFailed(const Link &link, const std::error_code &error)
{
    const Policy &policy = core_.policy_;
    core_.log(policy.recvFailed, error.message());
    core_.log(policy.data);
    if (++readFailures_ <= 3)
        return;
    core_.log(policy.retryFail);
    readFailures_ = 0;
    if (policy.stream)
        core_.disconnectLink(link.generation);
    else
        core_.loggedIn_ = false; // stop receiving until the next login
}

void Poller::feed(const std::shared_ptr<Link> &link, const char *data, std::size_t length)
{
    try {
        link->parser.parse(data, length, [this, &link](const char *payload, std::size_t size, char) {
            largestFrame_ = std::max(largestFrame_, size);
            take(link, payload, size);
            return 0;
        });
        if (largestFrame_ > kKeptCapacity && !link->parser.inFrame()) {
            link->renewParser();
            largestFrame_ = 0;
        }
    } catch (const std::exception &e) {
        // A frame larger than we accept, or a failure (memory exhausted) that lost bytes of the
        // stream: where the next frame begins is unknown. A stream link is dropped; a datagram
        // link starts again at the next "SOF", as after a lost datagram.
        link->parser.reset();
        try {
            core_.log(core_.policy_.frameTooLarge, e.what());
        } catch (const ForcedUnwind &) {
            throw;
        } catch (...) {
            // Out of memory while reporting: the link is dropped all the same.
        }
        if (core_.policy_.stream)
            core_.disconnectLink(link->generation);
    }
}

void Poller::take(const std::shared_ptr<Link> &link, const char *payload, std::size_t length)
{
    // A subscriber may have destroyed the client, and with it what its handlers use, or closed or
    // replaced this link (disconnect, connect): the records read with the one it handled are then
    // dropped, so none reaches the subscriptions of a new link.
    if (!core_.alive_ || !core_.isCurrent(*link))
        return;
    // No subscriber call begins once the client is logged out: the rest of the read waits for the
    // next login, in order.
    if (!core_.loggedIn_ || !link->held.empty()) {
        link->held.emplace_back(payload, length);
        return;
    }
    onPackage(*link, payload, length);
}

void Poller::handOverHeld(const std::shared_ptr<Link> &link)
{
    while (!link->held.empty() && core_.alive_ && core_.isCurrent(*link) && core_.loggedIn_) {
        const std::string record = std::move(link->held.front());
        link->held.pop_front();
        onPackage(*link, record.data(), record.size());
    }
}

void Poller::onPackage(const Link &link, const char *payload, std::size_t length)
{
    const Policy &policy = core_.policy_;
    const LogText *failure = nullptr;
    std::string message;
    try {
        dispatch(link, payload, length);
        decoder_.trim();
        return;
    } catch (const json::parse_error &e) {
        failure = &policy.parseError;
        message = e.what();
    } catch (const json::type_error &e) {
        failure = &policy.typeError;
        message = e.what();
    } catch (const json::out_of_range &e) {
        failure = &policy.outOfRange;
        message = e.what();
    } catch (const std::exception &e) {
        failure = &policy.recordFailed;
        message = e.what();
    } catch (const ForcedUnwind &) {
        throw;
    } catch (...) {
        failure = &policy.recordFailed;
        message = "unknown exception";
    }
    try {
        decoder_.trim();
        core_.log(*failure, message);
        core_.log(policy.byteDump, dumpBytes(payload, length));
    } catch (const ForcedUnwind &) {
        throw;
    } catch (...) {
        // Out of memory while reporting: the record is dropped all the same.
    }
}

void Poller::dispatch(const Link &link, const char *payload, std::size_t length)
{
    const Policy &policy = core_.policy_;
    if (decoder_.decode(payload, length) == RecordDecoder::Result::ParseError) {
        core_.log(policy.parseError, decoder_.error());
        core_.log(policy.byteDump, dumpBytes(payload, length));
        return;
    }
    const Record &record = decoder_.record();
    if (record.hasBadText())
        (void)record.text(); // the writer reports the bad byte as its type error 316
    if (record.type() != json::value_t::array) {
        core_.log(policy.notArray, '"', record.text(), '"');
        return;
    }
    const int chanel = recordChannel(record);
    // Only a subscription of this link's registry: one made after it ended belongs to another.
    const auto subscriber = core_.registry_.subscriber(chanel, link.generation);
    if (!subscriber) {
        if (policy.recordInMissing)
            core_.log(policy.cannotFindChanel, chanel, ": \"", record.text(), '"');
        else
            core_.log(policy.cannotFindChanel, chanel);
        return;
    }
    reader_ = InputParser::Impl::reusable(reader_);
    reader_->attach(record);
    {
        DetachOnExit<InputParser::Impl> detach(reader_);
        InputParser parser(reader_);
        (*subscriber)(parser);
    }
    if (policy.countPackages)
        core_.registry_.countPackage(chanel, link.generation);
}

void Poller::runTimers(const std::shared_ptr<Link> &link)
{
    const Policy &policy = core_.policy_;
    const auto now = Clock::now();
    if (policy.keepAlive && now >= nextTick_) {
        nextTick_ = now + core_.periods_.keepAliveTick;
        if (idleTicks_++ > 1)
            core_.sendPing(*link);
    }
    if (policy.countPackages && now >= nextRateCheck_) {
        nextRateCheck_ = now + core_.periods_.rateCheck;
        checkRates();
    }
}

void Poller::checkRates()
{
    for (const auto &rate : core_.registry_.takeRates()) {
        if (rate.count < rateThreshold(rate.recipe))
            core_.log(core_.policy_.rateWarning, rate.chanel, " of RTDE received ", rate.count,
                      " packages less than ", rate.recipe.frequency * 5.0, " in ", 5, " seconds");
    }
}

} // namespace rtde
} // namespace ovra_sdk
} // namespace kest
