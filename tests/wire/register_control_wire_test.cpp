/*
 * Checks the client's register-control calls on the wire, using the same three-table form as the
 * motion-control test. The tables hold every method with the exact params text it sends and the
 * reply it gets, edge values for the numbers sent, and getters whose reply is an error or null.
 * Each RegisterControlConversion test feeds one getter a series of JSON replies and lists, for
 * each, the value it must return or the error text it must raise. Together they show how booleans,
 * out-of-range integers and fractions become float, int16, char-vector and text-vector results.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "ovra_sdk/register_control.h"
#include "rpc_fixture.h"

using kest::common_interface::StandardInputAction;
using kest::common_interface::StandardOutputRunState;

namespace wire {
namespace register_control_wire_test {
namespace {

// Unlike the motion-control prefix, this one has no robot name, because register control is taken
// from the client rather than from a robot interface.
const std::string prefix = "RegisterControl.";
using Chars = std::vector<char>;
using Bytes = std::vector<std::uint8_t>;
using Floats = std::vector<float>;
using Doubles = std::vector<double>;
using Ints = std::vector<int>;
using Texts = std::vector<std::string>;
// The largest 32-bit address, 2^32 - 1. It must go out as 4294967295 rather than -1, which shows
// addresses are written unsigned.
constexpr std::uint32_t kTopAddress = 4294967295u;
// The largest uint64_t; variableUpdated must write it as 18446744073709551615 in full.
constexpr std::uint64_t kMaxU64 = std::numeric_limits<std::uint64_t>::max();

// One row per method in three groups: addressed registers, named variables and Modbus signals.
std::vector<Row> everyMethod(ConnectedClient &c)
{
    // Each row's check captures r by copy because the rows outlive this function.
    const auto r = c.client.getRegisterControl();
    // Float arguments go out widened to double, so 0.1f is written 0.10000000149011612 while the
    // double 0.1 stays 0.1, and a double 20 is written 20.0. INT32_MIN is spelled -2147483647 - 1
    // because 2147483648 alone does not fit an int. Char vectors go out as signed numbers, so
    // '\xC8' is sent as -56, while modbusSendCustomCommand's byte vector sends 0xC8 as 200. The
    // reply {65, 200} still comes back as 'A' and '\xC8'. The run-state enum has its own wire
    // names: RobotEmergencyStop is sent as InternalEmergencyStop.
    return {
        // registers by address
        {"getBoolInput", R"({"address":4294967295})", true, [r] { EXPECT_TRUE(r->getBoolInput(kTopAddress)); }},
        {"setBoolInput", R"({"address":0,"value":true})", 0, [r] { EXPECT_EQ(r->setBoolInput(0, true), 0); }},
        {"getInt32Input", R"({"address":1})", -7, [r] { EXPECT_EQ(r->getInt32Input(1), -7); }},
        {"setInt32Input", R"({"address":1,"value":-2147483648})", 0, [r] { EXPECT_EQ(r->setInt32Input(1, -2147483647 - 1), 0); }},
        {"getFloatInput", R"({"address":2})", 0.5, [r] { EXPECT_EQ(r->getFloatInput(2), 0.5f); }},
        {"setFloatInput", R"({"address":2,"value":0.10000000149011612})", 0, [r] { EXPECT_EQ(r->setFloatInput(2, 0.1f), 0); }},
        {"getDoubleInput", R"({"address":3})", 0.1, [r] { EXPECT_EQ(r->getDoubleInput(3), 0.1); }},
        {"setDoubleInput", R"({"address":3,"value":0.1})", 0, [r] { EXPECT_EQ(r->setDoubleInput(3, 0.1), 0); }},
        {"getBoolOutput", R"({"address":4})", false, [r] { EXPECT_FALSE(r->getBoolOutput(4)); }},
        {"setBoolOutput", R"({"address":4,"value":false})", 0, [r] { EXPECT_EQ(r->setBoolOutput(4, false), 0); }},
        {"getInt32Output", R"({"address":5})", 2147483647, [r] { EXPECT_EQ(r->getInt32Output(5), 2147483647); }},
        {"setInt32Output", R"({"address":5,"value":42})", 0, [r] { EXPECT_EQ(r->setInt32Output(5, 42), 0); }},
        {"getFloatOutput", R"({"address":6})", 3, [r] { EXPECT_EQ(r->getFloatOutput(6), 3.0f); }},
        {"setFloatOutput", R"({"address":6,"value":1.5})", 0, [r] { EXPECT_EQ(r->setFloatOutput(6, 1.5f), 0); }},
        {"getDoubleOutput", R"({"address":7})", -2.25, [r] { EXPECT_EQ(r->getDoubleOutput(7), -2.25); }},
        {"setDoubleOutput", R"({"address":7,"value":20.0})", 0, [r] { EXPECT_EQ(r->setDoubleOutput(7, 20), 0); }},
        {"getInt16Register", R"({"address":8})", -32768, [r] { EXPECT_EQ(r->getInt16Register(8), -32768); }},
        {"setInt16Register", R"({"address":8,"value":-1})", 0, [r] { EXPECT_EQ(r->setInt16Register(8, -1), 0); }},
        // named variables
        {"variableUpdated", R"({"key":"k","since":18446744073709551615})", true, [r] { EXPECT_TRUE(r->variableUpdated("k", kMaxU64)); }},
        {"hasNamedVariable", R"({"key":"k"})", false, [r] { EXPECT_FALSE(r->hasNamedVariable("k")); }},
        {"getNamedVariableType", R"({"key":"k"})", "vector<double>", [r] { EXPECT_EQ(r->getNamedVariableType("k"), "vector<double>"); }},
        {"getBool", R"({"default_value":true,"key":"k"})", false, [r] { EXPECT_FALSE(r->getBool("k", true)); }},
        {"setBool", R"({"key":"k","value":true})", 0, [r] { EXPECT_EQ(r->setBool("k", true), 0); }},
        {"getVecChar", R"({"default_value":[65,-56],"key":"k"})", {65, 200}, [r] { EXPECT_EQ(r->getVecChar("k", {'A', '\xC8'}), (Chars{'A', '\xC8'})); }},
        {"setVecChar", R"({"key":"k","value":[65,-56]})", 0, [r] { EXPECT_EQ(r->setVecChar("k", {'A', '\xC8'}), 0); }},
        {"getInt32", R"({"default_value":7,"key":"k"})", 8, [r] { EXPECT_EQ(r->getInt32("k", 7), 8); }},
        {"setInt32", R"({"key":"k","value":-7})", 0, [r] { EXPECT_EQ(r->setInt32("k", -7), 0); }},
        {"getVecInt32", R"({"default_value":[],"key":"k"})", {1, 2}, [r] { EXPECT_EQ(r->getVecInt32("k", {}), (Ints{1, 2})); }},
        {"setVecInt32", R"({"key":"k","value":[1,-2]})", 0, [r] { EXPECT_EQ(r->setVecInt32("k", {1, -2}), 0); }},
        {"getFloat", R"({"default_value":0.10000000149011612,"key":"k"})", 0.25, [r] { EXPECT_EQ(r->getFloat("k", 0.1f), 0.25f); }},
        {"setFloat", R"({"key":"k","value":0.10000000149011612})", 0, [r] { EXPECT_EQ(r->setFloat("k", 0.1f), 0); }},
        {"getVecFloat", R"({"default_value":[1.5,0.10000000149011612],"key":"k"})", {0.5}, [r] { EXPECT_EQ(r->getVecFloat("k", {1.5f, 0.1f}), Floats{0.5f}); }},
        {"setVecFloat", R"({"key":"k","value":[]})", 0, [r] { EXPECT_EQ(r->setVecFloat("k", {}), 0); }},
        {"getDouble", R"({"default_value":0.1,"key":"k"})", 0.2, [r] { EXPECT_EQ(r->getDouble("k", 0.1), 0.2); }},
        {"setDouble", R"({"key":"k","value":0.1})", 0, [r] { EXPECT_EQ(r->setDouble("k", 0.1), 0); }},
        {"getVecDouble", R"({"default_value":[1.0],"key":"k"})", {2, 3.5}, [r] { EXPECT_EQ(r->getVecDouble("k", {1}), (Doubles{2, 3.5})); }},
        {"setVecDouble", R"({"key":"k","value":[1.0,-0.5]})", 0, [r] { EXPECT_EQ(r->setVecDouble("k", {1, -0.5}), 0); }},
        {"getString", R"({"default_value":"","key":"k"})", "text", [r] { EXPECT_EQ(r->getString("k", ""), "text"); }},
        {"setString", R"({"key":"k","value":"text"})", 0, [r] { EXPECT_EQ(r->setString("k", "text"), 0); }},
        {"clearNamedVariable", R"({"key":""})", 0, [r] { EXPECT_EQ(r->clearNamedVariable(""), 0); }},
        // Modbus signals
        {"modbusAddSignal", R"({"device_info":"192.168.1.5:502","sequential_mode":true,"signal_address":40001,"signal_name":"s","signal_type":3,"slave_number":1})", 0, [r] { EXPECT_EQ(r->modbusAddSignal("192.168.1.5:502", 1, 40001, 3, "s", true), 0); }},
        {"modbusDeleteSignal", R"({"signal_name":"s"})", 0, [r] { EXPECT_EQ(r->modbusDeleteSignal("s"), 0); }},
        {"modbusDeleteAllSignals", "", 0, [r] { EXPECT_EQ(r->modbusDeleteAllSignals(), 0); }},
        {"modbusGetSignalStatus", R"({"signal_name":"s"})", -1, [r] { EXPECT_EQ(r->modbusGetSignalStatus("s"), -1); }},
        {"modbusGetSignalNames", "", {"a", "b"}, [r] { EXPECT_EQ(r->modbusGetSignalNames(), (Texts{"a", "b"})); }},
        {"modbusGetSignalTypes", "", {0, 3}, [r] { EXPECT_EQ(r->modbusGetSignalTypes(), (Ints{0, 3})); }},
        {"modbusGetSignalValues", "", {1, 65535}, [r] { EXPECT_EQ(r->modbusGetSignalValues(), (Ints{1, 65535})); }},
        {"modbusGetSignalErrors", "", json::array(), [r] { EXPECT_TRUE(r->modbusGetSignalErrors().empty()); }},
        {"modbusSendCustomCommand", R"({"IP":"10.0.0.2","data":[65,200],"function_code":16,"slave_number":2})", 0, [r] { EXPECT_EQ(r->modbusSendCustomCommand("10.0.0.2", 2, 16, Bytes{0x41, 0xC8}), 0); }},
        {"modbusSetDigitalInputAction", R"({"action":"PauseProgram","robot_name":"rob1","signal_name":"s"})", 0, [r] { EXPECT_EQ(r->modbusSetDigitalInputAction("rob1", "s", StandardInputAction::PauseProgram), 0); }},
        {"modbusSetOutputRunstate", R"({"robot_name":"rob1","runstate":"InternalEmergencyStop","signal_name":"s"})", 0, [r] { EXPECT_EQ(r->modbusSetOutputRunstate("rob1", "s", StandardOutputRunState::RobotEmergencyStop), 0); }},
        {"modbusSetOutputSignal", R"({"signal_name":"s","value":65535})", 0, [r] { EXPECT_EQ(r->modbusSetOutputSignal("s", 65535), 0); }},
        {"modbusSetOutputSignalPulse", R"({"duration":0.5,"signal_name":"s","value":1})", 0, [r] { EXPECT_EQ(r->modbusSetOutputSignalPulse("s", 1, 0.5), 0); }},
        {"modbusSetSignalUpdateFrequency", R"({"signal_name":"s","update_frequency":10})", 0, [r] { EXPECT_EQ(r->modbusSetSignalUpdateFrequency("s", 10), 0); }},
    };
}

// Values keep their exact forms.
std::vector<Row> forms(ConnectedClient &c)
{
    // These checks only make the call, so the rows test what is written, not what is returned.
    const auto r = c.client.getRegisterControl();
    // The int16 extremes are sent unchanged. -FLT_MAX widened to double is written
    // -3.4028234663852886e+38, and a NaN double goes out as null. Empty strings and lists, a
    // negative function code and a negative pulse duration are all sent as given.
    // SystemEmergencyStop is written ExternalEmergencyStop.
    return {
        {"setInt16Register", R"({"address":0,"value":-32768})", 0, [r] { r->setInt16Register(0, -32768); }},
        {"setInt16Register", R"({"address":0,"value":32767})", 0, [r] { r->setInt16Register(0, 32767); }},
        {"setFloatInput", R"({"address":4294967295,"value":-3.4028234663852886e+38})", 0, [r] { r->setFloatInput(kTopAddress, -std::numeric_limits<float>::max()); }},
        {"setDoubleInput", R"({"address":0,"value":null})", 0, [r] { r->setDoubleInput(0, std::nan("")); }},
        {"variableUpdated", R"({"key":"k","since":0})", false, [r] { r->variableUpdated("k", 0); }},
        {"modbusSendCustomCommand", R"({"IP":"","data":[],"function_code":-1,"slave_number":0})", 0, [r] { r->modbusSendCustomCommand("", 0, -1, {}); }},
        {"modbusSetOutputRunstate", R"({"robot_name":"","runstate":"ExternalEmergencyStop","signal_name":"s"})", 0, [r] { r->modbusSetOutputRunstate("", "s", StandardOutputRunState::SystemEmergencyStop); }},
        {"modbusSetOutputSignalPulse", R"({"duration":-1.0,"signal_name":"s","value":0})", 0, [r] { r->modbusSetOutputSignalPulse("s", 0, -1); }},
    };
}

// Getters never fall back to their default.
std::vector<FailureRow> failures(ConnectedClient &c)
{
    const auto r = c.client.getRegisterControl();
    // getInt32 does not return its default 7 when the controller answers with an error; the error
    // and its code -32002 reach the caller. A null result for getString raises the JSON library's
    // type error rather than giving back "fallback". A failed setter keeps the controller's code
    // too.
    return {
        {"getInt32", R"({"default_value":7,"key":"k"})", RpcReply::withError(-32002, "no such key"), [r] { r->getInt32("k", 7); }, exactly("-32002: no such key"), -32002},
        {"getString", R"({"default_value":"fallback","key":"k"})", RpcReply::withResult(nullptr), [r] { r->getString("k", "fallback"); }, "[json.exception.type_error.302] type must be string, but is null"},
        {"setBoolOutput", R"({"address":1,"value":true})", RpcReply::withError(-32010, "read only"), [r] { r->setBoolOutput(1, true); }, exactly("-32010: read only"), -32010},
    };
}

} // namespace

// 54 is the number of rows everyMethod returns; keep the two in step.
INSTANTIATE_TEST_SUITE_P(RegisterControl, ServiceWire,
                         ::testing::Values(ServiceTables{prefix, 54, everyMethod, forms, failures}));

// Replies for getFloatOutput and the float each must become; an empty error text means the call
// must succeed.
TEST(RegisterControlConversion, Float)
{
    ConnectedClient c;
    const auto r = c.client.getRegisterControl();
    // The expected result for replies beyond the float range.
    const float inf = std::numeric_limits<float>::infinity();
    // Booleans count as 1 and 0. -16777217 needs 25 significant bits, one more than a float holds,
    // so it rounds to -16777216. 1e300 and -1e300 become infinities. A string or null is refused
    // with a type error.
    expectConversions<float>(c.rpc, prefix + "getFloatOutput", [&] { return r->getFloatOutput(0); },
                             {
                                 {true, 1.0f, ""},
                                 {false, 0.0f, ""},
                                 {3, 3.0f, ""},
                                 {0.1, 0.1f, ""}, // the nearest float
                                 {-16777217, -16777216.0f, ""},
                                 {1e300, inf, ""}, // beyond the float range: IEEE rounding, not undefined behaviour
                                 {-1e300, -inf, ""},
                                 {"1", 0, "[json.exception.type_error.302] type must be number, but is string"},
                                 {nullptr, 0, "[json.exception.type_error.302] type must be number, but is null"},
                             });
}

// int16 results: integers wrap to their low 16 bits, while fractions are truncated toward zero and
// must then fit.
TEST(RegisterControlConversion, Int16)
{
    ConnectedClient c;
    const auto r = c.client.getRegisterControl();
    // 70000 - 65536 = 4464, and 32768 wraps to -32768. -1.9 and 32767.9 are cut to -1 and 32767.
    // 70000.0 and -32769.5 lie outside int16 once truncated, so they fail with out_of_range.406
    // instead of wrapping. A boolean gives 1; a string or an array is refused.
    expectConversions<std::int16_t>(c.rpc, prefix + "getInt16Register", [&] { return r->getInt16Register(0); },
                                    {
                                        {70000, 4464, ""}, // an integer keeps its low 16 bits
                                        {32768, -32768, ""},
                                        {-1, -1, ""},
                                        {-1.9, -1, ""},
                                        {32767.9, 32767, ""},
                                        {true, 1, ""},
                                        {"5", 0, "[json.exception.type_error.302] type must be number, but is string"},
                                        {json::array(), 0, "[json.exception.type_error.302] type must be number, but is array"},
                                        {70000.0, 0, "[json.exception.out_of_range.406]"}, // a floating number must fit
                                        {-32769.5, 0, "[json.exception.out_of_range.406]"},
                                    });
}

// Each element of a char-vector reply converts the way an int16 does, but to 8 bits.
TEST(RegisterControlConversion, CharVector)
{
    ConnectedClient c;
    const auto r = c.client.getRegisterControl();
    // 200 and -56 both give 0xC8, 321 - 256 gives 0x41, true gives 1 and 2.9 is truncated to 2,
    // while 300.5 fails instead of wrapping. An empty array gives an empty vector, not the
    // default. An object, a string such as "AB", or any element that is not a number fails.
    expectConversions<Chars>(c.rpc, prefix + "getVecChar", [&] { return r->getVecChar("k", {}); },
                             {
                                 {{65, 200, true, 2.9}, {'\x41', '\xC8', '\x01', '\x02'}, ""},
                                 {{-56, 321, false}, {'\xC8', '\x41', '\x00'}, ""},
                                 {json::array(), {}, ""},
                                 {json::object(), {}, "[json.exception.type_error.302] type must be array, but is object"},
                                 {"AB", {}, "[json.exception.type_error.302] type must be array, but is string"},
                                 {{1, "a"}, {}, "[json.exception.type_error.302] type must be number, but is string"},
                                 {{300.5}, {}, "[json.exception.out_of_range.406]"},
                             });
}

// Float-vector replies convert element by element, the way a single float does.
TEST(RegisterControlConversion, FloatVector)
{
    ConnectedClient c;
    const auto r = c.client.getRegisterControl();
    // A boolean element counts as 0 or 1, and 0.1 becomes the nearest float. A string element, or
    // a bare number in place of an array, fails with a type error.
    expectConversions<Floats>(c.rpc, prefix + "getVecFloat", [&] { return r->getVecFloat("k", {}); },
                              {
                                  {{1, 0.5, false}, {1.0f, 0.5f, 0.0f}, ""},
                                  {{0.1, true}, {0.1f, 1.0f}, ""},
                                  {json::array(), {}, ""},
                                  {{"1"}, {}, "[json.exception.type_error.302] type must be number, but is string"},
                                  {2, {}, "[json.exception.type_error.302] type must be array, but is number"},
                              });
}

// Text-vector replies, taken from modbusGetSignalNames.
TEST(RegisterControlConversion, TextVector)
{
    ConnectedClient c;
    const auto r = c.client.getRegisterControl();
    // An empty string is kept as an element like any other. A number element, or a bare string in
    // place of an array, fails.
    expectConversions<Texts>(c.rpc, prefix + "modbusGetSignalNames", [&] { return r->modbusGetSignalNames(); },
                             {
                                 {{"a", ""}, {"a", ""}, ""},
                                 {json::array(), {}, ""},
                                 {{"a", 1}, {}, "[json.exception.type_error.302] type must be string, but is number"},
                                 {"a", {}, "[json.exception.type_error.302] type must be array, but is string"},
                             });
}

} // namespace register_control_wire_test
} // namespace wire
