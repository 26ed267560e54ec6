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
const std::string kPathBufferAlloc = "rob1.MotionControl.pathBufferAlloc";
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

/// The requests of `methods` after call number `at` of `held` ("": of any method).
std::vector<std::string> requestsAfter(const std::vector<std::string> &methods, const std::string &held,
                                       std::size_t at)
{
    std::size_t seen = 0;
    const auto heldAt = std::find_if(methods.begin(), methods.end(), [&](const std::string &m) {
        return (held.empty() || m == held) && ++seen == at;
    });
    return heldAt == methods.end() ? std::vector<std::string>()
                                   : std::vector<std::string>(heldAt + 1, methods.end());
}

/// The first `n` of `methods` (all of them when there are fewer).
std::vector<std::string> firstOf(const std::vector<std::string> &methods, std::size_t n)
{
    return std::vector<std::string>(methods.begin(), methods.begin() + std::min(n, methods.size()));
}

/// A list of 15 servo targets.
int fifteenServoTargets(Scene &s)
{
    std::vector<rs_JointParam> sets(15);
    for (auto &set : sets)
        std::copy(std::begin(kJoints), std::end(kJoints), std::begin(set.joint_angles));
    return rs_set_waypoints_to_canbus(s.handle, sets.data(), static_cast<int>(sets.size()));
}

/// Blocking moves to a target position with the flange as the tool.
const rs_Pos kTarget{0.35, 0.05, 0.3};
const rs_ToolInEndDesc kFlange{{0.0, 0.0, 0.0}, {1.0, 0.0, 0.0, 0.0}};
int lineMoveToTarget(Scene &s) { return rs_move_line_to(s.handle, &kTarget, &kFlange, true); }
int jointMoveToTarget(Scene &s) { return rs_move_joint_to(s.handle, &kTarget, &kFlange, true); }

/// The service's blocking line move by a relative offset of 1 cm in a user frame.
int lineMoveByRelativeOffset(Scene &s)
{
    ovra_robot_namespace::MoveRelative relative{};
    relative.position_offset[0] = 0.01f;
    relative.orientation_offset.w = 1.0;
    return s.context->service.robotMoveLineToTargetPositionByRelative(kest::legacy::capi::cpp(userFrame()),
                                                                      relative, true);
}

/// Blocking rs_move_joint_ex to kOtherJoints with an offset of 1 cm along z in `frame` (none: the
/// base frame, which the controller applies as its path offset).
int jointMoveExWithOffset(Scene &s, const rs_CoordCalibrateByJointAngleAndTool *frame)
{
    rs_MoveProfile_t profile = moveProfile();
    profile.relative_move.position_offset[2] = 0.01f;
    if (frame)
        profile.relative_move_coord = *frame;
    return rs_move_joint_ex(s.handle, &profile, kOtherJoints, true);
}

/// Whether the stop made on `stopping` waits for the link now, a stop having been counted.
bool stopWaitsForTheLink(Scene &s, const std::atomic<pid_t> &stopping)
{
    return s.impl().stops_made > 0 && stopping != 0 && support::inFutexWait(stopping);
}

/// Readies `s` for a row: its set-up (when there is one), then no requests and no texts so far.
void setUpRow(Scene &s, const std::function<void(Scene &)> &setUp)
{
    if (setUp)
        setUp(s);
    s.rpc().clearRequests();
    s.output.clear();
}

/// Runs `run` on another thread and, once the scene's held request has come, rs_move_stop on this
/// one (its thread in `stopping` first), which gives 0; returns the call's result.
int stoppedAtTheHeldRequest(Scene &s, const std::function<int(Scene &)> &run, std::atomic<pid_t> &stopping)
{
    std::atomic<int> result{-2};
    const support::Watchdog watchdog("a call stopped at its held request", std::chrono::seconds(60));
    std::thread running([&] { result = run(s); });
    EXPECT_TRUE(support::waitUntil([&] { return s.reached.load(); }, kSceneBound));
    stopping = support::threadId();
    EXPECT_EQ(rs_move_stop(s.handle), 0);
    running.join();
    return result;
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
// list) ends the call: 10021 with no failure text, and its motion is never sent.
TEST(CapiStops, AStopWhileACallPreparesKeepsItsMotionBack)
{
    const auto frame = userFrame();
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
        {"a list of 15 servo targets, converting its third set", nullptr, kFk, 3, fifteenServoTargets},
        {"a rotation in a user frame, at the frame", nullptr, "", 1,
         [&](Scene &s) { return rs_move_rotate(s.handle, &frame, axis, 0.3, true); }},
        {"a line move to a target position, at its search", nullptr, "", 1, lineMoveToTarget},
        {"a joint move to a target position in a user frame, at its search",
         [&](Scene &s) { ASSERT_EQ(rs_set_user_coord(s.handle, &frame), 0); }, "", 1, jointMoveToTarget},
        {"a line track, at its first way point", nullptr, kQuaternionToRpy, 1,
         [](Scene &s) { return rs_move_track(s.handle, RS_TRACK_LINE, true); }},
        {"a teach start in a user frame, at the frame",
         [&](Scene &s) { ASSERT_EQ(rs_set_teach_coord(s.handle, &frame), 0); }, "", 1,
         [](Scene &s) { return rs_teach_move_start(s.handle, RS_TEACH_MOV_X, true); }},
        {"a move by a relative offset in a user frame, at the frame", nullptr, "", 1,
         lineMoveByRelativeOffset},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Scene s;
        setUpRow(s, row.setUp);
        auto &impl = s.impl();
        const std::string held = row.held;
        s.holdAnswered(held, row.at, [&impl] { return impl.stops_made > 0; });
        std::atomic<pid_t> stopping{0};
        EXPECT_EQ(stoppedAtTheHeldRequest(s, row.run, stopping), 10021);
        EXPECT_EQ(s.output.err(), "") << "a call a stop ended reports no failure";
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
            EXPECT_EQ(firstOf(requestsAfter(methods, call.held, call.at), 2),
                      (std::vector<std::string>{kGetStatus, kStopJoint}))
                << testing::PrintToString(methods);
            if (call.result != 0) {
                EXPECT_EQ(countOf(s.rpc(), kMovePathBuffer), 0u);
            }
            expectArmStill(s.controller);
        }
    }
}

struct SlowStop
{
    const char *name;
    std::function<void(Scene &)> setUp;
    std::string held; // the call's request in flight when the stop is made ("": any)
    std::size_t at;   // its call
    bool slowCall;    // every answer to the call comes 400 ms late
    bool undoes;      // the call enabled the path offset before the stop: it disables it again
    std::function<int(Scene &)> run;
};

// A stop whose own requests the controller answers late (150 and 300 ms, within the request
// time-out), made while a call prepares its motion: the call sends nothing more of its preparation
// and no motion, gives 10021 without a failure text, and returns as soon as its request in flight
// ends, while the stop still waits for its answers. Only the undoing of what it set goes out (the
// path offset's disable), and reaches the controller.
TEST(CapiStops, AStopAnsweredLateEndsAPreparingCallAtItsRequestInFlight)
{
    const auto frame = userFrame();
    const SlowStop rows[] = {
        {"a list of 15 servo targets, converting its third set", nullptr, kFk, 3, false, false,
         fifteenServoTargets},
        {"rs_move_line_to, at its pose reading", nullptr, kTcpPose, 1, false, false, lineMoveToTarget},
        {"rs_move_joint_to in a user frame, at its pose reading",
         [&](Scene &s) { ASSERT_EQ(rs_set_user_coord(s.handle, &frame), 0); }, kTcpPose, 1, false, false,
         jointMoveToTarget},
        {"rs_move_joint_ex with a base offset, at the path offset's enable", nullptr, kOffsetEnable, 1, false,
         true, [](Scene &s) { return jointMoveExWithOffset(s, nullptr); }},
        {"a line move by a relative offset in a user frame, at the path offset's enable", nullptr,
         kOffsetEnable, 1, false, true, lineMoveByRelativeOffset},
        {"rs_move_joint_ex with a user-frame offset, every answer 400 ms late, at its first request", nullptr,
         "", 1, true, false, [&](Scene &s) { return jointMoveExWithOffset(s, &frame); }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Scene s;
        setUpRow(s, row.setUp);
        std::atomic<pid_t> stopping{0};
        std::atomic<int> result{-2};
        auto calls = std::make_shared<std::size_t>(0); // the fake's thread alone counts
        s.rpc().onRequest([&, calls](const fake::RpcRequest &request) {
            if (request.method == kGetStatus) {
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
                return;
            }
            if (request.method == kStopJoint) {
                if (!row.undoes) {
                    EXPECT_TRUE(support::waitUntil([&] { return result != -2; }, kSceneBound))
                        << "the call waited for the stop";
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                return;
            }
            if (row.slowCall)
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
            if ((row.held.empty() || request.method == row.held) && ++*calls == row.at) {
                s.reached = true;
                // Answered once the stop waits for the link.
                EXPECT_TRUE(
                    support::waitUntil([&] { return stopWaitsForTheLink(s, stopping); }, kSceneBound));
            }
        });
        const support::Watchdog watchdog("a call stopped by a stop answered late", std::chrono::seconds(60));
        std::thread running([&] { result = row.run(s); });
        ASSERT_TRUE(support::waitUntil([&] { return s.reached.load(); }, kSceneBound));
        stopping = support::threadId();
        EXPECT_EQ(rs_move_stop(s.handle), 0);
        running.join();
        s.rpc().onRequest(nullptr);
        EXPECT_EQ(result.load(), 10021);
        EXPECT_EQ(s.output.err(), "") << "a call a stop ended reports no failure";
        const auto methods = methodsOf(s.rpc());
        auto after = requestsAfter(methods, row.held, row.at);
        std::vector<std::string> expected{kGetStatus, kStopJoint};
        if (row.undoes)
            expected.push_back(kOffsetDisable);
        std::sort(after.begin(), after.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(after, expected) << testing::PrintToString(methods);
        EXPECT_EQ(countOf(s.rpc(), kOffsetEnable), countOf(s.rpc(), kOffsetDisable));
        expectArmStill(s.controller);
    }
}

/// How a call's request in flight ends once a stop has been made, failing.
struct FailedEnd
{
    const char *name;
    RpcReply reply;
};
const FailedEnd kFailedEnds[] = {
    {"answered after the request's time-out",
     RpcReply::withResult(0).delayed(std::chrono::milliseconds(1500))},
    {"refused by the controller", RpcReply::withError(-32000, "refused")},
    {"answered with the wrong shape", RpcReply::withResult(json::array({1}))},
};

struct StoppedInFlight
{
    const char *name;
    std::function<void(Scene &)> setUp;
    std::string held; // the call's request in flight when the stop is made
    std::size_t at;   // its call
    std::function<int(Scene &)> run;
};

// A stop made while a call prepares its motion, the call's request in flight then failing (late,
// refused, of the wrong shape): the stop, not that failure, ended the call. It gives 10021, writes
// no failure text, sends nothing more, and no motion goes out.
TEST(CapiStops, AStoppedCallGivesTheStopsCodeWhateverItsRequestInFlightBrings)
{
    const auto frame = userFrame();
    const double axis[3] = {0.0, 0.0, 1.0};
    const StoppedInFlight rows[] = {
        {"a list of 15 servo targets, converting its third set", nullptr, kFk, 3, fifteenServoTargets},
        {"rs_move_line_to, at its pose reading", nullptr, kTcpPose, 1, lineMoveToTarget},
        {"rs_move_joint_to in a user frame, at its pose reading",
         [&](Scene &s) { ASSERT_EQ(rs_set_user_coord(s.handle, &frame), 0); }, kTcpPose, 1,
         jointMoveToTarget},
        {"rs_move_joint_ex with a user-frame offset, at the offset's frame", nullptr, kFk, 1,
         [&](Scene &s) { return jointMoveExWithOffset(s, &frame); }},
        {"a line move by a relative offset in a user frame, at the frame", nullptr, kFk, 1,
         lineMoveByRelativeOffset},
        {"a blocking line move, at its kinematics", nullptr, kFk, 1,
         [](Scene &s) { return rs_move_line(s.handle, kOtherJoints, true); }},
        {"the offline track's start-up, at its allocation", nullptr, kPathBufferAlloc, 1,
         [](Scene &s) { return rs_startup_offline_track(s.handle); }},
        {"the offline track's start-up, at its append", nullptr, kPathBufferAppend, 1,
         [](Scene &s) { return rs_startup_offline_track(s.handle); }},
        {"a line track, at its first way point", nullptr, kQuaternionToRpy, 1,
         [](Scene &s) { return rs_move_track(s.handle, RS_TRACK_LINE, true); }},
        {"a rotation in a user frame, at the frame", nullptr, kFk, 1,
         [&](Scene &s) { return rs_move_rotate(s.handle, &frame, axis, 0.3, true); }},
        {"a teach start in a user frame, at the frame",
         [&](Scene &s) { ASSERT_EQ(rs_set_teach_coord(s.handle, &frame), 0); }, kFk, 1,
         [](Scene &s) { return rs_teach_move_start(s.handle, RS_TEACH_MOV_X, true); }},
    };
    for (const auto &row : rows) {
        for (const auto &end : kFailedEnds) {
            SCOPED_TRACE(std::string(row.name) + ", " + end.name);
            Scene s;
            setUpRow(s, row.setUp);
            std::atomic<pid_t> stopping{0};
            s.holdAnswered(
                row.held, row.at, [&] { return stopWaitsForTheLink(s, stopping); }, end.reply);
            EXPECT_EQ(stoppedAtTheHeldRequest(s, row.run, stopping), 10021);
            EXPECT_EQ(s.output.err(), "") << "a call a stop ended reports no failure";
            const auto methods = methodsOf(s.rpc());
            EXPECT_EQ(firstMotion(methods), "") << testing::PrintToString(methods);
            auto after = requestsAfter(methods, row.held, row.at);
            std::sort(after.begin(), after.end());
            EXPECT_EQ(after, (std::vector<std::string>{kGetStatus, kStopJoint}))
                << testing::PrintToString(methods);
            expectArmStill(s.controller);
        }
    }
}

// A path offset whose enable gets no answer the call can read as the controller's refusal (one
// after the request's time-out, one that is no JSON) may have been enabled: the call disables it
// again and sends no motion, with a stop made while the enable was in flight (10021, no failure
// text) and without one (the failure's code and text). The controller's refusal needs no disable.
TEST(CapiStops, APathOffsetThatMayHaveBeenEnabledIsDisabled)
{
    const struct
    {
        const char *name;
        std::function<int(Scene &)> run;
    } rows[] = {
        {"rs_move_joint_ex with a base offset", [](Scene &s) { return jointMoveExWithOffset(s, nullptr); }},
        {"a line move by a relative offset in a user frame", lineMoveByRelativeOffset},
    };
    const struct
    {
        const char *name;
        RpcReply reply; // the enable's
        int result;     // without a stop
        const char *text;
        bool disabled;
    } answers[] = {
        {"answered after the request's time-out",
         RpcReply::withResult(0).delayed(std::chrono::milliseconds(1500)), 10004,
         "pathOffsetEnable-RPC request timeout.\n", true},
        {"answered with no JSON", RpcReply::raw("enabled?"), 10008, "pathOffsetEnable--32700: ", true},
        {"refused by the controller", RpcReply::withError(-32000, "refused"), 10008,
         "pathOffsetEnable--32000: refused\n", false},
    };
    for (const auto &row : rows) {
        for (const auto &answer : answers) {
            for (const bool stop : {false, true}) {
                SCOPED_TRACE(std::string(row.name) + ", " + answer.name + (stop ? ", stopped" : ""));
                Scene s;
                setUpRow(s, nullptr);
                std::atomic<pid_t> stopping{0};
                int result = -2;
                if (stop) {
                    s.holdAnswered(
                        kOffsetEnable, 1, [&] { return stopWaitsForTheLink(s, stopping); }, answer.reply);
                    result = stoppedAtTheHeldRequest(s, row.run, stopping);
                } else {
                    s.rpc().once(kOffsetEnable, answer.reply);
                    result = row.run(s);
                }
                EXPECT_EQ(result, stop ? 10021 : answer.result);
                if (stop) {
                    EXPECT_EQ(s.output.err(), "");
                } else {
                    EXPECT_THAT(s.output.err(), testing::StartsWith(answer.text));
                }
                const auto methods = methodsOf(s.rpc());
                EXPECT_EQ(firstMotion(methods), "") << testing::PrintToString(methods);
                auto after = requestsAfter(methods, kOffsetEnable, 1);
                std::sort(after.begin(), after.end());
                std::vector<std::string> expected;
                if (stop)
                    expected = {kGetStatus, kStopJoint};
                if (answer.disabled)
                    expected.push_back(kOffsetDisable);
                std::sort(expected.begin(), expected.end());
                EXPECT_EQ(after, expected) << testing::PrintToString(methods);
                expectArmStill(s.controller);
            }
        }
    }
}

struct FailedReading
{
    const char *name;
    RpcReply reply; // the answer to the stop's reading of the program's state
    int result;     // the stop's when the controller refuses both stops too
};

// A stop that cannot read whether the program runs (the controller's error, no answer within the
// request time-out, an answer that is no JSON, one that names no state it knows) still stops all
// that may move the arm: the program, then the joints. It gives 0 once the controller accepted
// either, else the reading's code (10010 for a state it does not know).
TEST(CapiStops, AStopThatCannotReadTheProgramStateStopsProgramAndJoints)
{
    const FailedReading readings[] = {
        {"the controller's error", RpcReply::withError(-32000, "state unknown"), 10008},
        {"no answer", RpcReply::silence(), 10004},
        {"an answer that is no JSON", RpcReply::raw("Running?"), 10008},
        // Answers that name no state the stop knows: the program may run.
        {"an unknown text", RpcReply::withResult("Idle"), 10010},
        {"an empty text", RpcReply::withResult(""), 10010},
        {"a number", RpcReply::withResult(0), 10010},
        {"null", RpcReply::withResult(nullptr), 10010},
        {"an array", RpcReply::withResult(json::array({"Running"})), 10010},
    };
    const std::pair<StopFunction, std::string> stops[] = {
        {kStops[0], "RuntimeMachine.stop"},
        {kStops[1], "RuntimeMachine.abort"},
        {kStops[2], "RuntimeMachine.stop"},
    };
    for (const auto &reading : readings) {
        for (const auto &[stop, programStop] : stops) {
            SCOPED_TRACE(std::string(reading.name) + ", " + stop.name);
            MotionCapiFixture f;
            setArmMoving(f.controller, kOtherJointList, 8.0);
            f.rpc().once(kGetStatus, reading.reply);
            EXPECT_EQ(stop.stop(f.handle), 0);
            EXPECT_EQ(methodsOf(f.rpc()), (std::vector<std::string>{kGetStatus, programStop, kStopJoint}));
            expectArmStill(f.controller);

            // Both stops refused as well: the reading's code.
            f.rpc().clearRequests();
            f.rpc().once(kGetStatus, reading.reply);
            f.rpc().once(programStop, RpcReply::withResult(3));
            f.rpc().once(kStopJoint, RpcReply::withError(-32000, "refused"));
            EXPECT_EQ(stop.stop(f.handle), reading.result);
            EXPECT_EQ(methodsOf(f.rpc()), (std::vector<std::string>{kGetStatus, programStop, kStopJoint}));
        }
    }
}

// Stops made at once on one context from several threads, while a blocking move's reading is
// answered late and the controller answers each request of the stops 900 ms late (within the 1 s
// request time-out): none is refused; each goes out in turn with its two requests together and
// gives 0, and the move returns once the arm stands.
TEST(CapiStops, StopsMadeTogetherAreEachSentInTurn)
{
    const std::vector<StopFunction> sets[] = {
        {kStops[0], kStops[0]},
        {kStops[0], kStops[1], kStops[2]},
    };
    constexpr auto kLate = std::chrono::milliseconds(600); // late, yet well within the 1 s time-out
    for (const auto &set : sets) {
        SCOPED_TRACE(std::to_string(set.size()) + " stops");
        Scene s;
        auto &impl = s.impl();
        auto &model = s.controller.model();
        s.rpc().on(kGetStatus, [kLate](const fake::RpcRequest &) {
            return RpcReply::withResult("Stopped").delayed(kLate);
        });
        s.rpc().on(kStopJoint, [&model, kLate](const fake::RpcRequest &request) {
            return RpcReply::withResult(model.call(kStopJoint, request.params)).delayed(kLate);
        });
        std::vector<std::atomic<pid_t>> stoppers(set.size());
        const auto allWaiting = [&] {
            if (impl.stops_made != set.size())
                return false;
            return std::all_of(stoppers.begin(), stoppers.end(), [](const std::atomic<pid_t> &tid) {
                return tid != 0 && support::inFutexWait(tid);
            });
        };
        // The wait's third reading is in flight while every stop is made; its answer comes late.
        s.hold(
            kExecId, 3, allWaiting,
            [&model, kLate] { return RpcReply::withResult(model.call(kExecId, json())).delayed(kLate); },
            [&model] { return RpcReply::withResult(model.call(kExecId, json())); });
        std::atomic<int> moved{-2};
        const support::Watchdog watchdog("stops made together", std::chrono::seconds(60));
        std::thread moving([&] {
            const rs_MoveProfile_t profile = moveProfile(); // a motion of minutes
            moved = rs_move_joint_ex(s.handle, &profile, kJoints, true);
        });
        ASSERT_TRUE(support::waitUntil([&] { return s.reached.load(); }, kSceneBound));
        std::vector<std::atomic<int>> results(set.size());
        std::vector<std::thread> stopping;
        for (std::size_t i = 0; i < set.size(); ++i) {
            results[i] = -2;
            stopping.emplace_back([&, i] {
                stoppers[i] = support::threadId();
                results[i] = set[i].stop(s.handle);
            });
        }
        for (auto &thread : stopping)
            thread.join();
        moving.join();
        for (std::size_t i = 0; i < set.size(); ++i)
            EXPECT_EQ(results[i].load(), 0) << set[i].name << ", stop " << i + 1;
        EXPECT_EQ(moved.load(), 0);
        const auto after = requestsAfter(methodsOf(s.rpc()), kExecId, 3);
        std::vector<std::string> pairs;
        for (std::size_t i = 0; i < set.size(); ++i) {
            pairs.push_back(kGetStatus);
            pairs.push_back(kStopJoint);
        }
        EXPECT_EQ(firstOf(after, pairs.size()), pairs);
        expectArmStill(s.controller);
    }
}

// A blocking move's wait that reads while stops of its own context hold the link (two stops made at
// once, each request answered 600 ms late) does not count its readings refused behind them as
// failed, however long the stops take: it reads again once they are done. Each stop gives 0, the
// move 0 once the arm stands.
TEST(CapiStops, AWaitOutlastsTheStopsOfItsOwnContext)
{
    constexpr auto kLate = std::chrono::milliseconds(600); // late, yet well within the 1 s time-out
    Scene s;
    auto &impl = s.impl();
    auto &model = s.controller.model();
    s.rpc().on(kGetStatus,
               [kLate](const fake::RpcRequest &) { return RpcReply::withResult("Stopped").delayed(kLate); });
    s.rpc().on(kStopJoint, [&model, kLate](const fake::RpcRequest &request) {
        return RpcReply::withResult(model.call(kStopJoint, request.params)).delayed(kLate);
    });
    // Once the stops are made, each poll of the wait stands for half a second more: their 2.4 s
    // of requests outlast the 2 s a wait gives failing readings many times over.
    s.time.onSleep = [&](std::size_t) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (impl.stops_made > 0)
            s.time.advance(std::chrono::milliseconds(500));
    };
    std::atomic<pid_t> stoppers[2] = {{0}, {0}};
    const auto bothWaiting = [&] {
        return impl.stops_made == 2 &&
               std::all_of(std::begin(stoppers), std::end(stoppers),
                           [](const auto &tid) { return tid != 0 && support::inFutexWait(tid); });
    };
    // The wait's third reading is in flight while both stops are made.
    s.hold(
        kExecId, 3, bothWaiting, [&model] { return RpcReply::withResult(model.call(kExecId, json())); },
        [&model] { return RpcReply::withResult(model.call(kExecId, json())); });
    rs_JointVelcAccParam slow{};
    std::fill(std::begin(slow.values), std::end(slow.values), 0.5); // a motion of minutes
    ASSERT_EQ(rs_set_global_joint_maxvelc(s.handle, &slow), 0);
    std::atomic<int> moved{-2};
    const support::Watchdog watchdog("a wait behind its context's stops", std::chrono::seconds(60));
    std::thread moving([&] { moved = rs_move_joint(s.handle, kJoints, true); });
    ASSERT_TRUE(support::waitUntil([&] { return s.reached.load(); }, kSceneBound));
    std::atomic<int> results[2] = {{-2}, {-2}};
    std::vector<std::thread> stopping;
    for (std::size_t i = 0; i < 2; ++i)
        stopping.emplace_back([&, i] {
            stoppers[i] = support::threadId();
            results[i] = rs_move_stop(s.handle);
        });
    for (auto &thread : stopping)
        thread.join();
    moving.join();
    EXPECT_EQ(results[0].load(), 0);
    EXPECT_EQ(results[1].load(), 0);
    EXPECT_EQ(moved.load(), 0);
    EXPECT_EQ(countOf(s.rpc(), kStopJoint), 2u);
    expectArmStill(s.controller);
}

/// An application's log function that, on the thread of a call and once, reads the program's
/// state of another context when the library logs a reply arriving in pieces.
struct LogThatCalls
{
    std::int16_t other = kUnknownHandle;
    std::atomic<pid_t> caller{0};
    std::atomic<int> result{-2};
    static void onLog(rs_LOG_LEVEL, const char *message, void *arg)
    {
        auto &self = *static_cast<LogThatCalls *>(arg);
        if (std::string(message) != "Read more ..." || self.caller != support::threadId() ||
            self.result != -2)
            return;
        rs_RobotState state{};
        self.result = rs_get_robot_state(self.other, &state);
    }
};

// The application's log function runs on the thread of the request it logs. In a call that a stop
// has ended, its own calls (here on another context) are not that call's: they go out.
TEST(CapiStops, TheLogFunctionOfAStoppedCallMayUseAnotherContext)
{
    Scene s;
    LogThatCalls log;
    std::int16_t other = kUnknownHandle;
    ASSERT_EQ(rs_create_context(&other), 0);
    ASSERT_EQ(rs_login(other, "127.0.0.1", s.controller.basePort()), 0);
    log.other = other;
    ASSERT_EQ(rs_setcallback_robot_loginfo(s.handle, LogThatCalls::onLog, &log), 0);
    std::atomic<pid_t> stopping{0};
    // The start-up's allocation is in flight when the stop is made; its answer arrives in pieces.
    s.hold(
        kPathBufferAlloc, 1, [&] { return stopWaitsForTheLink(s, stopping); },
        [] { return RpcReply::withResult(0).inPieces(4); }, [] { return RpcReply::withResult(0); });
    std::atomic<int> result{-2};
    const support::Watchdog watchdog("a log function in a stopped call", std::chrono::seconds(60));
    std::thread running([&] {
        log.caller = support::threadId();
        result = rs_startup_offline_track(s.handle);
    });
    ASSERT_TRUE(support::waitUntil([&] { return s.reached.load(); }, kSceneBound));
    stopping = support::threadId();
    EXPECT_EQ(rs_move_stop(s.handle), 0);
    running.join();
    EXPECT_EQ(result.load(), 10021);
    EXPECT_EQ(log.result.load(), 0) << "the log function's call on another context";
    EXPECT_EQ(countOf(s.rpc(), kPathBufferAppend), 0u);
    EXPECT_EQ(countOf(s.rpc(), kMovePathBuffer), 0u);
    EXPECT_EQ(rs_destory_context(other), 0);
}

} // namespace capi_stops_test
