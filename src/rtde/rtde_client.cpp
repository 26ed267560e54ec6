/*
 * Each public call is forwarded to a shared Impl that holds the one transport its mode chose, and
 * that transport's core does the work. Copies share the Impl, counted by retain and release. In a
 * forked child whose client an ancestor made, most calls return their failure or an empty result
 * without reaching the link. The UDP transport has no connected state, so hasConnected answers
 * false and disconnect answers -1.
 */
#include "ovra_sdk/rtde_client.h"

#include "connector_rtde_tcp.h"
#include "connector_rtde_udp.h"
#include "connector_rtde_uds.h"
#include "rtde/record_access.h"
#include "rtde/rtde_seams.h"

namespace kest {
namespace ovra_sdk {

RtdeClient::Impl::Impl(int chosen) : mode(chosen)
{
    // Mode 0 selects TCP, 1 the local socket, and any other value UDP.
    if (mode == 0) {
        tcp = std::make_unique<AsioTcp>();
        core = tcp->core();
    } else if (mode == 1) {
        uds = std::make_unique<AsioUds>();
        core = uds->core();
    } else {
        udp = std::make_unique<AsioUdp>();
        core = udp->core();
    }
}

RtdeClient::Impl::~Impl()
{
    // Logging out comes first, so the polling thread stops handing over records before the link
    // ends.
    core->logout();
    // Only the stream transports disconnect, because a UDP core keeps no connected state.
    if (!udp)
        core->disconnect();
    // The transports stop and join their polling threads here.
    tcp.reset();
    uds.reset();
    udp.reset();
}

namespace {

// A strong reference for the length of one call: a handler that the call runs may destroy the
// client, and the core must outlive the call all the same.
std::shared_ptr<rtde::Core> coreOf(const RtdeClient::Impl *d) { return d->core; }

// In a forked child, a client made by an ancestor answers as one never connected whose connects
// fail, without a log record or a lock (see foundation/lineage.h).
bool inherited(const RtdeClient::Impl *d) { return d->core->inherited(); }

} // namespace

RtdeClient::RtdeClient(int mode) : d_(new Impl(mode)) {}

RtdeClient::RtdeClient(const RtdeClient &other) : d_(other.d_) { rtde::retain(d_); }

RtdeClient &RtdeClient::operator=(const RtdeClient &other)
{
    // Retaining before releasing keeps a self-assignment from dropping the last reference.
    rtde::retain(other.d_);
    rtde::release(d_);
    d_ = other.d_;
    return *this;
}

RtdeClient::~RtdeClient() { rtde::release(d_); }

void RtdeClient::setLogHandler(const LogHandler &handler)
{
    if (!inherited(d_))
        d_->core->setLogHandler(handler);
}

int RtdeClient::connect(const std::string &host, int port)
{
    if (inherited(d_))
        return -1;
    if (d_->tcp)
        return d_->tcp->connect(host, port);
    // The local-socket transport ignores host and port and always connects to the one local path.
    if (d_->uds)
        return d_->uds->connect(rtde::localSocketPath());
    return d_->udp->connect(host, port);
}

// The probe may drop a lost link and emit event 1, whose handler may destroy this client, so
// coreOf keeps the core alive meanwhile.
bool RtdeClient::hasConnected() { return d_->udp || inherited(d_) ? false : coreOf(d_)->probe(); }

bool RtdeClient::hasConnected1(std::function<void(bool)> callback)
{
    if (d_->udp || inherited(d_))
        return false;
    const auto core = coreOf(d_);
    // The core stores this callback but never calls it, so the result comes only from the probe.
    core->keepLinkCallback(std::move(callback));
    return core->probe();
}

int RtdeClient::login(const std::string & /*user*/, const std::string & /*password*/)
{
    return inherited(d_) ? -1 : coreOf(d_)->login();
}

bool RtdeClient::hasLogined() { return !inherited(d_) && d_->core->loggedIn(); }

// There is no inherited check here, because Core::logout itself returns 0 in a forked child.
int RtdeClient::logout() { return d_->core->logout(); }

int RtdeClient::disconnect() { return d_->udp ? -1 : coreOf(d_)->disconnect(); }

int RtdeClient::getProtocolVersion() { return inherited(d_) ? -1 : d_->core->registry().version(); }

std::map<std::string, int> RtdeClient::getInputMaps()
{
    return inherited(d_) ? std::map<std::string, int>() : d_->core->registry().inputMap();
}

std::map<std::string, int> RtdeClient::getOutputMaps()
{
    return inherited(d_) ? std::map<std::string, int>() : d_->core->registry().outputMap();
}

int RtdeClient::setTopic(bool to_server, const std::vector<std::string> &names, double frequency, int chanel)
{
    return inherited(d_) ? -1 : coreOf(d_)->setTopic(to_server, names, frequency, chanel);
}

int RtdeClient::removeTopic(bool to_server, int chanel)
{
    // The failure result here is 1 rather than -1, matching Core::removeTopic.
    return inherited(d_) ? 1 : coreOf(d_)->removeTopic(to_server, chanel);
}

std::map<int, common_interface::RtdeRecipe> RtdeClient::getRegisteredInputRecipe()
{
    return inherited(d_) ? std::map<int, common_interface::RtdeRecipe>()
                         : d_->core->registry().inputRecipes();
}

std::map<int, common_interface::RtdeRecipe> RtdeClient::getRegisteredOutputRecipe()
{
    return inherited(d_) ? std::map<int, common_interface::RtdeRecipe>()
                         : d_->core->registry().outputRecipes();
}

int RtdeClient::subscribe(int chanel, Subscriber callback)
{
    // In a forked child this returns 0, the same value as a successful subscribe.
    return inherited(d_) ? 0 : d_->core->subscribe(chanel, std::move(callback));
}

int RtdeClient::publish(int chanel, Publisher callback)
{
    return inherited(d_) ? -1 : coreOf(d_)->publish(chanel, callback);
}

int RtdeClient::setEventHandler(const EventHandler &handler)
{
    return inherited(d_) ? 0 : d_->core->setEventHandler(handler);
}

} // namespace ovra_sdk
} // namespace kest
