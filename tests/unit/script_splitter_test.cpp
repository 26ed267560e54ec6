/*
 * Checks how ScriptEventSplitter cuts a byte stream into texts handed to a callback. Each test
 * feeds chunks through feed, collects what comes out, and compares it with texts built from the
 * terminator T and the sample events A and B, often also checking pendingSize. A text is handed on
 * only once a terminator completes. Events joined by nothing but white space are cut between the
 * closing brace of one and the opening brace of the next, outside strings. Bytes waiting after the
 * last terminator are bounded by the cap given at construction, and clear drops them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/script_events.h"

using kest::ovra_sdk::ScriptEventSplitter;

namespace {

const std::string T = "\r\n\r\n";
// A and B hold no white space of their own, so every cut in a stream built from them comes from
// what a test puts between them.
const std::string A = R"({"event":"updateVariable","name":"a","type":"number","value":1})";
const std::string B = R"({"event":"error","data":"b"})";

struct Run
{
    std::vector<std::vector<std::string>> perFeed; // texts handed on by each feed
    // Bytes the splitter still holds after the last chunk, that is, the text after the last
    // complete terminator.
    std::size_t pending = 0;
};

// One splitter sees every chunk in order, so text carries across feeds. Each feed's texts get
// their own entry, even when empty, so a case also fixes which feed hands a text on. The default
// cap of 1 << 20 bytes keeps every feed here returning true.
Run feedAll(const std::vector<std::string> &chunks, std::size_t cap = 1 << 20)
{
    ScriptEventSplitter splitter(cap);
    Run run;
    for (const auto &chunk : chunks) {
        std::vector<std::string> texts;
        EXPECT_TRUE(splitter.feed(chunk.data(), chunk.size(),
                                  [&](std::string text) { texts.push_back(std::move(text)); }));
        run.perFeed.push_back(texts);
    }
    run.pending = splitter.pendingSize();
    return run;
}

using Texts = std::vector<std::string>;

TEST(ScriptEventSplitter, CutsJoinedAndSplitEvents)
{
    const struct
    {
        const char *what;
        std::vector<std::string> chunks;
        std::vector<Texts> perFeed;
        std::size_t pending;
    } cases[] = {
        {"one event", {A + T}, {{A + T}}, 0},
        {"two joined: the first ends with its brace, the last keeps its terminator",
         {A + T + B + T},
         {{A, B + T}},
         0},
        {"three joined", {A + T + B + T + A + T}, {{A, B, A + T}}, 0},
        {"joined by white space alone", {A + " \n" + B + T}, {{A, B + T}}, 0},
        {"split inside the object", {A.substr(0, 7), A.substr(7) + T}, {{}, {A + T}}, 0},
        {"terminator split after CR LF: handed on once it is complete",
         {A + "\r\n", "\r\n"},
         {{}, {A + T}},
         0},
        {"terminator split after CR", {A + "\r", "\n\r\n"}, {{}, {A + T}}, 0},
        {"terminator split before its last byte", {A + "\r\n\r", "\n"}, {{}, {A + T}}, 0},
        {"an event and the start of the next",
         {A + T + B.substr(0, 5), B.substr(5) + T},
         {{A + T}, {B + T}},
         0},
        {"nothing complete yet", {A}, {{}}, A.size()},
        {"text after the last terminator waits", {A + T + B}, {{A + T}}, B.size()},
    };
    // For example, A + T + B + T gives {{A, B + T}}: the terminator between the braces is dropped
    // from A, and B keeps the last one because nothing follows it.
    for (const auto &c : cases) {
        const auto run = feedAll(c.chunks);
        EXPECT_EQ(run.perFeed, c.perFeed) << c.what;
        EXPECT_EQ(run.pending, c.pending) << c.what;
    }
}

// Fed byte by byte, A is handed on the moment its terminator completes, before B's brace arrives,
// so it keeps T. Fed whole, the same stream gives A without it.
TEST(ScriptEventSplitter, ByteByByteGivesTheSameEvents)
{
    const std::string stream = A + T + B + T;
    ScriptEventSplitter splitter(1 << 20);
    Texts texts;
    for (char c : stream)
        splitter.feed(&c, 1, [&](std::string text) { texts.push_back(std::move(text)); });
    EXPECT_EQ(texts, (Texts{A + T, B + T}));
}

TEST(ScriptEventSplitter, CutsOnlyBetweenBraces)
{
    const std::string braces = R"({"event":"error","data":"a} {b"})";
    // The backslash escapes the first inner quote, and the doubled backslash escapes only itself,
    // so the quote after it closes the string; the only cut falls after the final brace.
    const std::string escaped = R"({"event":"error","data":"q\"} {\\"})";
    const std::string open = R"({"event":"error","data":"open)";
    // Once the line end closes this open string, the '}' just before it still counts as the brace
    // ahead of the white space, so the case below is cut before A.
    const std::string openAfterBrace = R"({"event":"error","data":"x})";
    const struct
    {
        const char *what;
        std::string stream;
        Texts texts;
    } cases[] = {
        {"brace, space, brace inside a string", braces + T, {braces + T}},
        {"escaped quotes do not end the string", escaped + T + A + T, {escaped, A + T}},
        {"any white space between the braces", A + "\t\v\f \n" + B + T, {A, B + T}},
        {"two terminators between the braces", A + T + T + B + T, {A, B + T}},
        {"no white space between the braces", A + B + T, {A + B + T}},
        {"white space ahead of an event stays", "\r\n" + A + T, {"\r\n" + A + T}},
        {"text that is no event keeps the event after it", "garbage" + T + A + T, {"garbage" + T + A + T}},
        {"text that is no event after an event stays with it", A + T + "[1]" + T, {A + T + "[1]" + T}},
        {"an event without its closing brace keeps the next",
         R"({"a":1)" + T + A + T,
         {R"({"a":1)" + T + A + T}},
        // No valid string holds a line end: the string ends there, and the rule applies outside it.
        {"a string left open keeps the next event", open + T + A + T, {open + T + A + T}},
        {"a string left open after a brace", openAfterBrace + T + A + T, {openAfterBrace, A + T}},
        {"a terminator alone is handed on", T, {T}},
        {"terminators alone are one text", T + T, {T + T}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(feedAll({c.stream}).perFeed, std::vector<Texts>{c.texts}) << c.what;
}

TEST(ScriptEventSplitter, CapBoundsTheTextWithoutTerminator)
{
    // Ten bytes wait under the cap of 16. Ten more make 20 waiting, over the cap, so feed returns
    // false and the splitter drops all of them.
    ScriptEventSplitter splitter(16);
    Texts texts;
    const auto add = [&](const std::string &bytes) {
        return splitter.feed(bytes.data(), bytes.size(),
                             [&](std::string text) { texts.push_back(std::move(text)); });
    };
    EXPECT_TRUE(add("0123456789"));
    EXPECT_FALSE(add("0123456789")); // 20 bytes wait: dropped
    EXPECT_EQ(splitter.pendingSize(), 0u);

    // A complete event may be larger than the cap; only what waits counts.
    EXPECT_TRUE(add(A + T));
    EXPECT_EQ(texts, Texts{A + T});
}

TEST(ScriptEventSplitter, ClearDropsTheWaitingText)
{
    // Without clear, the first ten bytes of A would be handed on in front of B as one text.
    ScriptEventSplitter splitter(1 << 20);
    Texts texts;
    const auto collect = [&](std::string text) { texts.push_back(std::move(text)); };
    const std::string head = A.substr(0, 10);
    splitter.feed(head.data(), head.size(), collect);
    splitter.clear();
    const std::string next = B + T;
    splitter.feed(next.data(), next.size(), collect);
    EXPECT_EQ(texts, Texts{B + T});
}

TEST(ScriptEventSplitter, LongInputIsCutWithoutRecursion)
{
    // Inputs that make a backtracking regular expression recurse deeply or copy quadratically.
    std::string many;
    // Each "{}" + T is cut from the next, so one feed hands on 100000 texts: 99999 bare "{}" and a
    // last one that keeps T.
    const std::size_t count = 100000;
    for (std::size_t i = 0; i < count; ++i)
        many += "{}" + T;
    std::size_t handed = 0;
    ScriptEventSplitter splitter(64 << 20);
    ASSERT_TRUE(splitter.feed(many.data(), many.size(), [&](std::string) { ++handed; }));
    EXPECT_EQ(handed, count);

    // Two MiB of '}' and one MiB of spaces lie inside one string, where they make no cut. The
    // 3145739 bytes go in 48 full 65536-byte pieces and one of 11. All of them wait under the 64
    // MiB cap until T arrives.
    const std::string huge = "{\"data\":\"" + std::string(2 << 20, '}') + std::string(1 << 20, ' ') + "\"}";
    Texts texts;
    for (std::size_t at = 0; at < huge.size(); at += 65536) {
        const auto piece = huge.substr(at, 65536);
        ASSERT_TRUE(splitter.feed(piece.data(), piece.size(),
                                  [&](std::string text) { texts.push_back(std::move(text)); }));
    }
    ASSERT_TRUE(
        splitter.feed(T.data(), T.size(), [&](std::string text) { texts.push_back(std::move(text)); }));
    // The first stream ended with its terminator and left nothing pending, so the huge text comes
    // out alone.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], huge + T);
}

} // namespace
