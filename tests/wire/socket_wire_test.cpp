#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ovra_sdk/socket.h"
#include "rpc_fixture.h"

using kest::common_interface::Socket;
using wire::ConnectedClient;
using wire::expectFailure;

namespace {

std::vector<wire::Row> socketRows(const std::shared_ptr<Socket> &s)
{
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

} // namespace

TEST(SocketWire, EveryMethodSendsItsRequestAndReadsItsResult)
{
    ConnectedClient c;
    const auto rows = socketRows(c.client.getSocket());
    wire::expectOneRowPerMethod(rows, 12);
    wire::runWireTable(c, "Socket.", rows);
}

TEST(SocketWire, BytesGoOutSigned)
{
    ConnectedClient c;
    const auto s = c.client.getSocket();
    wire::runWireTable(c, "Socket.", {
        {"socketSendByte", R"({"socket_name":"k","value":127})", 0, [s] { s->socketSendByte('\x7F', "k"); }},
        {"socketSendByte", R"({"socket_name":"k","value":-128})", 0, [s] { s->socketSendByte('\x80', "k"); }},
        {"socketSendAllString", R"({"is_check":false,"socket_name":"k","str":[]})", 0, [s] { s->socketSendAllString(false, {}, "k"); }},
    });
}

TEST(SocketWire, NonZeroResultsComeBackAndOnlyFailuresThrow)
{
    ConnectedClient c;
    const auto s = c.client.getSocket();
    c.rpc.once("Socket.socketClose", fake::RpcReply::withResult(2.5));
    EXPECT_EQ(s->socketClose("k"), 2);
    c.rpc.once("Socket.socketClose", fake::RpcReply::withResult(true));
    EXPECT_EQ(s->socketClose("k"), 1);
    c.rpc.once("Socket.socketClose", fake::RpcReply::withResult("0"));
    expectFailure([&] { s->socketClose("k"); },
                  -1, "socketClose-[json.exception.type_error.302] type must be number, but is string");
    expectFailure([&] { s->socketSendString("\xE9", "k"); },
                  -1, "socketSendString-[json.exception.type_error.316] incomplete UTF-8 string; last byte: 0xE9");
}
