// The flat functions that register the application's functions, the ones that only check the
// handle, the error texts, and callbacks against the end of their context.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "capi_fixture.h"
#include "legacy/capi/c_callback.h"
#include "state_records.h"

using namespace legacy_test;

namespace {

// What the application's C functions receive, handed over from the polling thread.
struct Calls
{
    // Each joint callback adds only its count argument; the records themselves are not kept, and
    // the first realtime test expects a count of 6.
    Received<int> jointCounts;
    // onWayPoint hands over the pointed-to record, not the pointer, and the tests later read
    // joint_angles from these stored values.
    Received<rs_wayPoint_S> wayPoints;
    Received<int> steps;
    Received<int> events;
    Received<std::pair<int, std::string>> logs;

    static void onJoints(const rs_JointStatus *, int count, void *arg)
    {
        static_cast<Calls *>(arg)->jointCounts.add(count);
    }
    static void onWayPoint(const rs_wayPoint_S *wayPoint, void *arg)
    {
        static_cast<Calls *>(arg)->wayPoints.add(*wayPoint);
    }
    // Does nothing, so its only use is as a distinct function pointer that the end-speed row can
    // find in the context's pair.
    static void onEndSpeed(double, void *) {}
    static void onEvent(const rs_RobotEventInfo *event, void *arg)
    {
        // Only event_code is kept from each event.
        static_cast<Calls *>(arg)->events.add(event->event_code);
    }
    static void onStep(int step, void *arg) { static_cast<Calls *>(arg)->steps.add(step); }
    static void onLog(rs_LOG_LEVEL level, const char *text, void *arg)
    {
        // The level is stored as an int and the text as a std::string, so the loginfo row can
        // compare the last entry with std::make_pair(int(RS_LOG_LEVEL_INFO), std::string(...)).
        static_cast<Calls *>(arg)->logs.add({level, text});
    }
};

// Whether the service's pair forwards to the C function `function` with `arg`.
template <class Cpp, class C>
bool holds(const kest::legacy::CallbackPair<Cpp> &pair, C function, void *arg)
{
    // The cast assumes pair.arg was filled by the C registration. holds is true only when the pair
    // has a function, keep owns the same object as arg, and that object's function and arg are the
    // ones given.
    const auto *registered = static_cast<const kest::legacy::capi::CCallback<C> *>(pair.arg);
    return pair.function && pair.keep.get() == pair.arg && registered->function == function &&
           registered->arg == arg;
}

// One flat function, checked once with the fixture's live handle and once with kUnknownHandle.
struct Row
{
    const char *function;
    std::function<int(std::int16_t)> call;
    // The values used in rows are 0, 10002 for a null log function, 30000 for functions that are
    // not implemented, and 0/1 for the two bool functions.
    int expected;                              ///< live handle (bool functions: 0 false, 1 true)
    int unknown;                               ///< unknown handle
    // A null effect means the live test instead requires that the call made no JSON-RPC request.
    std::function<bool(CapiFixture &)> effect; ///< what the call left in the context (live handle)
};

// socket is taken by reference so the rs_get_socket_status row's effect can read what the call
// wrote.
std::vector<Row> rows(Calls &calls, bool &socket)
{
    // The lambdas copy this pointer with [=], so they stay usable as long as `calls` lives.
    void *arg = &calls;
    // Not-implemented rows expect 30000 on a live handle and 1002 on an unknown one, and have no
    // effect.
    auto notImplemented = [](const char *name, int (*function)(int16_t)) {
        return Row{name, [function](std::int16_t h) { return function(h); }, 30000, 1002, nullptr};
    };
    // Order matters: the loginfo row's effect logs the fixture's context out, so every row after
    // it runs on a handle that was logged out but not destroyed.
    return {
        {"rs_setcallback_realtime_roadpoint",
         [=](std::int16_t h) { return rs_setcallback_realtime_roadpoint(h, Calls::onWayPoint, arg); }, 0,
         1002, [=](CapiFixture &f) { return holds(f.impl().road_point_callback, Calls::onWayPoint, arg); }},
        {"rs_setcallback_realtime_joint_status",
         [=](std::int16_t h) { return rs_setcallback_realtime_joint_status(h, Calls::onJoints, arg); }, 0,
         1002, [=](CapiFixture &f) { return holds(f.impl().joint_status_callback, Calls::onJoints, arg); }},
        {"rs_setcallback_realtime_end_speed",
         [=](std::int16_t h) { return rs_setcallback_realtime_end_speed(h, Calls::onEndSpeed, arg); }, 0,
         1002, [=](CapiFixture &f) { return holds(f.impl().end_speed_callback, Calls::onEndSpeed, arg); }},
        {"rs_setcallback_robot_event",
         [=](std::int16_t h) { return rs_setcallback_robot_event(h, Calls::onEvent, arg); }, 0, 1002,
         [=](CapiFixture &f) { return holds(f.impl().event_info_callback, Calls::onEvent, arg); }},
        {"rs_setcallback_movep_step_num",
         [=](std::int16_t h) { return rs_setcallback_movep_step_num(h, Calls::onStep, arg); }, 0, 1002,
         [=](CapiFixture &f) { return holds(f.impl().movep_step_num_callback, Calls::onStep, arg); }},
        {"rs_setcallback_robot_loginfo",
         [=](std::int16_t h) { return rs_setcallback_robot_loginfo(h, Calls::onLog, arg); }, 0, 1002,
         [&calls](CapiFixture &f) {
             // The next record of the context's JSON-RPC client reaches the function.
             rs_logout(f.handle);
             // Logging out produces a record; the effect waits for at least one log and requires
             // the last one to be an INFO entry with the logout text.
             return calls.logs.waitFor(1) &&
                    calls.logs.values().back() ==
                        std::make_pair(int(RS_LOG_LEVEL_INFO), std::string("RPC Client logout"));
         }},
        {"rs_setcallback_robot_loginfo (null)",
         [=](std::int16_t h) { return rs_setcallback_robot_loginfo(h, nullptr, arg); }, 10002, 1002, nullptr},
        {"rs_enable_push_realtime_end_speed",
         [](std::int16_t h) { return rs_enable_push_realtime_end_speed(h, true); }, 0, 1002, nullptr},
        {"rs_enable_push_realtime_joint_status",
         [](std::int16_t h) { return rs_enable_push_realtime_joint_status(h, false); }, 0, 1002, nullptr},
        {"rs_enable_push_realtime_roadpoint",
         [](std::int16_t h) { return rs_enable_push_realtime_roadpoint(h, true); }, 0, 1002, nullptr},
        {"rs_set_reduce_para", [](std::int16_t h) { return rs_set_reduce_para(h, 0.5, nullptr, 3); }, 0, 1002,
         nullptr},
        notImplemented("rs_enable_force_control_mode", rs_enable_force_control_mode),
        notImplemented("rs_get_force_control_mode_explore_force_param",
                       rs_get_force_control_mode_explore_force_param),
        notImplemented("rs_get_gravity_component", rs_get_gravity_component),
        notImplemented("rs_get_realtime_force_data", rs_get_realtime_force_data),
        notImplemented("rs_get_robot_refresh_robot_arm_paramter", rs_get_robot_refresh_robot_arm_paramter),
        notImplemented("rs_get_robot_safety_config", rs_get_robot_safety_config),
        notImplemented("rs_get_robot_safety_status", rs_get_robot_safety_status),
        notImplemented("rs_move_cached_track", rs_move_cached_track),
        notImplemented("rs_parse_file_as_roadpoint_collection", rs_parse_file_as_roadpoint_collection),
        notImplemented("rs_parse_roadpoint_file_and_cache_result", rs_parse_roadpoint_file_and_cache_result),
        notImplemented("rs_set_force_control_mode_explore_force_param",
                       rs_set_force_control_mode_explore_force_param),
        {"rs_enter_reduce_mode", [](std::int16_t h) { return int(rs_enter_reduce_mode(h)); }, 0, 1, nullptr},
        {"rs_exit_reduce_mode", [](std::int16_t h) { return int(rs_exit_reduce_mode(h)); }, 0, 1, nullptr},
        {"rs_get_socket_status", [&socket](std::int16_t h) { return rs_get_socket_status(h, &socket); }, 0,
         1002, [&socket](CapiFixture &) { return socket; }},
        {"rs_get_socket_status (null)", [](std::int16_t h) { return rs_get_socket_status(h, nullptr); }, 1002,
         1002, nullptr},
    };
}

// Calls each row with the fixture's handle; a row with an effect must leave it in the context, and
// any other row must send nothing to the controller.
TEST(CapiCallbacks, EachFunctionWithALiveHandle)
{
    // Declared before f, so it is destroyed after the fixture, because the context's end can still
    // call onLog with &calls.
    Calls calls; // outlives the context, whose end still logs
    bool socket = false;
    CapiFixture f;
    for (const Row &row : rows(calls, socket)) {
        SCOPED_TRACE(row.function);
        // Cleared for each row, so the empty-requests check covers only that row's call.
        f.rpc().clearRequests();
        EXPECT_EQ(row.call(f.handle), row.expected);
        if (row.effect)
            EXPECT_TRUE(row.effect(f));
        else
            EXPECT_TRUE(f.rpc().requests().empty()) << "no remote call";
    }
    // No row may print anything on stdout or stderr.
    EXPECT_EQ(f.output.out() + f.output.err(), "");
}

TEST(CapiCallbacks, EachFunctionWithAnUnknownHandle)
{
    CapiFixture f;
    Calls calls;
    bool socket = false;
    for (const Row &row : rows(calls, socket)) {
        SCOPED_TRACE(row.function);
        EXPECT_EQ(row.call(kUnknownHandle), row.unknown);
    }
    // The unknown-handle call to rs_get_socket_status returned 1002 without writing its output, so
    // socket keeps its initial false.
    EXPECT_FALSE(socket) << "the output is untouched";
    // Nothing was stored in the live context either.
    EXPECT_EQ(f.impl().joint_status_callback.function, nullptr);
    EXPECT_EQ(f.impl().road_point_callback.function, nullptr);
    EXPECT_EQ(f.impl().end_speed_callback.function, nullptr);
    EXPECT_EQ(f.impl().event_info_callback.function, nullptr);
    EXPECT_EQ(f.impl().movep_step_num_callback.function, nullptr);
    EXPECT_TRUE(f.rpc().requests().empty());
}

// Error texts are looked up by code alone; unknown, zero and arbitrary handles all work.
TEST(CapiCallbacks, ErrorTextsNeedNoContext)
{
    struct Text
    {
        std::int16_t handle;
        int code;
        const char *text;
    };
    // Known codes give their text whatever the handle is; 30000, 12345 and -1 give an empty
    // string.
    for (const Text &row : {Text{kUnknownHandle, 10002, "Parameter error."}, Text{0, 0, "Success."},
                            Text{1234, 11028, "call continue return error."}, Text{kUnknownHandle, 30000, ""},
                            Text{kUnknownHandle, 12345, ""}, Text{kUnknownHandle, -1, ""}}) {
        SCOPED_TRACE(row.code);
        const char *text = rs_get_error_information_by_errcode(row.handle, row.code);
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, row.text);
        // A second lookup returns the same pointer, so callers may keep the text.
        EXPECT_EQ(rs_get_error_information_by_errcode(row.handle, row.code), text)
            << "one text for the library's life";
    }
}

// The C functions are called through their own types, with C copies of the records the polling
// thread makes.
TEST(CapiCallbacks, RegisteredCFunctionsReceiveTheRealtimeRecords)
{
    // Both declared before f so the context can never call into destroyed objects.
    Calls calls, other; // outlive the context
    CapiFixture f;
    ASSERT_EQ(rs_setcallback_realtime_joint_status(f.handle, Calls::onJoints, &calls), 0);
    ASSERT_EQ(rs_setcallback_realtime_roadpoint(f.handle, Calls::onWayPoint, &calls), 0);
    ASSERT_EQ(rs_setcallback_movep_step_num(f.handle, Calls::onStep, &calls), 0);
    // Two records of each kind are awaited; the first joint count must be 6 and the first step 0.
    ASSERT_TRUE(calls.jointCounts.waitFor(2));
    ASSERT_TRUE(calls.wayPoints.waitFor(2));
    ASSERT_TRUE(calls.steps.waitFor(2));
    EXPECT_EQ(calls.jointCounts.values().front(), 6);
    EXPECT_EQ(calls.steps.values().front(), 0);
    // The way point is the simulated arm's: its joint angles are the model's.
    const rs_wayPoint_S wayPoint = calls.wayPoints.values().back();
    // The stored joint angles are compared exactly with the model's home position, so the values
    // pass through without conversion.
    const std::vector<double> &q = fake::RobotModel::homePosition();
    ASSERT_EQ(q.size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(wayPoint.joint_angles[i], q[i]) << i;

    // A null function keeps the one registered before, and the user argument with it.
    EXPECT_EQ(rs_setcallback_realtime_joint_status(f.handle, nullptr, &other), 0);
    // The null registration returned 0 yet left onJoints with &calls in place; &other was never
    // stored.
    EXPECT_TRUE(holds(f.impl().joint_status_callback, Calls::onJoints, &calls));
    const std::size_t before = calls.jointCounts.size();
    // Records keep arriving at calls after the null registration, and other receives none.
    EXPECT_TRUE(calls.jointCounts.waitFor(before + 2));
    EXPECT_EQ(other.jointCounts.size(), 0u);
}

// A state record holding a value an integer field cannot take (as rs_get_joint_status refuses it)
// calls none of the C functions; the good record after it arrives.
TEST(CapiCallbacks, StateWithAValueAnIntegerFieldCannotTakeIsDropped)
{
    Calls calls; // outlives the context
    CapiFixture f(quietRealtime());
    ASSERT_EQ(rs_setcallback_realtime_joint_status(f.handle, Calls::onJoints, &calls), 0);
    ASSERT_EQ(rs_setcallback_realtime_roadpoint(f.handle, Calls::onWayPoint, &calls), 0);
    ASSERT_EQ(rs_setcallback_movep_step_num(f.handle, Calls::onStep, &calls), 0);
    // Each row names a member-pointer to a field list of the state record and a value that an
    // integer field cannot take.
    const auto rows = untakeableIntegerValues();
    for (std::size_t k = 0; k < rows.size(); ++k) {
        SCOPED_TRACE(rows[k].name);
        // The bad value goes into index 5 - k % 6 of that list: k = 0 writes index 5, k = 1 index
        // 4, and k = 6 wraps back to 5.
        kest::legacy::StateRecord bad = stateRecord();
        (bad.*rows[k].list)[5 - k % 6] = rows[k].value;
        // Marks the bad record: if it got through, a way point would hold -1 in joint 0.
        bad.actual_q[0] = -1.0;
        kest::legacy::StateRecord good = stateRecord();
        // Good record k puts k in joint 0, so after round k the last way point must show k.
        good.actual_q[0] = static_cast<double>(k); // tells the good records apart
        ASSERT_TRUE(f.controller.sendOn("R1_actual_q", stateValues(bad)));
        ASSERT_TRUE(f.controller.sendOn("R1_actual_q", stateValues(good)));
        // Records are handled in order: once k + 1 steps arrived, the bad record was handled.
        ASSERT_TRUE(calls.steps.waitFor(k + 1));
        // Exactly k + 1 joint counts: bad records added none, only the good ones did.
        ASSERT_EQ(calls.jointCounts.size(), k + 1);
        const auto wayPoints = calls.wayPoints.values();
        ASSERT_EQ(wayPoints.size(), k + 1);
        EXPECT_EQ(wayPoints.back().joint_angles[0], static_cast<double>(k));
    }
}

// One callback's state, shared with the test thread.
struct Caller
{
    // Stays -1 until rs_create_context fills it in.
    std::int16_t handle = -1;
    std::atomic<int> calls{0};
    std::atomic<int> liveAnswers{0};
    std::atomic<int> otherAnswers{0};
    // Set when the callback starts after `ended`, i.e. after rs_destory_context returned on the
    // ender thread.
    std::atomic<bool> calledAfterEnd{false};
    std::atomic<bool> ended{false};

    // Calls rs_ functions on its own context from the polling thread.
    static void onJoints(const rs_JointStatus *, int, void *arg)
    {
        Caller &self = *static_cast<Caller *>(arg);
        if (self.ended)
            self.calledAfterEnd = true;
        ++self.calls;
        // Each answer is the live one or the unknown handle's; the handle leaves the table before
        // the end waits for this callback, so once one answer says gone, the later ones do too.
        auto answer = [](int result) { return result == 0 ? 1 : result == 1002 ? 0 : -1; };
        bool connected = false, socket = false;
        // Each answer is 1 for live, 0 for gone (1002) and -1 for anything else;
        // rs_enter_reduce_mode returns false on a live handle and true on an unknown one, so true
        // maps to 0.
        const int answers[] = {
            answer(rs_get_login_status(self.handle, &connected)),
            answer(rs_get_socket_status(self.handle, &socket)),
            rs_enter_reduce_mode(self.handle) ? 0 : 1,
        };
        // A live socket answer with socket false is counted as a wrong answer.
        if (answers[1] == 1 && !socket)
            ++self.otherAnswers;
        // The answers are consistent when all are known and no live answer follows a gone one: {1,
        // 0, 0} is consistent and gone, so neither counter changes; {0, 1, 1} is counted in
        // otherAnswers.
        bool gone = false, consistent = true;
        for (int given : answers) {
            consistent = consistent && given >= 0 && !(gone && given == 1);
            gone = gone || given == 0;
        }
        if (!consistent)
            ++self.otherAnswers;
        else if (!gone)
            ++self.liveAnswers;
    }
};

// Five rounds, each with a new context; the wait before the end grows with the round, from 2 calls
// to 6.
TEST(CapiCallbacks, EndOfAContextWhoseCallbackCallsFlatFunctions)
{
    fake::LegacyController controller;
    kest::ovra_sdk::rtde::ScopedSeams seams{generousRealtimeWaits()};
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        Caller caller;
        ASSERT_EQ(rs_create_context(&caller.handle), 0);
        ASSERT_EQ(rs_login(caller.handle, "127.0.0.1", controller.basePort()), 0);
        ASSERT_EQ(rs_setcallback_realtime_joint_status(caller.handle, Caller::onJoints, &caller), 0);
        ASSERT_TRUE(support::waitUntil([&] { return caller.calls.load() >= 2 + round; }));
        // Ended from another thread while the callback runs or is about to.
        std::thread ender([&] {
            // Ended on another thread and joined, so `ended` is true and the end has returned
            // before callsAtEnd is read.
            EXPECT_EQ(rs_destory_context(caller.handle), 0);
            caller.ended = true;
        });
        ender.join();
        // Any callback entered after this point would raise calls and fail the next check.
        const int callsAtEnd = caller.calls.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // several record periods
        EXPECT_EQ(caller.calls.load(), callsAtEnd) << "no callback once the end returned";
        EXPECT_FALSE(caller.calledAfterEnd);
        // At least the two calls awaited before the end saw every answer live.
        EXPECT_GE(caller.liveAnswers.load(), 2);
        EXPECT_EQ(caller.otherAnswers.load(), 0);
    }
}

// Three logged-in contexts with callbacks, all ended by one rs_uninitialize.
TEST(CapiCallbacks, UninitializeStopsEveryCallback)
{
    fake::LegacyController controller;
    kest::ovra_sdk::rtde::ScopedSeams seams{generousRealtimeWaits()};
    Caller callers[3];
    for (Caller &caller : callers) {
        ASSERT_EQ(rs_create_context(&caller.handle), 0);
        ASSERT_EQ(rs_login(caller.handle, "127.0.0.1", controller.basePort()), 0);
        ASSERT_EQ(rs_setcallback_realtime_joint_status(caller.handle, Caller::onJoints, &caller), 0);
    }
    for (Caller &caller : callers)
        ASSERT_TRUE(support::waitUntil([&] { return caller.calls.load() >= 1; }));
    // `ended` is set only after rs_uninitialize returns, so calledAfterEnd records a callback
    // entered after that point.
    EXPECT_EQ(rs_uninitialize(), 0);
    for (Caller &caller : callers)
        caller.ended = true;
    // Leaves several record periods for any late callback to show up.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (Caller &caller : callers) {
        EXPECT_FALSE(caller.calledAfterEnd);
        EXPECT_EQ(caller.otherAnswers.load(), 0);
    }
}

} // namespace
