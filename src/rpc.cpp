#include "ovra_sdk/rpc_client.h"

#include <mutex>

#include "connector_asio.h"
#include "foundation/deadline_io.h"
#include "foundation/forced_unwind.h"
#include "foundation/fork_locks.h"
#include "foundation/log.h"
#include "jsonrpc/remote_call.h"
#include "ovra_sdk/error_codes.h"
#include "ovra_sdk/ovra_exception.h"
#include "remote/api_root.h"
#include "rpc.h"

namespace kest {
namespace ovra_sdk {

using common_interface::OvraException;

namespace {
namespace site {
constexpr LogSite kVersionError{3, "rpc", 93};
constexpr LogSite kVersionUnknownError{3, "rpc", 98};
constexpr LogSite kSdkVersion{3, "rpc", 110};
constexpr LogSite kServerVersion{3, "rpc", 111};
} // namespace site

constexpr const char *kInterfaceVersion = "0.22.3";
constexpr int kRequiredMajor = 0;
constexpr int kLowestMinor = 22;
constexpr int kVersionTries = 3;

std::mutex &pathMutex = kest::fork_locks::rpcSocketPath;
std::string &socketPath()
{
    // Never destroyed: a connect on another thread may read it while exit handlers run.
    static std::string &path = *new std::string("/run/kest/rpc.socket");
    return path;
}
} // namespace

namespace detail {
std::string rpcSocketPath()
{
    std::lock_guard<std::mutex> lock(pathMutex);
    return socketPath();
}
void setRpcSocketPath(const std::string &path)
{
    std::lock_guard<std::mutex> lock(pathMutex);
    socketPath() = path;
}
} // namespace detail

RpcClient::RpcClient(int /*mode*/) : OvraApi(std::make_shared<jsonrpc_client::OvraApiImpl>()) {}

RpcClient::~RpcClient()
{
    auto &connector = impl().connector();
    connector.logout();
    connector.disconnect();
}

void RpcClient::setLogHandler(const LogHandler &handler) { impl().connector().setLogHandler(handler); }

int RpcClient::setEventHandler(const EventHandler &handler)
{
    return impl().connector().setEventHandler(handler);
}

int RpcClient::setRequestTimeout(int milliseconds)
{
    return impl().connector().setRequestTimeout(milliseconds);
}

// The calls that can run the log or event handler keep the root for their whole run: a handler
// may destroy this client.

bool RpcClient::hasConnected() const { return keptImpl()->connector().hasConnected(); }

bool RpcClient::hasLogined() { return impl().connector().hasLogined(); }

int RpcClient::connect(const std::string &host, int port)
{
    const auto kept = keptImpl();
    auto &root = *kept;
    auto &connector = root.connector();
    const bool up = connector.hasConnected();
    // A link that is up counts only with a check of its own; one whose check failed is checked
    // again.
    if (up && root.checkedLink != 0 && root.checkedLink == connector.linkId())
        return 0;
    const ConnectorAsio::VersionCheck checking(connector);
    if (!up) {
        // Only an empty host with port 0 means the local socket; any other host or port is TCP.
        const bool local = host.empty() && port == 0;
        const int result =
            local ? connector.connectLocal(detail::rpcSocketPath()) : connector.connect(host, port);
        if (result != 0)
            return result;
    }
    // The link checked is the one up now (a handler of the connect's record may have replaced
    // it). The check counts for it alone: a handler that closes or replaces it meanwhile leaves
    // the connect without a checked link.
    const std::uint64_t link = connector.linkId();

    bool answered = false;
    int code = 0;
    for (int attempt = 0; attempt < kVersionTries && !(answered && code != 0); ++attempt) {
        try {
            // This request alone goes out before login: not another thread's, nor a handler's,
            // nor one on a link that replaced this one.
            const ConnectorAsio::LoginFreeRequest leave(connector, link);
            code = root.systemInfo->getInterfaceVersionCode();
            answered = true;
        } catch (const OvraException &e) {
            answered = false;
            Log(connector.getLogHandler(), site::kVersionError)
                << "SDK getInterfaceVersionCode error: " << e.what();
        } catch (const ForcedUnwind &) {
            throw;
        } catch (...) {
            answered = false;
            Log(connector.getLogHandler(), site::kVersionUnknownError)
                << "SDK getInterfaceVersionCode unkown error";
        }
        // The host cut the request's wait short (Ctrl-C in Python): the connect ends here, and
        // with it the link, so that no link whose version went unchecked stays up.
        if (!answered && io::waitsCutShort()) {
            connector.disconnectLink(link);
            return -common_interface::OVRA_VERSION_INCOMPAT;
        }
    }
    if (!answered)
        return -common_interface::OVRA_VERSION_INCOMPAT; // the link stays up, not logged in

    const int major = code / 1000000;
    const int minor = code % 1000000 / 1000;
    const int patch = code % 1000;
    Log(connector.getLogHandler(), site::kSdkVersion) << "SDK INTERFACE VERSION: " << kInterfaceVersion;
    Log(connector.getLogHandler(), site::kServerVersion)
        << "SERVER INTERFACE VERSION: " << major << "." << minor << "." << patch;
    if (major != kRequiredMajor || minor < kLowestMinor) {
        connector.disconnectLink(link); // not a link that a handler opened meanwhile
        return -common_interface::OVRA_VERSION_INCOMPAT;
    }
    // The handlers of those records may have disconnected, reconnected or deleted this client.
    if (link == 0 || connector.linkId() != link)
        return -common_interface::OVRA_VERSION_INCOMPAT;
    root.checkedLink = link;
    return 0;
}

int RpcClient::login(const std::string &user, const std::string &password)
{
    const auto root = keptImpl();
    // Whatever fails on the way (memory for a record or a robot interface too) fails the login as
    // its robot-name request does.
    return jsonrpc_client::asStepOf("getRobotNames", [&] {
        const int result = root->connector().login(user, password);
        root->fetchRobotNames();
        return result;
    });
}

int RpcClient::logout()
{
    const auto root = keptImpl();
    root->clearRobots();
    return root->connector().logout();
}

int RpcClient::disconnect() { return keptImpl()->connector().disconnect(); }

} // namespace ovra_sdk
} // namespace kest
