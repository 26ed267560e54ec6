// Fault injection against the fake controller: the peer closes, resets or falls silent at each
// step of each protocol, answers late, twice or under another id, announces hostile lengths,
// floods records, and several threads connect and disconnect one client at once. Every case
// checks that nothing crashes or hangs, that the caller sees the code or event it should, and
// that the client works again once it has reconnected.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "rpc_fixture.h"
#include "rtde_fixture.h"
#include "script_fixture.h"

using namespace std::chrono_literals;
using fake::RpcReply;
using kest::ovra_sdk::InputParser;
using kest::ovra_sdk::RpcClient;
using kest::ovra_sdk::RtdeClient;
using kest::ovra_sdk::ScriptClient;
using json = nlohmann::json;

namespace wire {
namespace fault_injection_test {
namespace {

// How the fake peer fails. Throughout these tests, Close and Reset are expected to end the link
// and report one loss, while Silence keeps the link open with no answer and reports none.
enum class Fault
{
    Close,
    Reset,
    Silence
};

// Used only in SCOPED_TRACE labels; any value other than Close or Reset reads as "silence".
const char *faultName(Fault fault)
{
    return fault == Fault::Close ? "close" : fault == Fault::Reset ? "reset"
                                                                   : "silence";
}

// Maps a Fault to the fake service's reply that acts it out. Callers pass it to `on` (every
// matching request) or `once` (only the next one).
RpcReply rpcFault(Fault fault)
{
    return fault == Fault::Close ? RpcReply::close() : fault == Fault::Reset ? RpcReply::reset()
                                                                             : RpcReply::silence();
}

// The reply text for the request `id` with `result`, as the controller writes it.
std::string rpcReplyText(const std::string &id, const std::string &result)
{
    // Builds raw reply text for the tests that need two frames in one write. The id is quoted as a
    // string and `result` is pasted in verbatim, so it must already be JSON text: id "x" and
    // result "[1]" give {"id":"x","jsonrpc":"2.0","result":[1]}.
    return R"({"id":")" + id + R"(","jsonrpc":"2.0","result":)" + result + "}";
}

// Whatever happened before, the client connects, logs in and makes a call again.
void expectRpcUsable(fake::RpcService &rpc, RpcClient &client)
{
    // Registers normal answers for everything a fresh session asks: the version code connect
    // checks, a robot list naming rob1 for getRobotInterface("rob1"), and six joint values. Any
    // earlier failing handler is then not the one hit on reconnect.
    rpc.on("SystemInfo.getInterfaceVersionCode", RpcReply::withResult(22003));
    rpc.on("getRobotNames", RpcReply::withResult(json{"rob1"}));
    rpc.on("rob1.RobotState.getJointPositions", RpcReply::withResult(json{1, 2, 3, 4, 5, 6}));
    // ASSERT_* in a void helper returns only from the helper, so the calling test goes on with its
    // next checks.
    ASSERT_EQ(client.connect("127.0.0.1", rpc.port()), 0);
    ASSERT_EQ(client.login("user", "password"), 0);
    EXPECT_EQ(client.getRobotInterface("rob1")->getRobotState()->getJointPositions(),
              (std::vector<double>{1, 2, 3, 4, 5, 6}));
}

// Throws the client's OvraException on failure; expectFailure checks its code and text prefix.
std::vector<double> jointPositions(RpcClient &client)
{
    return client.getRobotInterface("rob1")->getRobotState()->getJointPositions();
}

} // namespace

// ---- JSON-RPC ------------------------------------------------------------------------------

TEST(FaultInjection, RpcPeerFailsAtEachStep)
{
    // Where the fake peer fails: connect's version check, login's getRobotNames call, or a state
    // request after login.
    enum class Step
    {
        Connect,
        Login,
        Request
    };
    struct Case
    {
        Step step;
        Fault fault;
        int code;           // connect's result, or the OvraException code of login and request
        const char *prefix; // the exception text (login and request)
        int events;         // link losses reported
    };
    // Close and Reset at login or request differ in the text: a close surfaces as a timeout, a
    // reset as a receive failure. Silence at connect still reports no loss, even though connect
    // returns -15.
    const Case cases[] = {
        // The version check is tried three times; a link that failed it reports -15.
        {Step::Connect, Fault::Close, -15, "", 1},
        {Step::Connect, Fault::Reset, -15, "", 1},
        {Step::Connect, Fault::Silence, -15, "", 0},
        {Step::Login, Fault::Close, -1, "getRobotNames-RPC request timeout.", 1},
        {Step::Login, Fault::Reset, -1, "getRobotNames-RPC client recv package failed: ", 1},
        {Step::Login, Fault::Silence, -1, "getRobotNames-RPC request timeout.", 0},
        {Step::Request, Fault::Close, -1, "getJointPositions-RPC request timeout.", 1},
        {Step::Request, Fault::Reset, -1, "getJointPositions-RPC client recv package failed: ", 1},
        {Step::Request, Fault::Silence, -1, "getJointPositions-RPC request timeout.", 0},
    };
    // Each case gets its own service, log and client, so nothing a failed case leaves behind
    // reaches the next one.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("step ") + std::to_string(static_cast<int>(c.step)) + ", " + faultName(c.fault));
        fake::RpcService rpc;
        LogRecorder log;
        std::atomic<int> events{0};
        RpcClient client;
        client.setLogHandler(log.handler());
        // The handler sums event values, and the expected counts treat each loss as 1. The value
        // is atomic because the test thread polls it through waitUntil.
        client.setEventHandler([&events](int event) { events += event; });
        // A 300 ms request time-out keeps the silence cases short. Even three version-check tries
        // stay well inside the 20 s bound checked below.
        client.setRequestTimeout(300);
        const auto started = std::chrono::steady_clock::now();

        // At connect, `on` makes every version-check try meet the fault. Later steps use `once`,
        // so only the next call fails and the reconnect in expectRpcUsable gets normal answers.
        if (c.step == Step::Connect) {
            rpc.on("SystemInfo.getInterfaceVersionCode", rpcFault(c.fault));
            EXPECT_EQ(client.connect("127.0.0.1", rpc.port()), c.code);
        } else {
            ASSERT_EQ(client.connect("127.0.0.1", rpc.port()), 0);
            if (c.step == Step::Login) {
                rpc.once("getRobotNames", rpcFault(c.fault));
                expectFailure([&] { client.login("user", "password"); }, c.code, c.prefix);
            } else {
                ASSERT_EQ(client.login("user", "password"), 0);
                rpc.once("rob1.RobotState.getJointPositions", rpcFault(c.fault));
                expectFailure([&] { jointPositions(client); }, c.code, c.prefix);
            }
        }
        EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
        // The loss may be reported after the failing call has already returned, hence the wait
        // rather than a direct read.
        EXPECT_TRUE(waitUntil([&] { return events.load() == c.events; }));
        // Only silence leaves the client connected; close and reset must leave it marked
        // disconnected.
        EXPECT_EQ(client.hasConnected(), c.fault == Fault::Silence);
        expectRpcUsable(rpc, client);
        // Checked again after reconnecting: a fresh connect and login must not add a loss report
        // of their own.
        EXPECT_EQ(events.load(), c.events) << "no further loss reported";
    }
}

TEST(FaultInjection, RpcHostileReplies)
{
    using Make = std::function<RpcReply(const fake::RpcRequest &)>;
    struct Case
    {
        const char *name;
        Make reply;
        int code;           // 0: the call returns `value`
        const char *prefix; // the exception text
        bool linkDropped;
    };
    const std::string nested = std::string(100000, '[') + std::string(100000, ']');
    // The two length cases send only a frame header announcing a huge body, plus one stray brace
    // in the first. They expect a dropped link, not an attempt to read or allocate that much.
    const Case cases[] = {
        {"two replies in one write: the last", [](const fake::RpcRequest &r) {
             // The [1] text and the [7] reply share one write under the request's own id. The call
             // must come back with 7.
             return RpcReply::withResult(json{7}).after(rpcReplyText(r.id, "[1]"));
         },
         0, "", false},
        {"a foreign id ahead of ours", [](const fake::RpcRequest &) {
             // A reply under an id the client never sent comes first. The client must skip it and
             // still return our 7.
             return RpcReply::withResult(json{7}).after(rpcReplyText("late-0000-0000-00", "[1]"));
         },
         0, "", false},
        {"a foreign id only", [](const fake::RpcRequest &) { return RpcReply::withResult(json{1}).withId("zz"); }, -1, "getJointPositions-RPC request timeout.", false},
        {"a length of 1 GiB", [](const fake::RpcRequest &) {
             return RpcReply::bytes(std::string("SOF\x01\x40\x00\x00\x00{", 9));
         },
         -1, "getJointPositions-", true},
        {"a length of 4 GiB", [](const fake::RpcRequest &) {
             return RpcReply::bytes(std::string("SOF\x01\xff\xff\xff\xff", 8));
         },
         -1, "getJointPositions-", true},
        {"error data nested 100000 levels deep", [nested](const fake::RpcRequest &r) {
             // 100000 levels of nested brackets in the error data must come back as -32700
             // (invalid JSON), keeping the link, rather than being parsed into.
             return RpcReply::raw(R"({"error":{"code":-1,"message":"m","data":)" + nested + R"(},"id":")" + r.id +
                                  R"(","jsonrpc":"2.0"})");
         },
         -32700, "getJointPositions--32700: invalid JSON response from server: ", false},
        {"a result of the wrong type", [](const fake::RpcRequest &) { return RpcReply::withResult("text"); }, -1, "getJointPositions-[json.exception.type_error.302] ", false},
        {"an error code below the int range", [](const fake::RpcRequest &) {
             // -2147483649 is one below the smallest 32-bit int. Like -2^63 and -0 below, the
             // client rejects this error code as an invalid error response (-32603).
             return RpcReply::withErrorObject({{"code", -2147483649LL}, {"message", "m"}});
         },
         -32603, "getJointPositions--32603: invalid error response", false},
        {"an error code of -2^63", [](const fake::RpcRequest &) {
             return RpcReply::withErrorObject({{"code", INT64_MIN}, {"message", "m"}});
         },
         -32603, "getJointPositions--32603: invalid error response", false},
        {"an error code of -0", [](const fake::RpcRequest &r) {
             // Written as raw text because a json integer built from -0 would be serialised as 0.
             return RpcReply::raw(R"({"error":{"code":-0,"message":"m"},"id":")" + r.id + R"(","jsonrpc":"2.0"})");
         },
         -32603, "getJointPositions--32603: invalid error response", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ConnectedClient cc;
        std::atomic<int> events{0};
        cc.client.setEventHandler([&events](int event) { events += event; });
        // Only the foreign-id case waits out the time-out; the others must not run into it on a
        // loaded machine (the nested reply alone is 200 kB to build, send and check).
        const bool waitsForTimeout = std::string(c.prefix).find("timeout") != std::string::npos;
        // A 5 s time-out for every other case is long enough that slowness alone does not turn
        // their expected code into a time-out.
        cc.client.setRequestTimeout(waitsForTimeout ? 300 : 5000);
        cc.rpc.on("rob1.RobotState.getJointPositions", c.reply);
        if (c.code == 0) {
            EXPECT_EQ(jointPositions(cc.client), std::vector<double>{7});
        } else {
            expectFailure([&] { jointPositions(cc.client); }, c.code, c.prefix);
        }
        // Only the two hostile-length cases drop the link and report exactly one loss; every other
        // case keeps the connection.
        EXPECT_EQ(cc.client.hasConnected(), !c.linkDropped);
        EXPECT_TRUE(waitUntil([&] { return events.load() == (c.linkDropped ? 1 : 0); }));
        expectRpcUsable(cc.rpc, cc.client);
    }
}

TEST(FaultInjection, RpcLateAndDuplicatedRepliesNeverAnswerTheNextRequest)
{
    struct Case
    {
        const char *name;
        std::function<RpcReply(const fake::RpcRequest &)> first;
    };
    const Case cases[] = {
        {"late", [](const fake::RpcRequest &) { return RpcReply::withResult(json{9}).delayed(400ms); }},
        {"late and twice", [](const fake::RpcRequest &r) {
             // Two late frames for the same old request id, 9 and 8, both of which the next call
             // must ignore.
             return RpcReply::withResult(json{9}).after(rpcReplyText(r.id, "[8]")).delayed(400ms);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ConnectedClient cc;
        cc.client.setRequestTimeout(150);
        cc.rpc.on("rob1.RobotState.getJointPositions", c.first);
        expectFailure([&] { jointPositions(cc.client); }, -1, "getJointPositions-RPC request timeout.");
        // The late frames are waiting when the next call reads.
        ASSERT_TRUE(waitUntil([&] { return cc.rpc.written(); }));
        // The generous time-out and the once-only [1, 2] reply mean the next call may return only
        // its own result, never the stale 9 or 8.
        cc.client.setRequestTimeout(2000);
        cc.rpc.once("rob1.RobotState.getJointPositions", RpcReply::withResult(json{1, 2}));
        EXPECT_EQ(jointPositions(cc.client), (std::vector<double>{1, 2}));
        EXPECT_TRUE(cc.client.hasConnected());
    }
}

// ---- Real-time data exchange ----------------------------------------------------------------

namespace {

// Connects, logs in and receives a record on a fresh subscription.
void expectRtdeUsable(RtdeSetup &s)
{
    // Subscribes channel 5 with a parser that pops one int32, then has the service send a record
    // {5, 42}. Seeing 42 proves that connect, login and delivery all work again.
    ASSERT_EQ(s.connect(), 0);
    ASSERT_EQ(s.client.login("user", "password"), 0);
    std::atomic<int> value{0};
    ASSERT_EQ(s.client.subscribe(5, [&value](InputParser &p) { value = p.popInt32(); }), 0);
    s.service.sendRecord({5, 42});
    EXPECT_TRUE(waitUntil([&] { return value.load() == 42; }));
    EXPECT_EQ(s.client.disconnect(), 0); // before `value` goes
}

using FaultInjectionRtde = ::testing::TestWithParam<Mode>;

} // namespace

// Runs for each Mode, TCP and local, through the instantiation further down.
TEST_P(FaultInjectionRtde, PeerFailsAtEachStep)
{
    enum class Step
    {
        Greeting,
        Login,
        Stream
    };
    struct Case
    {
        Step step;
        Fault fault;
        // Stream cases expect connect and login to succeed, so their result field stays 0.
        int result; // connect's (greeting) or login's result; the stream: unused
        int events; // link losses reported
    };
    const Case cases[] = {
        {Step::Greeting, Fault::Close, -1, 0},
        {Step::Greeting, Fault::Reset, -1, 0},
        {Step::Greeting, Fault::Silence, -1, 0},
        // The login's check of the link notices the loss and reports it.
        {Step::Login, Fault::Close, -1, 1},
        {Step::Login, Fault::Reset, -1, 1},
        {Step::Stream, Fault::Close, 0, 1},
        {Step::Stream, Fault::Reset, 0, 1},
        {Step::Stream, Fault::Silence, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("step ") + std::to_string(static_cast<int>(c.step)) + ", " + faultName(c.fault));
        kest::ovra_sdk::rtde::Periods periods = testPeriods();
        // A 500 ms greeting wait lets the silent-greeting case give up quickly. The 50 ms
        // keep-alive tick lets the stream-silence case see a ping soon.
        periods.greetingWait = 500ms;
        periods.keepAliveTick = 50ms;
        RtdeSetup s(GetParam(), periods);
        std::atomic<int> events{0};
        s.client.setEventHandler([&events](int event) { events += event; });
        // Does nothing for Silence: the peer just stops writing and keeps the connection.
        const auto fail = [&] {
            if (c.fault == Fault::Close)
                s.service.closeConnections();
            else if (c.fault == Fault::Reset)
                s.service.resetConnections();
        };
        const auto started = std::chrono::steady_clock::now();

        if (c.step == Step::Greeting) {
            s.service.setGreetingSilent(true);
            // connect blocks on this thread while the greeting is withheld, so a second thread
            // waits for the incoming connection and then applies the fault. For Silence, connect
            // gives up after greetingWait.
            std::thread peer([&] {
                if (s.service.waitForConnections(1, 10s))
                    fail();
            });
            EXPECT_EQ(s.connect(), c.result);
            peer.join();
            // Restores the greeting so the reconnect in expectRtdeUsable is greeted.
            s.service.setGreetingSilent(false);
        } else if (c.step == Step::Login) {
            ASSERT_EQ(s.connect(), 0);
            fail();
            // The service must see the connection gone before login is tried; the sleep then lets
            // the end of stream reach the client.
            EXPECT_TRUE(waitUntil([&] { return s.service.connections() == 0; }));
            std::this_thread::sleep_for(50ms); // the end of stream reaches the client
            EXPECT_EQ(s.client.login("user", "password"), c.result);
        } else {
            s.connectAndLogin();
            // Asks for a 100 Hz topic and waits for its first record, so the link is streaming
            // before the fault hits.
            ASSERT_EQ(s.client.setTopic(false, {"R1_actual_q"}, 100.0, 0), 0);
            ASSERT_TRUE(s.service.waitForRecords(1, 10s));
            fail();
            // Over TCP a silent stream must still see the client's keep-alive pings. The local
            // mode only waits.
            if (c.fault == Fault::Silence && GetParam() == Mode::Tcp) {
                EXPECT_TRUE(s.service.waitForPings(1, 10s)) << "a silent link is kept alive";
            } else {
                std::this_thread::sleep_for(200ms);
            }
        }
        EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
        EXPECT_TRUE(waitUntil([&] { return events.load() == c.events; })) << events.load();
        // Only the silent stream is still up afterwards; it is disconnected explicitly so that
        // expectRtdeUsable starts from a closed client.
        const bool up = c.step == Step::Stream && c.fault == Fault::Silence;
        EXPECT_EQ(s.client.hasConnected(), up);
        if (up) {
            EXPECT_EQ(s.client.disconnect(), 0);
        }
        expectRtdeUsable(s);
    }
}

TEST_P(FaultInjectionRtde, HostileLengthsDropTheLink)
{
    const std::string cases[] = {
        std::string("SOF\x01\xff\xff\xff\xff", 8), // 4 GiB
        std::string("SOF\x01\x00\x40\x00\x01", 8), // one byte above the 4 MiB cap
    };
    for (const auto &header : cases) {
        SCOPED_TRACE(hexOf(header));
        RtdeSetup s(GetParam());
        std::atomic<int> events{0};
        s.client.setEventHandler([&events](int event) { events += event; });
        s.connectAndLogin();
        // The header is followed by a single brace as the start of a body that never completes.
        s.service.sendRaw(header + "{");
        EXPECT_TRUE(waitUntil([&] { return !s.client.hasConnected(); }));
        // Dropping the link also ends the login, so a later session has to log in again.
        EXPECT_FALSE(s.client.hasLogined());
        expectRtdeUsable(s);
    }
}

TEST_P(FaultInjectionRtde, AFloodOfRecordsLeavesTheClientResponsive)
{
    RtdeSetup s(GetParam());
    std::atomic<std::int64_t> received{0};
    std::atomic<std::int64_t> last{-1};
    std::atomic<bool> ordered{true};
    // Subscribed before connecting. The callback pops a sequence number per record and clears
    // `ordered` on any value not above the last one.
    s.client.subscribe(7, [&](InputParser &p) {
        const std::int64_t seq = p.popInt64();
        if (seq <= last.load())
            ordered = false;
        last = seq;
        ++received;
    });
    s.connectAndLogin();
    fake::RtdeStream flood;
    flood.channel = 7;
    flood.hz = 2000;
    flood.perWrite = 50; // 100000 records a second
    // Together with the settings above: 2000 writes a second of 50 records each, ending after
    // 50000 records.
    flood.count = 50000;
    s.service.startStream(flood);
    // The 20 s allowance covers a loaded machine; 1000 records is enough to show the flood is
    // flowing.
    EXPECT_TRUE(waitUntil([&] { return received.load() >= 1000; }, 20s));
    // The caller's side stays responsive while the polling thread is busy.
    EXPECT_GE(s.client.setTopic(false, {"R1_actual_q"}, 10.0, 1), 0);
    const auto started = std::chrono::steady_clock::now();
    // Disconnect has to stop the polling thread mid-flood within 10 s.
    EXPECT_EQ(s.client.disconnect(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    // Streams are stopped only after the client has disconnected, so the flood was still running
    // when disconnect was called.
    s.service.stopStreams();
    EXPECT_TRUE(ordered.load());
    expectRtdeUsable(s);
}

INSTANTIATE_TEST_SUITE_P(Stream, FaultInjectionRtde, ::testing::Values(Mode::Tcp, Mode::Local), modeParamName);

// ---- Script ------------------------------------------------------------------------------------

namespace {

class FaultInjectionScript : public ScriptWire
{
protected:
    // An updateVariable event for the number variable n; the observer records it as
    // "update(n|value)".
    static json update(int value)
    {
        return {{"event", "updateVariable"}, {"name", "n"}, {"type", "number"}, {"value", value}};
    }

    // Connects, logs in, sends a script and receives an event.
    void expectUsable()
    {
        observer.clear();
        connectAndLogin();
        // Counting the scripts first lets the wait below look for exactly one more, whatever
        // earlier cases sent.
        const auto scripts = service->scripts().size();
        EXPECT_EQ(client->sendString("a = 1"), 0);
        EXPECT_TRUE(service->waitForScripts(scripts + 1, 10000ms));
        service->sendEvents({update(5)});
        EXPECT_TRUE(waitUntil([&] { return observer.callCount() == 1; }, 10000ms));
        EXPECT_EQ(observer.callList(), std::vector<std::string>{"update(n|5)"});
    }
};

} // namespace

TEST_P(FaultInjectionScript, PeerFailsAtEachStep)
{
    enum class Step
    {
        Events,
        PartialEvent
    };
    struct Case
    {
        Step step;
        Fault fault;
        // The events the observer must have seen: one loss for close and reset, none for silence.
        std::vector<int> events;
        int send; // sendString's result after the fault
    };
    const Case cases[] = {
        {Step::Events, Fault::Close, {1}, -1},
        {Step::Events, Fault::Reset, {1}, -1},
        {Step::Events, Fault::Silence, {}, 0},
        // The peer goes away half way through an event.
        {Step::PartialEvent, Fault::Close, {1}, -1},
        {Step::PartialEvent, Fault::Reset, {1}, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.step == Step::Events ? "events, " : "partial event, ") + faultName(c.fault));
        startService();
        observer.clear();
        connectAndLogin();
        const auto started = std::chrono::steady_clock::now();
        // An event cut off mid-key is left in the client's buffer when the link goes, and it must
        // never be delivered as an update.
        if (c.step == Step::PartialEvent)
            service->sendRaw(R"({"event":"updateVariable","na)");
        if (c.fault != Fault::Silence)
            service->dropConnections(c.fault == Fault::Reset);
        EXPECT_TRUE(waitUntil([&] { return observer.eventList() == c.events; }, 10000ms));
        // Checked again after a pause so that a second, duplicate loss report would show up.
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(observer.eventList(), c.events) << "reported once";
        EXPECT_EQ(client->sendString("b = 2"), c.send);
        EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
        // No variable update may come from the cut-off event or from the fault itself.
        EXPECT_EQ(observer.callCount(), 0u);
        // Only the silence case is still connected here; it is closed before expectUsable
        // reconnects.
        if (client->hasConnected()) {
            EXPECT_EQ(client->disconnect(), 0);
        }
        expectUsable();
        // The next case starts a new service: the old one must not report this link's loss then.
        EXPECT_EQ(client->disconnect(), 0);
    }
}

TEST_P(FaultInjectionScript, HostileEventsAreDroppedAndTheLinkGoesOn)
{
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // Each case ends with the script terminator: text that is not JSON, error data nested 100000
    // deep, a name that is an array instead of text, and two terminators with nothing between
    // them.
    const std::string cases[] = {
        "not json at all" + std::string(fake::kScriptEnd),
        R"({"event":"error","data":)" + deep + "}" + fake::kScriptEnd,
        R"({"event":"updateVariable","name":["n"],"type":"number","value":1})" + std::string(fake::kScriptEnd),
        std::string(fake::kScriptEnd) + fake::kScriptEnd,
    };
    connectAndLogin();
    int expected = 0;
    for (const auto &bytes : cases) {
        SCOPED_TRACE(bytes.substr(0, 40));
        // The second argument is 4096 only for the deeply nested case, the one input over 1000
        // bytes.
        service->sendRaw(bytes, bytes.size() > 1000 ? 4096 : 0);
        // Text that is no event keeps whatever follows it in the same read: wait until it is gone.
        EXPECT_TRUE(waitUntil([&] { return observer.count("Parse json string") == static_cast<std::size_t>(expected + 1); },
                              10000ms));
        // A real update after each bad input must still arrive, one more each round, showing the
        // link went on.
        service->sendEvents({update(++expected)});
        EXPECT_TRUE(waitUntil([&] { return observer.callCount() == static_cast<std::size_t>(expected); }, 10000ms));
        EXPECT_TRUE(client->hasLogined());
    }
    // Each of the four inputs is reported exactly once as a parse failure, and none of them counts
    // as a lost link.
    EXPECT_EQ(observer.count("Parse json string"), 4u);
    EXPECT_TRUE(observer.eventList().empty());
}

// Runs the script fixture over both TCP and a Unix domain socket.
INSTANTIATE_TEST_SUITE_P(Transports, FaultInjectionScript, ::testing::Values(&kScriptTcp, &kScriptUds), transportName);

// ---- Several threads on one client ---------------------------------------------------------

TEST(FaultInjection, InterleavedConnectAndDisconnectFromSeveralThreads)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 15;
    // Runs `round` in 4 threads of 15 rounds each; t * kRounds + i numbers the 60 rounds 0 to 59
    // without repeats.
    const auto hammer = [](const std::function<void(int)> &round) {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&round, t] {
                for (int i = 0; i < kRounds; ++i)
                    round(t * kRounds + i);
            });
        for (auto &thread : threads)
            thread.join();
    };
    const auto started = std::chrono::steady_clock::now();
    {
        SCOPED_TRACE("JSON-RPC");
        fake::RpcService rpc;
        rpc.on("rob1.RobotState.getJointPositions", RpcReply::withResult(json{1, 2, 3, 4, 5, 6}));
        RpcClient client;
        // A do-nothing log handler, so the races below write no log lines.
        client.setLogHandler([](int, const char *, int, const std::string &) {});
        client.setRequestTimeout(300);
        // Results are ignored because threads overlap freely. Logging out every third round and
        // disconnecting every second round leaves the client in a different state at each point.
        hammer([&](int n) {
            client.connect("127.0.0.1", rpc.port());
            try {
                client.login("user", "password");
                (void)jointPositions(client);
            } catch (const kest::common_interface::OvraException &) {
                // Another thread logged out or disconnected in between.
            }
            if (n % 3 == 0)
                client.logout();
            if (n % 2 == 0)
                client.disconnect();
        });
        // Whatever the threads left behind, the client must connect, log in and answer again.
        expectRpcUsable(rpc, client);
    }
    {
        SCOPED_TRACE("real-time");
        RtdeSetup s(Mode::Tcp);
        hammer([&](int n) {
            s.connect();
            s.client.login("user", "password");
            s.client.setTopic(false, {"R1_actual_q"}, 100.0, n % 4);
            if (n % 3 == 0)
                s.client.logout();
            if (n % 2 == 0)
                s.client.disconnect();
        });
        // Leaves the client closed so that expectRtdeUsable's connect starts fresh.
        s.client.disconnect();
        expectRtdeUsable(s);
    }
    {
        SCOPED_TRACE("script");
        kest::ovra_sdk::detail::resetScriptSeams();
        fake::ScriptService service;
        ScriptClient client;
        client.setLogHandler([](int, const char *, int, const std::string &) {});
        std::atomic<int> updates{0};
        client.subscribeVariableUpdate([&updates](const std::string &, const std::string &) { ++updates; });
        hammer([&](int n) {
            client.connect("127.0.0.1", service.port());
            client.login("user", "password");
            client.sendString("a = " + std::to_string(n));
            if (n % 3 == 0)
                client.logout();
            if (n % 2 == 0)
                client.disconnect();
        });
        // Closed and reopened so the final checks run on a link of this thread's own.
        client.disconnect();
        ASSERT_EQ(client.connect("127.0.0.1", service.port()), 0);
        ASSERT_EQ(client.login("user", "password"), 0);
        EXPECT_EQ(client.sendString("b = 1"), 0);
        // Scripts sent by the threads may still be arriving: wait for this one, so that the
        // service has accepted the link the event must travel on.
        EXPECT_TRUE(waitUntil([&] {
            const auto scripts = service.scripts();
            return std::find(scripts.begin(), scripts.end(), "b = 1") != scripts.end();
        },
                              10000ms));
        // The update goes to variable b; any number of updates counts, since threads' scripts may
        // cause more.
        service.sendEvents({{{"event", "updateVariable"}, {"name", "b"}, {"type", "number"}, {"value", 1}}});
        EXPECT_TRUE(waitUntil([&] { return updates.load() >= 1; }, 10000ms));
        EXPECT_EQ(client.disconnect(), 0);
    }
    // Bounds the whole test across all three protocols, so a hang in any of them fails it rather
    // than stalling the run.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 120s);
}

} // namespace fault_injection_test
} // namespace wire
