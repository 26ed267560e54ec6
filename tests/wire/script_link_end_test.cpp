// What belongs to a script link ends with it: events read on a link that has since been closed
// (disconnect, lost on its own) or replaced (a connect from a handler or another thread) are never
// handed on, and none is handed on while logged out; those a logout holds back come after the next
// login on the same link. A new link starts logged out.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "script_fixture.h"
#include "support/hold.h"

namespace wire {
namespace script_link_end_test {
namespace {

class ScriptLinkEnd : public ::testing::TestWithParam<const ScriptTransportCase *>
{
protected:
    void SetUp() override { kest::ovra_sdk::detail::resetScriptSeams(); }
    void TearDown() override { kest::ovra_sdk::detail::resetScriptSeams(); }
};

enum class Ending
{
    Disconnect,
    Lost,  // the service closes the link; the next connect (or a probe) finds it lost
    Logout // the link stays; the client logs out, then in again
};

enum class Mover
{
    Handler,    // the variable-update handler of the first event
    OtherThread // the test's thread, while that handler is held
};

struct Row
{
    const char *name;
    Ending ending;
    Mover mover;
    bool reconnect; // to controller B, logging in there
};

const Row kRows[] = {
    {"handler: disconnect", Ending::Disconnect, Mover::Handler, false},
    {"handler: disconnect, connect elsewhere, login", Ending::Disconnect, Mover::Handler, true},
    {"handler: lost, connect elsewhere, login", Ending::Lost, Mover::Handler, true},
    {"handler: logout", Ending::Logout, Mover::Handler, false},
    {"other thread: disconnect, connect elsewhere, login", Ending::Disconnect, Mover::OtherThread, true},
    {"other thread: lost, connect elsewhere, login", Ending::Lost, Mover::OtherThread, true},
    {"other thread: logout", Ending::Logout, Mover::OtherThread, false},
};

json numberEvent(int value) { return {{"event", "updateVariable"}, {"name", "n"}, {"type", "number"}, {"value", value}}; }

std::string update(int value) { return "update(n|" + std::to_string(value) + ")"; }

} // namespace

// Four events arrive in one read on link A; the first one's handler is held or acts itself.
TEST_P(ScriptLinkEnd, NoEventOfAnEndedLinkAndNoneWhileLoggedOut)
{
    const ScriptTransportCase &t = *GetParam();
    const bool local = t.mode == 1;
    for (const Row &row : kRows) {
        SCOPED_TRACE(row.name);
        // What the handlers use outlives the client, which calls them until it is destroyed.
        ScriptObserver observer;
        std::vector<int> results; // of the move, read once `moved` is set
        std::atomic<bool> moved{false};
        const std::string pathA = support::tempPath("script", ".sock"), pathB = support::tempPath("script", ".sock");
        fake::ScriptService a(local ? fake::ListenAt::local(pathA) : fake::ListenAt::tcp());
        fake::ScriptService b(local ? fake::ListenAt::local(pathB) : fake::ListenAt::tcp());
        ScriptClient client(t.mode);
        support::Hold handling; // let go before the client is destroyed
        const auto connectTo = [&](const fake::ScriptService &service, const std::string &path) {
            kest::ovra_sdk::detail::setScriptSocketPath(path);
            return local ? client.connect("ignored", 1) : client.connect("127.0.0.1", service.port());
        };
        const std::function<void()> move = [&] {
            if (row.ending == Ending::Disconnect)
                results.push_back(client.disconnect());
            if (row.ending == Ending::Logout)
                results.push_back(client.logout());
            if (row.reconnect) {
                results.push_back(connectTo(b, pathB));
                results.push_back(client.hasLogined()); // a new link starts logged out
                results.push_back(client.sendString("x"));
                // Another thread's login would wait for the held handler (see LoginTimesOutWhileTheThreadIsBusy).
                if (row.mover == Mover::Handler)
                    results.push_back(client.login("u", "p"));
            }
            moved = true;
        };
        observer.attach(client);
        client.subscribeVariableUpdate([&, hold = handling.holder(true)](const std::string &name, const std::string &value) {
            observer.add("update(" + name + "|" + value + ")");
            if (observer.callCount() > 1)
                return;
            if (row.mover == Mover::OtherThread || row.ending == Ending::Lost)
                hold();
            if (row.mover == Mover::Handler)
                move();
        });
        ASSERT_EQ(connectTo(a, pathA), 0);
        ASSERT_EQ(client.login("u", "p"), 0);
        ASSERT_TRUE(a.waitForAccepted(1, 5000ms));

        a.sendEvents({numberEvent(1), numberEvent(2), numberEvent(3), numberEvent(4)});
        if (row.mover == Mover::OtherThread || row.ending == Ending::Lost) {
            ASSERT_TRUE(handling.waitUntilHeld());
            if (row.ending == Ending::Lost) {
                a.dropConnections();
                ASSERT_TRUE(waitUntil([&] { return a.connections() == 0; }));
                if (row.mover == Mover::OtherThread) {
                    EXPECT_FALSE(client.hasConnected()); // finds the loss on this thread
                }
            }
            if (row.mover == Mover::OtherThread)
                move();
            handling.release();
            if (row.mover == Mover::OtherThread && row.reconnect)
                results.push_back(client.login("u", "p"));
        }
        ASSERT_TRUE(waitUntil([&] { return moved.load(); }));

        std::vector<int> expected;
        if (row.ending != Ending::Lost)
            expected.push_back(0); // disconnect or logout
        if (row.reconnect)
            expected.insert(expected.end(), {0, 0, -1, 0}); // connect, hasLogined, sendString, login
        EXPECT_EQ(results, expected) << "disconnect or logout, connect, hasLogined, sendString, login";
        if (row.reconnect) {
            EXPECT_EQ(observer.count(t.notLogined[0], 1, t.file), 1u);
            // An event of B, handed on after anything left of A would have been.
            ASSERT_TRUE(b.waitForAccepted(1, 5000ms));
            b.sendEvents({numberEvent(5)});
            ASSERT_TRUE(waitUntil([&] { return observer.callCount() >= 2; }));
            EXPECT_EQ(observer.callList(), (std::vector<std::string>{update(1), update(5)}));
            EXPECT_EQ(observer.eventList(), std::vector<int>{1});
            EXPECT_EQ(b.received(), "") << "the send before login reached B";
            continue;
        }
        // The polling thread pauses once the handler returns, without handing on the rest.
        ASSERT_TRUE(waitUntil([&] { return observer.count("Pause ovra_script recv polling...", 3, t.file) == 1; }));
        EXPECT_EQ(observer.callList(), std::vector<std::string>{update(1)});
        if (row.ending == Ending::Disconnect) {
            EXPECT_EQ(observer.eventList(), std::vector<int>{1});
            continue;
        }
        // Logged in again, the events held back come first, in order, and then what A sends next.
        EXPECT_EQ(observer.eventList(), std::vector<int>{});
        ASSERT_EQ(client.login("u", "p"), 0);
        a.sendEvents({numberEvent(5)});
        ASSERT_TRUE(waitUntil([&] { return observer.callCount() >= 5; }));
        EXPECT_EQ(observer.callList(), (std::vector<std::string>{update(1), update(2), update(3), update(4), update(5)}));
    }
}

INSTANTIATE_TEST_SUITE_P(Transports, ScriptLinkEnd, ::testing::Values(&kScriptTcp, &kScriptUds), transportName);

} // namespace script_link_end_test
} // namespace wire
