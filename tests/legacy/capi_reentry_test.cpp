// Flat functions called from the application's real-time functions: of the callback's own context
// or another, registrations, the end of contexts, logins and logouts. None may wait for a lock a
// callback holds; each scenario runs under a watchdog that ends the test binary on a deadlock.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "capi_fixture.h"
#include "legacy/capi/reaper.h"
#include "support/watchdog.h"

using namespace legacy_test;
using namespace std::chrono_literals;

namespace capi_reentry_test {

constexpr int kNotRun = -12345;
constexpr std::chrono::seconds kDeadlockLimit{60};

/// A context whose joint-status function counts its calls and runs `action` once, on the first.
struct Hook
{
    std::int16_t handle = kUnknownHandle;
    std::function<int()> action;
    std::atomic<int> calls{0};
    std::atomic<int> result{kNotRun};
    std::atomic<bool> acted{false};
    /// Set by the test once the context's end has returned; a call that starts later is a fault.
    std::atomic<bool> ended{false};
    std::atomic<bool> startedAfterEnd{false};

    static void onJoints(const rs_JointStatus *, int, void *arg)
    {
        Hook &hook = *static_cast<Hook *>(arg);
        if (hook.ended)
            hook.startedAfterEnd = true;
        ++hook.calls;
        if (hook.action && !hook.acted.exchange(true))
            hook.result = hook.action();
    }

    int calledSoFar() const { return calls.load(); }
};

/// Counts the calls of a function registered from a callback, and how many calls its registering
/// hook had seen when the first one came.
struct Counter
{
    std::atomic<int> calls{0};
    std::atomic<int> hookCallsAtFirst{-1};
    const Hook *hook = nullptr;

    void count()
    {
        if (calls++ == 0 && hook)
            hookCallsAtFirst = hook->calledSoFar();
    }
    static void onJoints(const rs_JointStatus *, int, void *arg) { static_cast<Counter *>(arg)->count(); }
    static void onWayPoint(const rs_wayPoint_S *, void *arg) { static_cast<Counter *>(arg)->count(); }
    static void onLog(rs_LOG_LEVEL, const char *, void *arg) { static_cast<Counter *>(arg)->count(); }
};

/// Two logged-in contexts of one controller and a second controller to log in to elsewhere.
struct Scene
{
    Scene()
    {
        for (Hook *hook : {&own, &other}) {
            EXPECT_EQ(rs_create_context(&hook->handle), 0);
            EXPECT_EQ(rs_login(hook->handle, "127.0.0.1", controller.basePort()), 0);
        }
    }
    ~Scene()
    {
        rs_uninitialize();
        kest::legacy::capi::waitForReaper();
    }
    Scene(const Scene &) = delete;
    Scene &operator=(const Scene &) = delete;

    /// Registers `hook`'s function, which runs its action on its first call.
    void start(Hook &hook)
    {
        ASSERT_EQ(rs_setcallback_realtime_joint_status(hook.handle, Hook::onJoints, &hook), 0);
    }

    /// Waits, under the watchdog, until the action has run; false when no record came.
    bool acted(Hook &hook, const char *what)
    {
        const support::Watchdog watchdog(what, kDeadlockLimit);
        return support::waitUntil([&] { return hook.result.load() != kNotRun; }, kDeadlockLimit);
    }

    /// Whether `handle` names a live context.
    static bool live(std::int16_t handle)
    {
        bool socket = false;
        return rs_get_socket_status(handle, &socket) == 0;
    }

    /// Whether `hook`'s function keeps being called.
    static bool called(const Hook &hook)
    {
        const int before = hook.calledSoFar();
        return support::waitUntil([&] { return hook.calledSoFar() >= before + 2; });
    }

    /// Whether `hook`'s function has stopped: no call over several record periods.
    static bool stopped(const Hook &hook)
    {
        const int before = hook.calledSoFar();
        std::this_thread::sleep_for(150ms);
        return hook.calledSoFar() == before;
    }

    kest::ovra_sdk::rtde::ScopedSeams seams{generousRealtimeWaits()};
    OutputCapture output;
    fake::LegacyController controller;
    fake::LegacyKinematics kinematics{controller};
    fake::LegacyController elsewhere;
    Hook own, other;
    Counter counter;
};

struct Row
{
    const char *what;
    /// Runs on the polling thread of `own`, in its joint-status function.
    std::function<int(Scene &)> action;
    int expected;
    /// What the scene looks like afterwards.
    std::function<void(Scene &)> after;
};

std::vector<Row> rows()
{
    return {
        {"end its own context", [](Scene &s) { return rs_destory_context(s.own.handle); }, 0,
         [](Scene &s) {
             EXPECT_FALSE(Scene::live(s.own.handle));
             EXPECT_TRUE(Scene::stopped(s.own));
             EXPECT_TRUE(Scene::live(s.other.handle));
         }},
        {"end the other context", [](Scene &s) { return rs_destory_context(s.other.handle); }, 0,
         [](Scene &s) {
             EXPECT_FALSE(Scene::live(s.other.handle));
             EXPECT_TRUE(Scene::called(s.own));
         }},
        {"end every context", [](Scene &) { return rs_uninitialize(); }, 0,
         [](Scene &s) {
             EXPECT_FALSE(Scene::live(s.own.handle));
             EXPECT_FALSE(Scene::live(s.other.handle));
             EXPECT_TRUE(Scene::stopped(s.own));
         }},
        {"register another joint-status function of its own context",
         [](Scene &s) {
             return rs_setcallback_realtime_joint_status(s.own.handle, Counter::onJoints, &s.counter);
         },
         0,
         [](Scene &s) {
             EXPECT_TRUE(support::waitUntil([&] { return s.counter.calls.load() >= 2; }));
             EXPECT_TRUE(Scene::stopped(s.own)) << "replaced";
         }},
        {"register a way-point function of its own context",
         [](Scene &s) {
             return rs_setcallback_realtime_roadpoint(s.own.handle, Counter::onWayPoint, &s.counter);
         },
         0,
         [](Scene &s) {
             EXPECT_TRUE(support::waitUntil([&] { return s.counter.calls.load() >= 2; }));
             EXPECT_GE(s.counter.hookCallsAtFirst.load(), 2) << "from the next record on";
             EXPECT_TRUE(Scene::called(s.own));
         }},
        {"register a null function of its own context",
         [](Scene &s) { return rs_setcallback_realtime_joint_status(s.own.handle, nullptr, nullptr); }, 0,
         [](Scene &s) { EXPECT_TRUE(Scene::called(s.own)) << "the registered one stays"; }},
        {"register the log function of its own context",
         [](Scene &s) { return rs_setcallback_robot_loginfo(s.own.handle, Counter::onLog, &s.counter); }, 0,
         [](Scene &s) {
             EXPECT_EQ(rs_logout(s.own.handle), 0);
             EXPECT_TRUE(support::waitUntil([&] { return s.counter.calls.load() >= 1; }));
         }},
        {"register a function of the other context",
         [](Scene &s) {
             return rs_setcallback_realtime_joint_status(s.other.handle, Counter::onJoints, &s.counter);
         },
         0, [](Scene &s) { EXPECT_TRUE(support::waitUntil([&] { return s.counter.calls.load() >= 2; })); }},
        {"log in again to its controller",
         [](Scene &s) { return rs_login(s.own.handle, "127.0.0.1", s.controller.basePort()); }, 0,
         [](Scene &s) { EXPECT_TRUE(Scene::called(s.own)); }},
        {"log in to another controller",
         [](Scene &s) { return rs_login(s.own.handle, "127.0.0.1", s.elsewhere.basePort()); }, 0,
         [](Scene &s) {
             EXPECT_EQ(s.elsewhere.rpc().connections(), 1u);
             EXPECT_TRUE(Scene::called(s.own)) << "from the other controller's records";
         }},
        {"log out", [](Scene &s) { return rs_logout(s.own.handle); }, 0,
         [](Scene &s) {
             bool connected = true;
             EXPECT_EQ(rs_get_login_status(s.own.handle, &connected), 0);
             EXPECT_FALSE(connected);
         }},
        {"log in the other context",
         [](Scene &s) { return rs_login(s.other.handle, "127.0.0.1", s.controller.basePort()); }, 0,
         [](Scene &s) { EXPECT_TRUE(Scene::called(s.own)); }},
        {"log out the other context", [](Scene &s) { return rs_logout(s.other.handle); }, 0,
         [](Scene &s) { EXPECT_TRUE(Scene::called(s.own)); }},
        {"read its own context",
         [](Scene &s) {
             bool connected = false;
             double acc = 0.0;
             rs_wayPoint_S wayPoint{};
             const int results[] = {rs_get_login_status(s.own.handle, &connected),
                                    rs_get_global_end_max_line_acc(s.own.handle, &acc),
                                    rs_get_current_waypoint(s.own.handle, &wayPoint)};
             for (int r : results)
                 if (r != 0)
                     return r;
             return connected ? 0 : -1;
         },
         0, [](Scene &s) { EXPECT_TRUE(Scene::called(s.own)); }},
    };
}

TEST(CapiReentry, FlatFunctionsFromACallback)
{
    for (const Row &row : rows()) {
        SCOPED_TRACE(row.what);
        Scene s;
        s.counter.hook = &s.own;
        s.own.action = [&] { return row.action(s); };
        s.start(s.own);
        ASSERT_TRUE(s.acted(s.own, row.what)) << "no record reached the callback";
        EXPECT_EQ(s.own.result.load(), row.expected);
        row.after(s);
    }
}

// Each context's function ends the other's at the same moment, both inside a callback.
TEST(CapiReentry, TwoCallbacksEndEachOthersContext)
{
    Scene s;
    std::atomic<int> inside{0};
    const auto endOther = [&inside](std::int16_t handle) {
        ++inside;
        support::waitUntil([&] { return inside.load() >= 2; }, 5s); // both in a callback
        return rs_destory_context(handle);
    };
    s.own.action = [&] { return endOther(s.other.handle); };
    s.other.action = [&] { return endOther(s.own.handle); };
    s.start(s.own);
    s.start(s.other);
    {
        const support::Watchdog watchdog("two callbacks ending each other's context", kDeadlockLimit);
        ASSERT_TRUE(support::waitUntil(
            [&] { return s.own.result.load() != kNotRun && s.other.result.load() != kNotRun; },
            kDeadlockLimit));
        kest::legacy::capi::waitForReaper();
    }
    EXPECT_EQ(s.own.result.load(), 0);
    EXPECT_EQ(s.other.result.load(), 0);
    EXPECT_FALSE(Scene::live(s.own.handle));
    EXPECT_FALSE(Scene::live(s.other.handle));
    EXPECT_EQ(rs_destory_context(s.own.handle), 1002);
    EXPECT_EQ(rs_destory_context(s.other.handle), 1002);
    // The reaper joined their polling threads and closed their links.
    EXPECT_TRUE(support::waitUntil([&] { return s.controller.rpc().connections() == 0; }));
    EXPECT_TRUE(support::waitUntil([&] { return s.controller.rtde().connections() == 0; }));
}

// The end of a context from another context's callback: no function of the ended context starts
// once it has returned.
TEST(CapiReentry, NoCallbackStartsOnceTheEndFromACallbackReturned)
{
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        Scene s;
        s.start(s.other);
        ASSERT_TRUE(support::waitUntil([&] { return s.other.calledSoFar() >= 1 + round; }));
        s.own.action = [&] {
            const int result = rs_destory_context(s.other.handle);
            s.other.ended = true;
            return result;
        };
        s.start(s.own);
        ASSERT_TRUE(s.acted(s.own, "the end of another context from a callback"));
        EXPECT_EQ(s.own.result.load(), 0);
        EXPECT_TRUE(Scene::stopped(s.other));
        EXPECT_FALSE(s.other.startedAfterEnd);
    }
}

// A robot event function that ends its own context, on the message handler's path.
TEST(CapiReentry, AnEventFunctionEndsItsOwnContext)
{
    Scene s;
    struct Box
    {
        std::int16_t handle;
        std::atomic<int> result{kNotRun};
        std::atomic<int> events{0};
    } box{s.own.handle};
    ASSERT_EQ(rs_setcallback_robot_event(
                  s.own.handle,
                  [](const rs_RobotEventInfo *, void *arg) {
                      Box &b = *static_cast<Box *>(arg);
                      if (b.events++ == 0)
                          b.result = rs_destory_context(b.handle);
                  },
                  &box),
              0);
    using json = nlohmann::json;
    const json message = {{"level", "INFO"},
                          {"timestamp", 1},
                          {"code", 10005},
                          {"source", "controller"},
                          {"args", json::array()}};
    // Two messages in one record: the second must not reach the function of the ended context.
    ASSERT_TRUE(s.controller.sendOn("R1_message", json::array({json::array({message, message})})));
    {
        const support::Watchdog watchdog("an event function ending its own context", kDeadlockLimit);
        ASSERT_TRUE(support::waitUntil([&] { return box.result.load() != kNotRun; }, kDeadlockLimit));
    }
    EXPECT_EQ(box.result.load(), 0);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(box.events.load(), 1);
    EXPECT_FALSE(Scene::live(s.own.handle));
}

} // namespace capi_reentry_test
