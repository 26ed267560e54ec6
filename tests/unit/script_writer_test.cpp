/*
 * Checks how scripts are built before they are sent. misplacedTerminator finds a terminator that a
 * script may not carry. namedScript runs a body callback between a "def <name>() " header line and
 * "end". ScriptWriter's append writes bytes, while its statement methods write nothing and return
 * the writer for chaining. A writer from shareScriptWriter writes into the same script during the
 * body, throws OvraException once namedScript is done, and cannot be made from a writer that is
 * not the SDK's.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ovra_sdk/ovra_exception.h"
#include "script/script_events.h"
#include "script/script_writer.h"
#include "support/failure.h"
#include "support/hex.h"

using kest::common_interface::OvraException;
using kest::ovra_sdk::ScriptWriter;
using kest::ovra_sdk::detail::namedScript;
using support::exactly;
using support::expectFailure;
using support::hexOf;

namespace {

// The result is std::string::npos when the script may be sent, else the index of the first
// terminator. A terminator passes only if it ends the script: in "ab\r\n\r\n\r\n" the first one
// sits at 2 and ends at 6 of 8 bytes, so the script is refused at 2.
TEST(ScriptTerminator, MayStandOnlyAtTheVeryEnd)
{
    const std::size_t sendable = std::string::npos;
    const struct
    {
        std::string script;
        std::size_t refusedAt;
    } cases[] = {
        {"", sendable},
        {"abc", sendable},
        {"abc\r\n\r\n", sendable}, // sent with a second terminator after it
        {"\r\n\r\n", sendable},
        {"abc\r\n", sendable},
        {"a\r\n\r\nb", 1},
        {"\r\n\r\nx", 0},
        {"\r\n\r\n\r\n\r\n", 0}, // the first occurrence counts
        {"ab\r\n\r\n\r\n", 2},
        {"a\r\n\r\rb\r\n\r\n", sendable},
    };
    for (const auto &c : cases)
        EXPECT_EQ(kest::ovra_sdk::misplacedTerminator(c.script), c.refusedAt) << hexOf(c.script);
}

// The script is compared as hex with the terminator appended, so each line end and terminator byte
// shows.
TEST(ScriptWriter, NamedScriptBytes)
{
    const struct
    {
        std::string name;
        std::function<int(ScriptWriter &)> body;
        std::string hexWithTerminator;
    } cases[] = {
        {"", [](ScriptWriter &) { return 0; }, "64 65 66 20 28 29 20 0a 65 6e 64 0a 0d 0a 0d 0a"},
        {"go", [](ScriptWriter &w) { return w.append("a = 1"), 0; },
         "64 65 66 20 67 6f 28 29 20 0a 61 20 3d 20 31 0a 65 6e 64 0a 0d 0a 0d 0a"},
        // Neither name nor body is examined: a terminator inside goes out unchanged.
        {"a\r\n\r\nb", [](ScriptWriter &w) { return w.append("x\r\n\r\ny", 6), -7; },
         "64 65 66 20 61 0d 0a 0d 0a 62 28 29 20 0a 78 0d 0a 0d 0a 79 65 6e 64 0a 0d 0a 0d 0a"},
        // A body that ends the script itself gets a second "end".
        {"e", [](ScriptWriter &w) { return w.end(), 1; },
         "64 65 66 20 65 28 29 20 0a 65 6e 64 0a 65 6e 64 0a 0d 0a 0d 0a"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hexOf(namedScript(c.name, c.body) + kest::ovra_sdk::kScriptTerminator), c.hexWithTerminator)
            << c.name;
}

TEST(ScriptWriter, AppendWritesExactlyWhatItIsGiven)
{
    const auto body = [](ScriptWriter &w) {
        w.append("abcdef", 3)
            .append("x\ny\n", 4)
            .append("tail", 0)
            .append("line")
            .append("", 0)
            .append("short", 99);
        return 0;
    };
    // append(text, n) writes the first n bytes, at most the whole text ("short", 99 gives
    // "short"), with no line end. append(text) adds "\n". "end\n" follows straight on, so the
    // script reads "shortend".
    EXPECT_EQ(namedScript("n", body), "def n() \nabcx\ny\nline\nshortend\n");
}

TEST(ScriptWriter, StatementsWriteNothingAndChain)
{
    // The first script checks only that each method returns the writer itself. The second shows
    // that statements without arguments leave nothing between the header and "end".
    namedScript("s", [](ScriptWriter &w) {
        ScriptWriter *self = &w;
        EXPECT_EQ(&w.moveJoint(), self);
        EXPECT_EQ(&w.moveLine(), self);
        EXPECT_EQ(&w.ifCondition(), self);
        EXPECT_EQ(&w.elseCondition(), self);
        EXPECT_EQ(&w.elseIfCondition(), self);
        EXPECT_EQ(&w.whileCondition(), self);
        EXPECT_EQ(&w.append("a", 1), self);
        EXPECT_EQ(&w.append("b"), self);
        EXPECT_EQ(&w.end(), self);
        return 0;
    });
    const auto text = namedScript("s", [](ScriptWriter &w) {
        w.moveJoint().moveLine().ifCondition().elseCondition().elseIfCondition().whileCondition();
        return 0;
    });
    EXPECT_EQ(text, "def s() \nend\n");
}

TEST(ScriptWriter, BodyFailuresPassOut)
{
    // Exceptions from the body leave namedScript unchanged; an empty ScriptBody throws
    // std::bad_function_call when called.
    EXPECT_THROW(namedScript("n", kest::ovra_sdk::ScriptBody()), std::bad_function_call);
    EXPECT_THROW(namedScript("n", [](ScriptWriter &) -> int { throw std::runtime_error("body"); }),
                 std::runtime_error);
}

TEST(ScriptWriter, SharedWriterWritesDuringTheCallAndThrowsAfterIt)
{
    std::shared_ptr<ScriptWriter> kept;
    const auto text = namedScript("k", [&](ScriptWriter &w) {
        kept = kest::ovra_sdk::shareScriptWriter(w);
        kept->append("from the shared writer");
        w.append("from the writer");
        return 0;
    });
    EXPECT_EQ(text, "def k() \nfrom the shared writer\nfrom the writer\nend\n");
    ASSERT_TRUE(kept);
    const std::function<void()> uses[] = {
        [&] { kept->append("late"); }, [&] { kept->append("late", 2); }, [&] { kept->end(); },
        [&] { kept->moveJoint(); },    [&] { kept->whileCondition(); },
    };
    // Each late use is expected to fail with -1 and exactly this text. That includes end and
    // statements that write nothing.
    for (const auto &use : uses)
        expectFailure(use, -1, exactly("ScriptWriter used after its script was sent"));

    // Also when the body failed.
    kept.reset();
    EXPECT_THROW(namedScript("k",
                             [&](ScriptWriter &w) -> int {
                                 kept = kest::ovra_sdk::shareScriptWriter(w);
                                 throw std::runtime_error("body");
                             }),
                 std::runtime_error);
    // The writer is cut off even though the body threw before namedScript could return.
    EXPECT_THROW(kept->append("late"), OvraException);
}

TEST(ScriptWriter, OnlyWritersOfTheSdkCanBeShared)
{
    struct Foreign : ScriptWriter
    {
        ScriptWriter &append(const std::string &, std::size_t) override { return *this; }
        ScriptWriter &append(const std::string &) override { return *this; }
        ScriptWriter &moveJoint() override { return *this; }
        ScriptWriter &moveLine() override { return *this; }
        ScriptWriter &ifCondition() override { return *this; }
        ScriptWriter &elseCondition() override { return *this; }
        ScriptWriter &elseIfCondition() override { return *this; }
        ScriptWriter &whileCondition() override { return *this; }
        ScriptWriter &end() override { return *this; }
    } foreign;
    // Foreign overrides every method, yet shareScriptWriter refuses it.
    EXPECT_THROW(kest::ovra_sdk::shareScriptWriter(foreign), OvraException);
}

} // namespace
