/*
 * Builds the Unix-domain transport's policy and connects it to the local stream socket at a path.
 * The steps match the TCP connect: under the core's operation lock it keeps a live link, returns
 * -1 once the core is shutting down, and drops any earlier socket. It then opens a new socket and
 * passes it to connectStream. It has no port check and sets no socket options, and it logs whether
 * an earlier socket was dropped.
 */
#include "connector_rtde_uds.h"

#include <cerrno>
#include <sys/socket.h>
#include <sys/un.h>

#include <asio.hpp>

namespace kest {
namespace ovra_sdk {

namespace {

constexpr const char *kFile = "connector_rtde_uds";

// Sets stream but none of keepAlive, countPackages or recordInMissing, and no rateWarning. Unlike
// the TCP policy, it sets disconnectBeforeConnect, connectingTo and connected.
rtde::Policy makePolicy()
{
    rtde::Policy p{};
    p.stream = true;

    p.setTopicNotConnected = {{1, kFile, 21}, "setTopic: RTDEUds  client has not connected"};
    p.setTopicNotLogined = {{1, kFile, 22}, "setTopic: RTDE Uds client has not logined"};
    p.inputPoolEmpty = {{1, kFile, 23}, "setTopic: Run out of input channels."};
    p.outputPoolEmpty = {{1, kFile, 24}, "setTopic: Run out of Output channels."};
    p.unknownName = {{1, kFile, 25}, "Cannot find "};
    p.checkFailed = {{1, kFile, 26}, "Check recipe FAILED"};
    p.removeNotConnected = {{1, kFile, 27}, "RTDE Uds client has not connected"};
    p.removeNotLogined = {{1, kFile, 28}, "RTDE Uds client has not logined"};
    p.publishNotConnected = {{1, kFile, 29}, "publish: RTDE Uds client has not connected"};
    p.publishNotLogined = {{1, kFile, 30}, "publish: RTDE Uds client has not logined"};
    p.publishRecord = {{3, kFile, 31}, "publish "};
    p.publishTooLarge = {{1, kFile, 32}, "publish: record too large for a frame: "};

    p.alreadyConnected = {{2, kFile, 34}, "RTDE client already connected"};
    p.disconnectBeforeConnect = {{4, kFile, 35}, "Disconnect before connect to "};
    p.connectingTo = {{3, kFile, 36}, "connecting to "};
    // The text names the service's fixed path whatever path was used.
    p.connectFailed = {{1, kFile, 38}, "Connect to /run/kest/rtde.socket FAILED: "};
    p.connected = {{3, kFile, 39}, "Connect to RTDE Uds successed"};
    p.greetingFailed = {{1, kFile, 40}, "RTDE Uds client recv connect info FAILED: "};
    p.loginSucceed = {{3, kFile, 41}, "RTDE Uds client login succeed."};
    p.loginTimeout = {{1, kFile, 42}, "RTDE Uds client login TIMEOUT: "};
    p.disconnected = {{3, kFile, 43}, "RTDE Uds client disconnected."};

    p.startPolling = {{3, kFile, 45}, "Start RTDE polling..."};
    p.pausePolling = {{3, kFile, 46}, "Pause RTDE polling..."};
    p.doReadFailed = {{1, kFile, 47}, "doRead FAILED: RTDE client has not connected"};
    p.recvFailed = {{1, kFile, 48}, "RTDE client recv package failed: "};
    p.data = {{1, kFile, 49}, "Data: "};
    p.retryFail = {{1, kFile, 50}, "RTDE client recv retry fail\n"};
    p.frameTooLarge = {{1, kFile, 51}, "RTDE client recv package failed: "};

    p.cannotFindChanel = {{1, kFile, 53}, "Cannot find chanel "};
    p.notArray = {{1, kFile, 54}, "Json str is not array: "};
    p.parseError = {{1, kFile, 55}, "RTDE parse_error: "};
    p.typeError = {{1, kFile, 56}, "RTDE type_error: "};
    p.outOfRange = {{1, kFile, 57}, "RTDE out_of_range: "};
    p.recordFailed = {{1, kFile, 58}, "RTDE record dropped: "};
    p.byteDump = {{1, kFile, 59}, ""};

    p.sendNotLogined = {{1, kFile, 61}, "RTDE send failed because client has not logined yet"};
    p.sendTimeout = {{1, kFile, 62}, "RTDE send TIMEOUT"};
    p.sendFailed = {{1, kFile, 63}, "RTDE send failed: "};
    return p;
}

} // namespace

const rtde::Policy &rtdeUdsPolicy()
{
    // Built once on first use, and thread-safe, like the TCP policy; every core of this transport
    // shares it.
    static const rtde::Policy policy = makePolicy();
    return policy;
}

RtdeClient::Impl::AsioUds::AsioUds() : core_(rtde::Core::create(rtdeUdsPolicy())) {}

// Marks the core, which connect may still hold through its own copy, as shutting down.
RtdeClient::Impl::AsioUds::~AsioUds() { core_->shutdown(); }

int RtdeClient::Impl::AsioUds::connect(const std::string &path)
{
    const auto core = core_; // this transport may go with its client during the probe's event
    auto ops = core->lockOps();
    const auto &policy = rtdeUdsPolicy();
    // A live link is kept and reported with 1, so the path given this time is ignored.
    if (core->probe()) {
        core->log(policy.alreadyConnected);
        return 1;
    }
    if (core->shuttingDown())
        return -1;
    // The result of dropSocket chooses the record: whether an earlier socket was closed or none
    // was open, the record names the new path.
    if (core->dropSocket())
        core->log(policy.disconnectBeforeConnect, path);
    else
        core->log(policy.connectingTo, path);

    // SOCK_CLOEXEC keeps the descriptor out of programs that a child later runs with exec.
    rtde::Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket)
        throw std::system_error(errno, std::system_category(), "open");
    const asio::local::stream_protocol::endpoint endpoint(path); // throws for a path too long
    // The endpoint carries the path's own length, and the result of connectStream is the result of
    // connect.
    return core->connectStream(std::move(socket), endpoint.data(), static_cast<socklen_t>(endpoint.size()));
}

} // namespace ovra_sdk
} // namespace kest
