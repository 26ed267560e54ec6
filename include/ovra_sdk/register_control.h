#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ovra_sdk/enums.h"
#include "ovra_sdk/handle.h"

namespace kest {
namespace jsonrpc_client {
class RegisterControlImpl;
} // namespace jsonrpc_client

namespace common_interface {

/// Registers, named variables and Modbus signals of the controller.
///
/// Every method is one remote call, made on the caller's thread; it blocks until the reply
/// arrives or the client's request time-out passes, and throws OvraException on failure.
/// The int result of a setter or command is the controller's return code (0 for success),
/// returned unchanged. Addresses, keys and signal names are sent unchecked.
class OVRA_SDK_API RegisterControl : public Handle<jsonrpc_client::RegisterControlImpl>
{
public:
    using Handle::Handle;

    // Registers by address, in an input and an output bank.
    bool getBoolInput(std::uint32_t address);
    int setBoolInput(std::uint32_t address, bool value);
    int getInt32Input(std::uint32_t address);
    int setInt32Input(std::uint32_t address, int value);
    float getFloatInput(std::uint32_t address);
    int setFloatInput(std::uint32_t address, float value);
    double getDoubleInput(std::uint32_t address);
    int setDoubleInput(std::uint32_t address, double value);
    bool getBoolOutput(std::uint32_t address);
    int setBoolOutput(std::uint32_t address, bool value);
    int getInt32Output(std::uint32_t address);
    int setInt32Output(std::uint32_t address, int value);
    float getFloatOutput(std::uint32_t address);
    int setFloatOutput(std::uint32_t address, float value);
    double getDoubleOutput(std::uint32_t address);
    int setDoubleOutput(std::uint32_t address, double value);
    /// An integer reply outside -32768..32767 keeps its low 16 bits; a fractional one out of range fails.
    std::int16_t getInt16Register(std::uint32_t address);
    int setInt16Register(std::uint32_t address, std::int16_t value);

    // Named variables. The getters send `default_value` to the controller, which decides what to
    // do with it; a failed call throws and never returns the default.
    /// Whether variable `key` changed since `since` (in the controller's unit).
    bool variableUpdated(const std::string &key, std::uint64_t since);
    bool hasNamedVariable(const std::string &key);
    /// The variable's type name, as the controller gives it.
    std::string getNamedVariableType(const std::string &key);
    bool getBool(const std::string &key, bool default_value);
    int setBool(const std::string &key, bool value);
    /// A byte list; integer reply elements keep their low 8 bits (200 reads as the byte 0xC8).
    std::vector<char> getVecChar(const std::string &key, const std::vector<char> &default_value);
    int setVecChar(const std::string &key, const std::vector<char> &value);
    int getInt32(const std::string &key, int default_value);
    int setInt32(const std::string &key, int value);
    std::vector<int> getVecInt32(const std::string &key, const std::vector<int> &default_value);
    int setVecInt32(const std::string &key, const std::vector<int> &value);
    float getFloat(const std::string &key, float default_value);
    int setFloat(const std::string &key, float value);
    std::vector<float> getVecFloat(const std::string &key, const std::vector<float> &default_value);
    int setVecFloat(const std::string &key, const std::vector<float> &value);
    double getDouble(const std::string &key, double default_value);
    int setDouble(const std::string &key, double value);
    std::vector<double> getVecDouble(const std::string &key, const std::vector<double> &default_value);
    int setVecDouble(const std::string &key, const std::vector<double> &value);
    std::string getString(const std::string &key, const std::string &default_value);
    int setString(const std::string &key, const std::string &value);
    int clearNamedVariable(const std::string &key);

    // Modbus signals managed by the controller; types, status and error codes are the controller's.
    /// Adds signal `signal_name` at `signal_address` of slave `slave_number` on `device_info`.
    int modbusAddSignal(const std::string &device_info, int slave_number, int signal_address, int signal_type,
                        const std::string &signal_name, bool sequential_mode);
    int modbusDeleteSignal(const std::string &signal_name);
    int modbusDeleteAllSignals();
    int modbusGetSignalStatus(const std::string &signal_name);
    std::vector<std::string> modbusGetSignalNames();
    std::vector<int> modbusGetSignalTypes();
    std::vector<int> modbusGetSignalValues();
    std::vector<int> modbusGetSignalErrors();
    /// Sends a raw Modbus request: `function_code` with the bytes `data` to `slave_number` at `IP`.
    int modbusSendCustomCommand(const std::string &IP, int slave_number, int function_code,
                                const std::vector<std::uint8_t> &data);
    /// Ties input signal `signal_name` to `action` of robot `robot_name`.
    int modbusSetDigitalInputAction(const std::string &robot_name, const std::string &signal_name,
                                    StandardInputAction action);
    /// Makes output signal `signal_name` report `runstate` of robot `robot_name`.
    int modbusSetOutputRunstate(const std::string &robot_name, const std::string &signal_name,
                                StandardOutputRunState runstate);
    int modbusSetOutputSignal(const std::string &signal_name, std::uint16_t value);
    /// Sets the output to `value` for `duration` (in the controller's unit).
    int modbusSetOutputSignalPulse(const std::string &signal_name, std::uint16_t value, double duration);
    int modbusSetSignalUpdateFrequency(const std::string &signal_name, int update_frequency);
};

} // namespace common_interface
} // namespace kest
