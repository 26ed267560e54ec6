/*
 * Builds the UDP transport's policy and its connect, which sets up a session without a connection.
 * The connect binds an IPv4 datagram socket to any local address, records the service as the
 * link's peer, and sends the greeting request. It then waits for the first datagram from the
 * service's host and hands the parsed greeting to the core to start the link. Unlike the stream
 * transports, it does no probe and has no "already connected" case, so each connect replaces the
 * socket, and every failure throws instead of returning -1.
 */
#include "connector_rtde_udp.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <asio.hpp>

#include "foundation/deadline_io.h"
#include "foundation/port_range.h"

namespace kest {
namespace ovra_sdk {

namespace {

constexpr const char *kFile = "connector_rtde_udp";

// Leaves keepAlive, countPackages, recordInMissing and the "not connected" texts at what p{} gives
// them. Only foreignDatagram is set here and in no other transport.
rtde::Policy makePolicy()
{
    rtde::Policy p{};
    p.stream = false;

    p.setTopicNotLogined = {{1, kFile, 27}, "setTopic: RTDE UDP client has not logined"};
    p.inputPoolEmpty = {{1, kFile, 28}, "setTopic: Run out of input channels."};
    p.outputPoolEmpty = {{1, kFile, 29}, "setTopic: Run out of Output channels."};
    p.unknownName = {{1, kFile, 30}, "Cannot find "};
    p.checkFailed = {{1, kFile, 31}, "Check recipe FAILED"};
    p.removeNotLogined = {{1, kFile, 32}, "RTDE UDP client has not logined"};
    p.publishNotLogined = {{1, kFile, 33}, "publish: RTDE UDP client has not logined"};
    p.publishRecord = {{3, kFile, 34}, "publish "};
    p.publishTooLarge = {{1, kFile, 35}, "publish: record too large for a frame: "};

    p.loginSucceed = {{3, kFile, 37}, "RTDE UDP client login succeed."};
    p.loginTimeout = {{1, kFile, 38}, "RTDE UDP client login TIMEOUT: "};

    p.startPolling = {{3, kFile, 40}, "Start RTDE polling..."};
    p.pausePolling = {{3, kFile, 41}, "Pause RTDE polling..."};
    p.recvFailed = {{1, kFile, 42}, "RTDE UDP client recv package failed: "};
    p.data = {{1, kFile, 43}, "Data: "};
    p.retryFail = {{1, kFile, 44}, "RTDE UDP client recv retry fail\n"};
    p.frameTooLarge = {{1, kFile, 45}, "RTDE UDP client recv package failed: "};
    p.foreignDatagram = {{2, kFile, 46},
                         "RTDE UDP client drops datagrams from other hosts than the service's: "};

    p.cannotFindChanel = {{1, kFile, 47}, "Cannot find chanel "};
    p.notArray = {{1, kFile, 48}, "Json str is not array: "};
    p.parseError = {{1, kFile, 49}, "RTDE UDP parse_error: "};
    p.typeError = {{1, kFile, 50}, "RTDE UDP type_error: "};
    p.outOfRange = {{1, kFile, 51}, "RTDE UDP out_of_range: "};
    p.recordFailed = {{1, kFile, 52}, "RTDE UDP record dropped: "};
    p.byteDump = {{1, kFile, 53}, ""};

    p.sendTimeout = {{1, kFile, 55}, "RTDE UDP send TIMEOUT"};
    p.sendFailed = {{1, kFile, 56}, "RTDE UDP send failed: "};

    p.connectFailed = {{1, kFile, 57}, "RTDE UDP client connect info FAILED: "};
    return p;
}

// Sent without its terminating NUL, since the length passed is sizeof minus one.
constexpr char kGreetingRequest[] = "__getInputOutputMap";

// Reads errno when it throws, so a caller reporting a time-out sets errno to ETIMEDOUT first.
[[noreturn]] void fail(const char *what) { throw std::system_error(errno, std::system_category(), what); }

} // namespace

const rtde::Policy &rtdeUdpPolicy()
{
    static const rtde::Policy policy = makePolicy();
    return policy;
}

RtdeClient::Impl::AsioUdp::AsioUdp() : core_(rtde::Core::create(rtdeUdpPolicy())) {}

RtdeClient::Impl::AsioUdp::~AsioUdp() { core_->shutdown(); }

int RtdeClient::Impl::AsioUdp::connect(const std::string &host, int port)
{
    using Clock = std::chrono::steady_clock;
    // The port check and the address parse both come before lockOps and dropSocket, so a bad
    // argument throws and leaves the current link up. The port failure is the only one here that
    // is also logged.
    if (!portInRange(port)) {
        core_->log(rtdeUdpPolicy().connectFailed, portOutOfRange(port));
        throw std::system_error(std::make_error_code(std::errc::invalid_argument), portOutOfRange(port));
    }
    const auto address = asio::ip::make_address(host); // numeric only: any other text throws
    const asio::ip::udp::endpoint service(address, static_cast<unsigned short>(port));

    const auto core = core_;
    auto ops = core->lockOps();
    // From here on, a failed greeting leaves the core with no socket at all.
    core->dropSocket();

    // Non-blocking: sendto and recvfrom report EAGAIN instead of waiting, and every wait goes
    // through waitReady against the deadline.
    rtde::Descriptor socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket)
        fail("open");
    // A zeroed sockaddr_in means any local address, with a port the kernel picks.
    sockaddr_in any{};
    any.sin_family = AF_INET;
    if (::bind(socket.get(), reinterpret_cast<const sockaddr *>(&any), sizeof any) != 0)
        fail("bind");

    auto link = core->makeLink(std::move(socket));
    std::memcpy(&link->peer, service.data(), service.size());
    link->peerLength = static_cast<socklen_t>(service.size());
    const int fd = link->socket.get();
    // One deadline, from the core's greetingWait, covers both the send loop and the receive loop.
    const auto deadline = Clock::now() + core->periods().greetingWait;

    // EAGAIN, EWOULDBLOCK and EINTR wait for the socket to become writable and retry. Any other
    // error throws, and running out of time throws "send_to" with ETIMEDOUT.
    for (;;) {
        if (::sendto(fd, kGreetingRequest, sizeof kGreetingRequest - 1, MSG_NOSIGNAL, service.data(),
                     static_cast<socklen_t>(service.size())) >= 0)
            break;
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            fail("send_to");
        if (!io::waitReady(fd, POLLOUT, deadline)) {
            errno = ETIMEDOUT;
            fail("send_to");
        }
    }

    // The greeting is the first datagram from the service's host, from whichever of its ports
    // answers; datagrams from other hosts are dropped.
    std::vector<char> datagram(rtde::kMaxDatagram);
    // After the loop breaks, n holds the greeting's length.
    ssize_t n = -1;
    for (;;) {
        if (!io::waitReady(fd, POLLIN, deadline)) {
            errno = ETIMEDOUT;
            fail("receive_from");
        }
        sockaddr_storage from{};
        socklen_t fromLength = sizeof from;
        n = ::recvfrom(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr *>(&from),
                       &fromLength);
        if (n < 0) {
            // A readiness report that finds nothing to read goes back to waiting; any other error
            // throws.
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            fail("receive_from");
        }
        if (rtde::sameHost(from, link->peer))
            break;
        // A foreign datagram is passed to the core, and the wait goes on against the same
        // deadline, so steady foreign traffic can end in a time-out.
        core->dropForeign(from);
    }

    // A new socket is a new session for the service: the client starts as a fresh one, but for a
    // login made while no link was up.
    core->startLink(
        link, rtde::parseGreeting(rtde::datagramGreeting(datagram.data(), static_cast<std::size_t>(n))));
    return 0;
}

} // namespace ovra_sdk
} // namespace kest
