/*
 * Register, named-variable and Modbus requests, each member one remote call passing its arguments
 * as named entries. Typed registers are addressed by a uint32_t address, named variables by a key
 * text, and Modbus signals by a signal name. Named-variable getters send a default_value entry
 * with the key. Char vectors are copied element by element into signed chars before sending, so
 * what goes out does not depend on the platform's char signedness.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jsonrpc/remote_call.h"
#include "ovra_sdk/register_control.h"
#include "remote/service_object.h"

namespace kest {
namespace jsonrpc_client {

// Chars go out as signed bytes (-128 to 127) whatever the platform's char signedness; the Modbus
// bytes (uint8_t) go out unsigned (0 to 255).
class RegisterControlImpl : public RemoteService
{
public:
    using RemoteService::RemoteService;
    using Bytes = std::vector<signed char>;
    using StandardInputAction = common_interface::StandardInputAction;
    using StandardOutputRunState = common_interface::StandardOutputRunState;

    // address goes out as an unsigned 32-bit number, so any value up to 4294967295 passes without
    // a sign.
    bool getBoolInput(std::uint32_t address) { return call<bool>("getBoolInput", {{"address", address}}); }
    int setBoolInput(std::uint32_t address, bool value) { return call<int>("setBoolInput", {{"address", address}, {"value", value}}); }
    int getInt32Input(std::uint32_t address) { return call<int>("getInt32Input", {{"address", address}}); }
    int setInt32Input(std::uint32_t address, int value) { return call<int>("setInt32Input", {{"address", address}, {"value", value}}); }
    // The reply is narrowed to float. For example, 0.1 comes back as the nearest float, about
    // 0.100000001.
    float getFloatInput(std::uint32_t address) { return call<float>("getFloatInput", {{"address", address}}); }
    // value is a float, so a double passed in is narrowed before the request is built.
    int setFloatInput(std::uint32_t address, float value) { return call<int>("setFloatInput", {{"address", address}, {"value", value}}); }
    // The double pair keeps full precision both ways, unlike the float pair.
    double getDoubleInput(std::uint32_t address) { return call<double>("getDoubleInput", {{"address", address}}); }
    int setDoubleInput(std::uint32_t address, double value) { return call<int>("setDoubleInput", {{"address", address}, {"value", value}}); }
    bool getBoolOutput(std::uint32_t address) { return call<bool>("getBoolOutput", {{"address", address}}); }
    int setBoolOutput(std::uint32_t address, bool value) { return call<int>("setBoolOutput", {{"address", address}, {"value", value}}); }
    int getInt32Output(std::uint32_t address) { return call<int>("getInt32Output", {{"address", address}}); }
    int setInt32Output(std::uint32_t address, int value) { return call<int>("setInt32Output", {{"address", address}, {"value", value}}); }
    float getFloatOutput(std::uint32_t address) { return call<float>("getFloatOutput", {{"address", address}}); }
    int setFloatOutput(std::uint32_t address, float value) { return call<int>("setFloatOutput", {{"address", address}, {"value", value}}); }
    double getDoubleOutput(std::uint32_t address) { return call<double>("getDoubleOutput", {{"address", address}}); }
    int setDoubleOutput(std::uint32_t address, double value) { return call<int>("setDoubleOutput", {{"address", address}, {"value", value}}); }
    // The reply is read as int16_t, so the range is -32768 to 32767. setInt16Register takes the
    // same type.
    std::int16_t getInt16Register(std::uint32_t address) { return call<std::int16_t>("getInt16Register", {{"address", address}}); }
    int setInt16Register(std::uint32_t address, std::int16_t value) { return call<int>("setInt16Register", {{"address", address}, {"value", value}}); }

    // since is sent as an unsigned 64-bit number.
    bool variableUpdated(const std::string &key, std::uint64_t since) { return call<bool>("variableUpdated", {{"key", key}, {"since", since}}); }
    bool hasNamedVariable(const std::string &key) { return call<bool>("hasNamedVariable", {{"key", key}}); }
    std::string getNamedVariableType(const std::string &key) { return call<std::string>("getNamedVariableType", {{"key", key}}); }
    // default_value goes out with the key. The client never substitutes the default itself.
    bool getBool(const std::string &key, bool default_value) { return call<bool>("getBool", {{"key", key}, {"default_value", default_value}}); }
    int setBool(const std::string &key, bool value) { return call<int>("setBool", {{"key", key}, {"value", value}}); }
    // The default is copied into Bytes before sending. For example, a char holding 200 where char
    // is unsigned goes out as -56. The reply is read straight into std::vector<char>.
    std::vector<char> getVecChar(const std::string &key, const std::vector<char> &default_value) { return call<std::vector<char>>("getVecChar", {{"key", key}, {"default_value", Bytes(default_value.begin(), default_value.end())}}); }
    // Same conversion as getVecChar: 'A' goes out as 65, and a char with all bits set goes out as
    // -1.
    int setVecChar(const std::string &key, const std::vector<char> &value) { return call<int>("setVecChar", {{"key", key}, {"value", Bytes(value.begin(), value.end())}}); }
    int getInt32(const std::string &key, int default_value) { return call<int>("getInt32", {{"key", key}, {"default_value", default_value}}); }
    int setInt32(const std::string &key, int value) { return call<int>("setInt32", {{"key", key}, {"value", value}}); }
    // Int vectors need no conversion and go out as given.
    std::vector<int> getVecInt32(const std::string &key, const std::vector<int> &default_value) { return call<std::vector<int>>("getVecInt32", {{"key", key}, {"default_value", default_value}}); }
    int setVecInt32(const std::string &key, const std::vector<int> &value) { return call<int>("setVecInt32", {{"key", key}, {"value", value}}); }
    // Narrows like getFloatInput. setFloat likewise takes a float.
    float getFloat(const std::string &key, float default_value) { return call<float>("getFloat", {{"key", key}, {"default_value", default_value}}); }
    int setFloat(const std::string &key, float value) { return call<int>("setFloat", {{"key", key}, {"value", value}}); }
    std::vector<float> getVecFloat(const std::string &key, const std::vector<float> &default_value) { return call<std::vector<float>>("getVecFloat", {{"key", key}, {"default_value", default_value}}); }
    int setVecFloat(const std::string &key, const std::vector<float> &value) { return call<int>("setVecFloat", {{"key", key}, {"value", value}}); }
    double getDouble(const std::string &key, double default_value) { return call<double>("getDouble", {{"key", key}, {"default_value", default_value}}); }
    int setDouble(const std::string &key, double value) { return call<int>("setDouble", {{"key", key}, {"value", value}}); }
    std::vector<double> getVecDouble(const std::string &key, const std::vector<double> &default_value) { return call<std::vector<double>>("getVecDouble", {{"key", key}, {"default_value", default_value}}); }
    int setVecDouble(const std::string &key, const std::vector<double> &value) { return call<int>("setVecDouble", {{"key", key}, {"value", value}}); }
    std::string getString(const std::string &key, const std::string &default_value) { return call<std::string>("getString", {{"key", key}, {"default_value", default_value}}); }
    int setString(const std::string &key, const std::string &value) { return call<int>("setString", {{"key", key}, {"value", value}}); }
    // Takes only the key.
    int clearNamedVariable(const std::string &key) { return call<int>("clearNamedVariable", {{"key", key}}); }

    // Six entries go out. device_info and signal_name are texts passed through unparsed, and
    // sequential_mode is the only bool.
    int modbusAddSignal(const std::string &device_info, int slave_number, int signal_address, int signal_type, const std::string &signal_name, bool sequential_mode) { return call<int>("modbusAddSignal", {{"device_info", device_info}, {"slave_number", slave_number}, {"signal_address", signal_address}, {"signal_type", signal_type}, {"signal_name", signal_name}, {"sequential_mode", sequential_mode}}); }
    int modbusDeleteSignal(const std::string &signal_name) { return call<int>("modbusDeleteSignal", {{"signal_name", signal_name}}); }
    int modbusDeleteAllSignals() { return call<int>("modbusDeleteAllSignals"); }
    // Looks up one signal by name. The int reply is returned as is.
    int modbusGetSignalStatus(const std::string &signal_name) { return call<int>("modbusGetSignalStatus", {{"signal_name", signal_name}}); }
    // The four list getters are separate requests, so names, types, values and errors can come
    // from different moments. The client does not line them up.
    std::vector<std::string> modbusGetSignalNames() { return call<std::vector<std::string>>("modbusGetSignalNames"); }
    std::vector<int> modbusGetSignalTypes() { return call<std::vector<int>>("modbusGetSignalTypes"); }
    std::vector<int> modbusGetSignalValues() { return call<std::vector<int>>("modbusGetSignalValues"); }
    std::vector<int> modbusGetSignalErrors() { return call<std::vector<int>>("modbusGetSignalErrors"); }
    // data holds uint8_t, so bytes go out as 0 to 255, unlike the signed char vectors. The key is
    // IP in capitals.
    int modbusSendCustomCommand(const std::string &IP, int slave_number, int function_code, const std::vector<std::uint8_t> &data) { return call<int>("modbusSendCustomCommand", {{"IP", IP}, {"slave_number", slave_number}, {"function_code", function_code}, {"data", data}}); }
    // robot_name is an explicit entry because RegisterControl is one of the controller-wide
    // services, not one of a robot's.
    int modbusSetDigitalInputAction(const std::string &robot_name, const std::string &signal_name, StandardInputAction action) { return call<int>("modbusSetDigitalInputAction", {{"robot_name", robot_name}, {"signal_name", signal_name}, {"action", action}}); }
    int modbusSetOutputRunstate(const std::string &robot_name, const std::string &signal_name, StandardOutputRunState runstate) { return call<int>("modbusSetOutputRunstate", {{"robot_name", robot_name}, {"signal_name", signal_name}, {"runstate", runstate}}); }
    // value is uint16_t (0 to 65535). A larger int narrows at the caller before it reaches this
    // member.
    int modbusSetOutputSignal(const std::string &signal_name, std::uint16_t value) { return call<int>("modbusSetOutputSignal", {{"signal_name", signal_name}, {"value", value}}); }
    // duration is one more entry. No timer runs on the client.
    int modbusSetOutputSignalPulse(const std::string &signal_name, std::uint16_t value, double duration) { return call<int>("modbusSetOutputSignalPulse", {{"signal_name", signal_name}, {"value", value}, {"duration", duration}}); }
    // update_frequency is a plain int passed through with no range check.
    int modbusSetSignalUpdateFrequency(const std::string &signal_name, int update_frequency) { return call<int>("modbusSetSignalUpdateFrequency", {{"signal_name", signal_name}, {"update_frequency", update_frequency}}); }
};

using RegisterControl1 = ServiceObject<common_interface::RegisterControl, RegisterControlImpl>;

} // namespace jsonrpc_client
} // namespace kest
