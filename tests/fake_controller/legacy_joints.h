#pragma once

// Joint readings a real arm gives and the simulated robot (robot_model.h) does not: an arm that
// stands short of its target while its encoders jitter, one that creeps towards its target at a
// slow steady speed, and one whose tool goes along a straight line (its joints need not approach
// their target all the way). They answer the first robot's RobotState.getJointPositions in place of the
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
class LegacyKinematics;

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

    /// An arm whose tool goes from the pose of the joints `from` to the pose of `to` along a
    /// straight line (position and roll, pitch, yaw interpolated alike) from the current time on,
    /// at `speed` m/s, in the kinematics of `kinematics` at its current TCP offset; then standing
    /// at `to`. Each reading is the joint solution nearest to the one before.
    void line(const LegacyKinematics &kinematics, std::vector<double> from, std::vector<double> to,
              double speed);

    /// The readings answered so far.
    std::size_t readings() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace fake
