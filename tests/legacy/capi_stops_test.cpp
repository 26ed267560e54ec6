// What a stop made on a context (rs_move_stop, rs_move_fast_stop, rs_stop_offline_track) does to
// the context's other calls: made while a call prepares its motion, it keeps that motion back
// (10021, nothing sent); made while another call holds the link, it goes out as soon as the
// request in flight ends, before that call's next request.
//
// Each scene holds the call at one of its steps until the stop has been made
// (running_call_scene.h).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "running_call_scene.h"
#include "support/thread_state.h"
#include "support/watchdog.h"

using namespace legacy_test;
using fake::RpcReply;

namespace capi_stops_test {

using Scene = RunningCallScene;

const std::string kGetStatus = "RuntimeMachine.getStatus";
const std::string kPathBufferAppend = "rob1.MotionControl.pathBufferAppend";
const std::string kMovePathBuffer = "rob1.MotionControl.movePathBuffer";
/// Every command that sets the arm moving.
const std::vector<std::string> kMotions = {
    kMoveJoint,
    kMoveLine,
    kServo,
    kMovePathBuffer,
    "rob1.MotionControl.moveSpline",
    "rob1.MotionControl.moveCircle",
    "rob1.MotionControl.speedJoint",
    "rob1.MotionControl.speedLine",
    "rob1.MotionControl.followJoint",
};

/// The first of `methods` that sets the arm moving, or "" when none does.
std::string firstMotion(const std::vector<std::string> &methods)
{
    const auto motion = std::find_first_of(methods.begin(), methods.end(), kMotions.begin(), kMotions.end());
    return motion == methods.end() ? std::string() : *motion;
}

struct Preparing
{
    const char *name;
    std::function<void(Scene &)> setUp;
    std::string held; // the method of the step held ("": any), which prepares the motion
    std::size_t at;   // its call held
    std::function<int(Scene &)> run;
};

// A stop made while a call prepares its motion (kinematics, offsets, frames, the conversion of a
// list) ends the call: 10021, and its motion is never sent.
TEST(CapiStops, AStopWhileACallPreparesKeepsItsMotionBack)
{
    const auto frame = userFrame();
    const rs_Pos target{0.35, 0.05, 0.3};
    rs_ToolInEndDesc tool{};
    tool.orientation.w = 1.0;
    const double axis[3] = {0.0, 0.0, 1.0};
    const Preparing rows[] = {
        {"a blocking line move, at its kinematics", nullptr, kFk, 1,
         [](Scene &s) { return rs_move_line(s.handle, kOtherJoints, true); }},
        {"a blocking joint move with the global relative offset, at its kinematics",
         [](Scene &s) {
             rs_MoveRelative relative{};
             relative.enabled = true;
             relative.position_offset[2] = 0.01f;
             relative.orientation_offset.w = 1.0;
             ASSERT_EQ(rs_set_relative_offset_on_base(s.handle, &relative), 0);
         },
         kFk, 1, [](Scene &s) { return rs_move_joint(s.handle, kOtherJoints, true); }},
        // The kinematics of the target, after the three of the offset's frame.
        {"rs_move_joint_ex, at its kinematics", nullptr, kFk, 4,
         [](Scene &s) {
             const rs_MoveProfile_t profile = moveProfile();
             return rs_move_joint_ex(s.handle, &profile, kOtherJoints, true);
         }},
        {"rs_move_line_ex, at its kinematics", nullptr, kFk, 4,
         [](Scene &s) {
             const rs_MoveProfile_t profile = moveProfile();
             return rs_move_line_ex(s.handle, &profile, kOtherJoints, true);
         }},
        {"a list of 15 servo targets, converting its third set", nullptr, kFk, 3,
         [](Scene &s) {
             std::vector<rs_JointParam> sets(15);
             for (auto &set : sets)
                 std::copy(std::begin(kJoints), std::end(kJoints), std::begin(set.joint_angles));
             return rs_set_waypoints_to_canbus(s.handle, sets.data(), static_cast<int>(sets.size()));
         }},
        {"a rotation in a user frame, at the frame", nullptr, "", 1,
         [&](Scene &s) { return rs_move_rotate(s.handle, &frame, axis, 0.3, true); }},
        {"a line move to a target position, at its search", nullptr, "", 1,
         [&](Scene &s) { return rs_move_line_to(s.handle, &target, &tool, true); }},
        {"a joint move to a target position in a user frame, at its search",
         [&](Scene &s) { ASSERT_EQ(rs_set_user_coord(s.handle, &frame), 0); }, "", 1,
         [&](Scene &s) { return rs_move_joint_to(s.handle, &target, &tool, true); }},
        {"a line track, at its first way point", nullptr, kQuaternionToRpy, 1,
         [](Scene &s) { return rs_move_track(s.handle, RS_TRACK_LINE, true); }},
        {"a teach start in a user frame, at the frame",
         [&](Scene &s) { ASSERT_EQ(rs_set_teach_coord(s.handle, &frame), 0); }, "", 1,
         [](Scene &s) { return rs_teach_move_start(s.handle, RS_TEACH_MOV_X, true); }},
        {"a move by a relative offset in a user frame, at the frame", nullptr, "", 1,
         [&](Scene &s) {
             ovra_robot_namespace::MoveRelative relative{};
             relative.position_offset[0] = 0.01f;
             relative.orientation_offset.w = 1.0;
             return s.context->service.robotMoveLineToTargetPositionByRelative(kest::legacy::capi::cpp(frame),
                                                                               relative, true);
         }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Scene s;
        if (row.setUp)
            row.setUp(s);
        s.rpc().clearRequests();
        auto &impl = s.impl();
        const std::string held = row.held;
        s.holdAnswered(held, row.at, [&impl] { return impl.stops_made > 0; });
        std::atomic<int> result{-2};
        const support::Watchdog watchdog("a call stopped while it prepares", std::chrono::seconds(60));
        std::thread running([&] { result = row.run(s); });
        ASSERT_TRUE(support::waitUntil([&] { return s.reached.load(); }, kSceneBound));
        EXPECT_EQ(rs_move_stop(s.handle), 0);
        running.join();
        EXPECT_EQ(result.load(), 10021);
        const auto methods = methodsOf(s.rpc());
        EXPECT_EQ(firstMotion(methods), "") << testing::PrintToString(methods);
        EXPECT_THAT(methods, testing::Contains(kStopJoint));
        if (!held.empty()) {
            EXPECT_EQ(countOf(s.rpc(), held), row.at) << "the preparation went on after the stop";
        }
        expectArmStill(s.controller);
    }
}

struct Holding
{
    const char *name;
    std::string held; // the request of the call that the controller leaves unanswered
    std::size_t at;   // its call
    std::function<RpcReply(Scene &)> others;
    std::function<int(Scene &)> run;
    int result;
};

/// What a stop made on another thread leaves: the stopping thread's id, set before it stops, and
/// a real-time callback of the context that makes one stop once `now` is set.
struct StopSite
{
    std::atomic<pid_t> tid{0};
    std::int16_t handle = kUnknownHandle;
    int (*stop)(std::int16_t) = nullptr;
    std::atomic<bool> now{false}, started{false};
    std::atomic<int> result{-2};
    static void onJoints(const rs_JointStatus *, int, void *arg)
    {
        auto &self = *static_cast<StopSite *>(arg);
        if (!self.now || self.started.exchange(true))
            return;
        self.tid = support::threadId();
        self.result = self.stop(self.handle);
    }
};

/// Where a stop is made: it makes the stop `stop` on the context of `s`, and gives its result.
struct StopMaker
{
    const char *name;
    std::function<int(Scene &s, int (*stop)(std::int16_t), StopSite &site)> make;
};

const StopMaker kOnTheTestThread{"on the test's thread",
                                 [](Scene &s, int (*stop)(std::int16_t), StopSite &site) {
                                     site.tid = support::threadId();
                                     return stop(s.handle);
                                 }};
const StopMaker kInACallback{
    "in the context's real-time callback", [](Scene &s, int (*stop)(std::int16_t), StopSite &site) {
        site.handle = s.handle;
        site.stop = stop;
        EXPECT_EQ(rs_setcallback_realtime_joint_status(s.handle, StopSite::onJoints, &site), 0);
        site.now = true;
        EXPECT_TRUE(support::waitUntil([&] { return site.result != -2; }, kSceneBound));
        return site.result.load();
    }};

// A stop made while another call of the context waits for a reply that never comes (a reading of
// a blocking move, a step of the offline track's loading) is not refused as busy: it waits for
// that request's time-out and goes out before the call's next request. The arm stands then.
TEST(CapiStops, AStopGoesOutWhileAnotherCallHoldsTheLink)
{
    const Holding calls[] = {
        {"a blocking rs_move_joint_ex, at an execution-id query of its wait", kExecId, 3,
         [](Scene &s) { return RpcReply::withResult(s.controller.model().call(kExecId, json())); },
         [](Scene &s) {
             const rs_MoveProfile_t profile = moveProfile(); // a motion of minutes
             return rs_move_joint_ex(s.handle, &profile, kJoints, true);
         },
         0},
        {"the offline track's start-up, at its loading", kPathBufferAppend, 1,
         [](Scene &) { return RpcReply::withResult(0); },
         [](Scene &s) { return rs_startup_offline_track(s.handle); }, 10021},
    };
    std::vector<std::pair<StopFunction, const StopMaker *>> stops;
    for (const auto &stop : kStops)
        stops.emplace_back(stop, &kOnTheTestThread);
    stops.emplace_back(kStops[0], &kInACallback);
    for (const auto &call : calls) {
        for (const auto &[stop, maker] : stops) {
            SCOPED_TRACE(std::string(call.name) + ", " + stop.name + " " + maker->name);
            StopSite site; // outlives the context, whose callback may use it
            Scene s;
            auto &impl = s.impl();
            // Left unanswered once the stop waits for the link.
            s.hold(
                call.held, call.at,
                [&impl, &site] {
                    return impl.stops_made > 0 && site.tid != 0 && support::inFutexWait(site.tid);
                },
                [] { return RpcReply::silence(); }, [&s, &call] { return call.others(s); });
            std::atomic<int> result{-2};
            const support::Watchdog watchdog("a stop while another call holds the link",
                                             std::chrono::seconds(60));
            std::thread running([&] { result = call.run(s); });
            ASSERT_TRUE(support::waitUntil([&] { return s.reached.load(); }, kSceneBound));
            EXPECT_EQ(maker->make(s, stop.stop, site), 0);
            running.join();
            EXPECT_EQ(result.load(), call.result);
            // The stop came right after the request that held the link.
            const auto methods = methodsOf(s.rpc());
            std::size_t seen = 0;
            const auto heldAt = std::find_if(methods.begin(), methods.end(), [&](const std::string &m) {
                return m == call.held && ++seen == call.at;
            });
            ASSERT_NE(heldAt, methods.end());
            EXPECT_EQ(std::vector<std::string>(heldAt + 1, std::min(heldAt + 3, methods.end())),
                      (std::vector<std::string>{kGetStatus, kStopJoint}))
                << testing::PrintToString(methods);
            if (call.result != 0) {
                EXPECT_EQ(countOf(s.rpc(), kMovePathBuffer), 0u);
            }
            expectArmStill(s.controller);
        }
    }
}

} // namespace capi_stops_test
