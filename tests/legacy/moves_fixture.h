#pragma once

// A logged-in legacy service with its move profile initialised, next to a controller that
// computes kinematics (fake_controller/legacy_kinematics.h) and accepts the motion commands
// (fake_controller/legacy_motion.h), with the login's requests, texts and sleeps cleared.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fake_controller/legacy_motion.h"
#include "kinematics_fixture.h"
#include "legacy_control_fixture.h"

namespace legacy_test {

struct MovesFixture : KinematicsFixture
{
    MovesFixture()
    {
        EXPECT_EQ(service.robotServiceInitGlobalMoveProfile(), 0);
        rpc().clearRequests();
        output.clear();
        time.clear();
    }
    ServiceInterface::Impl &d() { return impl(); }
    /// The robot interface of the login.
    kest::common_interface::RobotInterface &robot() { return *impl().robot.get(); }

    fake::LegacyMotionAnswers motion{controller, &kinematics};
};

inline const std::string kMoveJoint = "rob1.MotionControl.moveJoint";
inline const std::string kMoveLine = "rob1.MotionControl.moveLine";
inline const std::string kExecId = "rob1.MotionControl.getExecId";
inline const std::string kOffsetEnable = "rob1.MotionControl.pathOffsetEnable";
inline const std::string kOffsetSet = "rob1.MotionControl.pathOffsetSet";
inline const std::string kOffsetDisable = "rob1.MotionControl.pathOffsetDisable";
inline const std::string kStopJoint = "rob1.MotionControl.stopJoint";

/// A JSON list of numbers, as the wire carries them.
inline std::string listText(const std::vector<double> &values) { return json(values).dump(); }

/// Sets the simulated arm moving to `q`, to arrive `seconds` later (real time): the motion an
/// accepted command starts where the controller's answers do not move the arm by themselves.
inline void setArmMoving(fake::LegacyController &controller, const std::vector<double> &q, double seconds)
{
    controller.model().call(kMoveJoint,
                            {{"q", q}, {"a", 1.0}, {"v", 1.0}, {"blend_radius", 0.0}, {"duration", seconds}});
}

/// Answers the calls of a motion command with `results` in turn (the last one repeated); each
/// accepted call (0) sets the arm moving to `q` for `seconds`.
inline fake::RpcHandler movingInTurn(fake::LegacyController &controller, std::vector<int> results,
                                     std::vector<double> q, double seconds)
{
    auto calls = std::make_shared<std::size_t>(0);
    return [&controller, results, q, seconds, calls](const fake::RpcRequest &) {
        const int result = results[std::min(*calls, results.size() - 1)];
        ++*calls;
        if (result == 0)
            setArmMoving(controller, q, seconds);
        return fake::RpcReply::withResult(result);
    };
}

/// Answers `method` as the simulated robot does, except its call number `n` (from 1, counted from
/// now), answered with `reply`; with `forGood`, every call from that one on.
inline fake::RpcHandler modelExceptCall(fake::LegacyController &controller, const std::string &method,
                                        std::size_t n, fake::RpcReply reply, bool forGood = false)
{
    auto calls = std::make_shared<std::atomic<std::size_t>>(0);
    return [&controller, method, n, reply, forGood, calls](const fake::RpcRequest &request) {
        const std::size_t call = ++*calls;
        if (call == n || (forGood && call > n))
            return reply;
        return fake::RpcReply::withResult(controller.model().call(method, request.params));
    };
}

/// Answers `method` as the simulated robot does, its call number `n` (from 1, counted from now)
/// `delay` late.
inline fake::RpcHandler modelLateAtCall(fake::LegacyController &controller, const std::string &method,
                                        std::size_t n, std::chrono::milliseconds delay)
{
    auto calls = std::make_shared<std::atomic<std::size_t>>(0);
    return [&controller, method, n, delay, calls](const fake::RpcRequest &request) {
        auto reply = fake::RpcReply::withResult(controller.model().call(method, request.params));
        if (++*calls == n)
            reply.delayed(delay);
        return reply;
    };
}

/// An accepted stop after which the arm moves on a little for 0.3 s, as a real arm slows down.
inline fake::RpcHandler slowingStop(fake::LegacyController &controller)
{
    return [&controller](const fake::RpcRequest &) {
        auto q = controller.model().call(kJointPositions, json()).get<std::vector<double>>();
        q[0] += 0.02;
        setArmMoving(controller, q, 0.3);
        return fake::RpcReply::withResult(0);
    };
}

/// Checks that the simulated arm stands still: its motion has ended (no execution id) and its
/// joints read the same 20 ms apart.
inline void expectArmStill(fake::LegacyController &controller)
{
    auto &model = controller.model();
    EXPECT_EQ(model.call(kExecId, json()), json(-1)) << "the arm still moves";
    const auto before = model.call(kJointPositions, json());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(model.call(kJointPositions, json()), before) << "the arm still moves";
}

} // namespace legacy_test

namespace legacy_test {

/// Checks that the simulated arm stands when a call has returned: what is left of its motion moves
/// the joints by less than 1e-3 rad (Euclidean) before it ends.
inline void expectArmStands(fake::LegacyController &controller)
{
    auto &model = controller.model();
    const auto atReturn = model.call(kJointPositions, json()).get<std::vector<double>>();
    ASSERT_TRUE(
        support::waitUntil([&] { return model.call(kExecId, json()) == json(-1); }, std::chrono::seconds(15)))
        << "the motion never ends";
    const auto atEnd = model.call(kJointPositions, json()).get<std::vector<double>>();
    ASSERT_EQ(atReturn.size(), atEnd.size());
    double squares = 0.0;
    for (std::size_t j = 0; j < atEnd.size(); ++j)
        squares += (atEnd[j] - atReturn[j]) * (atEnd[j] - atReturn[j]);
    EXPECT_LT(std::sqrt(squares), 1e-3) << "the arm moved on after the call returned";
}

} // namespace legacy_test
