/*
 * Runs the system information service through the shared wire tests, then pins how each result
 * type is converted from the reply JSON. The conversion tests queue one reply value per row and
 * check either the converted result or the failure text. Integers wrap to the target width, while
 * floating values must fit. Booleans count as numbers for int but not for the 64-bit time. The
 * last test checks that a client that never connected fails with code -1 and the method name in
 * its message.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "ovra_sdk/system_info.h"
#include "rpc_fixture.h"

namespace wire {
namespace system_info_wire_test {
namespace {

const std::string prefix = "SystemInfo.";
// The maximum shows that the time result keeps all 64 bits.
constexpr auto kMaxU64 = std::numeric_limits<std::uint64_t>::max();

std::vector<Row> everyMethod(ConnectedClient &c)
{
    const auto s = c.client.getSystemInfo();
    return {
        {"getControlSoftwareVersionCode", "", 23001, [s] { EXPECT_EQ(s->getControlSoftwareVersionCode(), 23001); }},
        {"getInterfaceVersionCode", "", 22003, [s] { EXPECT_EQ(s->getInterfaceVersionCode(), 22003); }},
        {"getControlSoftwareBuildDate", "", "2024-05-06", [s] { EXPECT_EQ(s->getControlSoftwareBuildDate(), "2024-05-06"); }},
        {"getControlSoftwareVersionHash", "", "9f3c2e1", [s] { EXPECT_EQ(s->getControlSoftwareVersionHash(), "9f3c2e1"); }},
        {"getControlSystemTime", "", kMaxU64, [s] { EXPECT_EQ(s->getControlSystemTime(), kMaxU64); }},
    };
}

// Error codes outside the JSON-RPC range are not passed on.
std::vector<FailureRow> failures(ConnectedClient &c)
{
    const auto s = c.client.getSystemInfo();
    // One call is shared by every row, so only the reply differs.
    const auto time = [s] { s->getControlSystemTime(); };
    // An error object with a data member, for which the raised text appends ', data: ' and the
    // data as compact JSON.
    const auto busy = RpcReply::withErrorObject({{"code", -32000}, {"message", "busy"}, {"data", {{"retry", 2}}}});
    // A code of -5 keeps its code and message, while a positive code such as 7 is replaced by
    // -32603 with a fixed message.
    return {
        {"getControlSystemTime", "", RpcReply::withError(-5, "M"), time, exactly("-5: M"), -5},
        {"getControlSystemTime", "", busy, time, exactly("-32000: busy, data: {\"retry\":2}"), -32000},
        {"getControlSystemTime", "", RpcReply::withError(7, "M"), time, "-32603: invalid error response", -32603},
    };
}

} // namespace

INSTANTIATE_TEST_SUITE_P(SystemInfo, ServiceWire,
                         ::testing::Values(ServiceTables{prefix, 5, everyMethod, nullptr, failures}));

TEST(SystemInfoConversion, Int)
{
    ConnectedClient c;
    const auto s = c.client.getSystemInfo();
    // Floating values are cut toward zero, so 3.9 gives 3 and -3.9 gives -3. 2147483648 is 2^31
    // and wraps to -2147483648, and 4294967297 is 2^32 + 1 and keeps 1. 1e10 and -2147483649.5 lie
    // outside int and fail instead of wrapping.
    expectConversions<int>(c.rpc, prefix + "getControlSoftwareVersionCode", [&] { return s->getControlSoftwareVersionCode(); },
                           {
                               {3.9, 3, ""},
                               {-3.9, -3, ""},
                               {true, 1, ""},
                               {false, 0, ""},
                               {-2147483648LL, -2147483648, ""},
                               {4294967297LL, 1, ""}, // an integer keeps its low 32 bits
                               {2147483648LL, -2147483648, ""},
                               {"3", 0, "[json.exception.type_error.302] type must be number, but is string"},
                               {nullptr, 0, "[json.exception.type_error.302] type must be number, but is null"},
                               {json::array({1}), 0, "[json.exception.type_error.302] type must be number, but is array"},
                               {1e10, 0, "[json.exception.out_of_range.406]"}, // a floating-point number must fit
                               {-2147483649.5, 0, "[json.exception.out_of_range.406]"},
                           });
}

TEST(SystemInfoConversion, Uint64)
{
    ConnectedClient c;
    const auto s = c.client.getSystemInfo();
    // -1 is an integer and wraps to the maximum, but -1.5 is floating and must fit, so it fails.
    // 1.8e19 is still below about 1.8447e19 and converts exactly. Unlike int, a boolean is
    // rejected here.
    expectConversions<std::uint64_t>(c.rpc, prefix + "getControlSystemTime", [&] { return s->getControlSystemTime(); },
                                     {
                                         {1715000000123ULL, 1715000000123ULL, ""},
                                         {kMaxU64, kMaxU64, ""},
                                         {-1, kMaxU64, ""}, // two's complement bits of a negative integer
                                         {2.9, 2, ""},
                                         {1.8e19, 18000000000000000000ULL, ""},
                                         {true, 0, "[json.exception.type_error.302] type must be number, but is boolean"},
                                         {"1", 0, "[json.exception.type_error.302] type must be number, but is string"},
                                         {-1.5, 0, "[json.exception.out_of_range.406]"},
                                         {1e30, 0, "[json.exception.out_of_range.406]"},
                                     });
}

TEST(SystemInfoConversion, Text)
{
    ConnectedClient c;
    const auto s = c.client.getSystemInfo();
    // An empty string comes back as empty text, not as a failure.
    expectConversions<std::string>(c.rpc, prefix + "getControlSoftwareBuildDate", [&] { return s->getControlSoftwareBuildDate(); },
                                   {
                                       {"", "", ""},
                                       {"2024-05-06 10:00", "2024-05-06 10:00", ""},
                                       {1, "", "[json.exception.type_error.302] type must be string, but is number"},
                                       {nullptr, "", "[json.exception.type_error.302] type must be string, but is null"},
                                   });
}

TEST(SystemInfoWire, AClientThatNeverConnectedFails)
{
    // The recorder takes the client's log output, so the expected failure prints nothing.
    support::LogRecorder quiet;
    kest::ovra_sdk::RpcClient unconnected;
    unconnected.setLogHandler(quiet.handler());
    // The message starts with the method name and a dash, and the code is -1.
    expectFailure([&] { unconnected.getSystemInfo()->getControlSoftwareVersionHash(); },
                  -1, "getControlSoftwareVersionHash-RPC client has not connected");
}

} // namespace system_info_wire_test
} // namespace wire
