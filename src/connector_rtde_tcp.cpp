/*
 * Builds the TCP transport's policy once and connects the transport through its shared core. A
 * connect holds the core's operation lock for its whole run, keeps a live link and reports it
 * instead of replacing it, checks the port, and drops any earlier socket. It then opens a fresh
 * IPv4 stream socket with keep-alive and no-delay set and hands it, with the numeric endpoint, to
 * the core's connectStream. The policy switches on stream, keepAlive, countPackages and
 * recordInMissing. Destroying the transport shuts the core down.
 */
#include "connector_rtde_tcp.h"

#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <asio.hpp>

#include "foundation/port_range.h"

namespace kest {
namespace ovra_sdk {

namespace {

constexpr const char *kFile = "connector_rtde_tcp";

// Fills the texts and switches that the TCP transport gives its core; each entry is what core->log
// is handed for that case. Fields not set here, such as foreignDatagram, disconnectBeforeConnect,
// connectingTo and connected, keep what p{} gives them.
rtde::Policy makePolicy()
{
    rtde::Policy p{};
    p.stream = true;
    p.keepAlive = true;
    p.countPackages = true;
    p.recordInMissing = true;

    p.setTopicNotConnected = {{1, kFile, 27}, "setTopic: RTDE client has not connected"};
    p.setTopicNotLogined = {{1, kFile, 28}, "setTopic: RTDE client has not logined"};
    p.inputPoolEmpty = {{1, kFile, 29}, "setTopic: Run out of input chanels."};
    p.outputPoolEmpty = {{1, kFile, 30}, "setTopic: Run out of Output chanels."};
    p.unknownName = {{1, kFile, 31}, "Cannot find "};
    p.checkFailed = {{1, kFile, 32}, "Check recipe FAILED"};
    p.removeNotConnected = {{1, kFile, 33}, "RTDE client has not connected"};
    p.removeNotLogined = {{1, kFile, 34}, "RTDE client has not logined"};
    p.publishNotConnected = {{1, kFile, 35}, "publish: RTDE client has not connected"};
    p.publishNotLogined = {{1, kFile, 36}, "publish: RTDE client has not logined"};
    p.publishRecord = {{3, kFile, 37}, "publish "};
    p.publishTooLarge = {{1, kFile, 38}, "publish: record too large for a frame: "};

    p.alreadyConnected = {{2, kFile, 40}, "RTDE client already connected"};
    p.connectFailed = {{1, kFile, 41}, "RTDE client connect info FAILED: "};
    p.greetingFailed = {{1, kFile, 42}, "RTDE client recv connect info FAILED: "};
    p.loginSucceed = {{3, kFile, 43}, "RTDE client login succeed."};
    p.loginTimeout = {{1, kFile, 44}, "RTDE client login TIMEOUT: "};
    p.disconnected = {{3, kFile, 45}, "RTDE client disconnected."};

    p.startPolling = {{3, kFile, 47}, "Start RTDE polling..."};
    p.pausePolling = {{3, kFile, 48}, "Pause RTDE polling..."};
    p.doReadFailed = {{1, kFile, 49}, "doRead FAILED: RTDE client has not connected"};
    p.recvFailed = {{1, kFile, 50}, "RTDE client recv package failed: "};
    p.data = {{1, kFile, 51}, "Data: "};
    p.retryFail = {{1, kFile, 52}, "RTDE client recv retry fail\n"};
    p.frameTooLarge = {{1, kFile, 53}, "RTDE client recv package failed: "};

    p.cannotFindChanel = {{1, kFile, 55}, "Cannot find chanel "};
    p.notArray = {{1, kFile, 56}, "Json str is not array: "};
    p.parseError = {{1, kFile, 57}, "RTDE parse_error: "};
    p.typeError = {{1, kFile, 58}, "RTDE type_error: "};
    p.outOfRange = {{1, kFile, 59}, "RTDE out_of_range: "};
    p.recordFailed = {{1, kFile, 60}, "RTDE record dropped: "};
    p.byteDump = {{1, kFile, 61}, ""};

    p.sendNotLogined = {{1, kFile, 63}, "RTDE send failed because client has not logined yet"};
    p.sendTimeout = {{1, kFile, 64}, "RTDE send TIMEOUT"};
    p.sendFailed = {{1, kFile, 65}, "RTDE send failed: "};
    p.rateWarning = {{2, kFile, 66}, "The chanel "};
    return p;
}

// Sets a boolean socket option to 1. Unlike the time-out options in connect, whose results are
// ignored, a failure here throws std::system_error carrying errno.
void setFlag(int fd, int level, int option)
{
    const int on = 1;
    if (::setsockopt(fd, level, option, &on, sizeof on) != 0)
        throw std::system_error(errno, std::system_category(), "set_option");
}

} // namespace

const rtde::Policy &rtdeTcpPolicy()
{
    // A function-local static is built once, on the first call, and C++ makes that initialisation
    // thread-safe; every core created below and every log call in connect refer to this same
    // object.
    static const rtde::Policy policy = makePolicy();
    return policy;
}

RtdeClient::Impl::AsioTcp::AsioTcp() : core_(rtde::Core::create(rtdeTcpPolicy())) {}

// connect works on its own shared_ptr copy, so the core can outlive the transport; after this
// shutdown, connect sees shuttingDown() and returns -1.
RtdeClient::Impl::AsioTcp::~AsioTcp() { core_->shutdown(); }

int RtdeClient::Impl::AsioTcp::connect(const std::string &host, int port)
{
    const auto core = core_; // this transport may go with its client during the probe's event
    // The lock is held until return, so the probe, the drop of the old socket and connectStream
    // form one step against the core's other operations.
    auto ops = core->lockOps();
    // A live link is kept: the caller gets 1, not 0, and the socket is left untouched.
    if (core->probe()) {
        core->log(rtdeTcpPolicy().alreadyConnected);
        return 1;
    }
    if (core->shuttingDown())
        return -1;
    // Without this check the cast to unsigned short below would wrap, for example 70000 to 4464,
    // and connect to the wrong port.
    if (!portInRange(port)) {
        core->log(rtdeTcpPolicy().connectFailed, portOutOfRange(port));
        return -1;
    }
    // The earlier socket is closed before the new one is made, so it is gone even if the new
    // connect throws or fails.
    core->dropSocket();

    // SOCK_CLOEXEC keeps the descriptor out of programs that a child later runs with exec.
    rtde::Descriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket)
        throw std::system_error(errno, std::system_category(), "open");
    setFlag(socket.get(), SOL_SOCKET, SO_KEEPALIVE);
    setFlag(socket.get(), IPPROTO_TCP, TCP_NODELAY);
    // Kept for peers that inspect them; every wait of ours has its own deadline.
    const timeval tenSeconds{10, 0};
    (void)::setsockopt(socket.get(), SOL_SOCKET, SO_RCVTIMEO, &tenSeconds, sizeof tenSeconds);
    (void)::setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &tenSeconds, sizeof tenSeconds);

    // Numeric addresses only: any other text throws here.
    const auto address = asio::ip::make_address(host);
    const asio::ip::tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
    // connectStream takes over the descriptor, and its result is the result of connect.
    return core->connectStream(std::move(socket), endpoint.data(), static_cast<socklen_t>(endpoint.size()));
}

} // namespace ovra_sdk
} // namespace kest
