#pragma once

#include <string>
#include <vector>

#include "ovra_sdk/handle.h"

namespace kest {
namespace jsonrpc_client {
class SocketImpl;
} // namespace jsonrpc_client

namespace common_interface {

/// Socket devices opened by the controller.
///
/// Every method is one remote call, made on the caller's thread; it blocks until the reply
/// arrives or the client's request time-out passes, and throws OvraException on failure.
/// Sockets live on the controller under the `socket_name` given to socketOpen. The read methods
/// store what they read in the controller-side variable `variable`; the client receives only
/// the controller's return code (0 for success), which is returned unchanged.
/// Texts must be valid UTF-8 (the call fails before sending otherwise); arbitrary bytes go
/// through socketSendAllString.
class OVRA_SDK_API Socket : public Handle<jsonrpc_client::SocketImpl>
{
public:
    using Handle::Handle;
    /// Connects the controller to `address`:`port` (sent unchecked) under `socket_name`.
    int socketOpen(const std::string &address, int port, const std::string &socket_name);
    /// Closes the socket `socket_name`.
    int socketClose(const std::string &socket_name);
    /// Reads `number` floating-point numbers written as text into the controller variable
    /// `variable`.
    int socketReadAsciiFloat(int number, const std::string &variable, const std::string &socket_name);
    /// Reads `number` binary integers into the controller variable `variable`.
    int socketReadBinaryInteger(int number, const std::string &variable, const std::string &socket_name);
    /// Reads `number` bytes into the controller variable `variable`.
    int socketReadByteList(int number, const std::string &variable, const std::string &socket_name);
    /// Reads a text between `prefix` and `suffix` (empty for none).
    int socketReadString(const std::string &variable, const std::string &socket_name,
                         const std::string &prefix, const std::string &suffix, bool interpret_escape);
    /// Reads all pending text into the controller variable `variable`.
    int socketReadAllString(const std::string &variable, const std::string &socket_name);
    /// Sends one byte (a signed value, -128 to 127).
    int socketSendByte(char value, const std::string &socket_name);
    /// Sends an integer.
    int socketSendInt(int value, const std::string &socket_name);
    /// Sends `str` as a line.
    int socketSendLine(const std::string &str, const std::string &socket_name);
    /// Sends `str`.
    int socketSendString(const std::string &str, const std::string &socket_name);
    /// Sends the bytes of `str` as they are (any value).
    int socketSendAllString(bool is_check, const std::vector<char> &str, const std::string &socket_name);
};

} // namespace common_interface
} // namespace kest
