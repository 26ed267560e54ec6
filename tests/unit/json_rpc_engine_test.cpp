/*
 * Tests the JSON-RPC client engine against a scripted connector. ConnectorDouble records the
 * request text the engine sends and returns the first canned frame its reply filter accepts.
 * callWith wraps one call under id "abc" into an Outcome. The cases fix the exact request text and
 * the mapping of each reply shape to a result or to a JsonRpcException code and text. They also
 * cover which replies the filter passes over, and the shape and uniqueness of generated request
 * ids.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "jsonrpc/json_rpc_client.h"
#include "support/failure.h"

using jsonrpccxx::JsonRpcClient;
using jsonrpccxx::JsonRpcException;
using json = nlohmann::json;

namespace {

// Hands the engine canned reply frames and records what it sends.
class ConnectorDouble : public jsonrpccxx::IClientConnector
{
public:
    // An empty filter takes every frame; the first frame the filter accepts becomes the reply, and
    // later frames are never offered.
    std::vector<std::string> frames; // offered to the filter in order
    // Holds the request of the latest Send for exact comparison; it stays empty if the engine
    // never reaches Send.
    std::string sent;

    using IClientConnector::Send;
    std::string Send(const std::string &request, const jsonrpccxx::ReplyFilter &isReply) override
    {
        sent = request;
        for (const auto &f : frames)
            if (!isReply || isReply(f.data(), f.size()))
                return f;
        // When no frame is accepted the reply is empty, which the engine reports as invalid JSON
        // (-32700), as the empty row of ReplyTable shows.
        return {};
    }
};

// Either threw with code and what() text, or returned with result; the fields of the other branch
// stay default.
struct Outcome
{
    bool threw;
    int code;
    std::string text;
    json result;
};

// Only JsonRpcException is turned into an Outcome; library exceptions such as json::type_error
// leave callWith uncaught.
Outcome callWith(std::vector<std::string> frames)
{
    ConnectorDouble connector;
    connector.frames = std::move(frames);
    JsonRpcClient engine(connector);
    try {
        auto reply = engine.call(std::string("abc"), "m", json::object());
        return {false, 0, {}, reply.result};
    } catch (const JsonRpcException &e) {
        return {true, e.code(), e.what(), {}};
    }
}

} // namespace

TEST(JsonRpcEngine, RequestTextIsCompactSortedAndOmitsEmptyParams)
{
    ConnectorDouble connector;
    connector.frames = {R"({"id":"x","jsonrpc":"2.0","result":0})"};
    JsonRpcClient engine(connector);

    // Params come out compact with keys sorted (p1 before p2), and 1.0 keeps its decimal point.
    engine.call(std::string("x"), "Math.poseAdd", json{{"p2", {1.0}}, {"p1", {2.5}}});
    EXPECT_EQ(connector.sent,
              R"({"id":"x","jsonrpc":"2.0","method":"Math.poseAdd","params":{"p1":[2.5],"p2":[1.0]}})");

    // Empty object and empty array params both drop the params key.
    engine.call(std::string("x"), "getRobotNames", json::object());
    EXPECT_EQ(connector.sent, R"({"id":"x","jsonrpc":"2.0","method":"getRobotNames"})");

    engine.call(std::string("x"), "m", json::array());
    EXPECT_EQ(connector.sent, R"({"id":"x","jsonrpc":"2.0","method":"m"})");

    // Method and id texts that need escaping come out as the JSON library writes them.
    engine.call(std::string("q\"b\\c\x01\xc3\xa9"), "a\"b\\c\n\xc3\xa9", json::object());
    EXPECT_EQ(connector.sent, R"({"id":"q\"b\\c\u0001)"
                              "\xc3\xa9"
                              R"(","jsonrpc":"2.0","method":"a\"b\\c\n)"
                              "\xc3\xa9"
                              R"("})");

    // A numeric id is written as a bare number.
    engine.call(7, "m", json{{"s", "grüß"}});
    EXPECT_EQ(connector.sent,
              "{\"id\":7,\"jsonrpc\":\"2.0\",\"method\":\"m\",\"params\":{\"s\":\"gr\xc3\xbc\xc3\x9f\"}}");
}

TEST(JsonRpcEngine, InvalidUtf8FailsBeforeSending)
{
    ConnectorDouble connector;
    JsonRpcClient engine(connector);
    support::expectFailure<json::exception>(
        [&] {
            // "\xff\xfe" is not UTF-8, so serialising the request throws type_error 316 before
            // Send runs; that is why sent must still be empty.
            engine.call(std::string("x"), "m", json{{"s", std::string("\xff\xfe")}});
        },
        316, "[json.exception.type_error.316] ");
    EXPECT_TRUE(connector.sent.empty());
}

TEST(JsonRpcEngine, ReplyTable)
{
    // An error object needs a negative integer code that fits int and a string message. -0 is not
    // negative, -5.5 is not integral, and -2147483649 lies outside int, so all three get this
    // text.
    const std::string invalidError =
        R"(-32603: invalid error response: "code" (negative number) and "message" (string) are required)";
    const std::string noResult =
        R"(-32603: invalid server response: neither "result" nor "error" fields found)";
    struct Row
    {
        std::string reply;
        bool threw;
        int code;
        std::string text; // exact what(), or a prefix ending in '*'
        json result;
    };
    // The rows cover results, well-formed errors with optional data appended as compact JSON, and
    // malformed errors mapped to -32603. They also cover a bare string error, an error of another
    // kind that is ignored in favour of result, replies lacking both result and error, and text
    // that does not parse (-32700).
    const std::vector<Row> rows = {
        {R"({"id":"abc","jsonrpc":"2.0","result":[1,2]})", false, 0, "", json{1, 2}},
        {R"({"id":"abc","result":null})", false, 0, "", nullptr},
        {R"({"id":true,"result":5})", false, 0, "", 5}, // a boolean id reads as 1
        {R"({"id":3.7,"result":5})", false, 0, "", 5},  // a fractional id is cut
        {R"({"error":{"code":-32601,"message":"M"},"id":"abc"})", true, -32601, "-32601: M", {}},
        {R"({"error":{"code":-32601,"message":"M","data":7},"id":"abc"})",
         true,
         -32601,
         "-32601: M, data: 7",
         {}},
        {R"({"error":{"code":-1,"message":"M","data":{"b":[1]}},"id":"abc"})",
         true,
         -1,
         R"(-1: M, data: {"b":[1]})",
         {}},
        {R"({"error":{"code":5,"message":"M"},"id":"abc"})", true, -32603, invalidError, {}},
        {R"({"error":{"code":-5.5,"message":"M"},"id":"abc"})", true, -32603, invalidError, {}},
        // Codes beyond int are invalid too: they must not wrap (to 0, OVRA_OK, for -2^63).
        {R"({"error":{"code":-2147483648,"message":"M"},"id":"abc"})",
         true,
         -2147483647 - 1,
         "-2147483648: M",
         {}},
        {R"({"error":{"code":-2147483649,"message":"M"},"id":"abc"})", true, -32603, invalidError, {}},
        {R"({"error":{"code":-9223372036854775808,"message":"M"},"id":"abc"})",
         true,
         -32603,
         invalidError,
         {}},
        {R"({"error":{"code":-0,"message":"M"},"id":"abc"})", true, -32603, invalidError, {}},
        {R"({"error":{"code":-5},"id":"abc"})", true, -32603, invalidError, {}},
        {R"({"error":{"code":-5,"message":3},"id":"abc"})", true, -32603, invalidError, {}},
        {R"({"error":"T","id":"abc"})", true, -32603, "-32603: T", {}},
        {R"({"error":17,"id":"abc","result":1})", false, 0, "", 1}, // an error of another kind is ignored
        {R"({"id":"abc"})", true, -32603, noResult, {}},
        {R"({"result":1})", true, -32603, noResult, {}},
        {R"([1,2])", true, -32603, noResult, {}},
        {"}", true, -32700, "-32700: invalid JSON response from server: *", {}},
        {"", true, -32700, "-32700: invalid JSON response from server: *", {}},
    };
    for (const auto &row : rows) {
        const auto out = callWith({row.reply});
        SCOPED_TRACE(row.reply);
        EXPECT_EQ(out.threw, row.threw);
        if (row.threw) {
            EXPECT_EQ(out.code, row.code);
            // A trailing '*' makes the text a prefix, because a parse failure's rest is the
            // library's own message.
            if (!row.text.empty() && row.text.back() == '*')
                EXPECT_EQ(out.text.rfind(row.text.substr(0, row.text.size() - 1), 0), 0u) << out.text;
            else
                EXPECT_EQ(out.text, row.text);
        } else {
            EXPECT_EQ(out.result, row.result);
        }
    }
}

TEST(JsonRpcEngine, IdOfAnotherKindFailsWithTheLibraryError)
{
    ConnectorDouble connector;
    connector.frames = {R"({"id":null,"result":1})"};
    JsonRpcClient engine(connector);
    // A null id, or one too large for an integer, escapes as the JSON library's own type_error or
    // out_of_range rather than as a JsonRpcException.
    EXPECT_THROW(engine.call(std::string("abc"), "m", json::object()), json::type_error);
    connector.frames = {R"({"id":1e20,"result":1})"};
    EXPECT_THROW(engine.call(std::string("abc"), "m", json::object()), json::out_of_range);
}

TEST(JsonRpcEngine, RepliesToOtherRequestsAreSkipped)
{
    // A late reply under another id is passed over; replies without a usable id, and text that
    // is not JSON, are taken as ours.
    EXPECT_EQ(callWith({R"({"id":"old","result":1})", R"({"id":"abc","result":2})"}).result, 2);
    // A numeric id other than ours is passed over just like the stale string id.
    EXPECT_EQ(callWith({R"({"id":9,"result":1})", R"({"id":"abc","result":2})"}).result, 2);
    // An error reply with a null id is taken as ours, so its own code -32700 surfaces.
    EXPECT_EQ(callWith({R"({"error":{"code":-32700,"message":"P"},"id":null})"}).code, -32700);
    // The stale reply is skipped and the non-JSON frame is taken, failing with -32700.
    EXPECT_EQ(callWith({R"({"id":"old","result":1})", "not json"}).code, -32700);
}

TEST(RequestId, ShapeAndUniqueness)
{
    std::set<std::string> seen;
    std::vector<std::thread> threads;
    std::mutex mutex;
    // Four threads of 500 ids each call the generator at once; the shared set, guarded by mutex,
    // must end with 2000 distinct ids.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                const auto id = jsonrpccxx::generateRequestId();
                std::lock_guard<std::mutex> lock(mutex);
                seen.insert(id);
            }
        });
    }
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(seen.size(), 2000u);
    for (const auto &id : seen) {
        // Each id is 18 characters: groups of 8, 4 and 4 alphanumerics split by '-' at positions 8
        // and 13. The cast to unsigned char keeps std::isalnum defined for high bytes.
        ASSERT_EQ(id.size(), 18u);
        for (std::size_t i = 0; i < id.size(); ++i) {
            if (i == 8 || i == 13)
                EXPECT_EQ(id[i], '-');
            else
                EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(id[i]))) << id;
        }
    }
}
