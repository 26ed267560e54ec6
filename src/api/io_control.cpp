/*
 * Each IoControl member forwards its call to the method of the same name on impl(), passing the
 * same arguments in the same order and returning that method's result unchanged. No state is kept,
 * so a getter asks impl() again on each call. No index is compared with the counts the *Num
 * getters report; any such check is left to impl(). The int, bool, double, std::uint32_t and
 * enumeration results all pass through without conversion.
 */
#include "ovra_sdk/io_control.h"

#include "remote/io_control_impl.h"

namespace kest {
namespace common_interface {

// The *Num getters return plain ints from impl(). Nothing here uses them to bound the index
// parameters of the other members.
int IoControl::getStandardDigitalInputNum() { return impl().getStandardDigitalInputNum(); }
int IoControl::getToolDigitalInputNum() { return impl().getToolDigitalInputNum(); }
int IoControl::getConfigurableDigitalInputNum() { return impl().getConfigurableDigitalInputNum(); }
int IoControl::getStandardDigitalOutputNum() { return impl().getStandardDigitalOutputNum(); }
int IoControl::getToolDigitalOutputNum() { return impl().getToolDigitalOutputNum(); }
// The index and flag pass through unchecked. isToolIoInput reads the setting back for the same
// index.
int IoControl::setToolIoInput(int index, bool input) { return impl().setToolIoInput(index, input); }
bool IoControl::isToolIoInput(int index) { return impl().isToolIoInput(index); }
int IoControl::getConfigurableDigitalOutputNum() { return impl().getConfigurableDigitalOutputNum(); }
int IoControl::getStandardAnalogInputNum() { return impl().getStandardAnalogInputNum(); }
int IoControl::getToolAnalogInputNum() { return impl().getToolAnalogInputNum(); }
int IoControl::getStandardAnalogOutputNum() { return impl().getStandardAnalogOutputNum(); }
int IoControl::getToolAnalogOutputNum() { return impl().getToolAnalogOutputNum(); }
// This call takes no index. The per-index setters below take a StandardInputAction value that goes
// through untouched.
int IoControl::setDigitalInputActionDefault() { return impl().setDigitalInputActionDefault(); }
int IoControl::setStandardDigitalInputAction(int index, StandardInputAction action) { return impl().setStandardDigitalInputAction(index, action); }
int IoControl::setToolDigitalInputAction(int index, StandardInputAction action) { return impl().setToolDigitalInputAction(index, action); }
int IoControl::setConfigurableDigitalInputAction(int index, StandardInputAction action) { return impl().setConfigurableDigitalInputAction(index, action); }
// The three getters return the StandardInputAction that impl() reports for index, with no
// conversion here.
StandardInputAction IoControl::getStandardDigitalInputAction(int index) { return impl().getStandardDigitalInputAction(index); }
StandardInputAction IoControl::getToolDigitalInputAction(int index) { return impl().getToolDigitalInputAction(index); }
StandardInputAction IoControl::getConfigurableDigitalInputAction(int index) { return impl().getConfigurableDigitalInputAction(index); }
// This call takes no index. The per-index setters below pass their StandardOutputRunState on
// untouched.
int IoControl::setDigitalOutputRunstateDefault() { return impl().setDigitalOutputRunstateDefault(); }
int IoControl::setStandardDigitalOutputRunstate(int index, StandardOutputRunState runstate) { return impl().setStandardDigitalOutputRunstate(index, runstate); }
int IoControl::setToolDigitalOutputRunstate(int index, StandardOutputRunState runstate) { return impl().setToolDigitalOutputRunstate(index, runstate); }
int IoControl::setConfigurableDigitalOutputRunstate(int index, StandardOutputRunState runstate) { return impl().setConfigurableDigitalOutputRunstate(index, runstate); }
StandardOutputRunState IoControl::getStandardDigitalOutputRunstate(int index) { return impl().getStandardDigitalOutputRunstate(index); }
StandardOutputRunState IoControl::getToolDigitalOutputRunstate(int index) { return impl().getToolDigitalOutputRunstate(index); }
StandardOutputRunState IoControl::getConfigurableDigitalOutputRunstate(int index) { return impl().getConfigurableDigitalOutputRunstate(index); }
int IoControl::setStandardAnalogOutputRunstate(int index, StandardOutputRunState runstate) { return impl().setStandardAnalogOutputRunstate(index, runstate); }
int IoControl::setToolAnalogOutputRunstate(int index, StandardOutputRunState runstate) { return impl().setToolAnalogOutputRunstate(index, runstate); }
StandardOutputRunState IoControl::getStandardAnalogOutputRunstate(int index) { return impl().getStandardAnalogOutputRunstate(index); }
StandardOutputRunState IoControl::getToolAnalogOutputRunstate(int index) { return impl().getToolAnalogOutputRunstate(index); }
// The domain is a plain int passed through as given; no set of allowed values is enforced here.
int IoControl::setStandardAnalogInputDomain(int index, int domain) { return impl().setStandardAnalogInputDomain(index, domain); }
int IoControl::setToolAnalogInputDomain(int index, int domain) { return impl().setToolAnalogInputDomain(index, domain); }
int IoControl::getStandardAnalogInputDomain(int index) { return impl().getStandardAnalogInputDomain(index); }
int IoControl::getToolAnalogInputDomain(int index) { return impl().getToolAnalogInputDomain(index); }
int IoControl::setStandardAnalogOutputDomain(int index, int domain) { return impl().setStandardAnalogOutputDomain(index, domain); }
int IoControl::setToolAnalogOutputDomain(int index, int domain) { return impl().setToolAnalogOutputDomain(index, domain); }
// This call takes only a domain, with no index, and getToolVoltageOutputDomain reads it back.
int IoControl::setToolVoltageOutputDomain(int domain) { return impl().setToolVoltageOutputDomain(domain); }
int IoControl::getToolVoltageOutputDomain() { return impl().getToolVoltageOutputDomain(); }
int IoControl::getStandardAnalogOutputDomain(int index) { return impl().getStandardAnalogOutputDomain(index); }
int IoControl::getToolAnalogOutputDomain(int index) { return impl().getToolAnalogOutputDomain(index); }
// The value is a bool for digital outputs. The Pulse variants add a duration as a double, which
// passes through with no range check here.
int IoControl::setStandardDigitalOutput(int index, bool value) { return impl().setStandardDigitalOutput(index, value); }
int IoControl::setStandardDigitalOutputPulse(int index, bool value, double duration) { return impl().setStandardDigitalOutputPulse(index, value, duration); }
int IoControl::setToolDigitalOutput(int index, bool value) { return impl().setToolDigitalOutput(index, value); }
int IoControl::setToolDigitalOutputPulse(int index, bool value, double duration) { return impl().setToolDigitalOutputPulse(index, value, duration); }
int IoControl::setConfigurableDigitalOutput(int index, bool value) { return impl().setConfigurableDigitalOutput(index, value); }
int IoControl::setConfigurableDigitalOutputPulse(int index, bool value, double duration) { return impl().setConfigurableDigitalOutputPulse(index, value, duration); }
// Analog outputs take a double value, forwarded as it is.
int IoControl::setStandardAnalogOutput(int index, double value) { return impl().setStandardAnalogOutput(index, value); }
int IoControl::setToolAnalogOutput(int index, double value) { return impl().setToolAnalogOutput(index, value); }
// The single-index getter returns a bool. The plural getter below returns a std::uint32_t instead,
// each exactly as impl() gives it.
bool IoControl::getStandardDigitalInput(int index) { return impl().getStandardDigitalInput(index); }
std::uint32_t IoControl::getStandardDigitalInputs() { return impl().getStandardDigitalInputs(); }
bool IoControl::getToolDigitalInput(int index) { return impl().getToolDigitalInput(index); }
std::uint32_t IoControl::getToolDigitalInputs() { return impl().getToolDigitalInputs(); }
bool IoControl::getConfigurableDigitalInput(int index) { return impl().getConfigurableDigitalInput(index); }
std::uint32_t IoControl::getConfigurableDigitalInputs() { return impl().getConfigurableDigitalInputs(); }
// Analog readings come back as doubles, unconverted.
double IoControl::getStandardAnalogInput(int index) { return impl().getStandardAnalogInput(index); }
double IoControl::getToolAnalogInput(int index) { return impl().getToolAnalogInput(index); }
bool IoControl::getStandardDigitalOutput(int index) { return impl().getStandardDigitalOutput(index); }
std::uint32_t IoControl::getStandardDigitalOutputs() { return impl().getStandardDigitalOutputs(); }
bool IoControl::getToolDigitalOutput(int index) { return impl().getToolDigitalOutput(index); }
std::uint32_t IoControl::getToolDigitalOutputs() { return impl().getToolDigitalOutputs(); }
bool IoControl::getConfigurableDigitalOutput(int index) { return impl().getConfigurableDigitalOutput(index); }
std::uint32_t IoControl::getConfigurableDigitalOutputs() { return impl().getConfigurableDigitalOutputs(); }
double IoControl::getStandardAnalogOutput(int index) { return impl().getStandardAnalogOutput(index); }
double IoControl::getToolAnalogOutput(int index) { return impl().getToolAnalogOutput(index); }
// These four static-link members take no index. They return counts as ints and values as
// std::uint32_t, straight from impl().
int IoControl::getStaticLinkInputNum() { return impl().getStaticLinkInputNum(); }
int IoControl::getStaticLinkOutputNum() { return impl().getStaticLinkOutputNum(); }
std::uint32_t IoControl::getStaticLinkInputs() { return impl().getStaticLinkInputs(); }
std::uint32_t IoControl::getStaticLinkOutputs() { return impl().getStaticLinkOutputs(); }
// The bool comes straight from impl(). Nothing here checks it before the encoder members below are
// called.
bool IoControl::hasEncoderSensor() { return impl().hasEncoderSensor(); }
// type and range_id are passed on as plain ints, in this order.
int IoControl::setEncDecoderType(int type, int range_id) { return impl().setEncDecoderType(type, range_id); }
int IoControl::setEncTickCount(int tick) { return impl().setEncTickCount(tick); }
int IoControl::getEncDecoderType() { return impl().getEncDecoderType(); }
int IoControl::getEncTickCount() { return impl().getEncTickCount(); }
// delta_count is a signed int, passed through so that a negative value reaches impl() as given.
int IoControl::unwindEncDeltaTickCount(int delta_count) { return impl().unwindEncDeltaTickCount(delta_count); }

} // namespace common_interface
} // namespace kest
