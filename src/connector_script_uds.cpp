/*
 * Supplies the local-stream-socket variant of the script connector: a transport table of the same
 * shape as the TCP one, with openUds as its opener and an empty read hook. openUds builds the
 * endpoint from the given path and ignores the port. It then opens an AF_UNIX socket and finishes
 * a non-blocking connect before the deadline, logging either success or failure and returning null
 * on failure.
 */
#include "connector_script_uds.h"

#include <sys/socket.h>

namespace kest {
namespace ovra_sdk {

namespace {
constexpr const char *kFile = "connector_script_uds";
constexpr LogSite kConnectFailed{1, kFile, 118};
constexpr LogSite kConnected{3, kFile, 122};

std::unique_ptr<ScriptSocket> openUds(asio::io_context &io, const std::string &path, int /*port*/,
                                      const LogHandler &log, io::Clock::time_point deadline)
{
    // The endpoint is built first, so a path that is too long throws before any socket has been
    // opened.
    const asio::local::stream_protocol::endpoint endpoint(path); // a path too long throws
    auto socket = std::make_unique<ScriptSocket>(io);
    std::error_code error;
    // Unlike the TCP opener, open and non_blocking report through `error`, so their failures are
    // logged and return null instead of throwing.
    socket->open(asio::generic::stream_protocol(AF_UNIX, 0), error);
    if (!error)
        socket->non_blocking(true, error); // every wait is a poll() with a deadline
    if (!error)
        error = connectBefore(*socket, endpoint, deadline);
    if (error) {
        // The record names the controller's socket whatever path was given.
        Log(log, kConnectFailed) << "Connect to "
                                 << "/run/kest/script.socket"
                                 << " FAILED: " << error.message();
        return nullptr;
    }
    // The send buffer is sized only after the connect succeeds, so a throw from set_option comes
    // after success has already been logged.
    Log(log, kConnected) << "Connect to Script Uds successed";
    socket->set_option(asio::socket_base::send_buffer_size(0xA00000)); // throws "set_option"
    return socket;
}

// There is nothing to prepare here: no_delay is a TCP option, so this hook is empty.
void prepareUdsRead(ScriptSocket &) {}

// Entries bind to ScriptTransport's members in declaration order, in the same order as kTcp.
const ScriptTransport kUds = {
    {{3, kFile, 64}, "Start ovra_script recv polling..."},
    {{3, kFile, 77}, "Pause ovra_script recv polling..."},
    {{2, kFile, 92}, "RTDE client already connected"},
    {{3, kFile, 158}, "Script Uds Client login"},
    {{1, kFile, 163}, "Script Uds client login TIMEOUT: "},
    {{3, kFile, 172}, "Script Uds Client logout"},
    {{3, kFile, 190}, "SCRIPT Uds client disconnected FAILED: "},
    {{3, kFile, 194}, "SCRIPT Tcp client disconnected."},
    {{1, kFile, 220}, "Script send fail! The script contains '\\r\\n\\r\\n' at index ["},
    {{1, kFile, 312}, "doRead FAILED: SCRIPT client has not connected, socket will be closed"},
    {{1, kFile, 338}, "Script Uds client recv package failed: "},
    {2, kFile, 381},
    {{2, kFile, 108}, "Event handler FAILED: "},
    {{1, kFile, 255}, "SCRIPT client send FAILED: cannot read "},
    {{{1, kFile, 208}, "SCRIPT Uds client send FAILED: not connected"},
     {{1, kFile, 213}, "SCRIPT Uds client send FAILED: not logined"},
     {{1, kFile, 229}, "SCRIPT Uds client write FAILED: "}},
    {{{1, kFile, 246}, "SCRIPT client send FAILED: not connected"},
     {{1, kFile, 251}, "SCRIPT client send FAILED: not logined"},
     {{1, kFile, 267}, "SCRIPT client write FAILED: "}},
    {{{1, kFile, 285}, "SCRIPT Uds client send FAILED: not connected"},
     {{1, kFile, 290}, "SCRIPT Uds client send FAILED: not logined"},
     {{1, kFile, 301}, "SCRIPT Uds client write FAILED: "}},
    openUds,
    prepareUdsRead,
};
} // namespace

ConnectorScriptUds::ConnectorScriptUds() : ScriptConnector(kUds) {}

} // namespace ovra_sdk
} // namespace kest
