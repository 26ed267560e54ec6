/*
 * Supplies tables for the shared ServiceWire suite under the "Serial." prefix. In each row, a
 * method name is paired with the JSON parameters expected on the wire, a result, and a call
 * through the client's Serial object. The third field matches what the row's lambda expects the
 * call to return. everyMethod has one row for each of the ten methods, forms pins down how bytes
 * and text are encoded, and failures lists calls rejected for bad UTF-8 and one that gets an error
 * reply.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovra_sdk/serial.h"
#include "rpc_fixture.h"

namespace wire {
namespace serial_wire_test {
namespace {

const std::string prefix = "Serial.";

std::vector<Row> everyMethod(ConnectedClient &c)
{
    const auto s = c.client.getSerial();
    // Expected JSON keys appear in sorted order; chars are expected as signed numbers, so '\xFF'
    // appears as -1 and '\x80' as -128, and stop bits 1.5f as 1.5.
    return {
        {"serialOpen", R"({"baud":115200,"device":"/dev/ttyS1","even":0,"serial_name":"s1","stop_bits":1.5})", 0, [s] { EXPECT_EQ(s->serialOpen("/dev/ttyS1", 115200, 1.5f, 0, "s1"), 0); }},
        {"serialClose", R"({"serial_name":"s1"})", 0, [s] { EXPECT_EQ(s->serialClose("s1"), 0); }},
        {"serialReadByte", R"({"serial_name":"s1","variable":"v"})", 0, [s] { EXPECT_EQ(s->serialReadByte("v", "s1"), 0); }},
        {"serialReadByteList", R"({"number":-3,"serial_name":"s1","variable":"v"})", -1, [s] { EXPECT_EQ(s->serialReadByteList(-3, "v", "s1"), -1); }},
        {"serialReadString", R"({"interpret_escape":true,"prefix":"","serial_name":"s1","suffix":"\r\n","variable":"v"})", 0, [s] { EXPECT_EQ(s->serialReadString("v", "s1", "", "\r\n", true), 0); }},
        {"serialSendByte", R"({"serial_name":"s1","value":-1})", 0, [s] { EXPECT_EQ(s->serialSendByte('\xFF', "s1"), 0); }},
        {"serialSendInt", R"({"serial_name":"s1","value":-70000})", 0, [s] { EXPECT_EQ(s->serialSendInt(-70000, "s1"), 0); }},
        {"serialSendLine", R"({"serial_name":"s1","str":"G28"})", 0, [s] { EXPECT_EQ(s->serialSendLine("G28", "s1"), 0); }},
        {"serialSendString", R"({"serial_name":"s1","str":"é\""})", 0, [s] { EXPECT_EQ(s->serialSendString("\xC3\xA9\"", "s1"), 0); }},
        {"serialSendAllString", R"({"is_check":false,"serial_name":"s1","str":[0,127,-128]})", 3, [s] { EXPECT_EQ(s->serialSendAllString(false, {'\x00', '\x7F', '\x80'}, "s1"), 3); }},
    };
}

// Bytes go out signed, texts as strings.
std::vector<Row> forms(ConnectedClient &c)
{
    const auto s = c.client.getSerial();
    // 'A' is sent as 65 and '\x7F' as 127, the largest byte that stays positive; an empty list is
    // sent as [].
    return {
        {"serialSendByte", R"({"serial_name":"s","value":65})", 0, [s] { s->serialSendByte('A', "s"); }},
        {"serialSendByte", R"({"serial_name":"s","value":127})", 0, [s] { s->serialSendByte('\x7F', "s"); }},
        {"serialSendAllString", R"({"is_check":true,"serial_name":"s","str":[]})", 0, [s] { s->serialSendAllString(true, {}, "s"); }},
        // a byte that is no UTF-8 text still goes through the byte list
        {"serialSendAllString", R"({"is_check":true,"serial_name":"s","str":[-1]})", 0, [s] { s->serialSendAllString(true, {'\xFF'}, "s"); }},
    };
}

std::vector<FailureRow> failures(ConnectedClient &c)
{
    const auto s = c.client.getSerial();
    // The UTF-8 rows fail while the JSON is built, so nothing is sent; serialClose is sent
    // normally, and the error reply's code -32000 comes back from the call.
    return {
        // Text that is not UTF-8 fails before anything is sent.
        {"serialSendString", kNothingSent, {}, [s] { s->serialSendString("\xFF", "s"); }, "[json.exception.type_error.316] invalid UTF-8 byte at index 0: 0xFF"},
        {"serialSendLine", kNothingSent, {}, [s] { s->serialSendLine("ok", "s\xC3"); }, "[json.exception.type_error.316] incomplete UTF-8 string; last byte: 0xC3"},
        {"serialOpen", kNothingSent, {}, [s] { s->serialOpen("d\x80", 9600, 1, 0, "s"); }, "[json.exception.type_error.316] invalid UTF-8 byte at index 1: 0x80"},
        {"serialClose", R"({"serial_name":"s"})", RpcReply::withError(-32000, "no such port"), [s] { s->serialClose("s"); }, exactly("-32000: no such port"), -32000},
    };
}

} // namespace

// 10 is the number of rows in everyMethod.
INSTANTIATE_TEST_SUITE_P(Serial, ServiceWire,
                         ::testing::Values(ServiceTables{prefix, 10, everyMethod, forms, failures}));

} // namespace serial_wire_test
} // namespace wire
