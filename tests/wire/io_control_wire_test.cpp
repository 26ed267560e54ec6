/*
 * Checks how the SDK's IoControl handle turns each method call into an RPC request and turns the
 * reply back into a typed value, against a fake service. Three tables feed the ServiceWire suite.
 * everyMethod has one call per method, with its expected params text and a canned reply. forms
 * covers enum names, aliases, fallbacks and unchecked values. failures covers an error reply. The
 * conversion tests send single replies of each JSON kind through typed readers picked by member
 * pointer. The last test checks that a second robot has its own handle and sends under its own
 * prefix.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "ovra_sdk/io_control.h"
#include "ovra_sdk/robot_interface.h"
#include "rpc_fixture.h"

using kest::common_interface::IoControl;
using Action = kest::common_interface::StandardInputAction;
using RunState = kest::common_interface::StandardOutputRunState;

namespace wire {
namespace io_control_wire_test {
namespace {

// Wire prefix of the default client's robot. Each method name is appended to it, so
// getEncTickCount goes out as rob1.IoControl.getEncTickCount.
const std::string prefix = "rob1.IoControl.";

// Checks the value and, at compile time, the declared result type.
template <class T, class U>
void is(T actual, U expected)
{
    // A row such as is(io->getStandardDigitalInputs(), 5u) compiles only when that reader's
    // declared result is the same type as 5u. Writing 5 would stop the build, so the table pins
    // each result type as well as each value. In the same way, getToolAnalogInput is compared with
    // 2.0 although the reply is the integer 2.
    static_assert(std::is_same<T, U>::value, "unexpected result type");
    EXPECT_EQ(actual, expected);
}

// One row per method, in the order of the class.
std::vector<Row> everyMethod(ConnectedClient &c)
{
    // The handle is fetched once and every call lambda captures it by value, so all rows call
    // through the same handle.
    const auto io = c.robot->getIoControl();
    // Expected params list keys in alphabetical order, not in argument order. For example,
    // setEncDecoderType(1, 3) must send {"range_id":3,"type":1}. Run-state names are aliased:
    // RobotEmergencyStop goes out as InternalEmergencyStop, and a reply of SystemEmergencyStop is
    // compared with ExternalEmergencyStop.
    return {
        {"getStandardDigitalInputNum", "", 16, [io] { is(io->getStandardDigitalInputNum(), 16); }},
        {"getToolDigitalInputNum", "", 4, [io] { is(io->getToolDigitalInputNum(), 4); }},
        {"getConfigurableDigitalInputNum", "", 8, [io] { is(io->getConfigurableDigitalInputNum(), 8); }},
        {"getStandardDigitalOutputNum", "", 15, [io] { is(io->getStandardDigitalOutputNum(), 15); }},
        {"getToolDigitalOutputNum", "", 3, [io] { is(io->getToolDigitalOutputNum(), 3); }},
        {"setToolIoInput", R"({"index":0,"input":true})", 0, [io] { is(io->setToolIoInput(0, true), 0); }},
        {"isToolIoInput", R"({"index":1})", false, [io] { is(io->isToolIoInput(1), false); }},
        {"getConfigurableDigitalOutputNum", "", 12, [io] { is(io->getConfigurableDigitalOutputNum(), 12); }},
        {"getStandardAnalogInputNum", "", 2, [io] { is(io->getStandardAnalogInputNum(), 2); }},
        {"getToolAnalogInputNum", "", 1, [io] { is(io->getToolAnalogInputNum(), 1); }},
        {"getStandardAnalogOutputNum", "", 5, [io] { is(io->getStandardAnalogOutputNum(), 5); }},
        {"getToolAnalogOutputNum", "", 0, [io] { is(io->getToolAnalogOutputNum(), 0); }},
        {"setDigitalInputActionDefault", "", 0, [io] { is(io->setDigitalInputActionDefault(), 0); }},
        {"setStandardDigitalInputAction", R"({"action":"Handguide","index":2})", 0,
         [io] { is(io->setStandardDigitalInputAction(2, Action::Handguide), 0); }},
        {"setToolDigitalInputAction", R"({"action":"PowerOff","index":1})", 0,
         [io] { is(io->setToolDigitalInputAction(1, Action::PowerOff), 0); }},
        {"setConfigurableDigitalInputAction", R"({"action":"MoveToFirstPoint","index":7})", -1,
         [io] { is(io->setConfigurableDigitalInputAction(7, Action::MoveToFirstPoint), -1); }},
        {"getStandardDigitalInputAction", R"({"index":2})", "GoHome",
         [io] { is(io->getStandardDigitalInputAction(2), Action::GoHome); }},
        {"getToolDigitalInputAction", R"({"index":0})", "SlowDown2",
         [io] { is(io->getToolDigitalInputAction(0), Action::SlowDown2); }},
        {"getConfigurableDigitalInputAction", R"({"index":3})", "PopupDismiss",
         [io] { is(io->getConfigurableDigitalInputAction(3), Action::PopupDismiss); }},
        {"setDigitalOutputRunstateDefault", "", 0, [io] { is(io->setDigitalOutputRunstateDefault(), 0); }},
        {"setStandardDigitalOutputRunstate", R"({"index":1,"runstate":"StopHigh"})", 0,
         [io] { is(io->setStandardDigitalOutputRunstate(1, RunState::StopHigh), 0); }},
        {"setToolDigitalOutputRunstate", R"({"index":0,"runstate":"InternalEmergencyStop"})", 0,
         [io] { is(io->setToolDigitalOutputRunstate(0, RunState::RobotEmergencyStop), 0); }},
        {"setConfigurableDigitalOutputRunstate", R"({"index":5,"runstate":"ExternalEmergencyStop"})", 0,
         [io] { is(io->setConfigurableDigitalOutputRunstate(5, RunState::SystemEmergencyStop), 0); }},
        {"getStandardDigitalOutputRunstate", R"({"index":1})", "RunningHigh",
         [io] { is(io->getStandardDigitalOutputRunstate(1), RunState::RunningHigh); }},
        {"getToolDigitalOutputRunstate", R"({"index":0})", "SystemEmergencyStop",
         [io] { is(io->getToolDigitalOutputRunstate(0), RunState::ExternalEmergencyStop); }},
        {"getConfigurableDigitalOutputRunstate", R"({"index":5})", "AtHome",
         [io] { is(io->getConfigurableDigitalOutputRunstate(5), RunState::AtHome); }},
        {"setStandardAnalogOutputRunstate", R"({"index":0,"runstate":"PausedHigh"})", 0,
         [io] { is(io->setStandardAnalogOutputRunstate(0, RunState::PausedHigh), 0); }},
        {"setToolAnalogOutputRunstate", R"({"index":0,"runstate":"Handguiding"})", 0,
         [io] { is(io->setToolAnalogOutputRunstate(0, RunState::Handguiding), 0); }},
        {"getStandardAnalogOutputRunstate", R"({"index":1})", "PowerOn",
         [io] { is(io->getStandardAnalogOutputRunstate(1), RunState::PowerOn); }},
        {"getToolAnalogOutputRunstate", R"({"index":0})", "StopLow",
         [io] { is(io->getToolAnalogOutputRunstate(0), RunState::StopLow); }},
        {"setStandardAnalogInputDomain", R"({"domain":10,"index":0})", 0,
         [io] { is(io->setStandardAnalogInputDomain(0, 10), 0); }},
        {"setToolAnalogInputDomain", R"({"domain":5,"index":1})", 0, [io] { is(io->setToolAnalogInputDomain(1, 5), 0); }},
        {"getStandardAnalogInputDomain", R"({"index":0})", 10, [io] { is(io->getStandardAnalogInputDomain(0), 10); }},
        {"getToolAnalogInputDomain", R"({"index":1})", 5, [io] { is(io->getToolAnalogInputDomain(1), 5); }},
        {"setStandardAnalogOutputDomain", R"({"domain":2,"index":1})", 0,
         [io] { is(io->setStandardAnalogOutputDomain(1, 2), 0); }},
        {"setToolAnalogOutputDomain", R"({"domain":3,"index":0})", 0, [io] { is(io->setToolAnalogOutputDomain(0, 3), 0); }},
        {"setToolVoltageOutputDomain", R"({"domain":24})", 0, [io] { is(io->setToolVoltageOutputDomain(24), 0); }},
        {"getToolVoltageOutputDomain", "", 12, [io] { is(io->getToolVoltageOutputDomain(), 12); }},
        {"getStandardAnalogOutputDomain", R"({"index":1})", 2, [io] { is(io->getStandardAnalogOutputDomain(1), 2); }},
        {"getToolAnalogOutputDomain", R"({"index":0})", 3, [io] { is(io->getToolAnalogOutputDomain(0), 3); }},
        {"setStandardDigitalOutput", R"({"index":3,"value":false})", 0, [io] { is(io->setStandardDigitalOutput(3, false), 0); }},
        {"setStandardDigitalOutputPulse", R"({"duration":0.25,"index":2,"value":true})", 0,
         [io] { is(io->setStandardDigitalOutputPulse(2, true, 0.25), 0); }},
        {"setToolDigitalOutput", R"({"index":1,"value":true})", 0, [io] { is(io->setToolDigitalOutput(1, true), 0); }},
        {"setToolDigitalOutputPulse", R"({"duration":0.5,"index":1,"value":true})", 0,
         [io] { is(io->setToolDigitalOutputPulse(1, true, 0.5), 0); }},
        {"setConfigurableDigitalOutput", R"({"index":15,"value":false})", 0,
         [io] { is(io->setConfigurableDigitalOutput(15, false), 0); }},
        {"setConfigurableDigitalOutputPulse", R"({"duration":1.0,"index":4,"value":false})", 0,
         [io] { is(io->setConfigurableDigitalOutputPulse(4, false, 1.0), 0); }},
        {"setStandardAnalogOutput", R"({"index":1,"value":2.0})", 0, [io] { is(io->setStandardAnalogOutput(1, 2.0), 0); }},
        {"setToolAnalogOutput", R"({"index":0,"value":-0.75})", 0, [io] { is(io->setToolAnalogOutput(0, -0.75), 0); }},
        {"getStandardDigitalInput", R"({"index":3})", true, [io] { is(io->getStandardDigitalInput(3), true); }},
        {"getStandardDigitalInputs", "", 5, [io] { is(io->getStandardDigitalInputs(), 5u); }},
        {"getToolDigitalInput", R"({"index":1})", false, [io] { is(io->getToolDigitalInput(1), false); }},
        {"getToolDigitalInputs", "", 3, [io] { is(io->getToolDigitalInputs(), 3u); }},
        // Indexes are the controller's to judge: a negative one goes out unchanged.
        {"getConfigurableDigitalInput", R"({"index":-1})", true, [io] { is(io->getConfigurableDigitalInput(-1), true); }},
        {"getConfigurableDigitalInputs", "", 4294967295u, [io] { is(io->getConfigurableDigitalInputs(), 0xFFFFFFFFu); }},
        {"getStandardAnalogInput", R"({"index":0})", 4.5, [io] { is(io->getStandardAnalogInput(0), 4.5); }},
        {"getToolAnalogInput", R"({"index":1})", 2, [io] { is(io->getToolAnalogInput(1), 2.0); }},
        {"getStandardDigitalOutput", R"({"index":16})", true, [io] { is(io->getStandardDigitalOutput(16), true); }},
        {"getStandardDigitalOutputs", "", 0x8001, [io] { is(io->getStandardDigitalOutputs(), 0x8001u); }},
        {"getToolDigitalOutput", R"({"index":0})", false, [io] { is(io->getToolDigitalOutput(0), false); }},
        {"getToolDigitalOutputs", "", 2, [io] { is(io->getToolDigitalOutputs(), 2u); }},
        {"getConfigurableDigitalOutput", R"({"index":0})", true, [io] { is(io->getConfigurableDigitalOutput(0), true); }},
        {"getConfigurableDigitalOutputs", "", 2147483648u, [io] { is(io->getConfigurableDigitalOutputs(), 0x80000000u); }},
        {"getStandardAnalogOutput", R"({"index":1})", 10.0, [io] { is(io->getStandardAnalogOutput(1), 10.0); }},
        {"getToolAnalogOutput", R"({"index":0})", -1.25, [io] { is(io->getToolAnalogOutput(0), -1.25); }},
        {"getStaticLinkInputNum", "", 32, [io] { is(io->getStaticLinkInputNum(), 32); }},
        {"getStaticLinkOutputNum", "", 31, [io] { is(io->getStaticLinkOutputNum(), 31); }},
        {"getStaticLinkInputs", "", 6, [io] { is(io->getStaticLinkInputs(), 6u); }},
        {"getStaticLinkOutputs", "", 9, [io] { is(io->getStaticLinkOutputs(), 9u); }},
        {"hasEncoderSensor", "", true, [io] { is(io->hasEncoderSensor(), true); }},
        {"setEncDecoderType", R"({"range_id":3,"type":1})", 0, [io] { is(io->setEncDecoderType(1, 3), 0); }},
        {"setEncTickCount", R"({"tick":1000})", 0, [io] { is(io->setEncTickCount(1000), 0); }},
        {"getEncDecoderType", "", 1, [io] { is(io->getEncDecoderType(), 1); }},
        {"getEncTickCount", "", 123456, [io] { is(io->getEncTickCount(), 123456); }},
        {"unwindEncDeltaTickCount", R"({"delta_count":-100})", 0, [io] { is(io->unwindEncDeltaTickCount(-100), 0); }},
    };
}

// Pairs a wire method name with a pointer to an IoControl reader that takes no argument. Read must
// match the member's exact signature, so a reader whose result is not T cannot be put in a table
// of Reader<T>.
template <class T>
struct Reader
{
    using Read = T (IoControl::*)();
    const char *method;
    Read read;
};

// Same pairing for readers that take one int index. The conversion tests always pass index 0 to
// them.
template <class T>
struct IndexedReader
{
    using Read = T (IoControl::*)(int);
    const char *method;
    Read read;
};

// Leading parts of the json exception texts that a failed conversion reports. kNumber and kBoolean
// are completed with the kind the reply had, e.g. kNumber + "string".
const std::string kOutOfRange = "[json.exception.out_of_range.406] ";
const std::string kNumber = "[json.exception.type_error.302] type must be number, but is ";
const std::string kBoolean = "[json.exception.type_error.302] type must be boolean, but is ";

// Actions and run states travel as texts. 8 and 9 have two names each: the first pair is sent, all
// four are read; anything outside the tables (a number, another case, a value without an entry)
// falls back to the first entry.
std::vector<Row> forms(ConnectedClient &c)
{
    const auto io = c.robot->getIoControl();
    // Run states are compared as numbers here because two names share each of 8 and 9:
    // RobotEmergencyStop with InternalEmergencyStop, and SystemEmergencyStop with
    // ExternalEmergencyStop. Only the number tells them apart from other states.
    const auto state = [](RunState s) { return static_cast<int>(s); };
    // Worked cases for the comment above. RobotEmergencyStop and InternalEmergencyStop both go out
    // as InternalEmergencyStop. A run state cast from 42 goes out as None, and an action cast from
    // -1 goes out as Default. On reading, the number 3, the text stoplow and null all come back as
    // None. The number 1, handguide and an array come back as Default.
    return {
        {"setStandardDigitalOutputRunstate", R"({"index":0,"runstate":"InternalEmergencyStop"})", 0,
         [=] { io->setStandardDigitalOutputRunstate(0, RunState::InternalEmergencyStop); }},
        {"setToolAnalogOutputRunstate", R"({"index":1,"runstate":"InternalEmergencyStop"})", 0,
         [=] { io->setToolAnalogOutputRunstate(1, RunState::RobotEmergencyStop); }},
        {"setStandardAnalogOutputRunstate", R"({"index":0,"runstate":"ExternalEmergencyStop"})", 0,
         [=] { io->setStandardAnalogOutputRunstate(0, RunState::SystemEmergencyStop); }},
        {"setToolDigitalOutputRunstate", R"({"index":0,"runstate":"ExternalEmergencyStop"})", 0,
         [=] { io->setToolDigitalOutputRunstate(0, RunState::ExternalEmergencyStop); }},
        {"setConfigurableDigitalOutputRunstate", R"({"index":0,"runstate":"None"})", 0,
         [=] { io->setConfigurableDigitalOutputRunstate(0, static_cast<RunState>(42)); }},
        {"setToolDigitalInputAction", R"({"action":"Default","index":0})", 0,
         [=] { io->setToolDigitalInputAction(0, static_cast<Action>(-1)); }},
        {"getStandardDigitalOutputRunstate", R"({"index":0})", "RobotEmergencyStop",
         [=] { EXPECT_EQ(state(io->getStandardDigitalOutputRunstate(0)), 8); }},
        {"getToolDigitalOutputRunstate", R"({"index":0})", "InternalEmergencyStop",
         [=] { EXPECT_EQ(state(io->getToolDigitalOutputRunstate(0)), 8); }},
        {"getConfigurableDigitalOutputRunstate", R"({"index":0})", "SystemEmergencyStop",
         [=] { EXPECT_EQ(state(io->getConfigurableDigitalOutputRunstate(0)), 9); }},
        {"getStandardAnalogOutputRunstate", R"({"index":0})", "ExternalEmergencyStop",
         [=] { EXPECT_EQ(state(io->getStandardAnalogOutputRunstate(0)), 9); }},
        {"getToolAnalogOutputRunstate", R"({"index":0})", 3, [=] { is(io->getToolAnalogOutputRunstate(0), RunState::None); }},
        {"getToolAnalogOutputRunstate", R"({"index":0})", "stoplow",
         [=] { is(io->getToolAnalogOutputRunstate(0), RunState::None); }},
        {"getToolAnalogOutputRunstate", R"({"index":0})", nullptr,
         [=] { is(io->getToolAnalogOutputRunstate(0), RunState::None); }},
        {"getStandardDigitalInputAction", R"({"index":0})", 1, [=] { is(io->getStandardDigitalInputAction(0), Action::Default); }},
        {"getStandardDigitalInputAction", R"({"index":0})", "handguide",
         [=] { is(io->getStandardDigitalInputAction(0), Action::Default); }},
        {"getStandardDigitalInputAction", R"({"index":0})", json::array({"Handguide"}),
         [=] { is(io->getStandardDigitalInputAction(0), Action::Default); }},
        {"getToolDigitalInputAction", R"({"index":0})", "Handguide", [=] { is(io->getToolDigitalInputAction(0), Action::Handguide); }},
        // Values go out unchecked; the JSON writer turns a non-finite number into null.
        {"setStandardAnalogOutput", R"({"index":1,"value":null})", 0,
         [=] { io->setStandardAnalogOutput(1, std::numeric_limits<double>::quiet_NaN()); }},
        {"setToolAnalogOutput", R"({"index":0,"value":null})", 0,
         [=] { io->setToolAnalogOutput(0, -std::numeric_limits<double>::infinity()); }},
        {"setToolAnalogOutput", R"({"index":0,"value":-20.0})", 0, [=] { io->setToolAnalogOutput(0, -20.0); }},
        {"setStandardDigitalOutputPulse", R"({"duration":-1.0,"index":0,"value":true})", 0,
         [=] { io->setStandardDigitalOutputPulse(0, true, -1.0); }},
    };
}

// An error reply is reported as its code and message joined by a colon, here -32000: no such
// output. The row also names -32000 as the expected code.
std::vector<FailureRow> failures(ConnectedClient &c)
{
    const auto io = c.robot->getIoControl();
    return {
        {"getToolAnalogOutputRunstate", R"({"index":9})", RpcReply::withError(-32000, "no such output"), [io] { io->getToolAnalogOutputRunstate(9); }, exactly("-32000: no such output"), -32000},
    };
}

} // namespace

// ServiceTables holds the prefix, the method count 74, which matches the everyMethod rows one for
// one, and the three table builders.
INSTANTIATE_TEST_SUITE_P(IoControl, ServiceWire,
                         ::testing::Values(ServiceTables{prefix, 74, everyMethod, forms, failures}));

// Family masks follow the typed uint32_t call: booleans count, integers keep their low 32 bits, a
// fraction is cut off, and a floating-point number outside the range fails the call.
TEST(IoControlWire, FamilyMaskConversions)
{
    ConnectedClient c;
    // io is a reference to the object itself, so the member pointers held by the readers can be
    // applied to it with .*.
    auto &io = *c.robot->getIoControl();
    // The eight mask readers, each named as on the wire, all returning std::uint32_t.
    const std::vector<Reader<std::uint32_t>> readers = {
        {"getStandardDigitalInputs", &IoControl::getStandardDigitalInputs},
        {"getToolDigitalInputs", &IoControl::getToolDigitalInputs},
        {"getConfigurableDigitalInputs", &IoControl::getConfigurableDigitalInputs},
        {"getStandardDigitalOutputs", &IoControl::getStandardDigitalOutputs},
        {"getToolDigitalOutputs", &IoControl::getToolDigitalOutputs},
        {"getConfigurableDigitalOutputs", &IoControl::getConfigurableDigitalOutputs},
        {"getStaticLinkInputs", &IoControl::getStaticLinkInputs},
        {"getStaticLinkOutputs", &IoControl::getStaticLinkOutputs},
    };
    // Worked cases. 7.9 reads as 7 and -0.5 as 0, because the fraction is cut toward zero, yet
    // -1.0 fails because its cut value is below 0. The integer -1 keeps its low 32 bits, giving
    // 4294967295. The integer 4294967296 keeps 0, while the same value as a double fails as out of
    // range. 4294967295.9 cuts to the largest uint32_t.
    const std::vector<Conversion<std::uint32_t>> rows = {
        {5, 5u, ""},
        {true, 1u, ""},
        {false, 0u, ""},
        {7.9, 7u, ""},
        {-0.5, 0u, ""},
        {4294967295.9, 4294967295u, ""},
        {-1, 4294967295u, ""},
        {4294967296LL, 0u, ""},
        {4294967296.0, 0u, kOutOfRange},
        {-1.0, 0u, kOutOfRange},
        {1e300, 0u, kOutOfRange},
        {"5", 0u, kNumber + "string"},
        {nullptr, 0u, kNumber + "null"},
        {json::array({5}), 0u, kNumber + "array"},
    };
    // Each case goes through another of the eight readers, so every one of them is exercised.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // There are 14 rows over 8 readers. Rows 0 to 7 use each reader once, and rows 8 to 13
        // wrap to readers 0 to 5, so 4294967296.0 goes to getStandardDigitalInputs.
        const auto &reader = readers[i % readers.size()];
        // Each call is a pointer-to-member call on the one IoControl object. prefix +
        // reader.method names the wire method that the single reply row is for.
        expectConversions<std::uint32_t>(c.rpc, prefix + reader.method, [&] { return (io.*reader.read)(); },
                                         {rows[i]});
    }
}

TEST(IoControlWire, AnalogConversions)
{
    ConnectedClient c;
    auto &io = *c.robot->getIoControl();
    const std::vector<IndexedReader<double>> readers = {
        {"getStandardAnalogInput", &IoControl::getStandardAnalogInput},
        {"getToolAnalogInput", &IoControl::getToolAnalogInput},
        {"getStandardAnalogOutput", &IoControl::getStandardAnalogOutput},
        {"getToolAnalogOutput", &IoControl::getToolAnalogOutput},
    };
    // Booleans fail here, unlike with the mask readers. The largest 64-bit unsigned integer widens
    // to a double, and the literal 18446744073709551615.0 rounds to that same double.
    const std::vector<Conversion<double>> rows = {
        {2, 2.0, ""},
        {-3, -3.0, ""},
        {0.1, 0.1, ""},
        {18446744073709551615ULL, 18446744073709551615.0, ""},
        {true, 0.0, kNumber + "boolean"},
        {"2.5", 0.0, kNumber + "string"},
        {nullptr, 0.0, kNumber + "null"},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // There are 7 rows over 4 readers. Rows 4 to 6 wrap to the first three readers, so the
        // boolean row reaches getStandardAnalogInput.
        const auto &reader = readers[i % readers.size()];
        expectConversions<double>(c.rpc, prefix + reader.method, [&] { return (io.*reader.read)(0); },
                                  {rows[i]});
    }
}

// The bool readers take only booleans; the int results follow the typed int call.
TEST(IoControlWire, WrongKindsAndIntegerResults)
{
    ConnectedClient c;
    auto &io = *c.robot->getIoControl();
    // The number 1 is refused rather than read as true.
    expectConversions<bool>(c.rpc, prefix + "isToolIoInput", [&] { return io.isToolIoInput(0); },
                            {{1, false, kBoolean + "number"}});
    expectConversions<bool>(c.rpc, prefix + "getStandardDigitalInput", [&] { return io.getStandardDigitalInput(0); },
                            {{"true", false, kBoolean + "string"}});
    expectConversions<bool>(c.rpc, prefix + "hasEncoderSensor", [&] { return io.hasEncoderSensor(); },
                            {{0.0, false, kBoolean + "number"}});
    // For int results, 3.9 cuts to 3 and true counts as 1. 3e9 fails because it is above the int
    // maximum, 2147483647.
    expectConversions<int>(c.rpc, prefix + "getEncTickCount", [&] { return io.getEncTickCount(); },
                           {{3.9, 3, ""}, {true, 1, ""}, {3e9, 0, kOutOfRange}});
    // A setter's int result goes through the same conversion, so the string "0" fails even though
    // it spells zero.
    expectConversions<int>(c.rpc, prefix + "setEncTickCount", [&] { return io.setEncTickCount(0); },
                           {{"0", 0, kNumber + "string"}});
}

TEST(IoControlWire, EachRobotHasItsOwnPrefix)
{
    // A client whose robots are named left and right, reached over TCP.
    ConnectedClient c(fake::ListenAt::tcp(), {"left", "right"});
    auto &client = c.client;
    const auto right = client.getRobotInterface("right")->getIoControl();
    // Asking twice for the right robot's IoControl gives the same handle, and the left robot's
    // handle differs, so each robot keeps its own.
    EXPECT_EQ(right, client.getRobotInterface("right")->getIoControl());
    EXPECT_NE(right, client.getRobotInterface("left")->getIoControl());
    // Calls on the right handle go out under right.IoControl., not under the default prefix.
    runWireTable(c.rpc, "right.IoControl.", {
                                                {"getToolDigitalInputs", "", 1, [&] { EXPECT_EQ(right->getToolDigitalInputs(), 1u); }},
                                            });
}

} // namespace io_control_wire_test
} // namespace wire
