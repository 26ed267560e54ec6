#pragma once

// Joint readings a real arm gives and the simulated robot (robot_model.h) does not: an arm that
// stands short of its target while its encoders jitter, and one that creeps towards its target at
// a slow steady speed. They answer the first robot's RobotState.getJointPositions in place of the
// model; their time is the test's (the legacy layer's virtual time), so an arrival wait of seconds
// runs in milliseconds.

#include <chrono>
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace fake {

class LegacyController;

class LegacyJointReadings
{
public:
    /// Time since the readings began, as the test keeps it.
    using Elapsed = std::function<std::chrono::milliseconds()>;

    /// Answers the joint positions of `controller`'s first robot from now on, standing at the
    /// model's home position until a script is set. `elapsed` is called on the controller's threads.
    LegacyJointReadings(LegacyController &controller, Elapsed elapsed);

    /// An arm standing at `at` whose next `readings` readings are off by +amplitude and
    /// -amplitude in turn on every joint; the readings after them are exact.
    void jitter(std::vector<double> at, double amplitude,
                std::size_t readings = std::numeric_limits<std::size_t>::max());
    /// An arm going straight from `from` to `to` from the current time on, at `speed` rad/s of
    /// Euclidean joint distance; then standing at `to`.
    void approach(std::vector<double> from, std::vector<double> to, double speed);

    /// The readings answered so far.
    std::size_t readings() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace fake
