#pragma once

#include <string>

#include "ovra_sdk/handlers.h"
#include "ovra_sdk/ovra_api.h"

namespace kest {
namespace ovra_sdk {

/// The JSON-RPC client of the controller and the root of the robot API.
///
/// Typical use: connect, login, getRobotInterface(name), then call the services. Requests run on
/// the caller's thread, one at a time per client; a request waiting more than 100 ms for another
/// thread's request fails as busy. Destroying the client logs out and disconnects; handles
/// obtained from it then fail with OvraException code -1.
class OVRA_SDK_API RpcClient : public common_interface::OvraApi
{
public:
    /// The argument has no effect.
    explicit RpcClient(int mode = 0);
    RpcClient(const RpcClient &) = delete;
    RpcClient &operator=(const RpcClient &) = delete;
    ~RpcClient() override;

    /// Replaces the log handler (an empty one is ignored); records come on the calling thread.
    void setLogHandler(const LogHandler &handler);
    /// Called with 1 when the link is lost or closed.
    int setEventHandler(const EventHandler &handler);
    /// Request time-out in milliseconds (default 10 ms); values of 0 or less are ignored.
    int setRequestTimeout(int milliseconds);

    /// Connects to a numeric IPv4 address and port, or with an empty host and port 0 to the
    /// controller's local socket, then checks the interface version.
    /// Returns 0, -8 when the connect fails, -15 when the version does not fit or cannot be read.
    /// Throws std::system_error for a host text that is no numeric address.
    int connect(const std::string &host, int port);
    /// Probes the link; a closed link is dropped and reported to the event handler.
    bool hasConnected() const;
    /// Enables requests and fetches the robot names (the credentials are not sent).
    /// Throws OvraException when the robot names cannot be fetched.
    int login(const std::string &user, const std::string &password);
    bool hasLogined();
    /// Forgets the robot interfaces and disables requests.
    int logout();
    /// Returns 0, or -1 when the link could not be closed (another thread's request holds it).
    int disconnect();
};

} // namespace ovra_sdk
} // namespace kest
