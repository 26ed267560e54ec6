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
///
/// In a process forked while the client was open, the child's copy answers as a client without a
/// link and sends nothing (README, "Processes that fork").
///
/// A failure while a reply is read drops the link (docs/errors.md). Memory that runs out fails a
/// request or login as any other failure does (OvraException -1, "<method>-std::bad_alloc"), with
/// one limit: the JSON library frees its arrays and objects through a list it allocates, in a
/// destructor that may not throw, so one allocation that fails while the JSON of a request or
/// reply is freed (one left half-built by a failure too) ends the process with std::terminate.
class OVRA_SDK_API RpcClient : public common_interface::OvraApi
{
public:
    /// Makes a client without a link. The argument has no effect.
    explicit RpcClient(int mode = 0);
    /// Not copyable: one client owns one link.
    RpcClient(const RpcClient &) = delete;
    /// Not copyable: one client owns one link.
    RpcClient &operator=(const RpcClient &) = delete;
    /// Logs out and disconnects (the event handler sees 1 when a link was up). The client may be
    /// deleted from its own log or event handler, during any of its calls (connect and login
    /// included): that call touches nothing freed and fails (login and requests throw).
    ~RpcClient() override;

    /// Replaces the log handler (an empty one is ignored); records come on the calling thread.
    /// The handler may call this client, its requests included, also while a reply is being read
    /// ("Read more ..."): its request goes out behind that reply, and both get their own answers.
    void setLogHandler(const LogHandler &handler);
    /// Called with 1 when the link is lost or closed, on the thread that notices it (a request,
    /// hasConnected or disconnect). An empty handler switches events off. Returns 0.
    int setEventHandler(const EventHandler &handler);
    /// Request time-out in milliseconds (default 10 ms); values of 0 or less are ignored. It bounds
    /// each request's send and reply together. Returns 0.
    int setRequestTimeout(int milliseconds);

    /// Connects to a numeric IPv4 address and port, or with an empty host and port 0 to the
    /// controller's local socket, then checks the interface version. Any other host goes over
    /// TCP whatever the port: with port 0 it fails as such a connect fails (-8).
    /// Returns 0, -8 when the connect fails, -15 when the version does not fit (0.22 and later
    /// 0.x versions fit), cannot be read, or the link was closed or replaced during the check (a
    /// handler disconnected, reconnected or deleted the client). Throws std::system_error for a
    /// host text that is no numeric address, and when no socket can be made (descriptors
    /// exhausted). A port outside 0-65535 is refused before anything is opened: -8 and the Error
    /// record "Connect to <host>:<port> FAILED: port <port> is outside 0-65535".
    ///
    /// Blocks up to 10 s for the connect, then for up to three version requests, each bounded by
    /// the request time-out. 0 means the check passed on the link that is up as it returns: a
    /// check counts for the link it ran on only. A link that is up and passed its own check
    /// returns 0 at once, whatever the arguments; one whose check failed (or another connect's
    /// link, made by a handler) is checked again. After -15 for a version that could not be read
    /// the link stays up; after -15 for a version that does not fit it is closed. A check logs
    /// the client out (log in after connect), and while it runs only its own requests go out: a
    /// request of another thread, or of a handler, made meanwhile is refused as before login
    /// ("RPC client has not logined"), and so is a login's robot-name request, which leaves the
    /// client logged out.
    int connect(const std::string &host, int port);
    /// Probes the link; a closed link is dropped and reported to the event handler.
    bool hasConnected() const;
    /// Enables requests and fetches the robot names (the credentials are not sent). Returns 0.
    /// Throws OvraException when the robot names cannot be fetched (code -1 with the text
    /// "getRobotNames-RPC client has not connected" before connect), or when a logout came while
    /// they were read (-1, "getRobotNames-RPC client has not logined"; a handler may log out).
    /// Requests stay enabled when the names could not be read on a link that stays up (an error
    /// answer, a time-out, a reply of the wrong kind), unless a logout came meanwhile:
    /// hasLogined() is true, and the robot names and interfaces are those of the last login that
    /// read them. A login while connect checks the version enables nothing and throws
    /// "getRobotNames-RPC client has not logined".
    int login(const std::string &user, const std::string &password);
    /// Whether requests are enabled: true from login until logout or the loss of the link.
    bool hasLogined();
    /// Forgets the robot names and interfaces and disables requests; returns 0. Handles taken
    /// before stay valid, and their calls fail with "RPC client has not logined" until the next
    /// login.
    int logout();
    /// Returns 0, or -1 when the link could not be closed (another thread's request holds it).
    int disconnect();
};

} // namespace ovra_sdk
} // namespace kest
