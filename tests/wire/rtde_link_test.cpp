// The link behaviour of the real-time transports: connect and greeting with their deadlines,
// keep-alive and rate check over TCP, link loss, write back-pressure, and the UDP and local
// socket particulars.

#include "rtde_fixture.h"
#include "support/thread_state.h"

#include "rtde/rtde_client_impl.h"
#include "rtde/rtde_core.h"

#include <malloc.h>
#include <sys/resource.h>

#include <numeric>

#include <asio.hpp>

using kest::ovra_sdk::InputParser;
using kest::ovra_sdk::OutputBuilder;
using kest::ovra_sdk::RtdeClient;
using kest::ovra_sdk::rtde::Periods;

namespace wire {
namespace rtde_link_test {
namespace {

double cpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Bytes the heap has handed out and not taken back, over all threads.
std::size_t heapInUse()
{
    const auto info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

class RtdeStreamLink : public ::testing::TestWithParam<Mode>
{
};

} // namespace

// ---- TCP and local socket ----------------------------------------------------------------

TEST_P(RtdeStreamLink, SecondConnectIsRefusedWhileTheLinkIsUp)
{
    RtdeSetup s(GetParam());
    ASSERT_EQ(s.connect(), 0);
    EXPECT_EQ(s.connect(), 1);
    expectLogged(s.log, 2, GetParam(), "RTDE client already connected");
    EXPECT_TRUE(s.client.hasConnected1([](bool) { FAIL() << "never called"; }));
}

TEST_P(RtdeStreamLink, PeerCloseIsOneLinkLossWithoutBusyLoop)
{
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "close");
        std::atomic<int> events{0};
        RtdeSetup s(GetParam());
        s.client.setEventHandler([&](int event) { events += event == 1 ? 1 : 100; });
        s.connectAndLogin();
        ASSERT_TRUE(s.client.setTopic(false, {"R1_actual_q"}, 50.0, 0) == 0);
        ASSERT_TRUE(s.service.waitForRecords(1, std::chrono::milliseconds(10000)));
        if (reset)
            s.service.resetConnections();
        else
            s.service.closeConnections();
        ASSERT_TRUE(waitUntil([&] { return events.load() == 1; }));
        const double before = cpuSeconds();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_LT(cpuSeconds() - before, 0.25); // nothing spins on the closed stream
        EXPECT_EQ(events.load(), 1);
        EXPECT_FALSE(s.client.hasLogined());
        EXPECT_FALSE(s.client.hasConnected());
        EXPECT_EQ(s.log.count("doRead FAILED: RTDE client has not connected"), 1u) << ::testing::PrintToString(s.log.messages());
        EXPECT_EQ(s.log.count("Pause RTDE polling..."), 1u);
        // The registry outlives a lost link; a new link works.
        EXPECT_EQ(s.client.getRegisteredOutputRecipe().size(), 1u);
        ASSERT_EQ(s.connect(), 0);
        EXPECT_EQ(s.client.login("u", "p"), 0);
        EXPECT_EQ(s.client.disconnect(), 0);
        EXPECT_EQ(events.load(), 2);
        EXPECT_EQ(s.client.getProtocolVersion(), -1);
    }
}

// The event handler may destroy its client from whichever call reports the lost link, and a
// publish body may destroy the client that runs it: the call fails, nothing is sent, and no
// handler of the destroyed client is called after it is gone.
TEST_P(RtdeStreamLink, HandlersMayDestroyTheirClientInAnyCall)
{
    using Call = std::function<int(RtdeClient &, std::uint16_t port, const std::function<void()> &destroy)>;
    const struct
    {
        const char *name;
        bool linkLost; // the service closes the link first; otherwise the client logs in
        Call call;
        int result;
    } cases[] = {
        {"hasConnected", true, [](RtdeClient &c, std::uint16_t, auto &) { return int(c.hasConnected()); }, 0},
        {"hasConnected1", true, [](RtdeClient &c, std::uint16_t, auto &) { return int(c.hasConnected1(nullptr)); }, 0},
        {"connect", true, [](RtdeClient &c, std::uint16_t port, auto &) { return c.connect("127.0.0.1", port); }, -1},
        {"login", true, [](RtdeClient &c, std::uint16_t, auto &) { return c.login("u", "p"); }, -1},
        {"setTopic", true, [](RtdeClient &c, std::uint16_t, auto &) { return c.setTopic(false, {}, 1.0, 0); }, -1},
        {"removeTopic", true, [](RtdeClient &c, std::uint16_t, auto &) { return c.removeTopic(false, 0); }, 1},
        {"publish", true, [](RtdeClient &c, std::uint16_t, auto &) { return c.publish(1, [](OutputBuilder &) {}); }, -1},
        {"disconnect", false, [](RtdeClient &c, std::uint16_t, auto &) { return c.disconnect(); }, 0},
        {"publish body", false,
         [](RtdeClient &c, std::uint16_t, const std::function<void()> &destroy) {
             return c.publish(1, [&destroy](OutputBuilder &b) {
                 b.push(1);
                 destroy();
             });
         },
         -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RtdeSetup s(GetParam());
        LogRecorder log;
        auto client = std::make_unique<RtdeClient>(clientMode(GetParam()));
        std::atomic<int> events{0};
        std::size_t recordsWhenGone = 0;
        const std::function<void()> destroy = [&] {
            client.reset();
            recordsWhenGone = log.records().size();
        };
        client->setLogHandler(log.handler());
        client->setEventHandler([&](int) {
            ++events;
            if (client)
                destroy();
        });
        ASSERT_EQ(client->connect("127.0.0.1", s.service.port()), 0);
        if (c.linkLost) {
            // Not logged in: the polling thread does not read, so the call's probe finds the loss.
            s.service.closeConnections();
            ASSERT_TRUE(waitUntil([&] { return s.service.connections() == 0; }));
        } else {
            ASSERT_EQ(client->login("u", "p"), 0);
        }
        s.service.clearReceived();
        EXPECT_EQ(c.call(*client, s.service.port(), destroy), c.result);
        EXPECT_EQ(client, nullptr);
        EXPECT_EQ(events.load(), 1);
        const auto records = log.records();
        EXPECT_EQ(records.size(), recordsWhenGone) << records.back().message;
        EXPECT_TRUE(s.service.records().empty());
    }
}

// A handler that destroys its client while an operation of that client holds the operations lock
// does not wait for ever for the polling thread, which may be waiting for that lock itself to
// drop a link it found broken.
TEST_P(RtdeStreamLink, DestroyingTheClientUnderAnOperationDoesNotWaitForThePollingThread)
{
    RtdeSetup s(GetParam());
    LogRecorder log;
    auto client = std::make_unique<RtdeClient>(clientMode(GetParam()));
    RtdeClient *raw = client.get();
    std::atomic<bool> hooked{false};
    std::atomic<pid_t> poller{0};
    client->setEventHandler([&](int) { client.reset(); });
    client->setLogHandler([&](int level, const char *file, int line, const std::string &message) {
        if (message.rfind("RTDE client recv package failed: frame length", 0) == 0)
            poller = support::threadId(); // logged on the polling thread, which then wants the lock
        log.handler()(level, file, line, message);
        // connect logs this while it holds the lock: make the polling thread want the lock, then
        // have the link lost found here, on this thread.
        if (message != "RTDE client already connected" || hooked.exchange(true))
            return;
        s.service.sendRaw(std::string("SOF\x01\x7f\x00\x00\x00", 8)); // the polling thread drops the link
        ASSERT_TRUE(waitUntil([&] { return log.countStartingWith("RTDE client recv package failed: frame length") > 0; }));
        ASSERT_TRUE(support::waitUntilInFutexWait(poller)) << "the polling thread does not wait for the lock";
        s.service.closeConnections();
        ASSERT_TRUE(waitUntil([&] { return s.service.connections() == 0; }));
        EXPECT_FALSE(raw->hasConnected()); // finds the loss: the event handler destroys the client
    });
    ASSERT_EQ(client->connect("127.0.0.1", s.service.port()), 0);
    ASSERT_EQ(client->login("u", "p"), 0);
    EXPECT_EQ(raw->connect("127.0.0.1", s.service.port()), 1);
    EXPECT_TRUE(hooked);
    EXPECT_EQ(client, nullptr);
}

TEST_P(RtdeStreamLink, DisconnectWhileLoggedInStopsPollingOnce)
{
    std::atomic<int> events{0};
    RtdeSetup s(GetParam());
    s.client.setEventHandler([&](int) { ++events; });
    s.connectAndLogin();
    EXPECT_EQ(s.client.disconnect(), 0);
    expectLogged(s.log, 3, GetParam(),
                 GetParam() == Mode::Tcp ? "RTDE client disconnected." : "RTDE Uds client disconnected.");
    EXPECT_EQ(events.load(), 1);
    EXPECT_TRUE(waitUntil([&] { return s.log.count("Pause RTDE polling...") == 1; }));
    EXPECT_EQ(s.log.count("doRead FAILED: RTDE client has not connected"), 1u) << ::testing::PrintToString(s.log.messages());
    EXPECT_EQ(s.client.disconnect(), 0);
    EXPECT_EQ(events.load(), 1);
    EXPECT_FALSE(s.client.hasLogined());
}

TEST_P(RtdeStreamLink, GreetingMayComeInPiecesOrWithTheFirstRecord)
{
    std::atomic<int> value{0};
    RtdeSetup s(GetParam());
    s.client.subscribe(3, [&](InputParser &p) { value = p.popInt32(); });
    s.service.setGreetingPieces(7, std::chrono::milliseconds(1));
    s.service.setGreetingTrailer(fake::RtdeService::encode({3, 42}));
    s.connectAndLogin();
    EXPECT_EQ(s.client.getProtocolVersion(), 2);
    EXPECT_TRUE(waitUntil([&] { return value == 42; }));
}

TEST_P(RtdeStreamLink, GreetingFailures)
{
    const Mode mode = GetParam();
    const std::string failed =
        mode == Mode::Tcp ? "RTDE client recv connect info FAILED: " : "RTDE Uds client recv connect info FAILED: ";
    Periods periods = testPeriods();
    periods.greetingWait = std::chrono::milliseconds(300);
    {
        RtdeSetup s(mode, periods);
        s.service.setGreetingSilent(true);
        EXPECT_EQ(s.connect(), -1);
        EXPECT_EQ(s.log.countStartingWith(failed + "Connection timed out"), 1u);
        EXPECT_FALSE(s.client.hasConnected());
    }
    {
        RtdeSetup s(mode);
        s.service.setGreeting(std::string(2u << 20, ' '));
        EXPECT_EQ(s.connect(), -1);
        EXPECT_EQ(s.log.countStartingWith(failed + "greeting longer than 1048576 bytes"), 1u);
    }
    {
        RtdeSetup s(mode);
        s.service.setGreeting(R"({"protocol":"RTDE","version":2,"input":{}})"
                              "\n\n");
        EXPECT_THROW(s.connect(), nlohmann::json::type_error);
        EXPECT_FALSE(s.client.hasConnected());
        s.service.setGreeting("not json}\n\n");
        EXPECT_THROW(s.connect(), nlohmann::json::parse_error);
    }
}

TEST_P(RtdeStreamLink, WritesBackedUpByTheServiceTimeOutAndStayFramed)
{
#if defined(__SANITIZE_THREAD__)
    // Loopback TCP buffers hold megabytes, which take a minute to fill and drain under the
    // sanitizer; the local socket's small buffers run the same (shared) write path.
    if (GetParam() == Mode::Tcp)
        GTEST_SKIP() << "covered by the local socket under ThreadSanitizer";
#endif
    Periods periods = testPeriods();
    periods.sendWait = std::chrono::milliseconds(100);
    RtdeSetup s(GetParam(), periods);
    s.connectAndLogin();
    s.service.pauseReading(true);
    const std::vector<double> values(6000, 0.1); // about 54 kB of CBOR per record
    int sent = 0, timedOut = 0;
    for (int i = 0; i < 400 && timedOut < 3; ++i) {
        if (s.client.publish(1, [&](OutputBuilder &b) { b.push(i).push(values); }) == 0)
            ++sent;
        else
            ++timedOut;
    }
    EXPECT_EQ(timedOut, 3);
    EXPECT_EQ(s.log.count("RTDE send TIMEOUT"), 3u);
    std::atomic<int> lastMarker{0};
    s.service.onRecord([&lastMarker](const fake::RtdeRecord &r) {
        if (r.value.is_array() && r.value.size() == 2)
            lastMarker = r.value[1].get<int>();
    });
    s.service.pauseReading(false);
    // The service drains megabytes first: a slow machine may need more than one try.
    int marker = 0;
    for (int attempt = 1; attempt <= 100 && marker == 0; ++attempt)
        if (s.client.publish(1, [attempt](OutputBuilder &b) { b.push(-attempt); }) == 0)
            marker = -attempt;
    ASSERT_NE(marker, 0);
    // Every record the service gets is whole: a frame cut short by the deadline was finished
    // before anything else went out, and the marker follows the rest.
    ASSERT_TRUE(waitUntil([&] { return lastMarker == marker; }, std::chrono::milliseconds(30000)));
    s.service.onRecord(nullptr);
    const auto records = s.service.records();
    EXPECT_EQ(records.back().value, nlohmann::json::array({1, marker}));
    std::size_t big = 0;
    int previous = -1;
    for (const auto &record : records) {
        ASSERT_TRUE(record.value.is_array());
        if (record.value.size() != 3)
            continue;
        ++big;
        const int number = record.value[1].get<int>();
        EXPECT_GT(number, previous);
        previous = number;
        EXPECT_EQ(record.value[2].size(), 6000u);
    }
    EXPECT_GE(big, static_cast<std::size_t>(sent));
}

// An announcement that cannot be sent leaves its topic declared: the channel stays taken and the
// recipe registered (the service may still get the announcement), so removeTopic can give it back.
TEST_P(RtdeStreamLink, SetTopicWhoseAnnouncementFailsKeepsItsChannel)
{
#if defined(__SANITIZE_THREAD__)
    if (GetParam() == Mode::Tcp)
        GTEST_SKIP() << "covered by the local socket under ThreadSanitizer"; // see the test above
#endif
    Periods periods = testPeriods();
    periods.sendWait = std::chrono::milliseconds(100);
    RtdeSetup s(GetParam(), periods);
    s.connectAndLogin();
    s.service.pauseReading(true);
    const std::vector<double> values(6000, 0.1);
    const auto full = [&] { return s.client.publish(1, [&](OutputBuilder &b) { b.push(values); }) != 0; };
    int i = 0;
    while (!full())
        ASSERT_LT(++i, 1000) << "the service's buffers never filled";
    // The kernel may still find room for a short announcement now and then: fill again and retry.
    int failed = -1;
    for (int requested = 10; requested < 30 && failed < 0; ++requested) {
        if (s.client.setTopic(false, {"R1_actual_q"}, 50.0, requested) == -1)
            failed = requested;
        else
            (void)full();
    }
    ASSERT_GE(failed, 10);
    const auto recipes = s.client.getRegisteredOutputRecipe();
    ASSERT_EQ(recipes.count(failed), 1u);
    EXPECT_EQ(recipes.at(failed).chanel, failed);
    EXPECT_EQ(recipes.at(failed).segments, std::vector<std::string>{"R1_actual_q"});

    s.service.pauseReading(false);
    // The service drains megabytes first: a slow machine may need more than one try.
    bool drained = false;
    for (int attempt = 0; attempt < 100 && !drained; ++attempt)
        drained = s.client.publish(1, [](OutputBuilder &b) { b.push(0); }) == 0;
    ASSERT_TRUE(drained);
    EXPECT_EQ(s.client.setTopic(false, {"R1_actual_q"}, 50.0, failed), 0); // still taken
    EXPECT_EQ(s.client.removeTopic(false, failed), 0);
    EXPECT_EQ(s.client.getRegisteredOutputRecipe().count(failed), 0u);
    EXPECT_EQ(s.client.setTopic(false, {}, 1.0, failed), failed);
}

TEST_P(RtdeStreamLink, OversizedRecordsAreRefused)
{
    std::atomic<int> events{0};
    RtdeSetup s(GetParam());
    s.connectAndLogin();
    const std::vector<double> huge(10000, 0.1); // 90 kB: no kind-0 frame can hold it
    EXPECT_EQ(s.client.publish(1, [&](OutputBuilder &b) { b.push(huge); }), -1);
    EXPECT_EQ(s.log.countStartingWith("publish: record too large for a frame: 90005 bytes"), 1u);

    // A frame announcing more than the client buffers drops the link.
    s.client.setEventHandler([&](int) { ++events; });
    s.service.sendRaw(std::string("SOF\x01\x7f\x00\x00\x00", 8));
    EXPECT_TRUE(waitUntil([&] { return events == 1; }));
    EXPECT_EQ(s.log.countStartingWith("RTDE client recv package failed: frame length 2130706432 exceeds"), 1u);
    EXPECT_FALSE(s.client.hasConnected());
}

INSTANTIATE_TEST_SUITE_P(Transports, RtdeStreamLink, ::testing::Values(Mode::Tcp, Mode::Local),
                         [](const ::testing::TestParamInfo<Mode> &param) { return std::string(modeName(param.param)); });

// ---- TCP ---------------------------------------------------------------------------------

TEST(RtdeTcpLink, ConnectFailures)
{
    RtdeSetup s(Mode::Tcp);
    EXPECT_EQ(s.client.connect("127.0.0.1", support::closedPort()), -1);
    EXPECT_EQ(s.log.countStartingWith("RTDE client connect info FAILED: Connection refused"), 1u);
    EXPECT_THROW(s.client.connect("localhost", s.service.port()), std::system_error);
    EXPECT_EQ(s.client.connect("::1", s.service.port()), -1); // the socket speaks IPv4 only
    EXPECT_EQ(s.client.login("u", "p"), -1);
    EXPECT_EQ(s.log.countStartingWith("RTDE client login"), 0u);
}

TEST(RtdeTcpLink, KeepAliveFromTheThirdSilentTick)
{
    const auto tick = std::chrono::milliseconds(150);
    Periods periods = testPeriods();
    periods.keepAliveTick = tick;
    RtdeSetup s(Mode::Tcp, periods);
    ASSERT_EQ(s.connect(), 0);
    // Traffic every 5 ms: never silent, never a ping.
    fake::RtdeStream stream;
    stream.channel = 9;
    stream.hz = 200.0;
    s.service.startStream(stream);
    ASSERT_EQ(s.client.login("u", "p"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_EQ(s.service.pings(), 0u);
    s.service.stopStreams();
    const auto silentFrom = std::chrono::steady_clock::now();
    ASSERT_TRUE(s.service.waitForPings(1, std::chrono::milliseconds(10000)));
    // Ticks are never early: the first ping comes two whole ticks after the last record at least.
    EXPECT_GE(std::chrono::steady_clock::now() - silentFrom, 2 * tick - std::chrono::milliseconds(20));
    ASSERT_TRUE(s.service.waitForPings(3, std::chrono::milliseconds(10000)));
    // Nothing but whole pings came from the client.
    const auto received = s.service.received();
    EXPECT_EQ(received.size() % 9, 0u);
    EXPECT_EQ(received.substr(0, 9), std::string("__ping__\0", 9));
    EXPECT_TRUE(s.service.records().empty());
}

// A record of four million small integers (about 4 MB) costs a small multiple of its size while
// it is handled, and the memory above a modest bound is given back after it.
TEST(RtdeTcpLink, LargeRecordTakesLittleMemoryAndGivesItBack)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' allocators keep their own books";
#endif
    // [3, [1, 1, ...]] in a kind-1 frame, written by a plain socket so that only the client's
    // memory moves while it reads.
    constexpr std::uint32_t kValues = 4000000;
    std::string payload = "\x82\x03\x9a";
    for (int shift = 24; shift >= 0; shift -= 8)
        payload += static_cast<char>(kValues >> shift);
    payload.append(kValues, '\x01');
    const std::string big = fake::frame(payload, 1);
    const std::string small = fake::RtdeService::encode({3, {2}});

    asio::io_context io;
    asio::ip::tcp::acceptor acceptor(io, asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), 0));
    asio::ip::tcp::socket peer(io);
    std::thread greeter([&] {
        acceptor.accept(peer);
        const std::string greeting = fake::RtdeService::defaultGreeting().dump() + "\n\n";
        asio::write(peer, asio::buffer(greeting));
    });
    LogRecorder log;
    RtdeClient client(0);
    client.setLogHandler(log.handler());
    ASSERT_EQ(client.connect("127.0.0.1", acceptor.local_endpoint().port()), 0);
    greeter.join();
    ASSERT_EQ(client.login("u", "p"), 0);

    std::atomic<int> records{0};
    std::atomic<std::size_t> atRecord{0}, values{0}, sum{0}, afterRecord{0};
    client.subscribe(3, [&](InputParser &p) {
        if (records == 0) {
            atRecord = heapInUse();
            const auto list = p.popVectorInt16();
            values = list.size();
            sum = std::accumulate(list.begin(), list.end(), std::size_t(0));
        } else {
            afterRecord = heapInUse();
        }
        ++records;
    });
    const std::size_t before = heapInUse();
    asio::write(peer, asio::buffer(big));
    ASSERT_TRUE(waitUntil([&] { return records == 1; }, std::chrono::milliseconds(30000)));
    asio::write(peer, asio::buffer(small)); // read after the large record was wholly handled
    ASSERT_TRUE(waitUntil([&] { return records == 2; }));
    EXPECT_EQ(values.load(), kValues);
    EXPECT_EQ(sum.load(), kValues);
    EXPECT_LE(atRecord - before, 3 * big.size()) << "while the record is handled";
    EXPECT_LE(afterRecord - std::min(afterRecord.load(), before), std::size_t(1) << 20) << "kept after the record";
}

TEST(RtdeTcpLink, RateCheckWarnsAboutSlowTopics)
{
    Periods periods = testPeriods();
    periods.rateCheck = std::chrono::milliseconds(200);
    RtdeSetup s(Mode::Tcp, periods);
    s.connectAndLogin();
    ASSERT_EQ(s.client.setTopic(false, {"R1_actual_q"}, 50.0, 0), 0);
    ASSERT_EQ(s.client.setTopic(false, {"R1_message"}, 200.0, 1), 1);
    s.client.subscribe(0, [](InputParser &) {});
    s.client.subscribe(1, [](InputParser &) {});
    s.service.sendRecord({0, 1});
    ASSERT_TRUE(waitUntil([&] {
        return s.log.countStartingWith("The chanel 0 of RTDE received 1 packages less than 250 in 5 seconds") > 0;
    }));
    EXPECT_TRUE(waitUntil([&] {
        return s.log.countStartingWith("The chanel 0 of RTDE received 0 packages less than 250 in 5 seconds") > 0;
    }));
    expectLogged(s.log, 2, Mode::Tcp, "The chanel 0 of RTDE received 0 packages less than 250 in 5 seconds");
    EXPECT_TRUE(s.log.countStartingWith("The chanel 1 ") == 0u);
}

// ---- local socket --------------------------------------------------------------------------

TEST(RtdeUdsLink, ConnectUsesTheLocalPathAndNamesItInItsLogs)
{
    const std::string path = support::tempPath("rtde", ".sock");
    kest::ovra_sdk::rtde::ScopedSeams seams(testPeriods(), path);
    LogRecorder log;
    RtdeClient client(1);
    client.setLogHandler(log.handler());
    EXPECT_EQ(client.connect("10.0.0.1", 1234), -1); // nothing listens yet
    ASSERT_EQ(log.countStartingWith("connecting to " + path), 1u);
    EXPECT_EQ(log.startingWith("connecting to " + path)[0].level, 3);
    EXPECT_EQ(log.startingWith("connecting to " + path)[0].file, "connector_rtde_uds");
    EXPECT_EQ(log.countStartingWith("Connect to /run/kest/rtde.socket FAILED: No such file or directory"), 1u);

    fake::RtdeService service(fake::RtdeService::Transport::Local, 0, path);
    EXPECT_EQ(client.connect("", 0), 0);
    EXPECT_EQ(log.countStartingWith("Disconnect before connect to " + path), 1u);
    EXPECT_EQ(log.startingWith("Disconnect before connect to " + path)[0].level, 4);
    EXPECT_EQ(log.count("Connect to RTDE Uds successed"), 1u);
    EXPECT_EQ(client.login("", ""), 0);
    EXPECT_EQ(client.disconnect(), 0);
    EXPECT_EQ(client.connect("", 0), 0);
    EXPECT_EQ(log.count("connecting to " + path), 2u);
}

TEST(RtdeUdsLink, NeitherKeepAliveNorRateCheck)
{
    Periods periods = testPeriods();
    periods.keepAliveTick = std::chrono::milliseconds(20);
    periods.rateCheck = std::chrono::milliseconds(50);
    RtdeSetup s(Mode::Local, periods);
    s.connectAndLogin();
    ASSERT_EQ(s.client.setTopic(false, {"R1_actual_q"}, 50.0, 0), 0);
    s.client.subscribe(0, [](InputParser &) {});
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(s.service.pings(), 0u);
    EXPECT_TRUE(s.log.countStartingWith("The chanel") == 0u);
}

// ---- UDP -------------------------------------------------------------------------------------

TEST(RtdeUdpLink, GreetingExchange)
{
    RtdeSetup s(Mode::Udp);
    ASSERT_EQ(s.connect(), 0);
    EXPECT_EQ(s.service.received(), "__getInputOutputMap");
    EXPECT_FALSE(s.client.hasConnected());
    EXPECT_FALSE(s.client.hasConnected1(nullptr));
    EXPECT_EQ(s.client.disconnect(), -1);
    EXPECT_EQ(s.client.getProtocolVersion(), 2);

    s.service.setGreeting(fake::RtdeService::defaultGreeting().dump(2));
    EXPECT_THROW(s.connect(), nlohmann::json::parse_error);
    EXPECT_THROW(s.client.connect("localhost", s.service.port()), std::system_error);
}

TEST(RtdeUdpLink, SilentServiceFailsConnectAtTheDeadline)
{
    Periods periods = testPeriods();
    periods.greetingWait = std::chrono::milliseconds(300);
    RtdeSetup s(Mode::Udp, periods);
    s.service.setGreetingSilent(true);
    try {
        s.connect();
        FAIL() << "no greeting, no connect";
    } catch (const std::system_error &e) {
        EXPECT_EQ(std::string(e.what()).rfind("receive_from: ", 0), 0u) << e.what();
    }
}

// A frame may span datagrams: one parser keeps its state from datagram to datagram. After a lost
// datagram the parser goes on where it stood: bytes that cannot start a frame are skipped up to
// the next "SOF", and a frame whose end was lost is completed by the bytes that follow (then
// dropped as unreadable) before the frames after it are read again.
TEST(RtdeUdpLink, FramesMaySpanDatagrams)
{
    using fake::RtdeService;
    const std::string cut = RtdeService::encode({3, "abcdefgh"}); // 6-byte header, 11-byte payload
    const std::string filler = RtdeService::encode({3, 4});       // 9 bytes: what the cut frame lacks
    const struct
    {
        const char *name;
        std::vector<std::string> datagrams;
        std::vector<std::int64_t> values; // the subscriber's, before the closing record's 99
        std::string dropped;              // the byte dump of a record dropped as unreadable
    } cases[] = {
        {"kind-0 frame in two datagrams",
         {RtdeService::encode({3, 1}).substr(0, 4), RtdeService::encode({3, 1}).substr(4)},
         {1},
         ""},
        {"JSON text in a kind-1 frame, three datagrams",
         {fake::frame("[3, 2]", 1).substr(0, 5), fake::frame("[3, 2]", 1).substr(5, 5),
          fake::frame("[3, 2]", 1).substr(10)},
         {2},
         ""},
        {"start lost: skipped up to the next frame",
         {RtdeService::encode({3, 10}).substr(4), RtdeService::encode({3, 3})},
         {3},
         ""},
        {"end lost: the next datagram completes the cut frame",
         {cut.substr(0, 8), filler, RtdeService::encode({3, 5})},
         {5},
         "len: 11 data: 82 3 53 4f 46 0 0 3 82 3 4"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Seen values;
        RtdeSetup s(Mode::Udp);
        s.connectAndLogin();
        s.client.subscribe(3, [&](InputParser &p) { values.add(p.popInt32()); });
        for (const auto &datagram : c.datagrams)
            s.service.sendRaw(datagram);
        s.service.sendRecord({3, 99});
        ASSERT_TRUE(waitUntil([&] { return values.size() > 0 && values.values().back() == 99; }));
        auto expected = c.values;
        expected.push_back(99);
        EXPECT_EQ(values.values(), expected);
        EXPECT_EQ(s.log.countStartingWith("RTDE UDP parse_error: "), c.dropped.empty() ? 0u : 1u);
        if (!c.dropped.empty())
            expectLogged(s.log, 1, Mode::Udp, c.dropped);
    }
}

TEST(RtdeUdpLink, ServiceMayAnswerFromAnotherPortOfItsHost)
{
    Periods periods = testPeriods();
    periods.greetingWait = std::chrono::milliseconds(3000);
    RtdeSetup s(Mode::Udp, periods);
    s.service.setUdpReplyFromSecondSocket(true);
    s.connectAndLogin();
    EXPECT_EQ(s.client.getProtocolVersion(), 2);
    std::atomic<int> value{0};
    s.client.subscribe(3, [&](InputParser &p) { value = p.popInt32(); });
    s.service.sendRecord({3, 42});
    EXPECT_TRUE(waitUntil([&] { return value == 42; }));

    // Publishing still goes to the host and port given to connect.
    ASSERT_EQ(s.client.publish(4, [](OutputBuilder &b) { b.push(5); }), 0);
    ASSERT_TRUE(s.service.waitForRecords(1, std::chrono::milliseconds(10000)));
    EXPECT_EQ(hexOf(s.service.records()[0].frame), "53 4f 46 00 00 03 82 04 05");
    EXPECT_EQ(s.log.countStartingWith("RTDE UDP client drops datagrams"), 0u);
}

TEST(RtdeUdpLink, DatagramsFromOtherHostsAreDroppedCountedAndLoggedOnce)
{
    Seen values;
    RtdeSetup s(Mode::Udp);
    ASSERT_EQ(s.client.login("u", "p"), 0); // logging in before connect is allowed over UDP
    ASSERT_EQ(s.connect(), 0);
    s.client.subscribe(3, [&](InputParser &p) { values.add(p.popInt32()); });

    asio::io_context io;
    asio::ip::udp::socket stranger(io, asio::ip::udp::endpoint(asio::ip::make_address("127.0.0.2"), 0));
    const asio::ip::udp::endpoint client(asio::ip::address_v4::loopback(), s.service.udpClientPort());
    for (int i = 0; i < 3; ++i)
        stranger.send_to(asio::buffer(fake::RtdeService::encode({3, 100 + i})), client);
    s.service.sendRecord({3, 1});
    ASSERT_TRUE(waitUntil([&] { return values.size() == 1; }));
    EXPECT_EQ(values.values(), std::vector<std::int64_t>{1});
    const auto dropped = s.log.startingWith("RTDE UDP client drops datagrams from other hosts than the service's: ");
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0].message, "RTDE UDP client drops datagrams from other hosts than the service's: 127.0.0.2");
    EXPECT_EQ(dropped[0].level, 2);
    EXPECT_EQ(kest::ovra_sdk::RtdeClient::Impl::of(s.client).core->foreignDatagrams(), 3u);
}

} // namespace rtde_link_test
} // namespace wire
