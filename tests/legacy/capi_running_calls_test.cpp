// What ends a flat-function call that is running on another thread: a stop made on the context
// ends a call of several motions (no motion is sent after the stop, 10021 once the arm stands);
// the end of the context (rs_destory_context, rs_uninitialize, also from a callback) ends every
// running call (nothing more is sent, a failure code at once), as does a logout.
//
// Each scene holds the call at one of its steps until the stop or the end has been made
// (running_call_scene.h).

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "legacy/capi/reaper.h"
#include "running_call_scene.h"
#include "support/watchdog.h"

using namespace legacy_test;
using fake::RpcReply;
using fake::RpcRequest;

namespace capi_running_calls_test {

constexpr auto kBound = kSceneBound;
const std::string kMovePathBuffer = "rob1.MotionControl.movePathBuffer";
const std::string kPathBufferValid = "rob1.MotionControl.pathBufferValid";

using Scene = RunningCallScene;

/// Whether call number `at` of `method` was the last request the controller received.
bool lastRequestWas(const fake::RpcService &rpc, const std::string &method, std::size_t at)
{
    const auto methods = methodsOf(rpc);
    return !methods.empty() && methods.back() == method && countOf(rpc, method) == at;
}

/// The calls of several motions, each held at one step until a stop or an end was made.
struct SeveralMotions
{
    const char *name;
    std::string motion; // the motion command it sends
    std::size_t held;   // the call of it held
    std::function<int(std::int16_t)> run;
    std::function<RpcReply(Scene &)> heldAnswer; // when released
    std::function<RpcReply(Scene &)> otherAnswer;
};

std::vector<SeveralMotions> severalMotions()
{
    // The lines set the arm moving; the held one for longer than any test runs, until a stop.
    const auto line = [](double seconds) -> std::function<RpcReply(Scene &)> {
        return [seconds](Scene &s) {
            setArmMoving(s.controller, kOtherJointList, seconds);
            return RpcReply::withResult(0);
        };
    };
    const std::function<RpcReply(Scene &)> accepted = [](Scene &) { return RpcReply::withResult(0); };
    return {
        {"a blocking line track of six way points", kMoveLine, 3,
         [](std::int16_t h) { return rs_move_track(h, RS_TRACK_LINE, true); }, line(10.0), line(0.05)},
        {"a list of 40 servo targets", kServo, 3,
         [](std::int16_t h) {
             std::vector<rs_JointParam> sets(40);
             for (auto &set : sets)
                 std::copy(std::begin(kJoints), std::end(kJoints), std::begin(set.joint_angles));
             return rs_set_waypoints_to_canbus(h, sets.data(), static_cast<int>(sets.size()));
         },
         accepted, accepted},
        {"an offline track's start-up, waiting for its buffer", kPathBufferValid, 1,
         [](std::int16_t h) { return rs_startup_offline_track(h); },
         [](Scene &) { return RpcReply::withResult(false); }, accepted},
    };
}

TEST(CapiRunningCalls, AStopEndsACallOfSeveralMotions)
{
    for (const auto &call : severalMotions()) {
        for (const auto &stop : kStops) {
            SCOPED_TRACE(std::string(call.name) + ", " + stop.name);
            Scene s;
            auto &impl = s.impl();
            s.hold(
                call.motion, call.held, [&impl] { return impl.stops_made > 0; },
                [&s, &call] { return call.heldAnswer(s); }, [&s, &call] { return call.otherAnswer(s); });
            std::atomic<int> result{-2};
            const support::Watchdog watchdog("a call of several motions after a stop",
                                             std::chrono::seconds(60));
            std::thread running([&] { result = call.run(s.handle); });
            ASSERT_TRUE(support::waitUntil([&] { return s.reached.load(); }, kBound));
            EXPECT_EQ(stop.stop(s.handle), 0);
            running.join();
            EXPECT_EQ(result.load(), 10021);
            // The held step was the call's last motion command; the stop came after it.
            const auto methods = methodsOf(s.rpc());
            const std::string sent = call.motion == kPathBufferValid ? kMovePathBuffer : call.motion;
            EXPECT_EQ(countOf(s.rpc(), sent), call.motion == kPathBufferValid ? 0u : call.held);
            const auto stopAt = std::find(methods.begin(), methods.end(), kStopJoint);
            ASSERT_NE(stopAt, methods.end()) << "no stop was sent";
            EXPECT_EQ(std::find(stopAt, methods.end(), sent), methods.end()) << "a motion after the stop";
            expectArmStill(s.controller);
        }
    }
}

// A stop made before a call of several motions began is not its stop; a call of one motion waits
// for its motion's end, stopped or not.
TEST(CapiRunningCalls, OnlyAStopMadeWhileACallRunsEndsIt)
{
    Scene s;
    ASSERT_EQ(rs_move_stop(s.handle), 0);
    std::vector<rs_JointParam> sets(3);
    for (auto &set : sets)
        std::copy(std::begin(kJoints), std::end(kJoints), std::begin(set.joint_angles));
    EXPECT_EQ(rs_set_waypoints_to_canbus(s.handle, sets.data(), 3), 0);
    EXPECT_EQ(countOf(s.rpc(), kServo), 3u);

    // A joint move stopped from another thread: its wait ends as its motion ends, with 0.
    s.rpc().clearRequests();
    auto &impl = s.impl();
    s.hold(
        kExecId, 2, [&impl] { return impl.stops_made > 1; },
        [&s] { return RpcReply::withResult(s.controller.model().call(kExecId, json())); },
        [&s] { return RpcReply::withResult(s.controller.model().call(kExecId, json())); });
    rs_JointVelcAccParam slow{};
    std::fill(std::begin(slow.values), std::end(slow.values), 5.0); // a move of many seconds
    ASSERT_EQ(rs_set_global_joint_maxvelc(s.handle, &slow), 0);
    std::atomic<int> result{-2};
    std::thread running([&] { result = rs_move_joint(s.handle, kJoints, true); });
    ASSERT_TRUE(support::waitUntil([&] { return s.reached.load(); }, kBound));
    EXPECT_EQ(rs_move_stop(s.handle), 0);
    running.join();
    EXPECT_EQ(result.load(), 0);
    expectArmStill(s.controller);
}

/// The ways a context ends while one of its calls runs.
struct Ender
{
    const char *name;
    /// Ends the context of `s` (on the test's thread, or through a callback).
    std::function<void(Scene &)> end;
};

/// A joint status callback that ends its own context once `now` is set.
struct EndingCallback
{
    std::int16_t handle = kUnknownHandle;
    std::atomic<bool> now{false};
    std::atomic<int> result{-2};
    static void onJoints(const rs_JointStatus *, int, void *arg)
    {
        auto &self = *static_cast<EndingCallback *>(arg);
        if (self.now && self.result == -2)
            self.result = rs_destory_context(self.handle);
    }
};

TEST(CapiRunningCalls, TheEndOfAContextEndsItsRunningCalls)
{
    // The calls, held at one step until the end was made; the wait of a joint move that the
    // controller reports running for ever.
    auto calls = severalMotions();
    calls.resize(2);
    calls.push_back({"a blocking joint move whose motion never ends", kExecId, 3,
                     [](std::int16_t h) { return rs_move_joint(h, kJoints, true); },
                     [](Scene &) { return RpcReply::withResult(7); },
                     [](Scene &) { return RpcReply::withResult(7); }});
    EndingCallback callback;
    const Ender enders[] = {
        {"rs_destory_context on another thread",
         [](Scene &s) { EXPECT_EQ(rs_destory_context(s.handle), 0); }},
        {"rs_uninitialize on another thread", [](Scene &) { EXPECT_EQ(rs_uninitialize(), 0); }},
        {"rs_destory_context in the context's own callback",
         [&callback](Scene &s) {
             callback.handle = s.handle;
             callback.result = -2;
             ASSERT_EQ(rs_setcallback_realtime_joint_status(s.handle, EndingCallback::onJoints, &callback),
                       0);
             callback.now = true;
             ASSERT_TRUE(support::waitUntil([&] { return callback.result != -2; }, kBound));
             EXPECT_EQ(callback.result.load(), 0);
         }},
    };
    for (const auto &call : calls) {
        for (const auto &ender : enders) {
            SCOPED_TRACE(std::string(call.name) + ", " + ender.name);
            callback.now = false;
            Scene s;
            s.ended = true;
            auto &impl = s.impl();
            // Released once the end has been made: the link the call uses is logged out.
            s.hold(
                call.motion, call.held, [&impl] { return impl.ending && !impl.rpc->hasLogined(); },
                [&s, &call] { return call.heldAnswer(s); }, [&s, &call] { return call.otherAnswer(s); });
            std::weak_ptr<kest::legacy::capi::Context> watched = s.context;
            s.context.reset();
            std::atomic<int> result{-2};
            const support::Watchdog watchdog("a call after the end of its context", std::chrono::seconds(60));
            std::thread running([&] { result = call.run(s.handle); });
            ASSERT_TRUE(support::waitUntil([&] { return s.reached.load(); }, kBound));
            ender.end(s);
            running.join();
            EXPECT_EQ(result.load(), 10004);
            bool status = false;
            EXPECT_EQ(rs_get_socket_status(s.handle, &status), 1002);
            // Nothing was sent after the held step; the teardown completes.
            EXPECT_TRUE(lastRequestWas(s.rpc(), call.motion, call.held))
                << testing::PrintToString(methodsOf(s.rpc()));
            kest::legacy::capi::waitForReaper();
            EXPECT_TRUE(watched.expired());
        }
    }
}

// The application thread ends a context while one of its callbacks waits for the way-point list
// that a blocking track holds, whose motion the controller reports running for ever: the end ends
// the track, so the callback, and the end, return.
TEST(CapiRunningCalls, TheEndOfAContextWhileItsCallbackWaitsBehindATrack)
{
    Scene s;
    s.ended = true;
    s.rpc().on(kExecId, RpcReply::withResult(7));
    struct Box
    {
        std::int16_t handle;
        std::atomic<bool> now{false};
        std::atomic<bool> entered{false};
        std::atomic<int> result{-2};
    } box{s.handle, {}, {}, {}};
    ASSERT_EQ(rs_setcallback_realtime_joint_status(
                  s.handle,
                  [](const rs_JointStatus *, int, void *arg) {
                      auto &b = *static_cast<Box *>(arg);
                      if (!b.now || b.entered.exchange(true))
                          return;
                      b.result = rs_remove_all_waypoint(b.handle); // waits for the track's list
                  },
                  &box),
              0);
    const std::weak_ptr<kest::legacy::capi::Context> watched = s.context;
    s.context.reset();
    std::atomic<int> result{-2};
    const support::Watchdog watchdog("the end of a context whose callback waits behind a track",
                                     std::chrono::seconds(60));
    std::thread running([&] { result = rs_move_track(s.handle, RS_TRACK_LINE, true); });
    // The track waits for its first line's end; then the callback's call holds the context (with
    // the table and the track) on its way to the list.
    ASSERT_TRUE(support::waitUntil([&] { return countOf(s.rpc(), kExecId) >= 3; }, kBound));
    box.now = true;
    ASSERT_TRUE(support::waitUntil([&] { return watched.use_count() >= 3; }, kBound));
    EXPECT_EQ(rs_destory_context(s.handle), 0);
    running.join();
    EXPECT_EQ(result.load(), 10004);
    EXPECT_EQ(box.result.load(), 0);
    EXPECT_EQ(countOf(s.rpc(), kMoveLine), 1u);
}

// A logout from another thread ends a blocking move at once with 10004, the arm still moving:
// nothing can watch it once the link is closed.
TEST(CapiRunningCalls, ALogoutEndsABlockingMove)
{
    Scene s;
    auto &impl = s.impl();
    s.hold(
        kExecId, 3, [&impl] { return !impl.rpc->hasLogined(); }, [] { return RpcReply::withResult(7); },
        [] { return RpcReply::withResult(7); });
    std::atomic<int> result{-2};
    const support::Watchdog watchdog("a blocking move after a logout", std::chrono::seconds(60));
    std::thread running([&] { result = rs_move_joint(s.handle, kJoints, true); });
    ASSERT_TRUE(support::waitUntil([&] { return s.reached.load(); }, kBound));
    EXPECT_EQ(rs_logout(s.handle), 0);
    running.join();
    EXPECT_EQ(result.load(), 10004);
    EXPECT_TRUE(lastRequestWas(s.rpc(), kExecId, 3)) << testing::PrintToString(methodsOf(s.rpc()));
}

} // namespace capi_running_calls_test
