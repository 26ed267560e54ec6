/*
 * Forwards each Serial call to impl(), passing device settings, variable names and data exactly as
 * given and returning its int result unchanged. This file opens no device and keeps no record of
 * which serial_name is open.
 */
#include "ovra_sdk/serial.h"

#include "remote/serial_impl.h"

namespace kest {
namespace common_interface {

// baud, stop_bits and even are not validated here; stop_bits stays a float all the way to impl().
int Serial::serialOpen(const std::string &device, int baud, float stop_bits, int even, const std::string &serial_name) { return impl().serialOpen(device, baud, stop_bits, even, serial_name); }
int Serial::serialClose(const std::string &serial_name) { return impl().serialClose(serial_name); }
// variable is forwarded as a name string; this layer stores nothing into it.
int Serial::serialReadByte(const std::string &variable, const std::string &serial_name) { return impl().serialReadByte(variable, serial_name); }
int Serial::serialReadByteList(int number, const std::string &variable, const std::string &serial_name) { return impl().serialReadByteList(number, variable, serial_name); }
int Serial::serialReadString(const std::string &variable, const std::string &serial_name, const std::string &prefix, const std::string &suffix, bool interpret_escape) { return impl().serialReadString(variable, serial_name, prefix, suffix, interpret_escape); }
int Serial::serialSendByte(char value, const std::string &serial_name) { return impl().serialSendByte(value, serial_name); }
int Serial::serialSendInt(int value, const std::string &serial_name) { return impl().serialSendInt(value, serial_name); }
int Serial::serialSendLine(const std::string &str, const std::string &serial_name) { return impl().serialSendLine(str, serial_name); }
int Serial::serialSendString(const std::string &str, const std::string &serial_name) { return impl().serialSendString(str, serial_name); }
// is_check and the byte vector pass through together; an empty vector is not refused here.
int Serial::serialSendAllString(bool is_check, const std::vector<char> &str, const std::string &serial_name) { return impl().serialSendAllString(is_check, str, serial_name); }

} // namespace common_interface
} // namespace kest
