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
    /// Boolean input register at `address`.
    bool getBoolInput(std::uint32_t address);
    /// Sets the boolean input register at `address`.
    int setBoolInput(std::uint32_t address, bool value);
    /// Integer input register at `address`.
    int getInt32Input(std::uint32_t address);
    /// Sets the integer input register at `address`.
    int setInt32Input(std::uint32_t address, int value);
    /// Float input register at `address`.
    float getFloatInput(std::uint32_t address);
    /// Sets the float input register at `address`.
    int setFloatInput(std::uint32_t address, float value);
    /// Double input register at `address`.
    double getDoubleInput(std::uint32_t address);
    /// Sets the double input register at `address`.
    int setDoubleInput(std::uint32_t address, double value);
    /// Boolean output register at `address`.
    bool getBoolOutput(std::uint32_t address);
    /// Sets the boolean output register at `address`.
    int setBoolOutput(std::uint32_t address, bool value);
    /// Integer output register at `address`.
    int getInt32Output(std::uint32_t address);
    /// Sets the integer output register at `address`.
    int setInt32Output(std::uint32_t address, int value);
    /// Float output register at `address`.
    float getFloatOutput(std::uint32_t address);
    /// Sets the float output register at `address`.
    int setFloatOutput(std::uint32_t address, float value);
    /// Double output register at `address`.
    double getDoubleOutput(std::uint32_t address);
    /// Sets the double output register at `address`.
    int setDoubleOutput(std::uint32_t address, double value);
    /// An integer reply outside -32768..32767 keeps its low 16 bits; a fractional one out of range
    /// fails.
    std::int16_t getInt16Register(std::uint32_t address);
    /// Sets the 16-bit register at `address`.
    int setInt16Register(std::uint32_t address, std::int16_t value);

    // Named variables. The getters send `default_value` to the controller, which decides what to
    // do with it; a failed call throws and never returns the default.
    /// Whether variable `key` changed since `since` (in the controller's unit).
    bool variableUpdated(const std::string &key, std::uint64_t since);
    /// Whether the named variable `key` exists.
    bool hasNamedVariable(const std::string &key);
    /// The variable's type name, as the controller gives it.
    std::string getNamedVariableType(const std::string &key);
    /// Boolean variable `key`.
    bool getBool(const std::string &key, bool default_value);
    /// Sets boolean variable `key`.
    int setBool(const std::string &key, bool value);
    /// A byte list; integer reply elements keep their low 8 bits (200 reads as the byte 0xC8).
    std::vector<char> getVecChar(const std::string &key, const std::vector<char> &default_value);
    /// Sets byte-list variable `key` (bytes go out as signed numbers, -128 to 127).
    int setVecChar(const std::string &key, const std::vector<char> &value);
    /// Integer variable `key`.
    int getInt32(const std::string &key, int default_value);
    /// Sets integer variable `key`.
    int setInt32(const std::string &key, int value);
    /// Integer-list variable `key`.
    std::vector<int> getVecInt32(const std::string &key, const std::vector<int> &default_value);
    /// Sets integer-list variable `key`.
    int setVecInt32(const std::string &key, const std::vector<int> &value);
    /// Float variable `key`.
    float getFloat(const std::string &key, float default_value);
    /// Sets float variable `key`.
    int setFloat(const std::string &key, float value);
    /// Float-list variable `key`.
    std::vector<float> getVecFloat(const std::string &key, const std::vector<float> &default_value);
    /// Sets float-list variable `key`.
    int setVecFloat(const std::string &key, const std::vector<float> &value);
    /// Double variable `key`.
    double getDouble(const std::string &key, double default_value);
    /// Sets double variable `key`.
    int setDouble(const std::string &key, double value);
    /// Double-list variable `key`.
    std::vector<double> getVecDouble(const std::string &key, const std::vector<double> &default_value);
    /// Sets double-list variable `key`.
    int setVecDouble(const std::string &key, const std::vector<double> &value);
    /// Text variable `key`.
    std::string getString(const std::string &key, const std::string &default_value);
    /// Sets text variable `key`; the text must be valid UTF-8.
    int setString(const std::string &key, const std::string &value);
    /// Deletes the named variable `key`.
    int clearNamedVariable(const std::string &key);

    // Modbus signals managed by the controller; types, status and error codes are the controller's.
    /// Adds signal `signal_name` at `signal_address` of slave `slave_number` on `device_info`.
    int modbusAddSignal(const std::string &device_info, int slave_number, int signal_address, int signal_type,
                        const std::string &signal_name, bool sequential_mode);
    /// Deletes signal `signal_name`.
    int modbusDeleteSignal(const std::string &signal_name);
    /// Deletes every signal.
    int modbusDeleteAllSignals();
    /// Status of signal `signal_name` (the controller's code).
    int modbusGetSignalStatus(const std::string &signal_name);
    /// Names of every signal.
    std::vector<std::string> modbusGetSignalNames();
    /// Types of every signal.
    std::vector<int> modbusGetSignalTypes();
    /// Values of every signal.
    std::vector<int> modbusGetSignalValues();
    /// Error codes of every signal.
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
    /// Sets output signal `signal_name` to `value`.
    int modbusSetOutputSignal(const std::string &signal_name, std::uint16_t value);
    /// Sets the output to `value` for `duration` (in the controller's unit).
    int modbusSetOutputSignalPulse(const std::string &signal_name, std::uint16_t value, double duration);
    /// How often the controller updates signal `signal_name`.
    int modbusSetSignalUpdateFrequency(const std::string &signal_name, int update_frequency);
};

} // namespace common_interface
} // namespace kest
