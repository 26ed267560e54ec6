/*
 * IO requests for one robot, each member one remote call that passes its index, value, domain or
 * enum arguments as named entries and returns the reply read as the declared type. The members
 * come in families (standard, tool, configurable, static-link and encoder) that share a shape.
 * Count queries take no entries, indexed getters and setters send the index entry, and the plural
 * getters read a whole family as one mask. IoControlImpl takes its transport from RemoteService,
 * IoControl1 binds it to IoControl, and nothing is cached between calls.
 */
#pragma once

#include <cstdint>

#include "jsonrpc/remote_call.h"
#include "ovra_sdk/io_control.h"
#include "remote/service_object.h"

namespace kest {
namespace jsonrpc_client {

/// The remote side of IoControl. Actions and run-states travel as their texts (json_forms.h);
/// the family masks read as uint32_t, so a floating-point mask out of that range fails the call.
class IoControlImpl : public RemoteService
{
public:
    using RemoteService::RemoteService;
    using Action = common_interface::StandardInputAction;
    using RunState = common_interface::StandardOutputRunState;

    // Counts are fetched on every call and never stored here. A loop over channels that calls this
    // each time makes one extra request per pass.
    int getStandardDigitalInputNum() { return call<int>("getStandardDigitalInputNum"); }
    int getToolDigitalInputNum() { return call<int>("getToolDigitalInputNum"); }
    int getConfigurableDigitalInputNum() { return call<int>("getConfigurableDigitalInputNum"); }
    int getStandardDigitalOutputNum() { return call<int>("getStandardDigitalOutputNum"); }
    int getToolDigitalOutputNum() { return call<int>("getToolDigitalOutputNum"); }
    // The index is not checked against any count query. An out-of-range index reaches the
    // controller as given.
    int setToolIoInput(int index, bool input) { return call<int>("setToolIoInput", {{"index", index}, {"input", input}}); }
    bool isToolIoInput(int index) { return call<bool>("isToolIoInput", {{"index", index}}); }
    int getConfigurableDigitalOutputNum() { return call<int>("getConfigurableDigitalOutputNum"); }
    int getStandardAnalogInputNum() { return call<int>("getStandardAnalogInputNum"); }
    int getToolAnalogInputNum() { return call<int>("getToolAnalogInputNum"); }
    int getStandardAnalogOutputNum() { return call<int>("getStandardAnalogOutputNum"); }
    int getToolAnalogOutputNum() { return call<int>("getToolAnalogOutputNum"); }
    // Sends no entries. Only the request name tells the controller what to reset.
    int setDigitalInputActionDefault() { return call<int>("setDigitalInputActionDefault"); }
    // The same index-and-action pair serves the standard, tool and configurable families. Only the
    // request name picks the family.
    int setStandardDigitalInputAction(int index, Action action) { return call<int>("setStandardDigitalInputAction", {{"index", index}, {"action", action}}); }
    int setToolDigitalInputAction(int index, Action action) { return call<int>("setToolDigitalInputAction", {{"index", index}, {"action", action}}); }
    int setConfigurableDigitalInputAction(int index, Action action) { return call<int>("setConfigurableDigitalInputAction", {{"index", index}, {"action", action}}); }
    Action getStandardDigitalInputAction(int index) { return call<Action>("getStandardDigitalInputAction", {{"index", index}}); }
    Action getToolDigitalInputAction(int index) { return call<Action>("getToolDigitalInputAction", {{"index", index}}); }
    Action getConfigurableDigitalInputAction(int index) { return call<Action>("getConfigurableDigitalInputAction", {{"index", index}}); }
    // Like setDigitalInputActionDefault, it carries no entries at all.
    int setDigitalOutputRunstateDefault() { return call<int>("setDigitalOutputRunstateDefault"); }
    // runstate is the only enum entry. index goes out as an int, unchecked.
    int setStandardDigitalOutputRunstate(int index, RunState runstate) { return call<int>("setStandardDigitalOutputRunstate", {{"index", index}, {"runstate", runstate}}); }
    int setToolDigitalOutputRunstate(int index, RunState runstate) { return call<int>("setToolDigitalOutputRunstate", {{"index", index}, {"runstate", runstate}}); }
    int setConfigurableDigitalOutputRunstate(int index, RunState runstate) { return call<int>("setConfigurableDigitalOutputRunstate", {{"index", index}, {"runstate", runstate}}); }
    RunState getStandardDigitalOutputRunstate(int index) { return call<RunState>("getStandardDigitalOutputRunstate", {{"index", index}}); }
    RunState getToolDigitalOutputRunstate(int index) { return call<RunState>("getToolDigitalOutputRunstate", {{"index", index}}); }
    RunState getConfigurableDigitalOutputRunstate(int index) { return call<RunState>("getConfigurableDigitalOutputRunstate", {{"index", index}}); }
    // Analog run states have setters and getters only for the standard and tool families. This
    // class has no configurable analog variant.
    int setStandardAnalogOutputRunstate(int index, RunState runstate) { return call<int>("setStandardAnalogOutputRunstate", {{"index", index}, {"runstate", runstate}}); }
    int setToolAnalogOutputRunstate(int index, RunState runstate) { return call<int>("setToolAnalogOutputRunstate", {{"index", index}, {"runstate", runstate}}); }
    RunState getStandardAnalogOutputRunstate(int index) { return call<RunState>("getStandardAnalogOutputRunstate", {{"index", index}}); }
    RunState getToolAnalogOutputRunstate(int index) { return call<RunState>("getToolAnalogOutputRunstate", {{"index", index}}); }
    // domain is a plain int whose meaning this class does not define. It is passed through with no
    // range check.
    int setStandardAnalogInputDomain(int index, int domain) { return call<int>("setStandardAnalogInputDomain", {{"index", index}, {"domain", domain}}); }
    int setToolAnalogInputDomain(int index, int domain) { return call<int>("setToolAnalogInputDomain", {{"index", index}, {"domain", domain}}); }
    int getStandardAnalogInputDomain(int index) { return call<int>("getStandardAnalogInputDomain", {{"index", index}}); }
    int getToolAnalogInputDomain(int index) { return call<int>("getToolAnalogInputDomain", {{"index", index}}); }
    int setStandardAnalogOutputDomain(int index, int domain) { return call<int>("setStandardAnalogOutputDomain", {{"index", index}, {"domain", domain}}); }
    int setToolAnalogOutputDomain(int index, int domain) { return call<int>("setToolAnalogOutputDomain", {{"index", index}, {"domain", domain}}); }
    // Takes only domain, with no index, unlike the analog domain setters around it.
    int setToolVoltageOutputDomain(int domain) { return call<int>("setToolVoltageOutputDomain", {{"domain", domain}}); }
    int getToolVoltageOutputDomain() { return call<int>("getToolVoltageOutputDomain"); }
    int getStandardAnalogOutputDomain(int index) { return call<int>("getStandardAnalogOutputDomain", {{"index", index}}); }
    int getToolAnalogOutputDomain(int index) { return call<int>("getToolAnalogOutputDomain", {{"index", index}}); }
    // value goes out as a bool, so the entry holds true or false, never 0 or 1.
    int setStandardDigitalOutput(int index, bool value) { return call<int>("setStandardDigitalOutput", {{"index", index}, {"value", value}}); }
    // duration is just one more entry. The client sets no timer and does not restore the output
    // afterwards.
    int setStandardDigitalOutputPulse(int index, bool value, double duration) { return call<int>("setStandardDigitalOutputPulse", {{"index", index}, {"value", value}, {"duration", duration}}); }
    int setToolDigitalOutput(int index, bool value) { return call<int>("setToolDigitalOutput", {{"index", index}, {"value", value}}); }
    int setToolDigitalOutputPulse(int index, bool value, double duration) { return call<int>("setToolDigitalOutputPulse", {{"index", index}, {"value", value}, {"duration", duration}}); }
    int setConfigurableDigitalOutput(int index, bool value) { return call<int>("setConfigurableDigitalOutput", {{"index", index}, {"value", value}}); }
    int setConfigurableDigitalOutputPulse(int index, bool value, double duration) { return call<int>("setConfigurableDigitalOutputPulse", {{"index", index}, {"value", value}, {"duration", duration}}); }
    // value is a double sent unscaled: 2.5 goes out as 2.5, and no unit is applied here.
    int setStandardAnalogOutput(int index, double value) { return call<int>("setStandardAnalogOutput", {{"index", index}, {"value", value}}); }
    int setToolAnalogOutput(int index, double value) { return call<int>("setToolAnalogOutput", {{"index", index}, {"value", value}}); }
    bool getStandardDigitalInput(int index) { return call<bool>("getStandardDigitalInput", {{"index", index}}); }
    // Reads the whole standard input family as one uint32_t mask. For example, a reply of 5
    // (binary 101) has bits 0 and 2 set.
    std::uint32_t getStandardDigitalInputs() { return call<std::uint32_t>("getStandardDigitalInputs"); }
    bool getToolDigitalInput(int index) { return call<bool>("getToolDigitalInput", {{"index", index}}); }
    // Same mask form as the standard family, so no more than 32 tool inputs can show in it.
    std::uint32_t getToolDigitalInputs() { return call<std::uint32_t>("getToolDigitalInputs"); }
    bool getConfigurableDigitalInput(int index) { return call<bool>("getConfigurableDigitalInput", {{"index", index}}); }
    std::uint32_t getConfigurableDigitalInputs() { return call<std::uint32_t>("getConfigurableDigitalInputs"); }
    double getStandardAnalogInput(int index) { return call<double>("getStandardAnalogInput", {{"index", index}}); }
    double getToolAnalogInput(int index) { return call<double>("getToolAnalogInput", {{"index", index}}); }
    bool getStandardDigitalOutput(int index) { return call<bool>("getStandardDigitalOutput", {{"index", index}}); }
    // The output masks mirror the input masks, read as uint32_t in the same way.
    std::uint32_t getStandardDigitalOutputs() { return call<std::uint32_t>("getStandardDigitalOutputs"); }
    bool getToolDigitalOutput(int index) { return call<bool>("getToolDigitalOutput", {{"index", index}}); }
    std::uint32_t getToolDigitalOutputs() { return call<std::uint32_t>("getToolDigitalOutputs"); }
    bool getConfigurableDigitalOutput(int index) { return call<bool>("getConfigurableDigitalOutput", {{"index", index}}); }
    std::uint32_t getConfigurableDigitalOutputs() { return call<std::uint32_t>("getConfigurableDigitalOutputs"); }
    double getStandardAnalogOutput(int index) { return call<double>("getStandardAnalogOutput", {{"index", index}}); }
    double getToolAnalogOutput(int index) { return call<double>("getToolAnalogOutput", {{"index", index}}); }
    // The static-link members offer counts and masks only. This class has no per-index getter or
    // setter for them.
    int getStaticLinkInputNum() { return call<int>("getStaticLinkInputNum"); }
    int getStaticLinkOutputNum() { return call<int>("getStaticLinkOutputNum"); }
    std::uint32_t getStaticLinkInputs() { return call<std::uint32_t>("getStaticLinkInputs"); }
    std::uint32_t getStaticLinkOutputs() { return call<std::uint32_t>("getStaticLinkOutputs"); }
    // The encoder calls below are sent whether or not this returns true, because the client does
    // not gate them on it.
    bool hasEncoderSensor() { return call<bool>("hasEncoderSensor"); }
    // type and range_id are both opaque ints here, sent in that order as separate entries.
    int setEncDecoderType(int type, int range_id) { return call<int>("setEncDecoderType", {{"type", type}, {"range_id", range_id}}); }
    // tick goes out as an int, so a count beyond the int range cannot be passed.
    int setEncTickCount(int tick) { return call<int>("setEncTickCount", {{"tick", tick}}); }
    int getEncDecoderType() { return call<int>("getEncDecoderType"); }
    int getEncTickCount() { return call<int>("getEncTickCount"); }
    // delta_count is an int like tick. The int reply is returned unchanged.
    int unwindEncDeltaTickCount(int delta_count) { return call<int>("unwindEncDeltaTickCount", {{"delta_count", delta_count}}); }
};

using IoControl1 = ServiceObject<common_interface::IoControl, IoControlImpl>;

} // namespace jsonrpc_client
} // namespace kest
