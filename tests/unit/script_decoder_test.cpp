/*
 * Tests for decodeScriptEvent, which parses one JSON event text and calls the matching handler
 * from ScriptEventHandlers, returning 0. On failure it returns -1 after writing one warning
 * through the given log handler. The Decoder helper records every handler call as a string and
 * captures log records, so each case checks the return value, the calls and the log together. The
 * cases cover value text per variable type, handler choice per event, restoring a lost opening,
 * and failures from bad JSON or throwing handlers.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "script/script_events.h"
#include "support/log_recorder.h"

using kest::ovra_sdk::decodeScriptEvent;
using kest::ovra_sdk::ScriptEventHandlers;

namespace {

// The decoder stamps its failure record with the site it is given, and the failure tests compare
// level, file and line against these values.
constexpr kest::LogSite kWarning{2, "connector_script_tcp", 395};

// Handlers that write down each call as "update(name|value)", "error(data)", "error2(data|traceback)".
struct Decoder
{
    std::vector<std::string> calls;
    support::LogRecorder log;

    // A false flag leaves that handler empty, so tests can check the fallback from error2 to error
    // and that an event with no handler is skipped.
    ScriptEventHandlers handlers(bool update = true, bool error = true, bool error2 = true)
    {
        ScriptEventHandlers h;
        if (update)
            h.update = [this](const std::string &n, const std::string &v) {
                calls.push_back("update(" + n + "|" + v + ")");
            };
        if (error)
            h.error = [this](const std::string &d) { calls.push_back("error(" + d + ")"); };
        if (error2)
            h.error2 = [this](const std::string &d, const std::string &t) {
                calls.push_back("error2(" + d + "|" + t + ")");
            };
        return h;
    }

    int decode(const std::string &text, const ScriptEventHandlers &h)
    {
        return decodeScriptEvent(text, h, log.handler(), kWarning);
    }
};

std::string update(const std::string &type, const std::string &value)
{
    // The value is spliced in unquoted, so callers pass raw JSON such as "[1]" or "\"hi\"".
    return R"({"event":"updateVariable","name":"x","type":")" + type + R"(","value":)" + value + "}";
}

TEST(ScriptEventDecoder, ValueTextOfEveryType)
{
    // Number arrays in a table become a brace list of six significant digits, so 0.1234567 reads
    // 0.123457 and 1234567 reads 1.23457e+06. Other arrays stay compact JSON, and a table object
    // yields its "name". nil always reads nil, and strings are unescaped. Number, function,
    // userdata and thread values come out as JSON text, so a missing value reads null. An unknown
    // or missing type yields nothing.
    const struct
    {
        std::string text;
        std::string value;
    } cases[] = {
        {update("table", "[1, 2.5]"), "{1, 2.5}"},
        {update("table", "[]"), "{}"},
        {update("table", "[3.0, 1e20, 0.1234567, -4, 100000, 1234567]"),
         "{3, 1e+20, 0.123457, -4, 100000, 1.23457e+06}"},
        {update("table", "[1, true]"), "[1,true]"},
        {update("table", R"([1, "a", null])"), R"([1,"a",null])"},
        {update("table", R"({"name":"tbl","other":1})"), "tbl"},
        {update("table", R"({"other":1})"), ""},
        {update("table", R"("text")"), ""},
        {update("table", "7"), ""},
        {update("nil", "5"), "nil"},
        {update("nil", "null"), "nil"},
        {update("boolean", "true"), "true"},
        {update("boolean", "false"), "false"},
        {update("number", "3"), "3"},
        {update("number", "2.5"), "2.5"},
        {update("string", R"("hi")"), "hi"},
        {update("string", R"("a\"b\n")"), "a\"b\n"},
        {update("function", R"("f")"), R"("f")"},
        {update("userdata", R"({"p":1})"), R"({"p":1})"},
        {update("thread", "null"), "null"},
        {update("vector", "[1]"), ""},
        {R"({"event":"updateVariable","name":"x","value":1})", ""},           // "type" missing
        {R"({"event":"updateVariable","name":"x","type":5,"value":1})", ""},  // "type" not a text
        {R"({"event":"updateVariable","name":"x","type":"number"})", "null"}, // "value" missing
    };
    for (const auto &c : cases) {
        Decoder d;
        // The trailing "\r\n\r\n" after the object is accepted, unlike a terminator with no object
        // before it in the failure cases.
        EXPECT_EQ(d.decode(c.text + "\r\n\r\n", d.handlers()), 0) << c.text;
        EXPECT_EQ(d.calls, std::vector<std::string>{"update(x|" + c.value + ")"}) << c.text;
        EXPECT_TRUE(d.log.records().empty()) << c.text;
    }
}

TEST(ScriptEventDecoder, HandlersByEvent)
{
    const std::string error = R"({"event":"error","data":"boom"})";
    const std::string traced = R"({"event":"error","data":{"code":3},"traceback":"at line 2"})";
    // error2 wins when set and gets data and traceback as JSON text, with an empty traceback when
    // absent; otherwise error gets the data, and missing data reads null. A text starting with a
    // quote gets a brace in front, and one starting with neither gets "{\"". Missing handlers and
    // other, non-text or absent events are skipped with status 0 and no warning.
    const struct
    {
        const char *what;
        std::string text;
        bool update, error, error2;
        std::vector<std::string> calls;
    } cases[] = {
        {"error2 wins over error", error, true, true, true, {R"(error2("boom"|))"}},
        {"error alone", error, true, true, false, {R"(error("boom"))"}},
        {"traceback as JSON text", traced, true, true, true, {R"(error2({"code":3}|"at line 2"))"}},
        {"error without data", R"({"event":"error"})", false, true, false, {"error(null)"}},
        {"error2 without data", R"({"event":"error"})", false, false, true, {"error2(null|)"}},
        {"error with no error handler", error, true, false, false, {}},
        {"update with no update handler", update("number", "1"), false, true, true, {}},
        {"other event", R"({"event":"other","data":1})", true, true, true, {}},
        {"event not a text", R"({"event":5})", true, true, true, {}},
        {"no event", R"({"name":"x"})", true, true, true, {}},
        {"opening quote: the brace is restored",
         R"("event":"error","data":1})",
         true,
         true,
         false,
         {"error(1)"}},
        {"opening lost entirely", R"(event":"error","data":2})", true, true, false, {"error(2)"}},
    };
    for (const auto &c : cases) {
        Decoder d;
        EXPECT_EQ(d.decode(c.text, d.handlers(c.update, c.error, c.error2)), 0) << c.what;
        EXPECT_EQ(d.calls, c.calls) << c.what;
        EXPECT_TRUE(d.log.records().empty()) << c.what;
    }
}

TEST(ScriptEventDecoder, FailuresAreWarningsAndCallNothing)
{
    // Each failure returns -1, calls no handler and logs one record holding the restored text and
    // the exception message. The restored column shows that neither a leading space nor "{ "
    // counts as an opening, so "{\"" is put in front.
    const struct
    {
        const char *what;
        std::string text;
        std::string restored;
        std::string reasonPrefix;
    } cases[] = {
        {"name missing", R"({"event":"updateVariable","type":"number","value":1})",
         R"({"event":"updateVariable","type":"number","value":1})", "[json.exception.type_error.302]"},
        {"name not a text", R"({"event":"updateVariable","name":1,"type":"number","value":1})",
         R"({"event":"updateVariable","name":1,"type":"number","value":1})",
         "[json.exception.type_error.302]"},
        {"string type with a number", update("string", "5"), update("string", "5"),
         "[json.exception.type_error.302]"},
        {"table name not a text", update("table", R"({"name":3})"), update("table", R"({"name":3})"),
         "[json.exception.type_error.302]"},
        {"white space ahead", " " + update("number", "1"), "{\" " + update("number", "1"),
         "[json.exception.parse_error.101]"},
        {"white space after the brace", R"({ "event":"error"})", R"({"{ "event":"error"})",
         "[json.exception.parse_error.101]"},
        {"something after the object", R"({"event":"error"}x)", R"({"event":"error"}x)",
         "[json.exception.parse_error.101]"},
        {"empty", "", "{\"", "[json.exception.parse_error.101]"},
        {"terminator alone", "\r\n\r\n", "{\"\r\n\r\n", "[json.exception.parse_error.101]"},
    };
    for (const auto &c : cases) {
        Decoder d;
        EXPECT_EQ(d.decode(c.text, d.handlers()), -1) << c.what;
        EXPECT_TRUE(d.calls.empty()) << c.what;
        const auto records = d.log.records();
        ASSERT_EQ(records.size(), 1u) << c.what;
        const auto &r = records[0];
        EXPECT_EQ(r.level, 2);
        EXPECT_EQ(r.file, "connector_script_tcp");
        EXPECT_EQ(r.line, 395);
        const std::string head = "Parse json string |" + c.restored + "| FAILED:";
        // Only the head and the error code prefix are compared, so the rest of the exception
        // message is not pinned.
        EXPECT_EQ(r.message.substr(0, head.size() + c.reasonPrefix.size()), head + c.reasonPrefix) << c.what;
    }
}

TEST(ScriptEventDecoder, ThrowingHandlersAreContained)
{
    struct Silent : std::exception
    {
        // An empty what() makes the decoder fall back to "Unknown exception", the same text as for
        // a thrown int.
        const char *what() const noexcept override { return ""; }
    };
    const std::string text = update("number", "1");
    const struct
    {
        const char *what;
        std::function<void()> fail;
        std::string reason;
    } cases[] = {
        {"standard exception", [] { throw std::runtime_error("handler broke"); }, "handler broke"},
        {"standard exception without a message", [] { throw Silent(); }, "Unknown exception"},
        {"not a standard exception", [] { throw 42; }, "Unknown exception"},
    };
    for (const auto &c : cases) {
        Decoder d;
        ScriptEventHandlers h;
        h.update = [&](const std::string &, const std::string &) { c.fail(); };
        EXPECT_EQ(d.decode(text, h), -1) << c.what;
        const auto records = d.log.records();
        ASSERT_EQ(records.size(), 1u) << c.what;
        EXPECT_EQ(records[0].message, "Parse json string |" + text + "| FAILED:" + c.reason) << c.what;
    }

    // A failing update handler leaves nothing else called; the next event is decoded as usual.
    Decoder d;
    auto h = d.handlers();
    h.update = [](const std::string &, const std::string &) { throw std::runtime_error("x"); };
    // Only the handler for the decoded event runs, so the throwing update handler is never
    // reached, and error2 gets "1" with an empty traceback.
    EXPECT_EQ(d.decode(R"({"event":"error","data":1})", h), 0);
    EXPECT_EQ(d.calls, std::vector<std::string>{"error2(1|)"});
}

} // namespace
