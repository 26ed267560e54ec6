/*
 * Runs the rob1 trace service through the shared wire tests, covering alarm, popup, textmsg and
 * peek, where peek turns a reply array into RobotMsg values. message is a well-formed trace entry.
 * The failure table copies it with one key removed or replaced, to show which fields peek requires
 * and which types it refuses. expectMessage compares all five fields of a result.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "ovra_sdk/robot_interface.h"
#include "rpc_fixture.h"

using kest::common_interface::RobotMsg;
using kest::common_interface::TraceLevel;

namespace wire {
namespace trace_wire_test {
namespace {

const std::string prefix = "rob1.Trace.";
const json message = {{"level", "WARNING"}, {"timestamp", 1000}, {"code", 30045}, {"source", "safety"}, {"args", {"Running"}}};

void expectMessage(const RobotMsg &msg, TraceLevel level, std::uint64_t timestamp, int code, const std::string &source,
                   const std::vector<std::string> &args)
{
    EXPECT_EQ(msg.level, level);
    EXPECT_EQ(msg.timestamp, timestamp);
    EXPECT_EQ(msg.code, code);
    EXPECT_EQ(msg.source, source);
    EXPECT_EQ(msg.args, args);
}

std::vector<Row> everyMethod(ConnectedClient &c)
{
    const auto t = c.robot->getTrace();
    // Levels go out as their names, and a negative result such as -1 is returned as is.
    return {
        {"alarm", R"({"args":["a","b"],"code":7,"level":"WARNING"})", 0, [t] { EXPECT_EQ(t->alarm(TraceLevel::WARNING, 7, {"a", "b"}), 0); }},
        {"popup", R"({"level":"INFO","mode":1,"msg":"Tool changed","title":"Note"})", 2, [t] { EXPECT_EQ(t->popup(TraceLevel::INFO, "Note", "Tool changed", 1), 2); }},
        {"textmsg", R"({"msg":"hello"})", -1, [t] { EXPECT_EQ(t->textmsg("hello"), -1); }},
        {"peek", R"({"last_time":18446744073709551615,"num":0})", {message, message, {{"level", "DEBUG"}, {"timestamp", 12.9}, {"code", true}, {"source", ""}, {"args", json::array()}, {"extra", 1}}}, [t] {
             // peek takes the count first and the time second, so this sends num 0 and the full
             // 64-bit maximum as last_time.
             const auto messages = t->peek(0, std::numeric_limits<std::uint64_t>::max());
             ASSERT_EQ(messages.size(), 3u);
             expectMessage(messages[0], TraceLevel::WARNING, 1000, 30045, "safety", {"Running"});
             // The second entry equals the first. The third shows the timestamp 12.9 cut to 12, a
             // code of true read as 1, and the extra key ignored.
             expectMessage(messages[2], TraceLevel::DEBUG, 12, 1, "", {});
         }},
    };
}

std::vector<Row> forms(ConnectedClient &c)
{
    const auto t = c.robot->getTrace();
    // Negative codes and modes go out unchanged. peek sends num 2^64 - 1 and last_time 2^63 =
    // 9223372036854775808, and an empty reply array gives an empty result.
    return {
        // A level outside the table goes out as its first text; empty texts and lists stay empty.
        {"alarm", R"({"args":[],"code":-1,"level":"FATAL"})", 0, [=] { t->alarm(static_cast<TraceLevel>(9), -1, {}); }},
        {"popup", R"({"level":"DEBUG","mode":-3,"msg":"","title":""})", 0, [=] { t->popup(TraceLevel::DEBUG, "", "", -3); }},
        {"textmsg", R"({"msg":""})", 0, [=] { t->textmsg(""); }},
        {"peek", R"({"last_time":9223372036854775808,"num":18446744073709551615})", json::array(),
         [=] { EXPECT_TRUE(t->peek(std::numeric_limits<std::uint64_t>::max(), std::uint64_t(1) << 63).empty()); }},
        // An unknown level text or a level that is no text reads as FATAL.
        {"peek", R"({"last_time":0,"num":2})", {{{"level", "CRITICAL"}, {"timestamp", 1}, {"code", 2}, {"source", "s"}, {"args", json::array()}}, {{"level", 2}, {"timestamp", 1}, {"code", 2}, {"source", "s"}, {"args", json::array()}}}, [=] {
             const auto messages = t->peek(2, 0);
             ASSERT_EQ(messages.size(), 2u);
             EXPECT_EQ(messages[0].level, TraceLevel::FATAL);
             EXPECT_EQ(messages[1].level, TraceLevel::FATAL);
         }},
    };
}

std::vector<FailureRow> failures(ConnectedClient &c)
{
    const auto t = c.robot->getTrace();
    // Every peek failure row sends num 1 and last_time 0.
    const std::string params = R"({"last_time":0,"num":1})";
    // Copies message without one key, so each row breaks a single field of an otherwise valid
    // entry.
    auto without = [](const char *key) {
        json m = message;
        m.erase(key);
        return m;
    };
    // Copies message with one field replaced by a value of the wrong type or range.
    auto withValue = [](const char *key, json value) {
        json m = message;
        m[key] = std::move(value);
        return m;
    };
    const auto peek = [=] { t->peek(1, 0); };
    // One bad entry fails the whole call even when earlier entries are valid. A boolean timestamp
    // is refused, though a boolean code is accepted in the everyMethod row. 3e9 exceeds int, so
    // the code fails to convert, and an entry that is not an object fails with type_error 304.
    return {
        {"peek", params, RpcReply::withResult(json::object()), peek, "[json.exception.type_error.302] type must be array, but is object"},
        {"peek", params, RpcReply::withResult({message, without("source")}), peek, "[json.exception.out_of_range.403] key 'source' not found"},
        {"peek", params, RpcReply::withResult(json::array({without("args")})), peek, "[json.exception.out_of_range.403] key 'args' not found"},
        {"peek", params, RpcReply::withResult(json::array({withValue("timestamp", true)})), peek, "[json.exception.type_error.302] type must be number, but is boolean"},
        {"peek", params, RpcReply::withResult(json::array({withValue("timestamp", 1e30)})), peek, "[json.exception.out_of_range.406]"},
        {"peek", params, RpcReply::withResult(json::array({withValue("code", 3e9)})), peek, "[json.exception.out_of_range.406]"},
        {"peek", params, RpcReply::withResult(json::array({withValue("args", {"a", 1})})), peek, "[json.exception.type_error.302] type must be string, but is number"},
        {"peek", params, RpcReply::withResult({1}), peek, "[json.exception.type_error.304]"},
        {"alarm", R"({"args":[],"code":0,"level":"INFO"})", RpcReply::withResult("0"), [=] { t->alarm(TraceLevel::INFO, 0, {}); }, "[json.exception.type_error.302] type must be number, but is string"},
        {"textmsg", R"({"msg":"x"})", RpcReply::withError(-32602, "Invalid params"), [=] { t->textmsg("x"); }, exactly("-32602: Invalid params"), -32602},
    };
}

} // namespace

// 4 is the method count, while the forms and failures rows may repeat a method.
INSTANTIATE_TEST_SUITE_P(Trace, ServiceWire,
                         ::testing::Values(ServiceTables{prefix, 4, everyMethod, forms, failures}));

} // namespace trace_wire_test
} // namespace wire
