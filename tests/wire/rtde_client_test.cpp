// The real-time client end to end against the fake service, on each of its three transports.

#include "rtde_fixture.h"
#include "support/hold.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

using kest::ovra_sdk::InputParser;
using kest::ovra_sdk::OutputBuilder;
using kest::ovra_sdk::RtdeClient;

namespace wire {
namespace rtde_client_test {
namespace {

class RtdeEachTransport : public ::testing::TestWithParam<Mode>
{
};

// A list of numbers as "1,2".
std::string listText(const std::vector<double> &values)
{
    std::string text;
    for (const double value : values)
        text += (text.empty() ? "" : ",") + std::to_string(static_cast<int>(value));
    return text;
}

} // namespace

TEST_P(RtdeEachTransport, FreshClientKnowsNothing)
{
    RtdeSetup s(GetParam());
    EXPECT_EQ(s.client.getProtocolVersion(), -1);
    EXPECT_TRUE(s.client.getInputMaps().empty());
    EXPECT_TRUE(s.client.getOutputMaps().empty());
    EXPECT_TRUE(s.client.getRegisteredInputRecipe().empty());
    EXPECT_FALSE(s.client.hasLogined());
    EXPECT_FALSE(s.client.hasConnected());
}

TEST_P(RtdeEachTransport, ConnectReadsTheGreeting)
{
    RtdeSetup s(GetParam());
    ASSERT_EQ(s.connect(), 0);
    const auto greeting = fake::RtdeService::defaultGreeting();
    EXPECT_EQ(s.client.getProtocolVersion(), 2);
    EXPECT_EQ(nlohmann::json(s.client.getInputMaps()), greeting["input"]);
    EXPECT_EQ(nlohmann::json(s.client.getOutputMaps()), greeting["output"]);
    EXPECT_EQ(s.client.hasConnected(), GetParam() != Mode::Udp);
    EXPECT_EQ(s.client.disconnect(), GetParam() == Mode::Udp ? -1 : 0);
}

TEST_P(RtdeEachTransport, SetTopicAnnouncesTheRecipeByteForByte)
{
    RtdeSetup s(GetParam());
    s.connectAndLogin();
    ASSERT_EQ(s.client.setTopic(false, {"R1_actual_q"}, 500.0, 3), 3);
    ASSERT_TRUE(s.service.waitForRecords(1, std::chrono::milliseconds(10000)));
    const std::string payload = "82 18 64 a5 " + hexOf("\x66"
                                                       "chanel") +
                                " 03 " + hexOf("\x69"
                                               "frequency") +
                                " fa 43 fa 00 00 " + hexOf("\x68"
                                                           "segments") +
                                " 81 " +
                                hexOf("\x6b"
                                      "R1_actual_q") +
                                " " + hexOf("\x69"
                                            "to_server") +
                                " f4 " +
                                hexOf("\x67"
                                      "trigger") +
                                " 00";
    EXPECT_EQ(hexOf(s.service.records()[0].frame), "53 4f 46 00 00 45 " + payload);
    expectLogged(s.log, 3, GetParam(),
                 R"(publish [100,{"chanel":3,"frequency":500.0,"segments":["R1_actual_q"],"to_server":false,"trigger":0}])");
    EXPECT_EQ(s.client.getRegisteredOutputRecipe().at(3).segments, std::vector<std::string>{"R1_actual_q"});

    // Taken, negative or out of the pool: the first free channel.
    EXPECT_EQ(s.client.setTopic(false, {}, 1.0, 3), 0);
    EXPECT_EQ(s.client.setTopic(false, {}, 1.0, -4), 1);
    EXPECT_EQ(s.client.setTopic(true, {"input_int_registers_0"}, 1.0, 100), 0);
}

TEST_P(RtdeEachTransport, RemoveTopicAnnouncesAndGivesTheChannelBack)
{
    RtdeSetup s(GetParam());
    s.connectAndLogin();
    ASSERT_EQ(s.client.setTopic(false, {"R1_actual_q"}, 50.0, 0), 0);
    ASSERT_EQ(s.client.setTopic(false, {"R1_actual_q"}, 50.0, 1), 1);
    EXPECT_EQ(s.client.removeTopic(false, 0), 0);
    ASSERT_TRUE(s.service.waitForRecords(3, std::chrono::milliseconds(10000)));
    EXPECT_EQ(s.service.announcements().back().dump(),
              R"({"chanel":0,"frequency":0.0,"segments":[],"to_server":false,"trigger":0})");
    EXPECT_EQ(s.client.getRegisteredOutputRecipe().count(0), 0u);
    EXPECT_EQ(s.client.setTopic(false, {}, 1.0, -1), 2); // 0 waits at the end of the pool
}

TEST_P(RtdeEachTransport, RegistryOperationsNeedLinkAndLogin)
{
    const Mode mode = GetParam();
    RtdeSetup s(mode);
    const bool udp = mode == Mode::Udp;
    // What each transport logs, in the order of the calls below: Tcp, Local, Udp.
    const char *const texts[][3] = {
        {"setTopic: RTDE client has not connected", "setTopic: RTDEUds  client has not connected",
         "setTopic: RTDE UDP client has not logined"},
        {"RTDE client has not connected", "RTDE Uds client has not connected", "RTDE UDP client has not logined"},
        {"publish: RTDE client has not connected", "publish: RTDE Uds client has not connected",
         "publish: RTDE UDP client has not logined"},
        {"setTopic: RTDE client has not logined", "setTopic: RTDE Uds client has not logined",
         "setTopic: RTDE UDP client has not logined"},
        {"publish: RTDE client has not logined", "publish: RTDE Uds client has not logined",
         "publish: RTDE UDP client has not logined"},
        {"RTDE client login succeed.", "RTDE Uds client login succeed.", "RTDE UDP client login succeed."},
    };
    const auto text = [&](std::size_t call) { return texts[call][static_cast<int>(mode)]; };
    EXPECT_EQ(s.client.setTopic(false, {}, 1.0, 0), -1);
    expectLogged(s.log, 1, mode, text(0));
    EXPECT_EQ(s.client.removeTopic(false, 0), 1);
    expectLogged(s.log, 1, mode, text(1));
    EXPECT_EQ(s.client.publish(0, [](OutputBuilder &) {}), -1);
    expectLogged(s.log, 1, mode, text(2));
    EXPECT_EQ(s.client.login("u", "p"), udp ? 0 : -1);
    if (udp)
        s.client.logout();

    ASSERT_EQ(s.connect(), 0);
    EXPECT_EQ(s.client.setTopic(false, {}, 1.0, 0), -1);
    expectLogged(s.log, 1, mode, text(3));
    EXPECT_EQ(s.client.publish(0, [](OutputBuilder &) {}), -1);
    expectLogged(s.log, 1, mode, text(4));

    ASSERT_EQ(s.client.login("u", "p"), 0);
    expectLogged(s.log, 3, mode, text(5));
    EXPECT_TRUE(s.client.hasLogined());
    EXPECT_EQ(s.client.setTopic(false, {"R1_actual_q", "zz"}, 1.0, 0), -1);
    expectLogged(s.log, 1, mode, "Cannot find zz in input/output map");
    expectLogged(s.log, 1, mode, "Check recipe FAILED");
    EXPECT_EQ(s.client.publish(0, nullptr), -1);
    EXPECT_EQ(s.client.subscribe(5, nullptr), 0);
}

TEST_P(RtdeEachTransport, PoolRunsOutAfterAHundredTopics)
{
    RtdeSetup s(GetParam());
    s.connectAndLogin();
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(s.client.setTopic(true, {}, 1.0, -1), i);
    EXPECT_EQ(s.client.setTopic(true, {}, 1.0, -1), -2);
    expectLogged(s.log, 1, GetParam(),
                 GetParam() == Mode::Tcp ? "setTopic: Run out of input chanels." : "setTopic: Run out of input channels.");
    EXPECT_EQ(s.client.setTopic(false, {}, 1.0, 7), 7);
}

TEST_P(RtdeEachTransport, SubscriberReceivesA500HzTopic)
{
    Seen seen;
    std::atomic<bool> valuesRight{true};
    RtdeSetup s(GetParam());
    s.connectAndLogin();
    const int chanel = s.client.setTopic(false, {"timestamp", "R1_actual_q"}, 500.0, 4);
    ASSERT_EQ(chanel, 4);
    s.client.subscribe(chanel, [&](InputParser &parser) {
        const auto seq = parser.popInt64();
        const auto q = parser.popVectorDouble();
        if (q != std::vector<double>{0.5, 1.5, 2.5, 3.5, 4.5, static_cast<double>(seq)})
            valuesRight = false;
        seen.add(seq);
    });
    fake::RtdeStream stream;
    stream.channel = chanel;
    stream.hz = 500.0;
    stream.count = 500;
    stream.values = [](std::uint64_t seq) {
        return nlohmann::json::array({seq, {0.5, 1.5, 2.5, 3.5, 4.5, static_cast<double>(seq)}});
    };
    s.service.startStream(stream);
    expectWholeStream(seen, GetParam(), 500, 10);
    EXPECT_TRUE(valuesRight);
}

TEST_P(RtdeEachTransport, ServiceStreamsAnnouncedTopicsByItself)
{
    std::atomic<int> records{0};
    RtdeSetup s(GetParam());
    s.service.setAutoStream(true);
    s.connectAndLogin();
    s.client.subscribe(0, [&](InputParser &parser) {
        if (parser.popVectorDouble().size() == 6 && parser.popVectorDouble().size() == 6)
            ++records;
    });
    ASSERT_EQ(s.client.setTopic(false, {"R1_actual_q", "R1_actual_TCP_pose"}, 500.0, 0), 0);
    EXPECT_TRUE(waitUntil([&] { return records >= 100; }));
    s.client.removeTopic(false, 0);
    EXPECT_TRUE(waitUntil([&] { return s.service.streamed(0) > 0; }));
}

TEST_P(RtdeEachTransport, PublishedRecordsReachTheServiceByteForByte)
{
    RtdeSetup s(GetParam());
    s.connectAndLogin();
    const int chanel = s.client.setTopic(true, {"input_int_registers_0", "input_double_registers_0"}, 100.0, 1);
    ASSERT_EQ(chanel, 1);
    ASSERT_TRUE(s.service.waitForRecords(1, std::chrono::milliseconds(10000))); // the announcement
    s.service.clearReceived();
    ASSERT_EQ(s.client.publish(chanel, [](OutputBuilder &b) { b.push(7).push(2.5); }), 0);
    ASSERT_TRUE(s.service.waitForRecords(1, std::chrono::milliseconds(10000)));
    EXPECT_EQ(hexOf(s.service.records()[0].frame), "53 4f 46 00 00 08 83 01 07 fa 40 20 00 00");
    expectLogged(s.log, 3, GetParam(), "publish [1,7,2.5]");

    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(s.client.publish(chanel, [i](OutputBuilder &b) { b.push(i); }), 0);
    ASSERT_TRUE(s.service.waitForRecords(201, std::chrono::milliseconds(10000)));
    const auto records = s.service.records();
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(records[static_cast<std::size_t>(i) + 1].value, nlohmann::json::array({1, i}));
}

TEST_P(RtdeEachTransport, MalformedRecordsAreLoggedAndDropped)
{
    const Mode mode = GetParam();
    Seen good;
    RtdeSetup s(mode);
    s.connectAndLogin();
    const std::string prefix = mode == Mode::Udp ? "RTDE UDP " : "RTDE ";
    s.client.subscribe(3, [&](InputParser &p) { good.add(static_cast<std::int64_t>(p.popDouble() * 10)); });
    s.client.subscribe(4, [](InputParser &) { throw std::runtime_error("boom"); });
    s.client.subscribe(6, [](InputParser &p) { p.popRobotMsgVector(); });
    s.client.subscribe(7, [](InputParser &p) { p.popInt32(); });

    s.service.sendRaw(fake::frame("abc", 0));                                              // neither CBOR nor JSON
    s.service.sendRaw(fake::frame("[3, 1.5]", 0));                                         // JSON text
    s.service.sendRecord(5);                                                               // no array
    s.service.sendRecord(nlohmann::json::array());                                         // no channel
    s.service.sendRecord({9, 1});                                                          // nobody subscribed
    s.service.sendRecord({4, 1});                                                          // subscriber throws
    s.service.sendRecord({6, nlohmann::json::array({{{"level", "INFO"}}})});               // member missing
    s.service.sendRecord({7, "x"});                                                        // type error in a pop
    s.service.sendRaw(fake::frame(std::string("\x82\x03\x62\xc3\x28", 5), 0));             // text that is no UTF-8
    s.service.sendRaw("garbage" + fake::frame(std::string("\x82\x03\xf9\x3e\x00", 5), 1)); // [3, 1.5], kind 1
    s.service.sendRaw("SO" + fake::frame(std::string("\x82\x03\xf9\x41\x00", 5), 0));      // [3, 2.5] behind a broken mark
    ASSERT_TRUE(waitUntil([&] { return good.size() >= 3; }));
    EXPECT_EQ(good.values(), (std::vector<std::int64_t>{15, 15, 25}));

    const auto parseErrors = s.log.startingWith(prefix + "parse_error: [json.exception.parse_error.101]");
    ASSERT_EQ(parseErrors.size(), 1u);
    EXPECT_EQ(parseErrors[0].file, logFile(mode));
    EXPECT_EQ(s.log.countStartingWith("len: 3 data: 61 62 63"), 1u);
    expectLogged(s.log, 1, mode, "Json str is not array: \"5\"");
    expectLogged(s.log, 1, mode, prefix + "type_error: [json.exception.type_error.302] type must be number, but is null");
    expectLogged(s.log, 1, mode, mode == Mode::Tcp ? "Cannot find chanel 9: \"[9,1]\"" : "Cannot find chanel 9");
    expectLogged(s.log, 1, mode, prefix + "record dropped: boom");
    expectLogged(s.log, 1, mode, prefix + "out_of_range: [json.exception.out_of_range.403] key 'timestamp' not found");
    expectLogged(s.log, 1, mode, prefix + "type_error: [json.exception.type_error.302] type must be number, but is string");
    EXPECT_EQ(s.log.countStartingWith(prefix + "type_error: [json.exception.type_error.316]"), 1u);
    EXPECT_EQ(s.log.countStartingWith("len: 5 data: 82 3 62 c3 28"), 1u);
    EXPECT_TRUE(s.client.hasLogined());
}

TEST_P(RtdeEachTransport, LogoutLoginLoopsKeepTheStreamIntact)
{
    Seen seen;
    RtdeSetup s(GetParam());
    s.connectAndLogin();
    s.client.subscribe(2, [&](InputParser &p) { seen.add(p.popInt64()); });
    fake::RtdeStream stream;
    stream.channel = 2;
    stream.hz = 1000.0;
    stream.count = 1000;
    s.service.startStream(stream);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(s.client.logout(), 0);
        if (i % 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(s.client.login("u", "p"), 0) << i;
    }
    expectWholeStream(seen, GetParam(), 1000, 50);
}

// Topics are declared and removed, subscribers replaced and records published while the polling
// thread looks subscribers up and dispatches records. Each of the two threads takes one step per
// record received: spinning, they would send the service frames faster than it reads them, and
// the stream it serves from the same thread would fall seconds behind (with ThreadSanitizer and
// every core busy) while the client waits for it.
TEST_P(RtdeEachTransport, RegistryChangesWhileRecordsFlow)
{
    std::atomic<int> received{0};
    const auto count = [&received](InputParser &p) {
        p.popInt64();
        ++received;
    };
    RtdeSetup s(GetParam());
    s.connectAndLogin();
    s.client.subscribe(1, count);
    fake::RtdeStream stream;
    stream.channel = 1;
    stream.hz = 2000.0;
    stream.perWrite = 4;
    s.service.startStream(stream);

    std::atomic<bool> stop{false};
    const auto stepPerRecord = [&](const std::function<void()> &step) {
        while (!stop) {
            const int before = received;
            step();
            waitUntil([&] { return stop || received > before; });
        }
    };
    std::atomic<int> changes{0}, published{0};
    std::thread churn([&] {
        stepPerRecord([&] {
            const int chanel = s.client.setTopic(false, {"R1_actual_q"}, 10.0, -1);
            s.client.subscribe(chanel, count);
            (void)s.client.getRegisteredOutputRecipe();
            const int removed = s.client.removeTopic(false, chanel);
            s.client.subscribe(1, count); // the pool comes round to channel 1 too
            if (chanel >= 0 && removed == 0)
                ++changes;
        });
    });
    std::thread publisher([&] {
        stepPerRecord([&] {
            if (s.client.publish(50, [](OutputBuilder &b) { b.push(1); }) == 0)
                ++published;
        });
    });
    EXPECT_TRUE(waitUntil([&] { return received > 500 && changes >= 100 && published >= 100; },
                          std::chrono::milliseconds(20000)))
        << received << " records, " << changes << " changes, " << published << " published";
    stop = true;
    churn.join();
    publisher.join();
    EXPECT_TRUE(s.client.getRegisteredOutputRecipe().empty());
    const int before = received;
    EXPECT_TRUE(waitUntil([&] { return received > before; })); // channel 1 still has its subscriber
    s.service.stopStreams();
}

TEST_P(RtdeEachTransport, CopiesShareOneClient)
{
    RtdeSetup s(GetParam());
    auto copy = std::make_unique<RtdeClient>(s.client);
    ASSERT_EQ(copy->connect("127.0.0.1", s.service.port()), 0);
    ASSERT_EQ(copy->login("u", "p"), 0);
    EXPECT_TRUE(s.client.hasLogined());
    RtdeClient assigned(GetParam() == Mode::Tcp ? 1 : 0);
    assigned = *copy;
    copy.reset();
    EXPECT_TRUE(assigned.hasLogined());
    EXPECT_EQ(assigned.getProtocolVersion(), 2);
}

// The records that came with the destroying one, in the same read or datagram, are not its
// client's any more: no subscriber of that client sees them, so it may free what they use.
TEST_P(RtdeEachTransport, SubscriberMayDestroyItsClient)
{
    RtdeSetup s(GetParam());
    auto client = std::make_shared<RtdeClient>(clientMode(GetParam()));
    client->setLogHandler(s.log.handler());
    ASSERT_EQ(client->connect("127.0.0.1", s.service.port()), 0);
    ASSERT_EQ(client->login("u", "p"), 0);

    struct Calls
    {
        std::atomic<int> five{0};
        std::atomic<int> six{0};
    };
    const auto calls = std::make_shared<Calls>();
    // Held by both subscribers: it expires once the client has let go of them, after which
    // neither can be called again.
    auto subscribersHeld = std::make_shared<int>(0);
    const std::weak_ptr<int> subscribers = subscribersHeld;
    // The subscriber's own buffer, freed once its client is gone. Written through the C library,
    // whose calls AddressSanitizer checks in the test's code too.
    char *lastSeen = new char[16];
    auto holder = std::make_shared<std::shared_ptr<RtdeClient>>(client);
    client->subscribe(5, [holder, calls, lastSeen, subscribersHeld](InputParser &p) {
        const std::string seen = std::to_string(p.popInt32());
        std::memcpy(lastSeen, seen.c_str(), seen.size() + 1); // after the first call: freed memory
        EXPECT_EQ(seen, "1");
        if (++calls->five > 1)
            return;
        holder->reset(); // the last copy: the client goes while its thread runs this callback
        delete[] lastSeen;
    });
    client->subscribe(6, [calls, subscribersHeld](InputParser &) { ++calls->six; });
    client.reset();
    subscribersHeld.reset();

    // One write, so one read on the stream transports and one datagram over UDP.
    s.service.sendRaw(fake::RtdeService::encode({5, 1}) + fake::RtdeService::encode({5, 2}) +
                      fake::RtdeService::encode({6, 3}));
    ASSERT_TRUE(waitUntil([&] { return subscribers.expired(); }));
    EXPECT_EQ(calls->five, 1);
    EXPECT_EQ(calls->six, 0);
}

// A subscriber whose previous call was slow, so that records of its link piled up in one read (one
// datagram over UDP), moves to a topic of another recipe on a new link from inside its call:
// disconnect, connect, login, setTopic and subscribe on the same channel. The old link's records
// that came in that read are dropped; the new subscription gets the new link's records only.
// Over UDP, where disconnect forgets nothing, it removes the old topic first so that the new one
// takes the same channel.
TEST_P(RtdeEachTransport, RecordsOfAReplacedLinkNeverReachTheNewSubscription)
{
    const Mode mode = GetParam();
    const int chanel = 0;
    // The old topic's records hold one list, [100 + n]; the new topic's two, [n] and [n].
    const auto oldRecord = [chanel](int n) {
        return fake::RtdeService::encode({chanel, nlohmann::json::array({100 + n})});
    };
    const auto newRecord = [chanel](int n) {
        return fake::RtdeService::encode({chanel, nlohmann::json::array({n}), nlohmann::json::array({n})});
    };
    // What the subscribers use outlives the client, which calls them until it is destroyed.
    support::Collected<std::string> fresh; // what the new subscriber read, as "first/second"
    const RtdeClient::Subscriber newSubscriber = [&fresh](InputParser &p) {
        const auto first = p.popVectorDouble();
        fresh.add(listText(first) + "/" + listText(p.popVectorDouble()));
    };
    std::atomic<int> oldCalls{0};
    std::vector<int> results; // of the calls that move to the new link, read once `moved` is set
    std::atomic<bool> moved{false};

    RtdeSetup s(mode);
    support::Hold slow; // lets go before the client is destroyed
    s.connectAndLogin();
    ASSERT_EQ(s.client.setTopic(false, {"R1_actual_q"}, 1.0, chanel), chanel);
    s.client.subscribe(chanel, [&, holdFirstCall = slow.holder()](InputParser &p) {
        p.popVectorDouble();
        const int call = ++oldCalls;
        if (call == 1)
            return holdFirstCall();
        if (call > 2)
            return;
        if (mode == Mode::Udp)
            results.push_back(s.client.removeTopic(false, chanel));
        results.push_back(s.client.disconnect());
        results.push_back(s.connect());
        results.push_back(s.client.login("u", "p"));
        results.push_back(s.client.setTopic(false, {"R1_actual_q", "R1_actual_TCP_pose"}, 1.0, chanel));
        results.push_back(s.client.subscribe(chanel, newSubscriber));
        moved = true;
    });

    s.service.sendRaw(oldRecord(0));
    ASSERT_TRUE(slow.waitUntilHeld());
    std::string pile; // one write: one read on the stream transports, one datagram over UDP
    for (int n = 1; n <= 20; ++n)
        pile += oldRecord(n);
    s.service.sendRaw(pile);
    ASSERT_TRUE(waitUntil([&] { return s.service.written(); })); // all of it waits in the client's socket
    slow.release();
    ASSERT_TRUE(waitUntil([&] { return moved.load(); }));
    const std::vector<int> expected =
        mode == Mode::Udp ? std::vector<int>{0, -1, 0, 0, chanel, 0} : std::vector<int>{0, 0, 0, chanel, 0};
    EXPECT_EQ(results, expected);

    s.service.sendRaw(newRecord(0) + newRecord(1) + newRecord(2));
    ASSERT_TRUE(waitUntil([&] { return fresh.size() >= 3; }));
    EXPECT_EQ(fresh.values(), (std::vector<std::string>{"0/0", "1/1", "2/2"}));
    EXPECT_EQ(oldCalls.load(), 2);
}

// Logout while a subscriber runs on the first of twenty records that came in one read (one
// datagram over UDP): no subscriber call begins once logout has returned, though the other
// nineteen are in the client already. They wait for the next login and arrive then, in order.
TEST_P(RtdeEachTransport, NoSubscriberCallBeginsOnceLogoutReturned)
{
    const int chanel = 0;
    Seen seen;
    RtdeSetup s(GetParam());
    support::Hold first;  // holds the call of record 0 while the other records arrive
    support::Hold second; // holds the call of record 1, the first of the pile, while logout runs
    s.connectAndLogin();
    s.client.subscribe(chanel, [&, holdFirst = first.holder(), holdSecond = second.holder()](InputParser &p) {
        seen.add(p.popInt64());
        if (seen.size() == 1)
            holdFirst();
        else if (seen.size() == 2)
            holdSecond();
    });
    s.service.sendRaw(fake::RtdeService::encode({chanel, 0}));
    ASSERT_TRUE(first.waitUntilHeld());
    std::string pile; // one write: one read on the stream transports, one datagram over UDP
    for (int n = 1; n < 20; ++n)
        pile += fake::RtdeService::encode({chanel, n});
    s.service.sendRaw(pile);
    ASSERT_TRUE(waitUntil([&] { return s.service.written(); })); // all of it waits in the client's socket
    first.release();
    ASSERT_TRUE(second.waitUntilHeld());

    EXPECT_EQ(s.client.logout(), 0);
    second.release();
    ASSERT_TRUE(waitUntil([&] { return s.log.count("Pause RTDE polling...", 3, s.file()) == 1; }));
    EXPECT_EQ(seen.size(), 2u);

    ASSERT_EQ(s.client.login("u", "p"), 0);
    EXPECT_TRUE(waitUntil([&] { return seen.size() >= 20; })) << seen.size();
    std::vector<std::int64_t> expected(20);
    for (int n = 0; n < 20; ++n)
        expected[static_cast<std::size_t>(n)] = n;
    EXPECT_EQ(seen.values(), expected);
}

INSTANTIATE_TEST_SUITE_P(Transports, RtdeEachTransport, ::testing::Values(Mode::Tcp, Mode::Local, Mode::Udp),
                         modeParamName);

} // namespace rtde_client_test
} // namespace wire
