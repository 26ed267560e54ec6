#pragma once

// A flat-function call running on another thread, held by the fake controller at one of its steps
// until the test has made what must happen meanwhile (a stop, the end of the context): the fake
// answers that step only then, so no scene depends on how threads are scheduled.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "capi_motion_fixture.h"
#include "support/wait.h"

namespace legacy_test {

/// How long a scene waits for what it needs another thread or the fake to do.
constexpr std::chrono::seconds kSceneBound{10};

/// A logged-in context next to a fake controller with six way points in its list and as many in
/// its offline track; the test may end it.
struct RunningCallScene : MotionCapiFixture
{
    RunningCallScene()
    {
        context = kest::legacy::capi::findContext(handle);
        for (int i = 0; i < 6; ++i) {
            double q[6] = {0.1 + 0.02 * i, -0.4, 0.8, -0.3, 0.5, 0.2};
            EXPECT_EQ(rs_add_waypoint(handle, q), 0);
        }
        rs_JointParam sets[6];
        for (auto &set : sets)
            std::copy(std::begin(kJoints), std::end(kJoints), std::begin(set.joint_angles));
        EXPECT_EQ(rs_append_offline_track_waypoint(handle, sets, 6), 0);
        rpc().clearRequests();
        // The waits poll in virtual time; a few milliseconds of real time in each poll leave the
        // link to the other thread's calls between two of its queries, as a real poll does.
        time.onSleep = [](std::size_t) { std::this_thread::sleep_for(std::chrono::milliseconds(5)); };
    }
    ~RunningCallScene()
    {
        rpc().onRequest(nullptr);
        context.reset();
    }

    ServiceInterface::Impl &impl() { return context->impl(); }

    /// Holds call number `at` of `method` until `released()` holds, then answers it with
    /// `answer()`; the calls before it are answered with `others()`. `reached` is set when the
    /// held call has come.
    void hold(const std::string &method, std::size_t at, std::function<bool()> released,
              std::function<fake::RpcReply()> answer, std::function<fake::RpcReply()> others)
    {
        auto calls = std::make_shared<std::size_t>(0);
        rpc().on(method, [this, at, calls, released, answer, others](const fake::RpcRequest &) {
            if (++*calls != at)
                return others();
            reached = true;
            EXPECT_TRUE(support::waitUntil(released, kSceneBound)) << "never released";
            return answer();
        });
    }

    /// Holds call number `at` of `method` ("": of any method) until `released()` holds; every call
    /// is answered as the controller answers it, but the held one with `reply` when there is one.
    void holdAnswered(const std::string &method, std::size_t at, std::function<bool()> released,
                      std::optional<fake::RpcReply> reply = std::nullopt)
    {
        auto calls = std::make_shared<std::size_t>(0);
        rpc().onRequest([this, method, at, calls, released, reply](const fake::RpcRequest &request) {
            if ((!method.empty() && request.method != method) || ++*calls != at)
                return;
            if (reply)
                rpc().once(request.method, *reply); // before the controller's own answer
            reached = true;
            EXPECT_TRUE(support::waitUntil(released, kSceneBound)) << "never released";
        });
    }

    std::shared_ptr<kest::legacy::capi::Context> context;
    std::atomic<bool> reached{false};
};

/// The functions that stop the motion of a context.
struct StopFunction
{
    const char *name;
    int (*stop)(std::int16_t);
};
inline const StopFunction kStops[] = {
    {"rs_move_stop", rs_move_stop},
    {"rs_move_fast_stop", rs_move_fast_stop},
    {"rs_stop_offline_track", rs_stop_offline_track},
};

/// How many requests of `method` the controller received.
inline std::size_t countOf(const fake::RpcService &rpc, const std::string &method)
{
    const auto methods = methodsOf(rpc);
    return static_cast<std::size_t>(std::count(methods.begin(), methods.end(), method));
}

} // namespace legacy_test
