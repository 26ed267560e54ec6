/*
 * Tests the script client over a link's whole life on both transports. They cover peer close and
 * reset, probing with hasConnected, repeated login and logout, leftover text from an earlier link,
 * the pending-text cap, and stalled writes. They also cover a login timeout while a handler holds
 * the polling thread, handlers that throw, destroy or reconnect their client, and copies sharing
 * one client. Each test drives ScriptWire's service and client. Loops over cases clear the
 * observer and, where needed, restart the service or recreate the client. Timing and size settings
 * go through seam setters before the client acts.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <stdexcept>

#include "script_fixture.h"
#include "support/watchdog.h"

namespace wire {
namespace script_link_test {
namespace {

// Link loss, stalls, login hand-over and the polling thread's life.
class ScriptLink : public ScriptWire
{
protected:
    // Builds one updateVariable event; the observer records it as "update(n|<value>)".
    json numberEvent(int value) { return {{"event", "updateVariable"}, {"name", "n"}, {"type", "number"}, {"value", value}}; }
};

TEST_P(ScriptLink, PeerCloseIsLinkLossAndResetAReadFailure)
{
    const struct
    {
        const char *what;
        bool reset;
        bool readFailure; // logged as the failed read it is, after the disconnect it causes
    } cases[] = {
        {"close", false, false},
        // A local socket has no reset: its peer can only close.
        {"reset", true, !local()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        observer.clear();
        // The second case reconnects to the same service, which is why connectAndLogin waits for
        // accepted + 1.
        connectAndLogin();
        // The flag picks a reset (true) or an orderly close (false).
        service->dropConnections(c.reset);
        // The first event reported is the link loss.
        ASSERT_TRUE(waitUntil([&] { return !observer.eventList().empty(); }));
        ASSERT_TRUE(waitUntil([&] { return observer.count("Pause ovra_script recv polling...", 3, t().file) == 1; }))
            << "the polling thread pauses instead of reading a closed stream";
        // Gives the polling thread time to report anything more, so the equality checks below
        // would catch a second event.
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(observer.eventList(), std::vector<int>{1});
        EXPECT_FALSE(client->hasLogined());
        EXPECT_FALSE(client->hasConnected());
        if (c.readFailure) {
            EXPECT_EQ(observer.count("SCRIPT Tcp client disconnected.", 3, t().file), 1u);
            EXPECT_EQ(observer.count(std::string(t().recvFailed) + "Connection reset by peer", 1, t().file), 1u);
        } else {
            EXPECT_EQ(observer.count("SCRIPT Tcp client disconnected."), 0u);
            // Every message starts with the empty prefix, so this counts all records of level 1.
            EXPECT_EQ(observer.count("", 1), 0u) << "an orderly close logs no Error";
        }
        EXPECT_EQ(observer.eventList(), std::vector<int>{1}) << "the probe reports nothing more";
    }
}

TEST_P(ScriptLink, ProbeNoticesALossWhileLoggedOut)
{
    ASSERT_EQ(connect(), 0);
    ASSERT_TRUE(service->waitForAccepted(1, 5000ms));
    // The event is written before login, so it waits unread in the client's receive buffer.
    service->sendEvents({numberEvent(1)});
    // In the client's receive buffer, unread: the probe must not take it.
    ASSERT_TRUE(waitUntil([&] { return service->written(); }));
    // Two probes in a row both see a live link and leave the buffered event to be delivered after
    // login.
    EXPECT_TRUE(client->hasConnected());
    EXPECT_TRUE(client->hasConnected());
    ASSERT_EQ(client->login("u", "p"), 0);
    ASSERT_TRUE(waitUntil([&] { return observer.callCount() == 1; }));
    EXPECT_EQ(observer.callList(), std::vector<std::string>{"update(n|1)"});

    ASSERT_EQ(client->logout(), 0);
    service->dropConnections();
    // The loss happens while logged out; only hasConnected can notice it, and it still yields
    // exactly one event 1.
    ASSERT_TRUE(waitUntil([&] { return !client->hasConnected(); }));
    EXPECT_EQ(observer.eventList(), std::vector<int>{1});
    EXPECT_FALSE(client->hasConnected());
    EXPECT_EQ(observer.eventList(), std::vector<int>{1});
}

TEST_P(ScriptLink, LoginLogoutLoopsDeliverEachEventOnce)
{
    connectAndLogin();
    const int rounds = 30;
    for (int i = 0; i < rounds; ++i) {
        // Events arrive while logged in, while logging out, and while logged out.
        const std::string bytes = fake::scriptEvent(numberEvent(i));
        // The checks on i % 3, i % 2 and i % 4 spread events over the logged-in, logging-out and
        // logged-out states; i = 12 takes all three branches.
        if (i % 3 == 0)
            service->sendRaw(bytes, 5, 1ms);
        else
            service->sendRaw(bytes);
        if (i % 2 == 0)
            std::this_thread::sleep_for(2ms);
        ASSERT_EQ(client->logout(), 0);
        if (i % 4 == 0)
            std::this_thread::sleep_for(3ms);
        ASSERT_EQ(client->login("u", "p"), 0) << i;
    }
    // Nothing else comes before an event sent last.
    service->sendEvents({numberEvent(rounds)});
    // Waits for 31 calls, the values 0 through 30.
    ASSERT_TRUE(waitUntil([&] { return observer.callCount() > rounds; }));
    std::vector<std::string> expected;
    for (int i = 0; i <= rounds; ++i)
        expected.push_back("update(n|" + std::to_string(i) + ")");
    EXPECT_EQ(observer.callList(), expected);
    EXPECT_EQ(observer.count("Parse json string"), 0u);
    // One login from connectAndLogin plus one per round gives 31; logouts are one per round, 30.
    EXPECT_EQ(observer.count(t().login, 3, t().file), static_cast<std::size_t>(rounds + 1));
    EXPECT_EQ(observer.count(t().logout, 3, t().file), static_cast<std::size_t>(rounds));
}

TEST_P(ScriptLink, TextOfAnEarlierLinkIsDroppedOnConnect)
{
    connectAndLogin();
    // JSON cut off inside a string, which never completes on this link.
    service->sendRaw(R"({"event":"updateVariable","name":"half)");
    // The half event reaches the client before the close (which drops what is not yet written).
    ASSERT_TRUE(waitUntil([&] { return service->written(); }));
    service->dropConnections();
    // Waiting for the loss event makes the next connect start after the old link has ended.
    ASSERT_TRUE(waitUntil([&] { return !observer.eventList().empty(); }));

    connectAndLogin();
    service->sendEvents({numberEvent(7)});
    ASSERT_TRUE(waitUntil([&] { return observer.callCount() >= 1; }));
    // Nothing else comes before an event sent last.
    service->sendEvents({numberEvent(8)});
    ASSERT_TRUE(waitUntil([&] { return observer.callCount() >= 2; }));
    EXPECT_EQ(observer.callList(), (std::vector<std::string>{"update(n|7)", "update(n|8)"}));
    // Had the half text been kept, it would have been joined with event 7 and logged a parse
    // failure.
    EXPECT_EQ(observer.count("Parse json string"), 0u);
}

TEST_P(ScriptLink, PendingTextIsCapped)
{
    kest::ovra_sdk::detail::setScriptPendingCap(1024);
    client = std::make_unique<ScriptClient>(t().mode); // the cap is read by a new client
    observer.attach(*client);
    connectAndLogin();
    // An opening with 4000 characters and no end, so the pending text passes the 1024-byte cap.
    service->sendRaw("{\"event\":\"" + std::string(4000, 'x'));
    // The link-loss event goes out before the failure is logged: wait for the record.
    ASSERT_TRUE(waitUntil([&] {
        return observer.count(std::string(t().recvFailed) + "event text longer than 1024 bytes", 1, t().file) == 1;
    }));
    // The only event is the loss that the cap causes.
    EXPECT_EQ(observer.eventList().size(), 1u);
    EXPECT_FALSE(client->hasConnected());
}

// Sends large scripts into a service that stopped reading until one fails.
int sendUntilStalled(const std::function<int()> &sendOne)
{
    // Returns the index of the first failing send (0 to 63), or -1 if all 64 succeed; at 4 MiB
    // each that is at most 256 MiB.
    for (int i = 0; i < 64; ++i)
        if (sendOne() != 0)
            return i;
    return -1;
}

TEST_P(ScriptLink, StalledServiceTimesSendsOut)
{
    // A 200 ms send wait lets a write into the paused service time out quickly.
    kest::ovra_sdk::detail::setScriptSendWait(200ms);
    // 4 << 20 is 4,194,304 bytes.
    const std::string big(4 << 20, 's');
    const std::string file = support::tempPath("script-big", ".lua");
    std::ofstream(file, std::ios::binary) << big;
    const struct
    {
        const char *what;
        std::function<int()> send;
        std::vector<int> events; // only sendFile reports the loss
    } cases[] = {
        {"sendString", [&] { return client->sendString(big); }, {}},
        {"sendFile", [&] { return client->sendFile(file); }, {1}},
        {"send", [&] { return client->send("n", [&](ScriptWriter &w) { return w.append(big, big.size()), 0; }); }, {}},
    };
    // Index i also picks writeFailed[i], whose order sendString, sendFile, send matches the cases.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].what);
        // Each case needs a new service, because the previous one is left paused with unread data;
        // the same client reconnects to it.
        startService();
        observer.clear();
        // Paused before connecting, so the service never drains what the client writes.
        service->pauseReading();
        connectAndLogin();
        const auto started = std::chrono::steady_clock::now();
        EXPECT_GE(sendUntilStalled(cases[i].send), 0) << "a send into a stalled service fails";
        EXPECT_LT(std::chrono::steady_clock::now() - started, 60s);
        EXPECT_EQ(observer.count(std::string(t().writeFailed[i]) + "Connection timed out", 1, t().file), 1u);
        EXPECT_FALSE(client->hasConnected());
        // The logged-in flag is waited for rather than checked at once.
        ASSERT_TRUE(waitUntil([&] { return !client->hasLogined(); }));
        EXPECT_EQ(observer.eventList(), cases[i].events);
        EXPECT_EQ(client->sendString("x"), -1) << "the link is gone";
    }
    std::remove(file.c_str());
}

TEST_P(ScriptLink, LoginTimesOutWhileTheThreadIsBusy)
{
    // 100000 us is the 100 ms bound checked below, both by elapsed time and by the logged number.
    kest::ovra_sdk::detail::setScriptLoginWait(100000us);
    std::promise<void> entered, release;
    auto releaseFuture = release.get_future().share();
    std::atomic<bool> first{true};
    // Replaces the observer's update handler; it records only the value, and only its first call
    // blocks.
    client->subscribeVariableUpdate([&](const std::string &, const std::string &value) {
        observer.add("update(" + value + ")");
        if (first.exchange(false)) {
            entered.set_value();
            releaseFuture.wait();
        }
    });
    connectAndLogin();
    service->sendEvents({numberEvent(1)});
    // Returns once the polling thread is inside the handler.
    entered.get_future().wait();

    // Logout succeeds while the thread is busy, but login waits for it and gives up after the
    // login wait.
    EXPECT_EQ(client->logout(), 0);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(client->login("u", "p"), -1);
    EXPECT_GE(std::chrono::steady_clock::now() - started, 100ms);
    EXPECT_EQ(observer.count(t().loginTimeout, 1, t().file), 1u);
    EXPECT_TRUE(client->hasLogined()) << "the flag stays set";
    const auto messages = observer.messages();
    // For a record such as "...TIMEOUT: 100123us", the tail must end in "us", and stoll reads
    // 100123, which must exceed 100000.
    for (const auto &m : messages)
        if (m.compare(0, std::strlen(t().loginTimeout), t().loginTimeout) == 0) {
            const std::string number = m.substr(std::strlen(t().loginTimeout));
            // At least one digit plus "us".
            ASSERT_GE(number.size(), 3u);
            EXPECT_EQ(number.substr(number.size() - 2), "us");
            EXPECT_GT(std::stoll(number), 100000);
        }

    // Released, the thread takes the login up and reads on.
    release.set_value();
    service->sendEvents({numberEvent(2)});
    ASSERT_TRUE(waitUntil([&] { return observer.callCount() >= 2; }));
    EXPECT_EQ(observer.callList(), (std::vector<std::string>{"update(1)", "update(2)"}));
    EXPECT_EQ(client->login("u", "p"), 0) << "a login while logged in is acknowledged";
}

TEST_P(ScriptLink, ThrowingHandlersDoNotEndThePollingThread)
{
    // One handler throws a std::exception and another a non-exception int; both must be caught.
    client->subscribeVariableUpdate([](const std::string &, const std::string &value) {
        if (value == "1")
            throw std::runtime_error("update broke");
        if (value == "2")
            throw 2;
    });
    client->subscribeScriptError2([this](const std::string &data, const std::string &) {
        observer.add("error2(" + data + ")");
    });
    client->setEventHandler([](int) { throw std::runtime_error("event broke"); });
    connectAndLogin();
    // The error event's data 3 reaches the error2 handler as "3"; the throwing update handlers add
    // no calls.
    service->sendEvents({numberEvent(1), numberEvent(2), {{"event", "error"}, {"data", 3}}});
    ASSERT_TRUE(waitUntil([&] { return observer.callCount() >= 1; }));
    EXPECT_EQ(observer.callList(), std::vector<std::string>{"error2(3)"});
    EXPECT_EQ(observer.count("Parse json string |{\"event\":\"updateVariable\",\"name\":\"n\",\"type\":\"number\",\"value\":1}| FAILED:update broke", 2, t().file), 1u);
    EXPECT_EQ(observer.count("Parse json string |{\"event\":\"updateVariable\",\"name\":\"n\",\"type\":\"number\",\"value\":2}| FAILED:Unknown exception", 2, t().file), 1u);

    service->dropConnections();
    // The event handler throws on the loss event; that is logged at level 2, and the polling
    // thread still pauses normally.
    ASSERT_TRUE(waitUntil([&] { return observer.count("Event handler FAILED: event broke", 2, t().file) == 1; }));
    ASSERT_TRUE(waitUntil([&] { return observer.count("Pause ovra_script recv polling...") == 1; }));
    // The thread still serves a new link.
    connectAndLogin();
    service->sendEvents({{{"event", "error"}, {"data", 4}}});
    ASSERT_TRUE(waitUntil([&] { return observer.callCount() >= 2; }));
}

TEST_P(ScriptLink, AHandlerMayDestroyItsOwnClient)
{
    std::promise<void> done;
    client->subscribeVariableUpdate([&](const std::string &, const std::string &) {
        client.reset(); // on the polling thread: must neither join itself nor crash
        done.set_value();
    });
    connectAndLogin();
    service->sendEvents({numberEvent(1), numberEvent(2)});
    // The handler runs only once, because the second event must not reach a destroyed client.
    ASSERT_EQ(done.get_future().wait_for(5s), std::future_status::ready);
    ASSERT_TRUE(waitUntil([&] { return service->connections() == 0; })) << "destruction disconnects";
    // The observer's event handler is still installed, so the destruction's event 1 is recorded.
    EXPECT_EQ(observer.eventList(), std::vector<int>{1});
}

TEST_P(ScriptLink, AnEventHandlerMayDestroyItsClientOnEveryPath)
{
    kest::ovra_sdk::detail::setScriptSendWait(200ms);
    // The process id keeps the file apart from other test processes.
    const std::string file = "/tmp/ovra-script-big-" + std::to_string(::getpid()) + ".lua";
    std::ofstream(file, std::ios::binary) << std::string(4 << 20, 's');

    enum class Before
    {
        Nothing,
        Login,
        ServiceCloses,
        LoginAndServiceCloses,
        LoginAndServiceStalls
    };
    const struct
    {
        const char *what;
        Before before;
        // A case with a call runs it on the test thread, and the loss it meets calls the handler
        // inside that call.
        std::function<int(ScriptClient &)> call; // runs the handler; none: the polling thread does
        int result;
    } cases[] = {
        {"connect on a lost link", Before::ServiceCloses, [&](ScriptClient &c) { return connect(c); }, -1},
        {"hasConnected on a lost link", Before::ServiceCloses, [](ScriptClient &c) { return int(c.hasConnected()); }, 0},
        {"login on a lost link", Before::ServiceCloses, [](ScriptClient &c) { return c.login("u", "p"); }, -1},
        {"disconnect", Before::Nothing, [](ScriptClient &c) { return c.disconnect(); }, 0},
        {"disconnect while logged in", Before::Login, [](ScriptClient &c) { return c.disconnect(); }, 0},
        {"sendFile into a stalled service", Before::LoginAndServiceStalls,
         [&](ScriptClient &c) { return sendUntilStalled([&] { return c.sendFile(file); }) >= 0 ? -1 : 0; }, -1},
        {"the polling thread", Before::LoginAndServiceCloses, nullptr, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        startService();
        client = std::make_unique<ScriptClient>(t().mode);
        observer.clear();
        observer.attach(*client);
        std::atomic<bool> destroyed{false};
        std::atomic<std::size_t> recordsWhenDestroyed{0};
        std::mutex clientMutex; // orders the handler's reset after the read below for the race detector
        // Destroys the client from its first event and records how many log records existed at
        // that moment.
        client->setEventHandler([&](int event) {
            observer.add("event(" + std::to_string(event) + ")");
            {
                std::lock_guard<std::mutex> lock(clientMutex);
                client.reset();
            }
            recordsWhenDestroyed = observer.messages().size();
            destroyed = true;
        });
        // Paused before connecting, so sendFile's writes stall and fail.
        if (c.before == Before::LoginAndServiceStalls)
            service->pauseReading();
        if (c.before == Before::Nothing || c.before == Before::ServiceCloses) {
            ASSERT_EQ(connect(), 0);
            ASSERT_TRUE(service->waitForAccepted(1, 5000ms));
        } else {
            connectAndLogin();
        }
        // A raw pointer taken under the lock, because the call must keep running on a client that
        // its handler resets.
        ScriptClient *running;
        {
            std::lock_guard<std::mutex> lock(clientMutex);
            running = client.get();
        }
        if (c.before == Before::ServiceCloses || c.before == Before::LoginAndServiceCloses)
            service->dropConnections();
        // Records that are final: once the call that ran the handler has returned (its polling
        // thread has ended then), or once the handler has run on the polling thread.
        std::size_t settled;
        if (c.call) {
            support::Watchdog watchdog(c.what, 60s);
            EXPECT_EQ(c.call(*running), c.result);
            EXPECT_TRUE(destroyed) << "the handler ran within the call";
            settled = observer.messages().size();
        } else {
            ASSERT_TRUE(waitUntil([&] { return destroyed.load(); }));
            settled = recordsWhenDestroyed;
        }
        EXPECT_EQ(observer.callList(), std::vector<std::string>{"event(1)"});
        service->resumeReading(); // a service that does not read does not see the close
        // Allows 30 s, since a resumed service may first read megabytes of stalled data.
        ASSERT_TRUE(waitUntil([&] { return service->connections() == 0; }, 30000ms)) << "megabytes to read first";
        // Leaves time for any late record or handler call to show up.
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(observer.messages().size(), settled) << "nothing is logged once destroyed";
        EXPECT_EQ(observer.callList().size(), 1u) << "no handler is called once destroyed";
    }
    std::remove(file.c_str());
}

TEST_P(ScriptLink, AnEventHandlerMayReconnectAndLogIn)
{
    // Runs on the polling thread: it reconnects and logs in from within the first event, the loss.
    client->setEventHandler([this](int event) {
        observer.add("event(" + std::to_string(event) + ")");
        if (observer.callCount() == 1) {
            EXPECT_EQ(connect(), 0);
            EXPECT_EQ(client->login("u", "p"), 0);
        }
    });
    connectAndLogin();
    service->dropConnections();
    ASSERT_TRUE(service->waitForAccepted(2, 5000ms));
    ASSERT_TRUE(waitUntil([&] { return service->connections() == 1; }));
    service->sendEvents({numberEvent(5)});
    ASSERT_TRUE(waitUntil([&] { return observer.callCount() >= 2; }));
    // The update comes from the new link through the observer's update handler, which is still
    // installed.
    EXPECT_EQ(observer.callList(), (std::vector<std::string>{"event(1)", "update(n|5)"}));
    EXPECT_TRUE(client->hasLogined());
}

TEST_P(ScriptLink, CopiesShareOneClient)
{
    connectAndLogin();
    {
        // A copy shares the link and login; scripts from the copy and the original arrive in
        // order.
        ScriptClient copy = *client;
        EXPECT_TRUE(copy.hasLogined());
        EXPECT_EQ(copy.sendString("from the copy"), 0);
    }
    EXPECT_TRUE(client->hasLogined()) << "a copy going away leaves the client";
    EXPECT_EQ(client->sendString("from the client"), 0);
    ASSERT_TRUE(service->waitForScripts(2, 5000ms));
    EXPECT_EQ(service->scripts(), (std::vector<std::string>{"from the copy", "from the client"}));

    // Assignment lets go of the target's own client, which logs out and disconnects.
    ScriptClient other(t().mode);
    ScriptObserver otherObserver;
    otherObserver.attach(other);
    ASSERT_EQ(connect(other), 0);
    ASSERT_TRUE(waitUntil([&] { return service->connections() == 2; }));
    // Assignment drops other's own link, so its observer sees event 1 and the service goes from 2
    // connections to 1.
    other = *client;
    EXPECT_EQ(otherObserver.eventList(), std::vector<int>{1});
    ASSERT_TRUE(waitUntil([&] { return service->connections() == 1; }));
    EXPECT_TRUE(other.hasLogined());

    client.reset();
    EXPECT_TRUE(other.hasConnected()) << "the last copy keeps the link";
    // The shared client lives on in other, so resetting the original reports no event.
    EXPECT_EQ(observer.eventList(), std::vector<int>{});
}

TEST_P(ScriptLink, DestroyingTheClientLogsOutAndDisconnects)
{
    connectAndLogin();
    client.reset();
    EXPECT_EQ(observer.count(t().logout, 3, t().file), 1u);
    EXPECT_EQ(observer.count("SCRIPT Tcp client disconnected.", 3, t().file), 1u);
    // Destruction logs out, disconnects and reports event 1.
    EXPECT_EQ(observer.eventList(), std::vector<int>{1});
    ASSERT_TRUE(waitUntil([&] { return service->connections() == 0; }));
}

// Runs every test once per transport, named Tcp or Uds.
INSTANTIATE_TEST_SUITE_P(Transports, ScriptLink, ::testing::Values(&kScriptTcp, &kScriptUds), transportName);

} // namespace
} // namespace script_link_test
} // namespace wire
