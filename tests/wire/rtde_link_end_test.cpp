// What belongs to a real-time link ends with it, however the link ends (disconnect, lost on its
// own, replaced by a connect from the caller, a subscriber or another thread): none of its records
// reaches a subscriber afterwards, its subscribers get none of the next link's records, and its
// login, topics and channels do not pass to the next link, which starts as a fresh client's.

#include "rtde_fixture.h"
#include "support/hold.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

using kest::ovra_sdk::InputParser;
using kest::ovra_sdk::OutputBuilder;

namespace wire {
namespace rtde_link_end_test {
namespace {

class RtdeLinkEnd : public ::testing::TestWithParam<Mode>
{
};

enum class Ending
{
    Disconnect,
    LostThenDisconnect, // the service closes the link; the client disconnects afterwards
    Lost,               // the service closes the link; the next connect finds it lost
    Replaced            // UDP: the next connect replaces the link
};

enum class Mover
{
    Caller,      // the test's thread, once the old subscriber is idle
    Subscriber,  // the old subscriber, on a record read together with others of the old link
    OtherThread, // the test's thread, while the old subscriber handles a record
    PublishBody  // the body of a publish on the old link, which then sends nothing anywhere
};

struct Row
{
    const char *name;
    Ending ending;
    Mover mover;
};

const Row kRows[] = {
    {"disconnect, connect", Ending::Disconnect, Mover::Caller},
    {"lost, disconnect, connect", Ending::LostThenDisconnect, Mover::Caller},
    {"lost, connect", Ending::Lost, Mover::Caller},
    {"subscriber: disconnect, connect", Ending::Disconnect, Mover::Subscriber},
    {"subscriber: lost, connect", Ending::Lost, Mover::Subscriber},
    {"other thread: disconnect, connect", Ending::Disconnect, Mover::OtherThread},
    {"other thread: lost, connect", Ending::Lost, Mover::OtherThread},
    {"publish body: disconnect, connect", Ending::Disconnect, Mover::PublishBody},
    {"connect again", Ending::Replaced, Mover::Caller},
    {"subscriber: connect", Ending::Replaced, Mover::Subscriber},
    {"other thread: connect", Ending::Replaced, Mover::OtherThread},
    {"publish body: connect", Ending::Replaced, Mover::PublishBody},
};

constexpr int kChanel = 5; // the topic both links declare
constexpr int kSync = 6;   // a channel the new link subscribes to, to know a write was read

std::string record(int chanel, int value) { return fake::RtdeService::encode({chanel, value}); }

} // namespace

// Link A carries an output and an input topic on channel 5 and a subscriber there; the client
// then moves to controller B, where it checks what it has before logging in, logs in and declares
// the same topics. B's records on channel 5 find no subscriber until one is made on B.
TEST_P(RtdeLinkEnd, NothingOfTheOldLinkReachesTheNext)
{
    const Mode mode = GetParam();
    const bool stream = mode != Mode::Udp;
    for (const Row &row : kRows) {
        if ((row.ending == Ending::Replaced) == stream)
            continue; // a stream link ends before a connect opens another; a UDP link never ends
        SCOPED_TRACE(row.name);
        // What the subscribers use outlives the client, which calls them until it is destroyed.
        std::atomic<int> oldCalls{0}, events{0};
        Seen fresh, synced;
        std::vector<int> results; // of the move, read once `moved` is set
        std::atomic<int> callsAtMove{-1};
        std::atomic<bool> moved{false};
        const std::string pathB = support::tempPath("rtde", ".sock");
        fake::RtdeService b(serviceTransport(mode), 0, pathB);

        RtdeSetup s(mode);
        support::Hold handling; // let go before the client is destroyed
        auto &client = s.client;
        const std::function<void()> move = [&] {
            if (row.ending == Ending::Disconnect || row.ending == Ending::LostThenDisconnect)
                results.push_back(client.disconnect());
            if (mode == Mode::Local)
                kest::ovra_sdk::rtde::setLocalSocketPath(pathB);
            results.push_back(client.connect("127.0.0.1", b.port()));
            // Before any login on B: a fresh client's state.
            results.push_back(client.hasLogined());
            results.push_back(client.publish(kChanel, [](OutputBuilder &o) { o.push(1); }));
            results.push_back(static_cast<int>(client.getRegisteredOutputRecipe().size()));
            results.push_back(static_cast<int>(client.getRegisteredInputRecipe().size()));
            results.push_back(client.login("u", "p"));
            results.push_back(client.setTopic(false, {"R1_actual_q"}, 1.0, kChanel));
            results.push_back(client.setTopic(true, {"input_int_registers_0"}, 0.0, kChanel));
            results.push_back(client.subscribe(kSync, [&synced](InputParser &p) { synced.add(p.popInt32()); }));
            callsAtMove = oldCalls.load();
            moved = true;
        };
        client.setEventHandler([&](int) { ++events; });
        s.connectAndLogin();
        ASSERT_EQ(client.setTopic(false, {"R1_actual_q"}, 1.0, kChanel), kChanel);
        ASSERT_EQ(client.setTopic(true, {"input_int_registers_0"}, 0.0, kChanel), kChanel);
        client.subscribe(kChanel, [&, hold = handling.holder(true)](InputParser &) {
            const int call = ++oldCalls;
            if (call == 1 && (row.mover == Mover::Subscriber || row.mover == Mover::OtherThread))
                hold();
            if (call == 2 && row.mover == Mover::Subscriber)
                move();
        });

        const bool lost = row.ending == Ending::Lost || row.ending == Ending::LostThenDisconnect;
        s.service.sendRaw(record(kChanel, 0));
        if (row.mover == Mover::Caller || row.mover == Mover::PublishBody) {
            ASSERT_TRUE(waitUntil([&] { return oldCalls == 1; }));
            if (lost) {
                s.service.closeConnections();
                ASSERT_TRUE(waitUntil([&] { return events == 1; })); // the polling thread found it
            }
            if (row.mover == Mover::Caller)
                move();
            else
                EXPECT_EQ(client.publish(kChanel, [&](OutputBuilder &o) {
                    o.push(42);
                    move();
                }),
                          -1);
        } else {
            ASSERT_TRUE(handling.waitUntilHeld());
            // More of the old link's records, read in one read (one datagram) after the held one;
            // a stream link lost while they wait unread would not read as lost yet.
            if (!(lost && row.mover == Mover::OtherThread)) {
                std::string pile;
                for (int n = 1; n <= 20; ++n)
                    pile += record(kChanel, n);
                s.service.sendRaw(pile);
                ASSERT_TRUE(waitUntil([&] { return s.service.written(); }));
            }
            if (lost) {
                s.service.closeConnections();
                ASSERT_TRUE(waitUntil([&] { return s.service.connections() == 0; }));
            }
            if (row.mover == Mover::OtherThread)
                move();
            handling.release();
        }
        ASSERT_TRUE(waitUntil([&] { return moved.load(); }));

        std::vector<int> expected = {0, 0, -1, 0, 0, 0, kChanel, kChanel, 0};
        if (row.ending == Ending::Disconnect || row.ending == Ending::LostThenDisconnect)
            expected.insert(expected.begin(), 0);
        EXPECT_EQ(results, expected) << "disconnect?, connect, hasLogined, publish, output and input "
                                        "recipes, login, setTopic out and in, subscribe";
        const char *notLogined = mode == Mode::Tcp     ? "publish: RTDE client has not logined"
                                 : mode == Mode::Local ? "publish: RTDE Uds client has not logined"
                                                       : "publish: RTDE UDP client has not logined";
        EXPECT_EQ(s.log.count(notLogined, 1, s.file()), 1u);

        // B's record on the old subscriber's channel finds no subscriber; one made on B gets the next.
        b.sendRaw(record(kChanel, 100) + record(kSync, 1));
        ASSERT_TRUE(waitUntil([&] { return synced.size() == 1; }));
        EXPECT_EQ(s.log.countStartingWith("Cannot find chanel " + std::to_string(kChanel)), 1u);
        client.subscribe(kChanel, [&fresh](InputParser &p) { fresh.add(p.popInt32()); });
        b.sendRaw(record(kChanel, 101) + record(kSync, 2));
        ASSERT_TRUE(waitUntil([&] { return synced.size() == 2; }));
        EXPECT_EQ(fresh.values(), std::vector<std::int64_t>{101});
        EXPECT_EQ(oldCalls.load(), callsAtMove.load()) << "the old subscriber was called after the move";
        // The publish before login went nowhere: B received the two announcements made after it,
        // and nothing before them.
        ASSERT_TRUE(waitUntil([&] { return b.announcements().size() == 2; }));
        EXPECT_EQ(b.records().size(), 2u);
        EXPECT_EQ(events.load(), stream ? 1 : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Transports, RtdeLinkEnd, ::testing::Values(Mode::Tcp, Mode::Local, Mode::Udp), modeParamName);

} // namespace rtde_link_end_test
} // namespace wire
