// Regression tests of the faults found by fuzzing and fault injection (see fuzz/README.md): each
// input here once crashed the process or produced a wrong result.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "foundation/json_text.h"
#include "jsonrpc/json_rpc_client.h"
#include "rtde/rtde_core.h"
#include "rtde/topic_registry.h"
#include "script/script_events.h"

using json = nlohmann::json;

namespace {

// Arrays nested `depth` deep around `inner`: far beyond what a recursive copy or dump survives on
// any thread's stack when depth is large.
std::string nested(std::size_t depth, const std::string &inner = "")
{
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

constexpr std::size_t kHostile = 1000000;
const std::string kParseErrorPrefix = "[json.exception.parse_error.101] parse error at byte ";

// Hands every frame of one read to the filter and returns the last accepted one, as the socket
// connector's read loop does with the frames a single recv() brought.
class OneReadConnector : public jsonrpccxx::IClientConnector
{
public:
    explicit OneReadConnector(std::vector<std::string> frames) : frames_(std::move(frames)) {}
    using IClientConnector::Send;
    std::string Send(const std::string &, const jsonrpccxx::ReplyFilter &isReply) override
    {
        std::string reply;
        for (const auto &frame : frames_)
            if (!isReply || isReply(frame.data(), frame.size()))
                reply = frame;
        return reply;
    }

private:
    std::vector<std::string> frames_;
};

std::string replyText(const std::string &id, const std::string &result)
{
    return R"({"id":")" + id + R"(","jsonrpc":"2.0","result":)" + result + "}";
}

} // namespace

TEST(FuzzRegression, NestingDepthScanSkipsStringsAndCountsBytesFromOne)
{
    struct Case
    {
        const char *name;
        std::string text;
        std::size_t limit;
        std::size_t tooDeepAt;
    };
    const Case cases[] = {
        {"within", "[[{}]]", 3, 0},
        {"at the limit", "[[[]]]", 3, 0},
        {"one beyond", "[[[[]]]]", 3, 4},
        {"objects count", R"({"a":{"b":{"c":{}}}})", 3, 16},
        {"siblings do not add up", "[[],[],[]]", 2, 0},
        {"brackets in strings", R"(["[[[[", "{{{{"])", 1, 0},
        {"escaped quote keeps the string open", R"(["\"[[[["])", 1, 0},
        {"escaped backslash closes it", R"(["\\", [[]]])", 2, 9},
        {"stray closers do not go negative", "]]]][[", 1, 6},
        {"not JSON at all", "abc", 0, 0},
        {"empty", "", 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kest::jsonTooDeepAt(c.text.data(), c.text.data() + c.text.size(), c.limit), c.tooDeepAt);
    }
}

// A reply nested a million levels deep (in "error.data", "result" or anywhere) would overflow the
// stack when the engine copies and dumps the error's data: it is refused as invalid JSON; one at
// the limit of 512 levels still reads.
TEST(FuzzRegression, DeeplyNestedRpcRepliesAreRefused)
{
    const std::string id = R"("id":"abc","jsonrpc":"2.0")";
    struct Case
    {
        const char *name;
        std::string reply;
        int code; // 0: the call returns
    };
    const Case cases[] = {
        {"error data", R"({"error":{"code":-1,"message":"m","data":)" + nested(kHostile) + "}," + id + "}",
         -32700},
        {"result", "{" + id + R"(,"result":)" + nested(kHostile) + "}", -32700},
        {"bare array", nested(kHostile), -32700},
        {"result at the limit", "{" + id + R"(,"result":)" + nested(511) + "}", 0},
        {"error data at the limit",
         R"({"error":{"code":-1,"message":"m","data":)" + nested(510) + "}," + id + "}", -1},
        {"one level beyond", "{" + id + R"(,"result":)" + nested(512) + "}", -32700},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OneReadConnector connector({c.reply});
        jsonrpccxx::JsonRpcClient engine(connector);
        try {
            const auto reply = engine.call(std::string("abc"), "m", json::object());
            EXPECT_EQ(c.code, 0);
            EXPECT_TRUE(reply.result.is_array());
        } catch (const jsonrpccxx::JsonRpcException &e) {
            EXPECT_EQ(e.code(), c.code) << e.what();
            if (c.code == -32700) {
                EXPECT_EQ(std::string(e.what()).rfind(
                              "-32700: invalid JSON response from server: " + kParseErrorPrefix, 0),
                          0u)
                    << e.what();
            }
        }
    }
}

// A foreign reply that arrives in the same read behind ours is refused and never replaces ours:
// its result is not returned for our request.
TEST(FuzzRegression, RefusedFramesBehindTheReplyDoNotReplaceIt)
{
    const std::string ours = "ours-0000-0000-01";
    const std::string late = "late-0000-0000-00";
    struct Case
    {
        const char *name;
        std::vector<std::string> frames;
        int result;
    };
    const Case cases[] = {
        {"foreign reply behind ours", {replyText(ours, "1"), replyText(late, "2")}, 1},
        {"foreign replies around ours",
         {replyText(late, "2"), replyText(ours, "1"), replyText(late, "4")},
         1},
        {"two of ours: the last one", {replyText(ours, "1"), replyText(late, "2"), replyText(ours, "3")}, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OneReadConnector connector(c.frames);
        jsonrpccxx::JsonRpcClient engine(connector);
        const auto reply = engine.call(ours, "m", json::object());
        EXPECT_EQ(reply.result, c.result);
        EXPECT_EQ(std::get<std::string>(reply.id), ours);
    }
}

// A script event or a greeting nested deeper than the stack allows would crash the polling thread
// (dumping an error's data) or the connecting thread (copying a greeting member): both are refused.
TEST(FuzzRegression, DeeplyNestedScriptEventsAndGreetingsAreRefused)
{
    struct Case
    {
        const char *name;
        std::string data;
        bool decoded;
    };
    const Case events[] = {
        {"hostile", nested(kHostile), false},
        {"at the limit", nested(511, "1"), true},
        {"one beyond", nested(512, "1"), false},
    };
    for (const auto &c : events) {
        SCOPED_TRACE(c.name);
        std::string logged;
        const kest::LogHandler log = [&logged](int, const char *, int, const std::string &text) {
            logged = text;
        };
        std::string reported;
        kest::ovra_sdk::ScriptEventHandlers handlers;
        handlers.error = [&reported](const std::string &data) { reported = data; };
        const int result = kest::ovra_sdk::decodeScriptEvent(R"({"event":"error","data":)" + c.data + "}",
                                                             handlers, log, kest::LogSite{2, "script", 1});
        EXPECT_EQ(result, c.decoded ? 0 : -1);
        EXPECT_EQ(reported, c.decoded ? c.data : "");
        if (!c.decoded) {
            EXPECT_NE(logged.find(kParseErrorPrefix), std::string::npos) << logged.substr(0, 200);
        }
    }

    const Case greetings[] = {
        {"hostile protocol", nested(kHostile), false},
        {"protocol one beyond", nested(512), false},
    };
    for (const auto &c : greetings) {
        SCOPED_TRACE(c.name);
        kest::ovra_sdk::rtde::TopicRegistry registry(false);
        const std::string greeting = R"({"protocol":)" + c.data + R"(,"version":1,"input":{},"output":{}})";
        try {
            kest::ovra_sdk::rtde::applyGreeting(greeting, registry);
            ADD_FAILURE() << "accepted";
        } catch (const json::parse_error &e) {
            EXPECT_EQ(std::string(e.what()).rfind(kParseErrorPrefix, 0), 0u) << e.what();
        }
    }
}
