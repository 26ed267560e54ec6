/*
 * Supplies the TCP variant of the script connector: a table of log sites and texts plus two hooks,
 * an opener and a read preparer, which ScriptConnector receives whole and uses for connecting,
 * login, sending and reading. openTcp checks the port, opens an IPv4 stream socket and sets its
 * options, then finishes a non-blocking connect against the caller's deadline. When the port check
 * or the connect fails, it logs the failure and returns null.
 */
#include "connector_script_tcp.h"

#include <netinet/in.h>

#include "foundation/port_range.h"

namespace kest {
namespace ovra_sdk {

namespace {
constexpr const char *kFile = "connector_script_tcp";
constexpr LogSite kConnectFailed{1, kFile, 131};

std::unique_ptr<ScriptSocket> openTcp(asio::io_context &io, const std::string &host, int port,
                                      const LogHandler &log, io::Clock::time_point deadline)
{
    // An out-of-range port is refused before any socket exists, so nothing is left to close.
    if (!portInRange(port)) {
        Log(log, kConnectFailed) << "SCRIPT client connected FAILED: " << portOutOfRange(port);
        return nullptr;
    }
    auto socket = std::make_unique<ScriptSocket>(io);
    // A generic stream socket is used, so the one ScriptSocket type carries both this transport
    // and the local-socket one.
    socket->open(asio::generic::stream_protocol(AF_INET, IPPROTO_TCP)); // throws "open"
    socket->set_option(asio::ip::tcp::no_delay(true));                  // throws "set_option"
    socket->set_option(asio::socket_base::send_buffer_size(0xA00000));
    // Numeric addresses only: anything else throws here. An IPv6 address fails to connect, the
    // socket being IPv4.
    const asio::ip::tcp::endpoint endpoint(asio::ip::make_address(host), static_cast<unsigned short>(port));

    // From here on, failures come back in `error` and are logged, while the calls above throw
    // instead.
    std::error_code error;
    socket->non_blocking(true, error); // every wait is a poll() with a deadline
    if (!error)
        error = connectBefore(*socket, endpoint, deadline);
    if (error) {
        Log(log, kConnectFailed) << "SCRIPT client connected FAILED: " << error.message();
        return nullptr;
    }
    return socket;
}

// Sets no_delay again before a read and ignores the error, so this hook never stops a read from
// going ahead.
void prepareTcpRead(ScriptSocket &socket)
{
    std::error_code ignored;
    socket.set_option(asio::ip::tcp::no_delay(true), ignored);
}

// Entries bind to ScriptTransport's members in declaration order, so moving one entry attaches its
// text to another message. Each of the three trailing groups holds a not-connected, a
// not-logged-in and a write-failure site, and the two hooks come last.
const ScriptTransport kTcp = {
    {{3, kFile, 66}, "Start ovra_script recv polling..."},
    {{3, kFile, 79}, "Pause ovra_script recv polling..."},
    {{2, kFile, 94}, "SCRIPT client already connected"},
    {{3, kFile, 171}, "Script Client login"},
    {{1, kFile, 176}, "RTDE client login TIMEOUT: "},
    {{3, kFile, 185}, "Script Tcp Client logout"},
    {{3, kFile, 203}, "SCRIPT Tcp client disconnected FAILED: "},
    {{3, kFile, 207}, "SCRIPT Tcp client disconnected."},
    {{1, kFile, 233}, "Script send fail! The script contains '\\r\\n\\r\\n' at index ["},
    {{1, kFile, 325}, "doRead FAILED: SCRIPT client has not connected, socket will be closed"},
    {{1, kFile, 352}, "Script Tcp client recv package failed: "},
    {2, kFile, 395},
    {{2, kFile, 120}, "Event handler FAILED: "},
    {{1, kFile, 268}, "SCRIPT Tcp client send FAILED: cannot read "},
    {{{1, kFile, 221}, "SCRIPT Tcp client send FAILED: not connected"},
     {{1, kFile, 226}, "SCRIPT Tcp client send FAILED: not logined"},
     {{1, kFile, 242}, "SCRIPT Tcp client write FAILED: "}},
    {{{1, kFile, 259}, "SCRIPT Tcp client send FAILED: not connected"},
     {{1, kFile, 264}, "SCRIPT Tcp client send FAILED: not logined"},
     {{1, kFile, 280}, "SCRIPT Tcp client write FAILED: "}},
    {{{1, kFile, 298}, "SCRIPT Tcp client send FAILED: not connected"},
     {{1, kFile, 303}, "SCRIPT client send FAILED: not logined"},
     {{1, kFile, 314}, "SCRIPT Tcp client write FAILED: "}},
    openTcp,
    prepareTcpRead,
};
} // namespace

ConnectorScriptTcp::ConnectorScriptTcp() : ScriptConnector(kTcp) {}

} // namespace ovra_sdk
} // namespace kest
