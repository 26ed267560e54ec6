#pragma once

#include <string>
#include <vector>

#include "ovra_sdk/handle.h"

namespace kest {
namespace jsonrpc_client {
class SerialImpl;
} // namespace jsonrpc_client

namespace common_interface {

/// Serial devices of the controller.
///
/// Every method is one remote call, made on the caller's thread; it blocks until the reply
/// arrives or the client's request time-out passes, and throws OvraException on failure.
/// Ports live on the controller under the `serial_name` given to serialOpen. The read methods
/// store what they read in the controller-side variable `variable`; the client receives only
/// the controller's return code (0 for success), which is returned unchanged.
/// Texts must be valid UTF-8 (the call fails before sending otherwise); arbitrary bytes go
/// through serialSendAllString.
class OVRA_SDK_API Serial : public Handle<jsonrpc_client::SerialImpl>
{
public:
    using Handle::Handle;
    /// Opens `device` as `serial_name`; `even` is the controller's parity code.
    int serialOpen(const std::string &device, int baud, float stop_bits, int even,
                   const std::string &serial_name);
    /// Closes the port `serial_name`.
    int serialClose(const std::string &serial_name);
    /// Reads one byte into the controller variable `variable`.
    int serialReadByte(const std::string &variable, const std::string &serial_name);
    /// Reads `number` bytes into the controller variable `variable`.
    int serialReadByteList(int number, const std::string &variable, const std::string &serial_name);
    /// Reads a text between `prefix` and `suffix` (empty for none).
    int serialReadString(const std::string &variable, const std::string &serial_name,
                         const std::string &prefix, const std::string &suffix, bool interpret_escape);
    /// Sends one byte (a signed value, -128 to 127).
    int serialSendByte(char value, const std::string &serial_name);
    /// Sends an integer.
    int serialSendInt(int value, const std::string &serial_name);
    /// Sends `str` as a line.
    int serialSendLine(const std::string &str, const std::string &serial_name);
    /// Sends `str`.
    int serialSendString(const std::string &str, const std::string &serial_name);
    /// Sends the bytes of `str` as they are (any value).
    int serialSendAllString(bool is_check, const std::vector<char> &str, const std::string &serial_name);
};

} // namespace common_interface
} // namespace kest
