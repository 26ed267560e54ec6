/*
 * Client-side proxy for a remote serial-port service. Each method packs its arguments into named
 * parameters, sends one request under its own method name through RemoteService::call, and returns
 * the reply read as an int. SerialImpl keeps no state of its own. Every call names its port by
 * `serial_name`, and nothing here tracks which names are open. The Serial1 alias wraps the class
 * in a ServiceObject, so the common Serial interface handle creates and owns exactly one instance.
 */
#pragma once

#include <string>
#include <vector>

#include "jsonrpc/remote_call.h"
#include "ovra_sdk/serial.h"
#include "remote/service_object.h"

namespace kest {
namespace jsonrpc_client {

// Chars go out as signed bytes (-128 to 127) whatever the platform's char signedness.
class SerialImpl : public RemoteService
{
public:
    using RemoteService::RemoteService;
    using Bytes = std::vector<signed char>;

    // baud, stop_bits (a float) and even (an int) are sent as given, and no value is range-checked
    // on this side before it goes out.
    int serialOpen(const std::string &device, int baud, float stop_bits, int even, const std::string &serial_name) { return call<int>("serialOpen", {{"device", device}, {"baud", baud}, {"stop_bits", stop_bits}, {"even", even}, {"serial_name", serial_name}}); }
    int serialClose(const std::string &serial_name) { return call<int>("serialClose", {{"serial_name", serial_name}}); }
    // Only the int reply comes back here, and the byte that is read does not return through this
    // method. `variable` is just a name passed along with the request.
    int serialReadByte(const std::string &variable, const std::string &serial_name) { return call<int>("serialReadByte", {{"variable", variable}, {"serial_name", serial_name}}); }
    // `number` is forwarded unchecked, so zero or a negative count reaches the request as it
    // stands.
    int serialReadByteList(int number, const std::string &variable, const std::string &serial_name) { return call<int>("serialReadByteList", {{"number", number}, {"variable", variable}, {"serial_name", serial_name}}); }
    // prefix, suffix and interpret_escape are forwarded unchanged, empty strings included.
    int serialReadString(const std::string &variable, const std::string &serial_name, const std::string &prefix, const std::string &suffix, bool interpret_escape) { return call<int>("serialReadString", {{"variable", variable}, {"serial_name", serial_name}, {"prefix", prefix}, {"suffix", suffix}, {"interpret_escape", interpret_escape}}); }
    // The cast fixes the sign before the value reaches the JSON layer. A char holding byte 0xFF
    // goes out as -1, and 'A' goes out as 65, on any platform.
    int serialSendByte(char value, const std::string &serial_name) { return call<int>("serialSendByte", {{"value", static_cast<signed char>(value)}, {"serial_name", serial_name}}); }
    int serialSendInt(int value, const std::string &serial_name) { return call<int>("serialSendInt", {{"value", value}, {"serial_name", serial_name}}); }
    int serialSendLine(const std::string &str, const std::string &serial_name) { return call<int>("serialSendLine", {{"str", str}, {"serial_name", serial_name}}); }
    int serialSendString(const std::string &str, const std::string &serial_name) { return call<int>("serialSendString", {{"str", str}, {"serial_name", serial_name}}); }
    // The buffer is copied into signed chars, so each byte becomes one signed number. For example,
    // {'A', '\xff'} is sent as 65 and -1, while an empty buffer sends an empty list.
    int serialSendAllString(bool is_check, const std::vector<char> &str, const std::string &serial_name) { return call<int>("serialSendAllString", {{"is_check", is_check}, {"str", Bytes(str.begin(), str.end())}, {"serial_name", serial_name}}); }
};

using Serial1 = ServiceObject<common_interface::Serial, SerialImpl>;

} // namespace jsonrpc_client
} // namespace kest
