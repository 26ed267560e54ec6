#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "connector_asio.h"
#include "foundation/request_veto.h"
#include "foundation/timed_recursive_mutex.h"
#include "foundation/urgent_requests.h"
#include "jsonrpc/json_rpc_client.h"
#include "jsonrpc/remote_call.h"
#include "rpc_fixture.h"
#include "support/hex.h"
#include "support/reply_gate.h"
#include "support/thread_state.h"
#include "support/wait.h"

using namespace std::chrono_literals;
using fake::RpcReply;
using kest::ovra_sdk::ConnectorAsio;
using support::exactly;
using support::expectFailure;
using support::LogRecorder;
using json = nlohmann::json;

namespace {

// A connector logged in to a fake service, with its records and events.
struct Link
{
    fake::RpcService rpc;
    LogRecorder log;
    std::atomic<int> events{0};
    ConnectorAsio connector;
    jsonrpccxx::JsonRpcClient engine{connector};

    explicit Link(int timeoutMs = 2000)
    {
        connector.setLogHandler(log.handler());
        connector.setEventHandler([this](int event) { events += event; });
        connector.setRequestTimeout(timeoutMs);
        EXPECT_EQ(connect(), 0);
    }

    /// Connects to the fake service and logs in.
    int connect()
    {
        const int connected = connector.connect("127.0.0.1", rpc.port());
        connector.login("user", "");
        return connected;
    }

    json call(const std::string &method, const std::string &id = "id-1")
    {
        return engine.call(id, method, json::object()).result;
    }
};

} // namespace

TEST(Connector, FlagsGateRequests)
{
    ConnectorAsio connector;
    EXPECT_EQ(connector.login("u", "p"), 0);
    EXPECT_FALSE(connector.hasLogined()) << "login before connect changes nothing";
    expectFailure([&] { connector.Send("{}"); }, -1, exactly("RPC client has not connected"));
    EXPECT_EQ(connector.disconnect(), 0);

    fake::RpcService rpc;
    ASSERT_EQ(connector.connect("127.0.0.1", rpc.port()), 0);
    expectFailure([&] { connector.Send("{}"); }, -2, exactly("RPC client has not logined"));
    connector.login("u", "p");
    EXPECT_TRUE(connector.hasLogined());
    connector.logout();
    EXPECT_FALSE(connector.hasLogined());
}

TEST(Connector, DefaultTimeoutIsTenMilliseconds)
{
    Link link(-1); // ignored: the default stays
    link.connector.setRequestTimeout(0);
    link.rpc.once("slow", RpcReply::withResult(1).delayed(300ms));
    const auto start = std::chrono::steady_clock::now();
    expectFailure([&] { link.call("slow"); }, -6, exactly("RPC request timeout."));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 250ms);
    EXPECT_TRUE(link.connector.hasConnected()) << "the probe keeps a live link";
}

TEST(Connector, SecondThreadIsBusyAndQuotesTheRequestInFlight)
{
    Link link(20000);
    link.rpc.once("slow", RpcReply::withResult(1));
    support::ReplyGate gate(link.rpc, "slow"); // in flight until the second call has failed
    auto first = std::async(std::launch::async, [&] { return link.call("slow", "first-id"); });
    ASSERT_TRUE(gate.waitUntilHeld());

    const auto start = std::chrono::steady_clock::now();
    expectFailure([&] { link.call("fast", "second-id"); }, -4,
                  exactly("RPC client is busy(" + link.rpc.last("slow").payload + ")"));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, 90ms);
    gate.release();
    EXPECT_EQ(first.get(), 1);
}

// An urgent request (a stop of the arm) is not refused as busy: it waits for the request in flight
// and then keeps the link for its scope, so no other request comes between two of its own.
TEST(Connector, AnUrgentRequestWaitsForTheRequestInFlightAndKeepsTheLink)
{
    Link link(3000);
    link.rpc.once("slow", RpcReply::withResult(1));
    for (const char *method : {"stop-a", "stop-b", "other"})
        link.rpc.on(method, RpcReply::withResult(method));
    support::ReplyGate gate(link.rpc, "slow");
    auto first = std::async(std::launch::async, [&] { return link.call("slow", "first-id"); });
    ASSERT_TRUE(gate.waitUntilHeld());

    std::atomic<pid_t> urgentThread{0};
    std::atomic<bool> betweenCalls{false}, goOn{false};
    auto urgent = std::async(std::launch::async, [&] {
        urgentThread = support::threadId();
        const kest::UrgentRequests scope;
        std::vector<json> answers{link.call("stop-a", "urgent-a")};
        betweenCalls = true;
        EXPECT_TRUE(support::waitUntil([&] { return goOn.load(); }));
        answers.push_back(link.call("stop-b", "urgent-b"));
        return answers;
    });
    ASSERT_TRUE(support::waitUntil([&] { return urgentThread != 0; }));
    ASSERT_TRUE(support::waitUntilInFutexWait(urgentThread));
    std::this_thread::sleep_for(300ms); // longer than a plain request waits for the link
    gate.release();
    EXPECT_EQ(first.get(), 1);

    ASSERT_TRUE(support::waitUntil([&] { return betweenCalls.load(); }));
    expectFailure([&] { link.call("other", "plain-1"); }, -4,
                  exactly("RPC client is busy(" + link.rpc.last("stop-a").payload + ")"));
    goOn = true;
    EXPECT_EQ(urgent.get(), (std::vector<json>{"stop-a", "stop-b"}));
    EXPECT_EQ(link.call("other", "plain-2"), "other") << "the link is free once the scope ended";

    std::vector<std::string> methods;
    for (const auto &request : link.rpc.requests())
        methods.push_back(request.method);
    EXPECT_EQ(methods, (std::vector<std::string>{"slow", "stop-a", "stop-b", "other"}));
}

// An urgent request waits for the link as long as the requests on it go on, each within its
// time-out: behind another urgent scope of many requests (stops made together go out in turn),
// but not behind a link that no request uses any more.
TEST(Connector, AnUrgentWaitLastsWhileTheRequestsOnTheLinkGoOn)
{
    // An urgent wait gives up 0.5 s + 1 s after the last request on the link began. Each request
    // takes half its time-out, so that a loaded machine still answers it in time.
    Link link(500);
    link.rpc.on("a", RpcReply::withResult("a").delayed(250ms));
    link.rpc.on("b", RpcReply::withResult("b"));
    std::atomic<pid_t> waiter{0};
    const auto waiting = [&] { return waiter != 0 && support::inFutexWait(waiter); };
    const auto urgentCall = [&](const char *method) {
        waiter = support::threadId();
        const kest::UrgentRequests scope;
        return link.call(method, "urgent-b");
    };

    // Nine requests in one scope, 2.25 s in all: the other scope's wait lasts until they end.
    auto first = std::async(std::launch::async, [&] {
        const kest::UrgentRequests scope;
        link.call("a", "a-0");
        EXPECT_TRUE(support::waitUntil(waiting));
        for (int i = 1; i < 9; ++i)
            link.call("a", "a-" + std::to_string(i));
    });
    ASSERT_TRUE(support::waitUntil([&] { return link.rpc.requestCount() == 1; }));
    EXPECT_EQ(urgentCall("b"), "b");
    first.get();
    std::vector<std::string> methods;
    for (const auto &request : link.rpc.requests())
        methods.push_back(request.method);
    EXPECT_EQ(methods, (std::vector<std::string>{"a", "a", "a", "a", "a", "a", "a", "a", "a", "b"}));

    // A scope that keeps the link without using it holds an urgent wait back only so long.
    link.rpc.clearRequests();
    waiter = 0;
    std::atomic<bool> given{false};
    auto keeping = std::async(std::launch::async, [&] {
        const kest::UrgentRequests scope;
        link.call("a", "a-kept");
        EXPECT_TRUE(support::waitUntil([&] { return given.load(); }));
    });
    ASSERT_TRUE(support::waitUntil([&] { return link.rpc.requestCount() == 1; }));
    expectFailure([&] { urgentCall("b"); }, -4, exactly("RPC client is busy(" + link.rpc.last("a").payload + ")"));
    given = true;
    keeping.get();
}

namespace {
// Refuses every request of its thread while it lives.
struct Refusing : kest::RequestVeto
{
    bool refuses() const override { return true; }
};
} // namespace

// A request that its thread's veto refuses is never sent, also while another thread holds the
// link: RequestRefused, passed on as it is by the remote call. A lifted veto lets it out.
TEST(Connector, ARefusedRequestIsNeverSent)
{
    Link link(3000);
    link.rpc.on("slow", RpcReply::withResult(1));
    link.rpc.on("other", RpcReply::withResult(2));
    auto engine = std::make_shared<jsonrpccxx::JsonRpcClient>(link.connector);
    const kest::jsonrpc_client::RemoteService service(engine, "");
    support::ReplyGate gate(link.rpc, "slow");
    auto first = std::async(std::launch::async, [&] { return link.call("slow", "first-id"); });
    ASSERT_TRUE(gate.waitUntilHeld());
    {
        const Refusing refusing;
        EXPECT_THROW(link.call("other", "refused-1"), kest::RequestRefused);
        EXPECT_THROW(service.call<int>("other"), kest::RequestRefused);
        EXPECT_TRUE(kest::RequestVeto::refusesHere());
        {
            const kest::RequestVeto::Lifted lifted;
            EXPECT_FALSE(kest::RequestVeto::refusesHere());
        }
        EXPECT_TRUE(kest::RequestVeto::refusesHere()) << "the veto again once the lifted scope ended";
    }
    EXPECT_FALSE(kest::RequestVeto::refusesHere());
    gate.release();
    EXPECT_EQ(first.get(), 1);
    {
        const Refusing refusing;
        const kest::RequestVeto::Lifted lifted;
        EXPECT_EQ(service.call<int>("other"), 2);
    }
    std::vector<std::string> methods;
    for (const auto &request : link.rpc.requests())
        methods.push_back(request.method);
    EXPECT_EQ(methods, (std::vector<std::string>{"slow", "other"}));
}

// While a thread waits urgently for the mutex, no thread that waits without urgency takes it, also
// one that has waited longer; an urgent wait that times out lets them go again.
TEST(TimedRecursiveMutex, AnUrgentWaiterGoesFirst)
{
    kest::TimedRecursiveMutex mutex;
    std::mutex orderMutex;
    std::vector<std::string> order;
    // Starts a thread that waits for the mutex, and returns once it waits.
    const auto startWaiting = [&](const char *name, bool urgent) {
        std::atomic<pid_t> tid{0};
        auto taken = std::async(std::launch::async, [&, name, urgent] {
            tid = support::threadId();
            if (!(urgent ? mutex.try_lock_urgently_for(10s) : mutex.try_lock_for(10s)))
                return false;
            {
                std::lock_guard<std::mutex> lock(orderMutex);
                order.push_back(name);
            }
            mutex.unlock();
            return true;
        });
        EXPECT_TRUE(support::waitUntil([&] { return tid != 0; }));
        EXPECT_TRUE(support::waitUntilInFutexWait(tid));
        return taken;
    };

    mutex.lock();
    auto plain = startWaiting("plain", false);
    auto urgent = startWaiting("urgent", true);
    EXPECT_TRUE(mutex.try_lock()) << "its owner takes it again";
    mutex.unlock();
    mutex.unlock();
    EXPECT_TRUE(urgent.get());
    EXPECT_TRUE(plain.get());
    EXPECT_EQ(order, (std::vector<std::string>{"urgent", "plain"}));

    mutex.lock();
    auto later = startWaiting("later", false);
    EXPECT_FALSE(std::async(std::launch::async, [&] { return mutex.try_lock_urgently_for(50ms); }).get());
    mutex.unlock();
    EXPECT_TRUE(later.get()) << "an urgent wait that timed out holds no one back";
}

TEST(Connector, LateReplyNeverAnswersTheNextRequest)
{
    Link link(100);
    link.rpc.once("slow", RpcReply::withResult("late").delayed(300ms));
    expectFailure([&] { link.call("slow", "a"); }, -6, exactly("RPC request timeout."));

    link.connector.setRequestTimeout(3000);
    link.rpc.once("next", RpcReply::withResult("mine").delayed(500ms));
    EXPECT_EQ(link.call("next", "b"), "mine");

    // A foreign id in the same write as the real reply is skipped as well.
    link.rpc.once("again", RpcReply::withResult("mine").after(R"({"id":"zzz","jsonrpc":"2.0","result":"stale"})"));
    EXPECT_EQ(link.call("again", "c"), "mine");
}

TEST(Connector, FramesOfOneReadAndEmptyPayloads)
{
    Link link;
    // Two replies for this request in one write: the last is taken.
    link.rpc.once("two", RpcReply::withResult(2).after(R"({"id":"id-1","jsonrpc":"2.0","result":1})"));
    EXPECT_EQ(link.call("two"), 2);

    // An empty payload read together with the reply: the reply still answers.
    link.rpc.once("empty", RpcReply::withResult(3).after(""));
    EXPECT_EQ(link.call("empty"), 3);
    link.connector.setRequestTimeout(150);
    link.rpc.once("only-empty", RpcReply::raw(""));
    expectFailure([&] { link.call("only-empty"); }, -6, exactly("RPC request timeout."));
}

TEST(Connector, AnEmptyReplyFrameEndsTheRequest)
{
    Link link;
    // The empty frame arrives alone (8 bytes); the proper reply follows 100 ms later, in pieces.
    link.rpc.once("empty-first", RpcReply::withResult(3).after("").inPieces(8, 100ms));
    const auto start = std::chrono::steady_clock::now();
    expectFailure([&] { link.call("empty-first"); }, -6, exactly("RPC request timeout."));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms) << "nothing can answer it: no need to wait";
    EXPECT_EQ(link.log.count("Read more ..."), 0u) << "no frame was incomplete";
    EXPECT_TRUE(link.connector.hasConnected());
    EXPECT_EQ(link.events, 0);

    // The reply that came too late is passed over by the next request.
    link.rpc.once("next", RpcReply::withResult(4));
    EXPECT_EQ(link.call("next", "id-2"), 4);
}

TEST(Connector, ReadMoreIsLoggedOnlyWhileAFrameIsIncomplete)
{
    // Our reply frame is 48 bytes: {"id":"id-1","jsonrpc":"2.0","result":1} behind its header.
    const std::string foreign = R"({"id":"another-request-000","jsonrpc":"2.0","result":"a stale answer"})";
    struct Case
    {
        const char *name;
        RpcReply reply;
        std::size_t readMore;
    };
    const Case cases[] = {
        {"in one write", RpcReply::withResult(1), 0},
        {"in two halves", RpcReply::withResult(1).inPieces(24, 300ms), 1},
        {"after a whole frame of another request",
         RpcReply::withResult(1).after(foreign).inPieces(fake::frame(foreign).size(), 100ms), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Link link;
        link.rpc.once("m", c.reply);
        EXPECT_EQ(link.call("m"), 1);
        EXPECT_EQ(link.log.count("Read more ..."), c.readMore);
    }
}

// Every read that leaves the reply incomplete logs "Read more ...". The pieces are far enough
// apart that a loaded machine still reads most of them one by one.
TEST(Connector, ReplyInPiecesLogsReadMore)
{
    Link link(5000);
    link.rpc.once("trickle", RpcReply::withResult("abcdefghij").inPieces(8, 40ms));
    EXPECT_EQ(link.call("trickle"), "abcdefghij");
    EXPECT_GE(link.log.count("Read more ..."), 4u);
    EXPECT_TRUE(link.log.has(4, "connector_asio", 363, "Read more ..."));
}

// A request that gives up in the middle of its reply leaves the rest on the link: the next request
// reads it as that reply's rest and passes it over, whatever its text looks like.
TEST(Connector, TheRestOfAReplyGivenUpOnIsPassedOver)
{
    Link link(300);
    // The first 1 KiB comes at once, the rest (which holds "SOFTWARE") after the time-out.
    const std::string text = std::string(1100, 'a') + " SOFTWARE " + std::string(300, 'b');
    link.rpc.once("slow", RpcReply::withResult(text).inPieces(1024, 800ms));
    expectFailure([&] { link.call("slow", "a"); }, -6, exactly("RPC request timeout."));

    link.connector.setRequestTimeout(5000);
    link.rpc.once("next", RpcReply::withResult("mine"));
    EXPECT_EQ(link.call("next", "b"), "mine");
    EXPECT_EQ(link.events, 0);
}

// Passing over the rest of a reply given up on costs little, however large: it is neither kept
// nor looked at, and the next request's answer that comes behind it is returned. Here the last
// bytes of a 32 MiB reply come with the next answer, 2 s into the request. (Under ThreadSanitizer,
// whose every copy of the test's own large texts takes seconds, 4 MiB.)
TEST(Connector, TheRestOfALargeReplyGivenUpOnCostsLittle)
{
// The first request must give up after the first bytes of the old reply came: under a sanitizer
// on a loaded machine they take longer to come.
#ifdef __SANITIZE_THREAD__
    constexpr std::size_t kStaleBytes = 4u << 20;
    Link link(3000);
#else
    constexpr std::size_t kStaleBytes = 32u << 20;
    Link link(500);
#endif
    std::string numbers = "0,";
    while (numbers.size() < kStaleBytes)
        numbers += numbers;
    const std::string staleFrame = fake::frame(R"({"id":"a","jsonrpc":"2.0","result":[)" + numbers + "0]}");
    const std::size_t head = 1u << 20;
    link.rpc.once("slow", RpcReply::bytes(staleFrame.substr(0, head)));
    expectFailure([&] { link.call("slow", "a"); }, -6, exactly("RPC request timeout."));

    // The rest in sixteen writes 125 ms apart, the seventeenth holding its last 100 bytes and the
    // answer (a single answer larger than the service queues for a client by default).
    link.rpc.queueAtMost(2 * kStaleBytes);
    const std::string rest = staleFrame.substr(head);
    const std::size_t piece = (rest.size() - 100) / 16;
    const std::string tail = rest.substr(16 * piece) + fake::frame(R"({"id":"b","jsonrpc":"2.0","result":"mine"})");
    link.rpc.once("next", RpcReply::bytes(rest.substr(0, 16 * piece) + tail).inPieces(piece, 125ms));

    // Generous: the pieces alone take 2 s, and a loaded machine under a sanitizer moves 32 MiB slowly.
    link.connector.setRequestTimeout(30000);
    std::vector<std::size_t> offered;
    const std::string reply = link.connector.Send(R"({"id":"b","jsonrpc":"2.0","method":"next","params":{}})",
                                                  [&](const char *payload, std::size_t length) {
                                                      offered.push_back(length);
                                                      return std::string(payload, length).find(R"("id":"b")") !=
                                                             std::string::npos;
                                                  });
    EXPECT_EQ(reply, R"({"id":"b","jsonrpc":"2.0","result":"mine"})");
    EXPECT_EQ(offered, (std::vector<std::size_t>{reply.size()})) << "the rest of the old reply was looked at";
    EXPECT_EQ(link.events, 0);
}

// Bytes that cannot start a frame are skipped up to the next "SOF", wherever it begins: a reply
// behind a mark broken off by the start of its own arrives, in one piece and byte by byte.
TEST(Connector, AReplyBehindABrokenMarkArrives)
{
    const std::string prefixes[] = {"SO", "S", std::string("xx\0\xffSO", 6), "SOSO", "SSO"};
    Link link;
    int id = 0;
    for (const auto &prefix : prefixes) {
        for (const std::size_t piece : {std::size_t(0), std::size_t(1)}) {
            SCOPED_TRACE(support::hexOf(prefix) + (piece ? " byte by byte" : " in one piece"));
            const std::string name = "id-" + std::to_string(++id);
            RpcReply reply = RpcReply::bytes(prefix + fake::frame(R"({"id":")" + name + R"(","jsonrpc":"2.0","result":7})"));
            if (piece)
                reply.inPieces(piece, 1ms);
            link.rpc.once("m", reply);
            EXPECT_EQ(link.call("m", name), 7);
        }
    }
    EXPECT_EQ(link.events, 0);
}

// A failure while a frame is parsed (here the reply filter runs out of memory, with the next
// frame's bytes in the same read) loses the reader's place in the stream: the link is dropped,
// the next request reports it, and after a reconnect each request gets its own answer.
TEST(Connector, AFailureWhileAFrameIsParsedDropsTheLink)
{
    Link link;
    link.rpc.once("m", RpcReply::withResult(1).after(R"({"id":"zzz","jsonrpc":"2.0","result":0})"));
    EXPECT_THROW(link.connector.Send(R"({"id":"id-1","jsonrpc":"2.0","method":"m","params":{}})",
                                     [](const char *, std::size_t) -> bool { throw std::bad_alloc(); }),
                 std::bad_alloc);
    EXPECT_EQ(link.events, 1);
    EXPECT_TRUE(link.log.has(3, "connector_asio", 198, "RPC client disconnected."));
    expectFailure([&] { link.call("m", "id-2"); }, -1, exactly("RPC client has not connected"));

    ASSERT_EQ(link.connect(), 0);
    link.rpc.once("first", RpcReply::withResult("one"));
    link.rpc.once("second", RpcReply::withResult("two"));
    EXPECT_EQ(link.call("first", "id-3"), "one");
    EXPECT_EQ(link.call("second", "id-4"), "two");
}

// The log handler runs while a reply is read ("Read more ..."). What it does on the same link
// leaves that request whole: a request of its own goes out behind the reply and both get their
// answers; closing the link ends the request at once instead of reading a closed socket.
TEST(Connector, WhatTheLogHandlerDoesWhileAReplyIsRead)
{
    const std::string longText(3000, 'x');
    struct Case
    {
        const char *name;
        std::function<void(Link &)> inHandler;
        bool outerAnswered;
    };
    json inner;
    const Case cases[] = {
        {"a request of its own", [&](Link &link) { inner = link.call("inner", "id-2"); }, true},
        {"closing the link", [](Link &link) { EXPECT_EQ(link.connector.disconnect(), 0); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        inner = json();
        Link link;
        link.rpc.once("outer", RpcReply::withResult(longText).inPieces(1024, 50ms));
        link.rpc.once("inner", RpcReply::withResult("in"));
        std::atomic<bool> done{false};
        link.connector.setLogHandler([&](int, const char *, int, const std::string &message) {
            if (message == "Read more ..." && !done.exchange(true))
                c.inHandler(link);
        });
        const auto start = std::chrono::steady_clock::now();
        if (c.outerAnswered) {
            EXPECT_EQ(link.call("outer", "id-1"), longText);
            EXPECT_EQ(inner, "in");
            const auto requests = link.rpc.requests();
            ASSERT_EQ(requests.size(), 2u);
            EXPECT_EQ(requests[0].method, "outer");
            EXPECT_EQ(requests[1].method, "inner");
        } else {
            expectFailure([&] { link.call("outer", "id-1"); }, -6, exactly("RPC request timeout."));
            EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms) << "no need to wait out the deadline";
            EXPECT_EQ(link.events, 1);
        }
        EXPECT_TRUE(done);
    }
}

TEST(Connector, PeerCloseEndsWithTimeoutThenEventThenNotConnected)
{
    Link link;
    link.rpc.once("bye", RpcReply::close());
    const auto start = std::chrono::steady_clock::now();
    expectFailure([&] { link.call("bye"); }, -6, exactly("RPC request timeout."));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms) << "no need to wait out the deadline";
    EXPECT_EQ(link.events, 1);
    EXPECT_TRUE(link.log.has(4, "connector_asio", 128, "Check connection with server FAILED: End of file"));
    expectFailure([&] { link.call("again"); }, -1, exactly("RPC client has not connected"));
    EXPECT_EQ(link.connector.disconnect(), 0);
    EXPECT_EQ(link.events, 1) << "no second event";
}

TEST(Connector, ResetFailsTheReceive)
{
    Link link;
    link.rpc.once("boom", RpcReply::reset());
    expectFailure([&] { link.call("boom"); }, -7, exactly("RPC client recv package failed: Connection reset by peer"));
    EXPECT_EQ(link.events, 1);
    EXPECT_TRUE(link.log.has(3, "connector_asio", 198, "RPC client disconnected."));
    EXPECT_FALSE(link.connector.hasConnected());
}

TEST(Connector, ProbeReportsALinkClosedBetweenRequests)
{
    Link link;
    EXPECT_THROW(link.call("unknown"), jsonrpccxx::JsonRpcException); // the service has accepted us
    EXPECT_TRUE(link.connector.hasConnected());
    link.rpc.dropConnections();
    EXPECT_TRUE(support::waitUntil([&] { return !link.connector.hasConnected(); }));
    EXPECT_EQ(link.events, 1);
    EXPECT_FALSE(link.connector.hasLogined());
}

TEST(Connector, OversizedReplyDropsTheLink)
{
    Link link;
    // A header announcing 1 GiB: refused at once, before any of it is buffered.
    link.rpc.once("huge", RpcReply::bytes(std::string("SOF\x01\x40\x00\x00\x00{", 9)));
    EXPECT_THROW(link.call("huge"), std::length_error);
    EXPECT_EQ(link.events, 1);
    EXPECT_FALSE(link.connector.hasConnected());
}

namespace {

// A loopback peer that leaves its connections in the listen backlog and reads nothing until
// asked: what the client sends only fills the socket buffers.
class DeafPeer
{
public:
    DeafPeer()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr *>(&address), length) != 0 || ::listen(fd_, 4) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            throw std::system_error(errno, std::system_category(), "deaf peer");
        port_ = ntohs(address.sin_port);
    }
    ~DeafPeer() { ::close(fd_); }
    DeafPeer(const DeafPeer &) = delete;
    DeafPeer &operator=(const DeafPeer &) = delete;

    int port() const { return port_; }

    /// Accepts the waiting connection and reads it to its end; `ended` tells whether the end of
    /// the stream came within a second of the last byte.
    std::string drain(bool &ended) const
    {
        const int peer = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        const timeval wait{1, 0};
        ::setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        std::string bytes;
        char buffer[65536];
        ssize_t n = -1;
        while (peer >= 0 && (n = ::recv(peer, buffer, sizeof buffer, 0)) > 0)
            bytes.append(buffer, static_cast<std::size_t>(n));
        ended = peer >= 0 && n == 0;
        ::close(peer);
        return bytes;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

} // namespace

TEST(Connector, ARequestCutShortInItsSendDropsTheLink)
{
    DeafPeer peer;
    LogRecorder log;
    std::atomic<int> events{0};
    ConnectorAsio connector;
    connector.setLogHandler(log.handler());
    connector.setEventHandler([&events](int event) { events += event; });
    connector.setRequestTimeout(200);
    ASSERT_EQ(connector.connect("127.0.0.1", peer.port()), 0);
    connector.login("user", "");

    // Far more than the socket buffers of both ends hold.
    const std::string request = "{\"pad\":\"" + std::string(16u << 20, 'x') + "\"}";
    expectFailure([&] { connector.Send(request); }, -6, exactly("RPC request timeout."));
    EXPECT_FALSE(connector.hasConnected()) << "half a frame must not stay on a link reported as up";
    EXPECT_EQ(events, 1);
    EXPECT_TRUE(log.has(3, "connector_asio", 198, "RPC client disconnected."));
    expectFailure([&] { connector.Send("{}"); }, -1, exactly("RPC client has not connected"));

    // The peer got the start of the frame and then the end of the stream: nothing after it.
    bool ended = false;
    const std::string received = peer.drain(ended);
    EXPECT_TRUE(ended);
    const std::string sent = fake::frame(request);
    EXPECT_GT(received.size(), 0u);
    EXPECT_LT(received.size(), sent.size());
    EXPECT_TRUE(received == sent.substr(0, received.size())) << "the bytes of the cut frame, in order";
}
