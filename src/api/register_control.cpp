/*
 * Reads and writes controller registers in three ways: typed input and output slots by numeric
 * address, named variables by string key, and Modbus signals by name. Every method is a single
 * forward to impl(), with arguments in declared order and impl()'s result returned as is. This
 * file therefore adds no range checks, key checks or error mapping of its own.
 */
#include "ovra_sdk/register_control.h"

#include "remote/register_control_impl.h"

namespace kest {
namespace common_interface {

// Input and output slots come in bool, int32, float and double forms. Each has a getter and a
// setter taking a std::uint32_t address; the getters return the value itself, and every setter
// returns an int from impl().
bool RegisterControl::getBoolInput(std::uint32_t address) { return impl().getBoolInput(address); }
int RegisterControl::setBoolInput(std::uint32_t address, bool value) { return impl().setBoolInput(address, value); }
int RegisterControl::getInt32Input(std::uint32_t address) { return impl().getInt32Input(address); }
int RegisterControl::setInt32Input(std::uint32_t address, int value) { return impl().setInt32Input(address, value); }
// Float slots take float, not double, so a double argument is narrowed at the call site before
// reaching this wrapper; for example, 0.1 becomes the nearest float, about 0.100000001.
float RegisterControl::getFloatInput(std::uint32_t address) { return impl().getFloatInput(address); }
int RegisterControl::setFloatInput(std::uint32_t address, float value) { return impl().setFloatInput(address, value); }
double RegisterControl::getDoubleInput(std::uint32_t address) { return impl().getDoubleInput(address); }
int RegisterControl::setDoubleInput(std::uint32_t address, double value) { return impl().setDoubleInput(address, value); }
bool RegisterControl::getBoolOutput(std::uint32_t address) { return impl().getBoolOutput(address); }
int RegisterControl::setBoolOutput(std::uint32_t address, bool value) { return impl().setBoolOutput(address, value); }
int RegisterControl::getInt32Output(std::uint32_t address) { return impl().getInt32Output(address); }
int RegisterControl::setInt32Output(std::uint32_t address, int value) { return impl().setInt32Output(address, value); }
float RegisterControl::getFloatOutput(std::uint32_t address) { return impl().getFloatOutput(address); }
int RegisterControl::setFloatOutput(std::uint32_t address, float value) { return impl().setFloatOutput(address, value); }
double RegisterControl::getDoubleOutput(std::uint32_t address) { return impl().getDoubleOutput(address); }
int RegisterControl::setDoubleOutput(std::uint32_t address, double value) { return impl().setDoubleOutput(address, value); }
// The int16 register calls use std::int16_t, so an int outside -32768 to 32767 is converted when
// bound to the parameter. On two's-complement targets it wraps modulo 65536, so 40000 arrives as
// 40000 - 65536 = -25536.
std::int16_t RegisterControl::getInt16Register(std::uint32_t address) { return impl().getInt16Register(address); }
int RegisterControl::setInt16Register(std::uint32_t address, std::int16_t value) { return impl().setInt16Register(address, value); }

// Both the key and the std::uint64_t since value are forwarded untouched; the wrapper does not
// interpret since.
bool RegisterControl::variableUpdated(const std::string &key, std::uint64_t since) { return impl().variableUpdated(key, since); }
bool RegisterControl::hasNamedVariable(const std::string &key) { return impl().hasNamedVariable(key); }
std::string RegisterControl::getNamedVariableType(const std::string &key) { return impl().getNamedVariableType(key); }
// Each named getter passes default_value to impl() along with the key. The wrapper never
// substitutes the default itself, so any fallback for an absent key is applied by impl().
bool RegisterControl::getBool(const std::string &key, bool default_value) { return impl().getBool(key, default_value); }
int RegisterControl::setBool(const std::string &key, bool value) { return impl().setBool(key, value); }
// Vector getters take the default by const reference and return a separate vector by value, so
// changing the result never alters the default the caller passed.
std::vector<char> RegisterControl::getVecChar(const std::string &key, const std::vector<char> &default_value) { return impl().getVecChar(key, default_value); }
int RegisterControl::setVecChar(const std::string &key, const std::vector<char> &value) { return impl().setVecChar(key, value); }
int RegisterControl::getInt32(const std::string &key, int default_value) { return impl().getInt32(key, default_value); }
int RegisterControl::setInt32(const std::string &key, int value) { return impl().setInt32(key, value); }
std::vector<int> RegisterControl::getVecInt32(const std::string &key, const std::vector<int> &default_value) { return impl().getVecInt32(key, default_value); }
int RegisterControl::setVecInt32(const std::string &key, const std::vector<int> &value) { return impl().setVecInt32(key, value); }
float RegisterControl::getFloat(const std::string &key, float default_value) { return impl().getFloat(key, default_value); }
int RegisterControl::setFloat(const std::string &key, float value) { return impl().setFloat(key, value); }
std::vector<float> RegisterControl::getVecFloat(const std::string &key, const std::vector<float> &default_value) { return impl().getVecFloat(key, default_value); }
int RegisterControl::setVecFloat(const std::string &key, const std::vector<float> &value) { return impl().setVecFloat(key, value); }
double RegisterControl::getDouble(const std::string &key, double default_value) { return impl().getDouble(key, default_value); }
int RegisterControl::setDouble(const std::string &key, double value) { return impl().setDouble(key, value); }
std::vector<double> RegisterControl::getVecDouble(const std::string &key, const std::vector<double> &default_value) { return impl().getVecDouble(key, default_value); }
int RegisterControl::setVecDouble(const std::string &key, const std::vector<double> &value) { return impl().setVecDouble(key, value); }
std::string RegisterControl::getString(const std::string &key, const std::string &default_value) { return impl().getString(key, default_value); }
int RegisterControl::setString(const std::string &key, const std::string &value) { return impl().setString(key, value); }
// hasNamedVariable and getNamedVariableType let a caller test a key and learn its type name before
// choosing which typed getter to call; clearNamedVariable takes only the key.
int RegisterControl::clearNamedVariable(const std::string &key) { return impl().clearNamedVariable(key); }

// signal_name is the string that the delete, status, output, pulse and update frequency calls take
// later, so it has to match exactly; the other arguments are forwarded as given.
int RegisterControl::modbusAddSignal(const std::string &device_info, int slave_number, int signal_address, int signal_type, const std::string &signal_name, bool sequential_mode) { return impl().modbusAddSignal(device_info, slave_number, signal_address, signal_type, signal_name, sequential_mode); }
int RegisterControl::modbusDeleteSignal(const std::string &signal_name) { return impl().modbusDeleteSignal(signal_name); }
int RegisterControl::modbusDeleteAllSignals() { return impl().modbusDeleteAllSignals(); }
int RegisterControl::modbusGetSignalStatus(const std::string &signal_name) { return impl().modbusGetSignalStatus(signal_name); }
// The name, type, value and error lists come from four separate impl() calls, so they are not read
// together in one call.
std::vector<std::string> RegisterControl::modbusGetSignalNames() { return impl().modbusGetSignalNames(); }
std::vector<int> RegisterControl::modbusGetSignalTypes() { return impl().modbusGetSignalTypes(); }
std::vector<int> RegisterControl::modbusGetSignalValues() { return impl().modbusGetSignalValues(); }
std::vector<int> RegisterControl::modbusGetSignalErrors() { return impl().modbusGetSignalErrors(); }
// The payload goes out as raw std::uint8_t bytes, with IP, slave number and function code
// forwarded unchanged.
int RegisterControl::modbusSendCustomCommand(const std::string &IP, int slave_number, int function_code, const std::vector<std::uint8_t> &data) { return impl().modbusSendCustomCommand(IP, slave_number, function_code, data); }
int RegisterControl::modbusSetDigitalInputAction(const std::string &robot_name, const std::string &signal_name, StandardInputAction action) { return impl().modbusSetDigitalInputAction(robot_name, signal_name, action); }
int RegisterControl::modbusSetOutputRunstate(const std::string &robot_name, const std::string &signal_name, StandardOutputRunState runstate) { return impl().modbusSetOutputRunstate(robot_name, signal_name, runstate); }
// Output values are std::uint16_t, so a larger int wraps modulo 65536 at the call site; for
// example, 65536 arrives as 0. The pulse variant adds a duration.
int RegisterControl::modbusSetOutputSignal(const std::string &signal_name, std::uint16_t value) { return impl().modbusSetOutputSignal(signal_name, value); }
int RegisterControl::modbusSetOutputSignalPulse(const std::string &signal_name, std::uint16_t value, double duration) { return impl().modbusSetOutputSignalPulse(signal_name, value, duration); }
int RegisterControl::modbusSetSignalUpdateFrequency(const std::string &signal_name, int update_frequency) { return impl().modbusSetSignalUpdateFrequency(signal_name, update_frequency); }

} // namespace common_interface
} // namespace kest
