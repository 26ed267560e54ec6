/*
 * Instantiates the shared service wire tests for the socket service, using three tables built
 * against one connected client. Each everyMethod row names a method, the params text it must send,
 * the result the fake server returns and a call that checks what the method gives back. The suite
 * requires exactly one such row per method. The forms rows cover edge values of the same methods,
 * and the failure rows pair a reply or a bad argument with the error the call must raise.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovra_sdk/socket.h"
#include "rpc_fixture.h"

namespace wire {
namespace socket_wire_test {
namespace {

const std::string prefix = "Socket.";

std::vector<Row> everyMethod(ConnectedClient &c)
{
    const auto s = c.client.getSocket();
    // Each params text lists its keys in sorted order and is matched byte for byte. The port 70000
    // goes out unchanged, a negative result such as -2 is returned as is, and '\xFF' goes out as
    // -1. In socketSendAllString, 0xE9 is 233, which as a signed byte is 233 - 256 = -23.
    return {
        {"socketOpen", R"({"address":"192.168.1.20","port":70000,"socket_name":"k"})", 0, [s] { EXPECT_EQ(s->socketOpen("192.168.1.20", 70000, "k"), 0); }},
        {"socketClose", R"({"socket_name":"k"})", 0, [s] { EXPECT_EQ(s->socketClose("k"), 0); }},
        {"socketReadAsciiFloat", R"({"number":6,"socket_name":"k","variable":"v"})", 0, [s] { EXPECT_EQ(s->socketReadAsciiFloat(6, "v", "k"), 0); }},
        {"socketReadBinaryInteger", R"({"number":2,"socket_name":"k","variable":"v"})", 0, [s] { EXPECT_EQ(s->socketReadBinaryInteger(2, "v", "k"), 0); }},
        {"socketReadByteList", R"({"number":0,"socket_name":"k","variable":"v"})", -2, [s] { EXPECT_EQ(s->socketReadByteList(0, "v", "k"), -2); }},
        {"socketReadString", R"({"interpret_escape":false,"prefix":"<","socket_name":"k","suffix":"","variable":"v"})", 0, [s] { EXPECT_EQ(s->socketReadString("v", "k", "<", "", false), 0); }},
        {"socketReadAllString", R"({"socket_name":"k","variable":"v"})", 0, [s] { EXPECT_EQ(s->socketReadAllString("v", "k"), 0); }},
        {"socketSendByte", R"({"socket_name":"k","value":-1})", 0, [s] { EXPECT_EQ(s->socketSendByte('\xFF', "k"), 0); }},
        {"socketSendInt", R"({"socket_name":"k","value":2147483647})", 0, [s] { EXPECT_EQ(s->socketSendInt(2147483647, "k"), 0); }},
        {"socketSendLine", R"({"socket_name":"k","str":"hello"})", 0, [s] { EXPECT_EQ(s->socketSendLine("hello", "k"), 0); }},
        {"socketSendString", R"({"socket_name":"k","str":""})", 0, [s] { EXPECT_EQ(s->socketSendString("", "k"), 0); }},
        {"socketSendAllString", R"({"is_check":true,"socket_name":"k","str":[65,66,-23]})", 3, [s] { EXPECT_EQ(s->socketSendAllString(true, {'A', 'B', '\xE9'}, "k"), 3); }},
    };
}

// Bytes go out signed; results other than zero come back and only failures throw.
std::vector<Row> forms(ConnectedClient &c)
{
    const auto s = c.client.getSocket();
    // A floating result is cut toward zero, so 2.5 reads as 2, and a boolean true reads as 1. An
    // empty byte list goes out as [].
    return {
        {"socketSendByte", R"({"socket_name":"k","value":127})", 0, [s] { s->socketSendByte('\x7F', "k"); }},
        {"socketSendByte", R"({"socket_name":"k","value":-128})", 0, [s] { s->socketSendByte('\x80', "k"); }},
        {"socketSendAllString", R"({"is_check":false,"socket_name":"k","str":[]})", 0, [s] { s->socketSendAllString(false, {}, "k"); }},
        {"socketClose", R"({"socket_name":"k"})", 2.5, [s] { EXPECT_EQ(s->socketClose("k"), 2); }},
        {"socketClose", R"({"socket_name":"k"})", true, [s] { EXPECT_EQ(s->socketClose("k"), 1); }},
    };
}

std::vector<FailureRow> failures(ConnectedClient &c)
{
    const auto s = c.client.getSocket();
    // A string result fails in the JSON conversion, and text that is not valid UTF-8 fails before
    // any request is sent. A server error keeps its code and message in the raised failure.
    return {
        {"socketClose", R"({"socket_name":"k"})", RpcReply::withResult("0"), [s] { s->socketClose("k"); }, "[json.exception.type_error.302] type must be number, but is string"},
        {"socketSendString", kNothingSent, {}, [s] { s->socketSendString("\xE9", "k"); }, "[json.exception.type_error.316] incomplete UTF-8 string; last byte: 0xE9"},
        {"socketOpen", R"({"address":"10.0.0.9","port":1,"socket_name":"k"})", RpcReply::withError(-32000, "unreachable"), [s] { s->socketOpen("10.0.0.9", 1, "k"); }, exactly("-32000: unreachable"), -32000},
    };
}

} // namespace

// The 12 is the method count, which everyMethod must match with one row each.
INSTANTIATE_TEST_SUITE_P(Socket, ServiceWire,
                         ::testing::Values(ServiceTables{prefix, 12, everyMethod, forms, failures}));

} // namespace socket_wire_test
} // namespace wire
