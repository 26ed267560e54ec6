/*
 * Drives ScriptClient against a fake script service through the ScriptWire fixture, once per
 * transport, TCP and Unix-domain socket. Each test connects and logs in (or deliberately does
 * not), sends scripts or feeds raw event bytes from the service, and then checks what the observer
 * recorded. The observer holds log messages, handler calls rendered as text such as
 * update(name|value), and connection events. Scripts travel as one byte stream, each closed by
 * "\r\n\r\n". Tests therefore compare either the whole received stream or the list of scripts the
 * fake split out of it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "foundation/deadline_io.h"
#include "ovra_sdk/ovra_exception.h"
#include "script_fixture.h"

namespace wire {
namespace script_client_test {
namespace {

// Writes the content in binary mode so "\r\n" pairs reach the file unchanged. The temporary stream
// closes at the end of the statement, so the file is complete before any send reads it.
std::string tempFile(const std::string &tag, const std::string &content)
{
    const std::string path = support::tempPath("script-" + tag, ".lua");
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

// Each send adds the terminator after its script, even when the script already ends with one, so
// "abc\r\n\r\n" goes out with eight bytes after "abc". A named script is wrapped as "def name()
// \n", then the body, then "\nend\n". Neither the name nor the body is refused for holding the
// terminator. The body's return value (-5 here) does not become send's result.
TEST_P(ScriptWire, ScriptsReachTheServiceByteExact)
{
    connectAndLogin();
    const std::string file = tempFile("send", "x = 2\nerror(\"no\")\n");
    const std::string empty = tempFile("empty", "");
    std::string expected;
    const struct
    {
        const char *what;
        std::function<int()> send;
        std::string bytes;
    } cases[] = {
        {"a script", [&] { return client->sendString("a = 1"); }, "a = 1\r\n\r\n"},
        {"an empty script", [&] { return client->sendString(""); }, "\r\n\r\n"},
        {"a script ending with the terminator", [&] { return client->sendString("abc\r\n\r\n"); },
         "abc\r\n\r\n\r\n\r\n"},
        {"a named script", [&] { return client->send("go", [](ScriptWriter &w) { return w.append("a = 1"), -5; }); },
         "def go() \na = 1\nend\n\r\n\r\n"},
        {"a named script holding the terminator",
         [&] { return client->send("n\r\n\r\n", [](ScriptWriter &w) { return w.append("b\r\n\r\n", 5), 0; }); },
         "def n\r\n\r\n() \nb\r\n\r\nend\n\r\n\r\n"},
        {"a file", [&] { return client->sendFile(file); }, "x = 2\nerror(\"no\")\n\r\n\r\n"},
        {"an empty file", [&] { return client->sendFile(empty); }, "\r\n\r\n"},
    };
    // All sends share one stream, so each case's bytes are appended to expected and the stream is
    // compared once at the end.
    for (const auto &c : cases) {
        EXPECT_EQ(c.send(), 0) << c.what;
        expected += c.bytes;
    }
    // Waits up to five seconds for the full length so a partial read does not fail the comparison.
    ASSERT_TRUE(service->waitForBytes(expected.size(), 5000ms));
    EXPECT_EQ(service->received(), expected);
    std::remove(file.c_str());
    std::remove(empty.c_str());
}

TEST_P(ScriptWire, UnreadableFileSendsNothing)
{
    connectAndLogin();
    // The polling-start message is awaited before observer.clear(), so it cannot arrive later and
    // land among the messages checked below.
    ASSERT_TRUE(waitUntil([&] { return observer.count("Start ovra_script recv polling...") == 1; }));
    const struct
    {
        std::string path;
        const char *reason;
    } cases[] = {
        {"/nonexistent/dir/x.lua", "No such file or directory"},
        {"/tmp", "Is a directory"}, // opens, but cannot be read
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        observer.clear();
        EXPECT_EQ(client->sendFile(c.path), -1);
        // The log line is the fixture's prefix, the path, ": " and the system's error text for the
        // failed open or read.
        EXPECT_EQ(observer.messages(), std::vector<std::string>{t().fileUnreadable + c.path + ": " + c.reason});
        EXPECT_EQ(observer.count(t().fileUnreadable, 1, t().file), 1u);
        // An empty event list shows that no disconnect was reported for the failed read.
        EXPECT_TRUE(observer.eventList().empty()) << "the link is kept";
    }
    EXPECT_EQ(client->sendString("after"), 0);
    // Anything sent for the unreadable files would have come before "after" on the stream.
    ASSERT_TRUE(service->waitForScripts(1, 5000ms));
    EXPECT_EQ(service->received(), "after\r\n\r\n") << "nothing was sent for the unreadable files";
}

// The reported index is where the first "\r" of the embedded terminator sits: 1 for "a\r\n\r\nb"
// and 2 for the file "ab\r\n\r\ncd". A terminator at the very end is not refused, as the
// byte-exact test shows.
TEST_P(ScriptWire, MisplacedTerminatorIsRefusedWithItsIndex)
{
    connectAndLogin();
    const std::string file = tempFile("refuse", "ab\r\n\r\ncd");
    EXPECT_EQ(client->sendString("a\r\n\r\nb"), -1);
    EXPECT_EQ(client->sendFile(file), -1);
    EXPECT_EQ(client->sendString("ok"), 0);
    // Six bytes is exactly "ok" plus the terminator.
    ASSERT_TRUE(service->waitForBytes(6, 5000ms));
    EXPECT_EQ(service->received(), "ok\r\n\r\n") << "refused scripts send nothing";
    EXPECT_EQ(observer.count("Script send fail! The script contains '\\r\\n\\r\\n' at index [1]\n", 1, t().file), 1u);
    EXPECT_EQ(observer.count("Script send fail! The script contains '\\r\\n\\r\\n' at index [2]\n", 1, t().file), 1u);
    std::remove(file.c_str());
}

// The host's check (Python installs one, for Ctrl-C) answers no, then yes: it cuts the send short
// while the send still prepares its script (reads the file, scans for the terminator), which takes
// time in proportion to its size. Nothing is sent, nothing is logged and the link stays.
std::atomic<int> checksBeforeTheCut{0};
// fetch_sub returns the value before the decrement. Starting from 1, the first check sees 1 and
// answers false; the second sees 0 and answers true, leaving the counter at -1.
bool cutAfterOneCheck() { return checksBeforeTheCut.fetch_sub(1) <= 0; }

TEST_P(ScriptWire, AHostsCheckEndsASendWhileItPreparesItsScript)
{
    connectAndLogin();
    ASSERT_TRUE(waitUntil([&] { return observer.count("Start ovra_script recv polling...") == 1; }));
    // Sixteen mebibytes, so that preparing the script is still under way when the second check
    // comes.
    const std::string big(16u << 20, 's');
    const std::string file = tempFile("big", big);
    const struct
    {
        const char *what;
        std::function<int()> send;
    } cases[] = {
        {"sendString", [&] { return client->sendString(big); }},
        {"sendFile", [&] { return client->sendFile(file); }},
    };
    // Installs the check for one send only and removes it on scope exit. The counter reset, the
    // next case and the final sendString therefore run without it.
    struct CheckInstalled
    {
        CheckInstalled() { kest::io::setWaitCheck(&cutAfterOneCheck); }
        ~CheckInstalled() { kest::io::setWaitCheck(nullptr); }
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        observer.clear();
        checksBeforeTheCut = 1;
        {
            const CheckInstalled check;
            EXPECT_EQ(c.send(), -1);
        }
        // A counter below zero proves the second check was reached and answered yes.
        EXPECT_LT(checksBeforeTheCut.load(), 0) << "the check ran again before anything was sent";
        EXPECT_EQ(observer.messages(), std::vector<std::string>{});
        EXPECT_TRUE(client->hasConnected());
    }
    EXPECT_EQ(client->sendString("after"), 0);
    ASSERT_TRUE(service->waitForScripts(1, 5000ms));
    EXPECT_EQ(service->received(), "after\r\n\r\n") << "nothing was sent for the scripts cut short";
    std::remove(file.c_str());
}

// No connect or login happens first here. notConnected and notLogined hold one message per send
// kind, indexed in the order of the sends array.
TEST_P(ScriptWire, SendsBeforeConnectAndBeforeLoginAreRefused)
{
    bool called = false;
    const std::function<int()> sends[] = {
        [&] { return client->sendString("a"); },
        [&] { return client->sendFile("/nonexistent"); },
        [&] { return client->send("n", [&](ScriptWriter &) { return called = true, 0; }); },
    };
    for (int i = 0; i < 3; ++i) {
        observer.clear();
        EXPECT_EQ(sends[i](), -1);
        EXPECT_EQ(observer.messages(), std::vector<std::string>{t().notConnected[i]}) << i;
    }
    ASSERT_EQ(connect(), 0);
    for (int i = 0; i < 3; ++i) {
        observer.clear();
        EXPECT_EQ(sends[i](), -1);
        EXPECT_EQ(observer.messages(), std::vector<std::string>{t().notLogined[i]}) << i;
    }
    EXPECT_FALSE(called) << "a refused send does not run its body";
    EXPECT_EQ(service->received(), "");
}

// An empty ScriptBody throws bad_function_call, and a throwing body passes its exception through.
// Neither puts anything on the stream, since the service sees only the k script and "after".
TEST_P(ScriptWire, BodyFailuresPassOutOfSendAndNothingIsSent)
{
    connectAndLogin();
    EXPECT_THROW(client->send("n", kest::ovra_sdk::ScriptBody()), std::bad_function_call);
    EXPECT_THROW(client->send("n", [](ScriptWriter &) -> int { throw std::runtime_error("body"); }), std::runtime_error);
    std::shared_ptr<ScriptWriter> kept;
    // shareScriptWriter lets the writer outlive its body, so a later append can be tried and must
    // throw OvraException.
    EXPECT_EQ(client->send("k", [&](ScriptWriter &w) { return kept = kest::ovra_sdk::shareScriptWriter(w), 0; }), 0);
    EXPECT_THROW(kept->append("late"), kest::common_interface::OvraException);
    EXPECT_EQ(client->sendString("after"), 0) << "the link survives";
    ASSERT_TRUE(service->waitForScripts(2, 5000ms));
    EXPECT_EQ(service->scripts(), (std::vector<std::string>{"def k() \nend\n", "after"}));
}

// A table value prints as {1, 2.5} and a string value as its raw text, while error data and
// traceback print as JSON text. The "other" event makes no call, so the four events give three
// calls per pass.
TEST_P(ScriptWire, EventsReachTheHandlersJoinedOrSplit)
{
    connectAndLogin();
    const std::vector<json> events = {
        {{"event", "updateVariable"}, {"name", "t"}, {"type", "table"}, {"value", {1, 2.5}}},
        {{"event", "error"}, {"data", "bad"}, {"traceback", "tb"}},
        {{"event", "updateVariable"}, {"name", "s"}, {"type", "string"}, {"value", "a} {b"}},
        {{"event", "other"}},
    };
    const std::vector<std::string> calls = {"update(t|{1, 2.5})", R"(error2("bad"|"tb"))", "update(s|a} {b)"};

    service->sendEvents(events); // joined in one write
    ASSERT_TRUE(waitUntil([&] { return observer.callCount() >= 3; }));

    std::string bytes;
    for (const auto &e : events)
        bytes += fake::scriptEvent(e);
    // Seven-byte pieces with 1 ms gaps cut events and terminators across separate reads.
    service->sendRaw(bytes, 7, 1ms); // split at every seventh byte
    ASSERT_TRUE(waitUntil([&] { return observer.callCount() >= 6; }));

    // A terminator split across two writes: delivered as soon as it is complete. The first write
    // starts with a whole event: once it is handled, the client has read the write's half
    // terminator too.
    service->sendRaw(fake::scriptEvent(events[2]) + events[0].dump() + "\r\n");
    ASSERT_TRUE(waitUntil([&] { return observer.callCount() >= 7; }));
    EXPECT_EQ(observer.callCount(), 7u) << "an event before its terminator is complete";
    service->sendRaw("\r\n");
    ASSERT_TRUE(waitUntil([&] { return observer.callCount() >= 8; }));

    // Nothing else comes before an event sent last.
    service->sendEvents({{{"event", "updateVariable"}, {"name", "last"}, {"type", "number"}, {"value", 1}}});
    ASSERT_TRUE(waitUntil([&] { return observer.callCount() >= 9; }));
    // Expected order: the joined pass, the split pass, the event sent whole, the one whose
    // terminator came in two writes, then the last event.
    std::vector<std::string> expected = calls;
    expected.insert(expected.end(), calls.begin(), calls.end());
    expected.push_back(calls[2]);
    expected.push_back(calls[0]);
    expected.push_back("update(last|1)");
    EXPECT_EQ(observer.callList(), expected);
    // No decode warning was logged in any pass.
    EXPECT_EQ(observer.count("Parse json string"), 0u);
}

TEST_P(ScriptWire, AnsweredScriptRoundTrip)
{
    // With the fake answering assignments, the five statements come back in order as four variable
    // updates, local s included, and one error with a traceback.
    service->answerAssignments();
    connectAndLogin();
    EXPECT_EQ(client->sendString("x = {1, 2.5}\nlocal s = \"hi\"\nn = 3\nb = true\nerror(\"bad\")"), 0);
    ASSERT_TRUE(waitUntil([&] { return observer.callCount() >= 5; }));
    EXPECT_EQ(observer.callList(),
              (std::vector<std::string>{"update(x|{1, 2.5})", "update(s|hi)", "update(n|3)", "update(b|true)",
                                        R"(error2("bad"|"stack traceback:\n\t[string \"script\"]: in main chunk"))"}));
}

TEST_P(ScriptWire, UndecodableEventsAreWarningsAndReadingGoesOn)
{
    // error(n) builds an error event whose data is the number n, so each resulting call can be
    // told apart by its number.
    const auto error = [](int data) { return R"({"event":"error","data":)" + std::to_string(data) + "}"; };
    const std::string T = fake::kScriptEnd;
    // In every case the warning text is the received bytes with {" put in front. A space after the
    // brace spoils only that event, and error(1) still arrives. Leading "\r\n" spoils error(2)
    // itself. "oops" and error(3) fold into one warning, so error(3) makes no call.
    const struct
    {
        const char *what;
        std::string bytes;
        std::vector<std::string> calls;
        std::string warning; // the start of the text as the decoder restored it
    } cases[] = {
        {"white space after the opening brace spoils an event, not the next one",
         "{ \"event\":\"error\"}" + T + error(1) + T,
         {"error2(1|)"},
         "{\"{ \"event\":\"error\"}|"},
        {"white space ahead of an event spoils it", "\r\n" + error(2) + T, {}, "{\"\r\n" + error(2)},
        {"text that is no event spoils the event after it", "oops" + T + error(3) + T, {}, "{\"oops" + T + error(3)},
    };
    connectAndLogin();
    // sync starts at 100 and is bumped per case, so the event closing each case carries a number
    // no other case uses.
    int sync = 100;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        observer.clear();
        service->sendRaw(c.bytes);
        // Each case ends with a closing brace and the terminator, so the next event stands apart
        // however the reads cut the bytes (the spoilt text may or may not keep its terminator).
        service->sendRaw(error(++sync) + T);
        ASSERT_TRUE(waitUntil([&] { return observer.callCount() == c.calls.size() + 1; }));
        auto expected = c.calls;
        expected.push_back("error2(" + std::to_string(sync) + "|)");
        EXPECT_EQ(observer.callList(), expected);
        // Exactly one decode warning per case, however the reads cut the bytes.
        ASSERT_EQ(observer.count("Parse json string |", 2, t().file), 1u);
        for (const auto &m : observer.messages()) {
            // 19 is the length of "Parse json string |"; only warning lines are checked.
            if (m.compare(0, 19, "Parse json string |") != 0)
                continue;
            EXPECT_EQ(m.substr(0, 19 + c.warning.size()), "Parse json string |" + c.warning);
            EXPECT_NE(m.find("| FAILED:[json.exception.parse_error.101]"), std::string::npos) << m;
        }
    }
}

TEST_P(ScriptWire, ErrorHandlerWithoutError2)
{
    client->subscribeScriptError2(nullptr);
    // With error2 cleared, error events reach this plain handler, which gets the data as JSON
    // text, here "e" with its quotes.
    client->subscribeScriptError([this](const std::string &data) { observer.add("error(" + data + ")"); });
    connectAndLogin();
    service->sendEvents({{{"event", "error"}, {"data", "e"}}});
    ASSERT_TRUE(waitUntil([&] { return observer.callCount() >= 1; }));
    EXPECT_EQ(observer.callList(), std::vector<std::string>{R"(error("e"))"});
}

TEST_P(ScriptWire, ConnectResults)
{
    // login before connect fails without logging anything.
    EXPECT_EQ(client->login("u", "p"), -1) << "login before connect";
    EXPECT_TRUE(observer.messages().empty());
    EXPECT_FALSE(client->hasConnected());

    ASSERT_EQ(connect(), 0);
    EXPECT_TRUE(client->hasConnected());
    // A second connect returns 1 and logs once.
    EXPECT_EQ(connect(), 1);
    EXPECT_EQ(observer.count(t().alreadyConnected, 2, t().file), 1u);
    EXPECT_TRUE(client->hasConnected()) << "the link is kept";

    // Nothing listens any more.
    ASSERT_EQ(client->disconnect(), 0);
    const auto port = service->port();
    service.reset();
    observer.clear();
    // With the service gone, the Unix-socket client is given "x" and 0 and the TCP one the old
    // port. Either way connect fails, logs once and leaves no link.
    const int result = local() ? client->connect("x", 0) : client->connect("127.0.0.1", port);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(observer.count(t().connectFailed, 1, t().file), 1u);
    EXPECT_FALSE(client->hasConnected());
}

TEST(ScriptWireTcp, AddressForms)
{
    // Starts from the default seams, so a socket path set by another test cannot apply here.
    kest::ovra_sdk::detail::resetScriptSeams();
    ScriptObserver observer;
    ScriptClient client(0);
    observer.attach(client);
    // A host name makes connect throw rather than return -1, while an IPv6 literal returns -1 and
    // logs a failure tagged connector_script_tcp.
    EXPECT_THROW(client.connect("localhost", 30002), std::system_error) << "host names are not resolved";
    EXPECT_EQ(client.connect("::1", 30002), -1) << "the socket is IPv4";
    EXPECT_EQ(observer.count("SCRIPT client connected FAILED: ", 1, "connector_script_tcp"), 1u);
}

TEST(ScriptWireUds, PathTooLongThrows)
{
    // "/tmp/" plus 120 characters is 125 bytes, longer than sockaddr_un's sun_path (108 bytes on
    // Linux), so connect throws. The seams are reset afterwards.
    kest::ovra_sdk::detail::setScriptSocketPath("/tmp/" + std::string(120, 'p'));
    ScriptClient client(1);
    EXPECT_THROW(client.connect("", 0), std::system_error);
    kest::ovra_sdk::detail::resetScriptSeams();
}

// The first disconnect logs once, posts event 1 once and clears both flags. A second disconnect
// still returns 0 but adds no log line and no event.
TEST_P(ScriptWire, DisconnectReportsOnce)
{
    connectAndLogin();
    EXPECT_EQ(client->disconnect(), 0);
    EXPECT_EQ(observer.count("SCRIPT Tcp client disconnected.", 3, t().file), 1u);
    EXPECT_EQ(observer.eventList(), std::vector<int>{1});
    EXPECT_FALSE(client->hasLogined());
    EXPECT_FALSE(client->hasConnected());
    EXPECT_EQ(client->disconnect(), 0);
    EXPECT_EQ(observer.count("SCRIPT Tcp client disconnected."), 1u);
    EXPECT_EQ(observer.eventList(), std::vector<int>{1});
    ASSERT_TRUE(waitUntil([&] { return service->connections() == 0; })) << "the service sees the close";
}

TEST_P(ScriptWire, HandlerSetters)
{
    // An empty log handler keeps the one set before.
    client->setLogHandler(nullptr);
    EXPECT_EQ(connect(), 0);
    EXPECT_EQ(connect(), 1);
    // alreadyConnected still reaching the observer shows the earlier log handler stayed in place.
    EXPECT_EQ(observer.count(t().alreadyConnected), 1u);

    // An empty callable clears the handler.
    EXPECT_EQ(client->subscribeVariableUpdate(nullptr), 0);
    EXPECT_EQ(client->setEventHandler(nullptr), 0);
    // login is called directly, and waitForAccepted ensures the service holds the connection
    // before events are sent.
    ASSERT_EQ(client->login("u", "p"), 0);
    ASSERT_TRUE(service->waitForAccepted(1, 5000ms));
    service->sendEvents({{{"event", "updateVariable"}, {"name", "a"}, {"type", "nil"}},
                         {{"event", "error"}, {"data", 0}}});
    ASSERT_TRUE(waitUntil([&] { return observer.callCount() >= 1; }));
    // The nil update finds no handler, so only the error reaches error2.
    EXPECT_EQ(observer.callList(), std::vector<std::string>{"error2(0|)"});
    EXPECT_EQ(client->disconnect(), 0);
    // With the event handler cleared, disconnect posts nothing.
    EXPECT_TRUE(observer.eventList().empty());
}

// Mode 2 is neither transport: every call returns -1, no flag gets set, and a copy of such a
// client fails the same way.
TEST(ScriptClientMode, OtherModesFailSafely)
{
    ScriptClient client(2);
    EXPECT_EQ(client.connect("127.0.0.1", 1), -1);
    EXPECT_FALSE(client.hasConnected());
    EXPECT_EQ(client.login("u", "p"), -1);
    EXPECT_FALSE(client.hasLogined());
    EXPECT_EQ(client.logout(), -1);
    EXPECT_EQ(client.disconnect(), -1);
    EXPECT_EQ(client.sendString("a"), -1);
    EXPECT_EQ(client.sendFile("/nonexistent"), -1);
    EXPECT_EQ(client.send("n", [](ScriptWriter &) { return 0; }), -1);
    EXPECT_EQ(client.subscribeVariableUpdate(nullptr), -1);
    EXPECT_EQ(client.subscribeScriptError(nullptr), -1);
    EXPECT_EQ(client.subscribeScriptError2(nullptr), -1);
    EXPECT_EQ(client.setEventHandler(nullptr), -1);
    client.setLogHandler([](int, const char *, int, const std::string &) {});
    ScriptClient copy = client;
    EXPECT_EQ(copy.connect("127.0.0.1", 1), -1);
}

// Each ScriptWire test runs once per transport, named by transportName.
INSTANTIATE_TEST_SUITE_P(Transports, ScriptWire, ::testing::Values(&kScriptTcp, &kScriptUds), transportName);

} // namespace
} // namespace script_client_test
} // namespace wire
