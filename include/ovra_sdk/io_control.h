#pragma once

#include <cstdint>

#include "ovra_sdk/enums.h"
#include "ovra_sdk/handle.h"

namespace kest {
namespace jsonrpc_client {
class IoControlImpl;
} // namespace jsonrpc_client

namespace common_interface {

/// Inputs and outputs of one robot: standard, tool, configurable and analog IO, actions and run-states.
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

    int getStandardDigitalInputNum();
    int getToolDigitalInputNum();
    int getConfigurableDigitalInputNum();
    int getStandardDigitalOutputNum();
    int getToolDigitalOutputNum();
    /// Makes tool pin `index` an input (`input` true) or an output (false).
    int setToolIoInput(int index, bool input);
    /// Whether tool pin `index` is an input.
    bool isToolIoInput(int index);
    int getConfigurableDigitalOutputNum();
    int getStandardAnalogInputNum();
    int getToolAnalogInputNum();
    int getStandardAnalogOutputNum();
    int getToolAnalogOutputNum();

    int setDigitalInputActionDefault();
    int setStandardDigitalInputAction(int index, StandardInputAction action);
    int setToolDigitalInputAction(int index, StandardInputAction action);
    int setConfigurableDigitalInputAction(int index, StandardInputAction action);
    /// An unknown reply gives StandardInputAction::Default.
    StandardInputAction getStandardDigitalInputAction(int index);
    StandardInputAction getToolDigitalInputAction(int index);
    StandardInputAction getConfigurableDigitalInputAction(int index);
    int setDigitalOutputRunstateDefault();
    /// Run-states 8 and 9 are sent as "InternalEmergencyStop" and "ExternalEmergencyStop".
    int setStandardDigitalOutputRunstate(int index, StandardOutputRunState runstate);
    int setToolDigitalOutputRunstate(int index, StandardOutputRunState runstate);
    int setConfigurableDigitalOutputRunstate(int index, StandardOutputRunState runstate);
    /// An unknown reply gives StandardOutputRunState::None.
    StandardOutputRunState getStandardDigitalOutputRunstate(int index);
    StandardOutputRunState getToolDigitalOutputRunstate(int index);
    StandardOutputRunState getConfigurableDigitalOutputRunstate(int index);
    int setStandardAnalogOutputRunstate(int index, StandardOutputRunState runstate);
    int setToolAnalogOutputRunstate(int index, StandardOutputRunState runstate);
    StandardOutputRunState getStandardAnalogOutputRunstate(int index);
    StandardOutputRunState getToolAnalogOutputRunstate(int index);

    /// Domains are the controller's codes, passed through unchanged.
    int setStandardAnalogInputDomain(int index, int domain);
    int setToolAnalogInputDomain(int index, int domain);
    int getStandardAnalogInputDomain(int index);
    int getToolAnalogInputDomain(int index);
    int setStandardAnalogOutputDomain(int index, int domain);
    int setToolAnalogOutputDomain(int index, int domain);
    /// Supply voltage of the tool in volts (0, 12 or 24).
    int setToolVoltageOutputDomain(int domain);
    /// Supply voltage of the tool in volts.
    int getToolVoltageOutputDomain();
    int getStandardAnalogOutputDomain(int index);
    int getToolAnalogOutputDomain(int index);

    int setStandardDigitalOutput(int index, bool value);
    /// Sets the output to `value` for `duration` seconds.
    int setStandardDigitalOutputPulse(int index, bool value, double duration);
    int setToolDigitalOutput(int index, bool value);
    /// Sets the output to `value` for `duration` seconds.
    int setToolDigitalOutputPulse(int index, bool value, double duration);
    int setConfigurableDigitalOutput(int index, bool value);
    /// Sets the output to `value` for `duration` seconds.
    int setConfigurableDigitalOutputPulse(int index, bool value, double duration);
    /// Sends `value` as it is: no scaling, no range check.
    int setStandardAnalogOutput(int index, double value);
    int setToolAnalogOutput(int index, double value);

    bool getStandardDigitalInput(int index);
    /// Family mask of the standard digital inputs.
    std::uint32_t getStandardDigitalInputs();
    bool getToolDigitalInput(int index);
    /// Family mask of the tool digital inputs.
    std::uint32_t getToolDigitalInputs();
    bool getConfigurableDigitalInput(int index);
    /// Family mask of the configurable digital inputs.
    std::uint32_t getConfigurableDigitalInputs();
    double getStandardAnalogInput(int index);
    double getToolAnalogInput(int index);
    bool getStandardDigitalOutput(int index);
    /// Family mask of the standard digital outputs.
    std::uint32_t getStandardDigitalOutputs();
    bool getToolDigitalOutput(int index);
    /// Family mask of the tool digital outputs.
    std::uint32_t getToolDigitalOutputs();
    bool getConfigurableDigitalOutput(int index);
    /// Family mask of the configurable digital outputs.
    std::uint32_t getConfigurableDigitalOutputs();
    double getStandardAnalogOutput(int index);
    double getToolAnalogOutput(int index);

    int getStaticLinkInputNum();
    int getStaticLinkOutputNum();
    /// Family mask of the static-link inputs.
    std::uint32_t getStaticLinkInputs();
    /// Family mask of the static-link outputs.
    std::uint32_t getStaticLinkOutputs();

    bool hasEncoderSensor();
    int setEncDecoderType(int type, int range_id);
    int setEncTickCount(int tick);
    int getEncDecoderType();
    int getEncTickCount();
    int unwindEncDeltaTickCount(int delta_count);
};

} // namespace common_interface
} // namespace kest
