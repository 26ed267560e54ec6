/*
 * Forwards each Socket call to impl() with its arguments unchanged and returns the int result as
 * is. Sockets are identified only by socket_name, and this file keeps no table of them. Whether a
 * name is open, and what a read on a closed one does, is decided behind impl().
 */
#include "ovra_sdk/socket.h"

#include "remote/socket_impl.h"

namespace kest {
namespace common_interface {

// address and port are not parsed or range-checked here.
int Socket::socketOpen(const std::string &address, int port, const std::string &socket_name) { return impl().socketOpen(address, port, socket_name); }
int Socket::socketClose(const std::string &socket_name) { return impl().socketClose(socket_name); }
// number is passed as given; zero or a negative count reaches impl() unchanged.
int Socket::socketReadAsciiFloat(int number, const std::string &variable, const std::string &socket_name) { return impl().socketReadAsciiFloat(number, variable, socket_name); }
int Socket::socketReadBinaryInteger(int number, const std::string &variable, const std::string &socket_name) { return impl().socketReadBinaryInteger(number, variable, socket_name); }
int Socket::socketReadByteList(int number, const std::string &variable, const std::string &socket_name) { return impl().socketReadByteList(number, variable, socket_name); }
// prefix, suffix and interpret_escape reach impl() unchanged; empty delimiters are not replaced
// with defaults here.
int Socket::socketReadString(const std::string &variable, const std::string &socket_name, const std::string &prefix, const std::string &suffix, bool interpret_escape) { return impl().socketReadString(variable, socket_name, prefix, suffix, interpret_escape); }
int Socket::socketReadAllString(const std::string &variable, const std::string &socket_name) { return impl().socketReadAllString(variable, socket_name); }
int Socket::socketSendByte(char value, const std::string &socket_name) { return impl().socketSendByte(value, socket_name); }
int Socket::socketSendInt(int value, const std::string &socket_name) { return impl().socketSendInt(value, socket_name); }
int Socket::socketSendLine(const std::string &str, const std::string &socket_name) { return impl().socketSendLine(str, socket_name); }
int Socket::socketSendString(const std::string &str, const std::string &socket_name) { return impl().socketSendString(str, socket_name); }
// is_check accompanies the raw bytes; this wrapper does no check of its own.
int Socket::socketSendAllString(bool is_check, const std::vector<char> &str, const std::string &socket_name) { return impl().socketSendAllString(is_check, str, socket_name); }

} // namespace common_interface
} // namespace kest
