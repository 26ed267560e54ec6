#pragma once

#include <cstdint>

#include "ovra_sdk/enums.h"
#include "ovra_sdk/handle.h"

namespace kest {
namespace jsonrpc_client {
class IoControlImpl;
} // namespace jsonrpc_client

namespace common_interface {

/// Inputs and outputs of one robot: standard, tool, configurable and analog IO, actions and
/// run-states.
///
/// Every method is one remote call, made on the caller's thread; it blocks until the reply
/// arrives or the client's request time-out passes, and throws OvraException on failure.
/// Indexes count from 0 within their family and are sent unchecked: the controller judges them.
/// The int result of a setter is the controller's return code. A family mask (the plural readers)
/// is packed by the controller: bit i (bit 0 the least significant) is the IO with index i.
class OVRA_SDK_API IoControl : public Handle<jsonrpc_client::IoControlImpl>
{
public:
    using Handle::Handle;

    /// Number of standard digital inputs.
    int getStandardDigitalInputNum();
    /// Number of tool digital inputs.
    int getToolDigitalInputNum();
    /// Number of configurable digital inputs.
    int getConfigurableDigitalInputNum();
    /// Number of standard digital outputs.
    int getStandardDigitalOutputNum();
    /// Number of tool digital outputs.
    int getToolDigitalOutputNum();
    /// Makes tool pin `index` an input (`input` true) or an output (false).
    int setToolIoInput(int index, bool input);
    /// Whether tool pin `index` is an input.
    bool isToolIoInput(int index);
    /// Number of configurable digital outputs.
    int getConfigurableDigitalOutputNum();
    /// Number of standard analog inputs.
    int getStandardAnalogInputNum();
    /// Number of tool analog inputs.
    int getToolAnalogInputNum();
    /// Number of standard analog outputs.
    int getStandardAnalogOutputNum();
    /// Number of tool analog outputs.
    int getToolAnalogOutputNum();

    /// Resets every digital input's action to its default.
    int setDigitalInputActionDefault();
    /// What standard digital input `index` triggers; `action` goes out as its text.
    int setStandardDigitalInputAction(int index, StandardInputAction action);
    /// What tool digital input `index` triggers; `action` goes out as its text.
    int setToolDigitalInputAction(int index, StandardInputAction action);
    /// What configurable digital input `index` triggers; `action` goes out as its text.
    int setConfigurableDigitalInputAction(int index, StandardInputAction action);
    /// An unknown reply gives StandardInputAction::Default.
    StandardInputAction getStandardDigitalInputAction(int index);
    /// What tool digital input `index` triggers; an unknown reply gives Default.
    StandardInputAction getToolDigitalInputAction(int index);
    /// What configurable digital input `index` triggers; an unknown reply gives Default.
    StandardInputAction getConfigurableDigitalInputAction(int index);
    /// Resets every digital output's run-state to its default.
    int setDigitalOutputRunstateDefault();
    /// Run-states 8 and 9 are sent as "InternalEmergencyStop" and "ExternalEmergencyStop".
    int setStandardDigitalOutputRunstate(int index, StandardOutputRunState runstate);
    /// What tool digital output `index` reports; sent as text like the standard outputs'.
    int setToolDigitalOutputRunstate(int index, StandardOutputRunState runstate);
    /// What configurable digital output `index` reports; sent as text like the standard outputs'.
    int setConfigurableDigitalOutputRunstate(int index, StandardOutputRunState runstate);
    /// An unknown reply gives StandardOutputRunState::None.
    StandardOutputRunState getStandardDigitalOutputRunstate(int index);
    /// What tool digital output `index` reports; an unknown reply gives None.
    StandardOutputRunState getToolDigitalOutputRunstate(int index);
    /// What configurable digital output `index` reports; an unknown reply gives None.
    StandardOutputRunState getConfigurableDigitalOutputRunstate(int index);
    /// What standard analog output `index` reports.
    int setStandardAnalogOutputRunstate(int index, StandardOutputRunState runstate);
    /// What tool analog output `index` reports.
    int setToolAnalogOutputRunstate(int index, StandardOutputRunState runstate);
    /// What standard analog output `index` reports; an unknown reply gives None.
    StandardOutputRunState getStandardAnalogOutputRunstate(int index);
    /// What tool analog output `index` reports; an unknown reply gives None.
    StandardOutputRunState getToolAnalogOutputRunstate(int index);

    /// Domains are the controller's codes, passed through unchanged.
    int setStandardAnalogInputDomain(int index, int domain);
    /// Sets the domain of tool analog input `index`.
    int setToolAnalogInputDomain(int index, int domain);
    /// Domain of standard analog input `index`.
    int getStandardAnalogInputDomain(int index);
    /// Domain of tool analog input `index`.
    int getToolAnalogInputDomain(int index);
    /// Sets the domain of standard analog output `index`.
    int setStandardAnalogOutputDomain(int index, int domain);
    /// Sets the domain of tool analog output `index`.
    int setToolAnalogOutputDomain(int index, int domain);
    /// Supply voltage of the tool in volts (0, 12 or 24).
    int setToolVoltageOutputDomain(int domain);
    /// Supply voltage of the tool in volts.
    int getToolVoltageOutputDomain();
    /// Domain of standard analog output `index`.
    int getStandardAnalogOutputDomain(int index);
    /// Domain of tool analog output `index`.
    int getToolAnalogOutputDomain(int index);

    /// Sets standard digital output `index`.
    int setStandardDigitalOutput(int index, bool value);
    /// Sets the output to `value` for `duration` seconds.
    int setStandardDigitalOutputPulse(int index, bool value, double duration);
    /// Sets tool digital output `index`.
    int setToolDigitalOutput(int index, bool value);
    /// Sets the output to `value` for `duration` seconds.
    int setToolDigitalOutputPulse(int index, bool value, double duration);
    /// Sets configurable digital output `index`.
    int setConfigurableDigitalOutput(int index, bool value);
    /// Sets the output to `value` for `duration` seconds.
    int setConfigurableDigitalOutputPulse(int index, bool value, double duration);
    /// Sends `value` as it is: no scaling, no range check.
    int setStandardAnalogOutput(int index, double value);
    /// Sets tool analog output `index`; `value` is sent as it is.
    int setToolAnalogOutput(int index, double value);

    /// Standard digital input `index`.
    bool getStandardDigitalInput(int index);
    /// Family mask of the standard digital inputs.
    std::uint32_t getStandardDigitalInputs();
    /// Tool digital input `index`.
    bool getToolDigitalInput(int index);
    /// Family mask of the tool digital inputs.
    std::uint32_t getToolDigitalInputs();
    /// Configurable digital input `index`.
    bool getConfigurableDigitalInput(int index);
    /// Family mask of the configurable digital inputs.
    std::uint32_t getConfigurableDigitalInputs();
    /// Standard analog input `index`.
    double getStandardAnalogInput(int index);
    /// Tool analog input `index`.
    double getToolAnalogInput(int index);
    /// Standard digital output `index`.
    bool getStandardDigitalOutput(int index);
    /// Family mask of the standard digital outputs.
    std::uint32_t getStandardDigitalOutputs();
    /// Tool digital output `index`.
    bool getToolDigitalOutput(int index);
    /// Family mask of the tool digital outputs.
    std::uint32_t getToolDigitalOutputs();
    /// Configurable digital output `index`.
    bool getConfigurableDigitalOutput(int index);
    /// Family mask of the configurable digital outputs.
    std::uint32_t getConfigurableDigitalOutputs();
    /// Standard analog output `index`.
    double getStandardAnalogOutput(int index);
    /// Tool analog output `index`.
    double getToolAnalogOutput(int index);

    /// Number of static-link inputs.
    int getStaticLinkInputNum();
    /// Number of static-link outputs.
    int getStaticLinkOutputNum();
    /// Family mask of the static-link inputs.
    std::uint32_t getStaticLinkInputs();
    /// Family mask of the static-link outputs.
    std::uint32_t getStaticLinkOutputs();

    /// Whether an encoder is present.
    bool hasEncoderSensor();
    /// Sets the encoder's decoder type and range (the controller's codes).
    int setEncDecoderType(int type, int range_id);
    /// Sets the encoder's tick count.
    int setEncTickCount(int tick);
    /// The encoder's decoder type (the controller's code).
    int getEncDecoderType();
    /// The encoder's tick count.
    int getEncTickCount();
    /// Unwinds the encoder count by `delta_count` ticks.
    int unwindEncDeltaTickCount(int delta_count);
};

} // namespace common_interface
} // namespace kest
