/*
 * Client-side proxy for a remote socket service with the same shape as the serial one. Each method
 * sends one request named after itself, with its arguments as named parameters, and returns the
 * int reply from RemoteService::call. The class holds no state, and connections are chosen per
 * call by `socket_name`; nothing here records which names were opened or closed. Read methods
 * return only a status int, and the data they read is tied to the `variable` name sent with them.
 * Socket1 wraps the class in a ServiceObject, so the Socket interface handle owns one SocketImpl.
 */
#pragma once

#include <string>
#include <vector>

#include "jsonrpc/remote_call.h"
#include "ovra_sdk/socket.h"
#include "remote/service_object.h"

namespace kest {
namespace jsonrpc_client {

// Chars go out as signed bytes (-128 to 127) whatever the platform's char signedness.
class SocketImpl : public RemoteService
{
public:
    using RemoteService::RemoteService;
    using Bytes = std::vector<signed char>;

    // The address and port are sent as given, and this side neither resolves nor validates them.
    int socketOpen(const std::string &address, int port, const std::string &socket_name) { return call<int>("socketOpen", {{"address", address}, {"port", port}, {"socket_name", socket_name}}); }
    int socketClose(const std::string &socket_name) { return call<int>("socketClose", {{"socket_name", socket_name}}); }
    // `number` is the count of values requested, forwarded without any check for zero or
    // negatives.
    int socketReadAsciiFloat(int number, const std::string &variable, const std::string &socket_name) { return call<int>("socketReadAsciiFloat", {{"number", number}, {"variable", variable}, {"socket_name", socket_name}}); }
    // This reads the same way as socketReadAsciiFloat but under its own request name, so the
    // interpretation of the incoming data is chosen by name alone.
    int socketReadBinaryInteger(int number, const std::string &variable, const std::string &socket_name) { return call<int>("socketReadBinaryInteger", {{"number", number}, {"variable", variable}, {"socket_name", socket_name}}); }
    int socketReadByteList(int number, const std::string &variable, const std::string &socket_name) { return call<int>("socketReadByteList", {{"number", number}, {"variable", variable}, {"socket_name", socket_name}}); }
    int socketReadString(const std::string &variable, const std::string &socket_name, const std::string &prefix, const std::string &suffix, bool interpret_escape) { return call<int>("socketReadString", {{"variable", variable}, {"socket_name", socket_name}, {"prefix", prefix}, {"suffix", suffix}, {"interpret_escape", interpret_escape}}); }
    // Unlike socketReadString, this takes no prefix, suffix or escape flag, so only the variable
    // and socket names are sent.
    int socketReadAllString(const std::string &variable, const std::string &socket_name) { return call<int>("socketReadAllString", {{"variable", variable}, {"socket_name", socket_name}}); }
    // Byte 0xFF is sent as -1 and 'A' as 65, whether the platform's char is signed or unsigned.
    int socketSendByte(char value, const std::string &socket_name) { return call<int>("socketSendByte", {{"value", static_cast<signed char>(value)}, {"socket_name", socket_name}}); }
    int socketSendInt(int value, const std::string &socket_name) { return call<int>("socketSendInt", {{"value", value}, {"socket_name", socket_name}}); }
    int socketSendLine(const std::string &str, const std::string &socket_name) { return call<int>("socketSendLine", {{"str", str}, {"socket_name", socket_name}}); }
    int socketSendString(const std::string &str, const std::string &socket_name) { return call<int>("socketSendString", {{"str", str}, {"socket_name", socket_name}}); }
    // The vector<char> is copied into signed chars, so a buffer {'\x80', '\x7f'} goes out as -128
    // and 127. `is_check` is forwarded as a plain bool.
    int socketSendAllString(bool is_check, const std::vector<char> &str, const std::string &socket_name) { return call<int>("socketSendAllString", {{"is_check", is_check}, {"str", Bytes(str.begin(), str.end())}, {"socket_name", socket_name}}); }
};

using Socket1 = ServiceObject<common_interface::Socket, SocketImpl>;

} // namespace jsonrpc_client
} // namespace kest
