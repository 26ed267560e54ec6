/*
 * Replaces the first robot's getJointPositions answer with readings computed from elapsed time. A
 * reading comes from one of three modes: standing, approaching in joint space, or moving along a
 * Cartesian line solved by inverse kinematics, optionally offset by alternating jitter. The RPC
 * handler and the setup calls share one State under its mutex. Each of jitter, line and approach
 * replaces the current motion, and readings counts every answered call.
 */
#include "legacy_joints.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <string>

#include "legacy_controller.h"
#include "legacy_kinematics.h"
#include "robot_model.h"
#include "rpc_service.h"

namespace fake {

struct LegacyJointReadings::State
{
    // Starts standing at the home position, with from equal to to.
    State(Elapsed e, const std::vector<double> &home) : elapsed(std::move(e)), from(home), to(home) {}

    // The reading at `now` (time since the readings began).
    std::vector<double> read(std::chrono::milliseconds now)
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Counts every reading, including jittered ones.
        ++count;
        const double seconds = std::chrono::duration<double>(now - startedAt).count();
        // An empty poseFrom selects joint-space motion; line is the only call that fills it.
        std::vector<double> q = poseFrom.empty() ? alongJoints(seconds) : alongLine(seconds);
        if (jittering > 0) {
            --jittering;
            // The sign flips before use, so with amplitude 0.01 and three readings the offsets are
            // +0.01, -0.01, +0.01, and later readings are exact.
            const double off = (jitterSign = -jitterSign) * amplitude;
            for (double &joint : q)
                joint += off;
        }
        return q;
    }

    // Straight in joint space from `from` to `to`.
    std::vector<double> alongJoints(double seconds) const
    {
        std::vector<double> q = to;
        const double length = distance(from, to, to.size());
        // Joint 0 from 0 to 1 at 0.5 rad/s gives 0.5 at 1 s, and from 2 s on it gives to. A speed
        // of 0 gives to at once.
        if (speed > 0.0 && length > 0.0 && seconds * speed < length) {
            const double share = seconds * speed / length;
            for (std::size_t j = 0; j < q.size(); ++j)
                q[j] = from[j] + (to[j] - from[j]) * share;
        }
        return q;
    }

    // Straight in Cartesian space from poseFrom to poseTo, the joints nearest to the last reading.
    std::vector<double> alongLine(double seconds)
    {
        // Only the first three pose values measure the length, though every pose value is
        // interpolated by the same share.
        const double length = distance(poseFrom, poseTo, 3);
        const double share = length > 0.0 ? std::min(1.0, seconds * speed / length) : 1.0;
        // Also sets last, so a later reading starts its nearest-solution search from the end
        // joints.
        if (share >= 1.0)
            return last = to;
        std::vector<double> pose(poseFrom.size());
        for (std::size_t i = 0; i < pose.size(); ++i)
            pose[i] = poseFrom[i] + (poseTo[i] - poseFrom[i]) * share;
        double nearest = std::numeric_limits<double>::infinity();
        // Choosing the solution closest to the previous reading keeps the joints on one branch. If
        // no solution comes back, the previous reading is repeated.
        for (const auto &q : LegacyKinematics::inverseAt(pose, offset)) {
            const double d = distance(q, last, q.size());
            if (d < nearest) {
                nearest = d;
                last = q;
            }
        }
        return last;
    }

    // The Euclidean distance of the first `n` values.
    static double distance(const std::vector<double> &a, const std::vector<double> &b, std::size_t n)
    {
        double sum = 0.0;
        // Stops at the shortest of n and the two sizes.
        for (std::size_t i = 0; i < n && i < a.size() && i < b.size(); ++i)
            sum += (b[i] - a[i]) * (b[i] - a[i]);
        return std::sqrt(sum);
    }

    const Elapsed elapsed;
    mutable std::mutex mutex;
    std::vector<double> from, to; // of the approach; equal for an arm that stands
    double speed = 0.0;           // rad/s of the approach, m/s of the line
    // Of the line: its end poses (empty for an approach), the TCP offset and the last reading.
    std::vector<double> poseFrom, poseTo, offset, last;
    std::chrono::milliseconds startedAt{0};
    double amplitude = 0.0;
    std::size_t jittering = 0;
    double jitterSign = -1.0; // the first jittering reading is off by +amplitude
    std::size_t count = 0;
};

LegacyJointReadings::LegacyJointReadings(LegacyController &controller, Elapsed elapsed)
    : state_(std::make_shared<State>(std::move(elapsed), RobotModel::homePosition()))
{
    const auto state = state_;
    // Registered for the first robot that the model names.
    controller.rpc().on(controller.model().robots().front() + ".RobotState.getJointPositions",
                        RpcHandler([state](const RpcRequest &) {
                            // The elapsed callback runs outside the lock; read takes the lock
                            // itself.
                            return RpcReply::withResult(state->read(state->elapsed()));
                        }));
}

void LegacyJointReadings::jitter(std::vector<double> at, double amplitude, std::size_t readings)
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->from = at;
    state_->to = std::move(at);
    // A speed of 0 makes alongJoints return to, so the arm stands at `at` while the offsets apply.
    state_->speed = 0.0;
    state_->poseFrom.clear();
    state_->amplitude = amplitude;
    state_->jittering = readings;
    state_->jitterSign = -1.0;
}

void LegacyJointReadings::line(const LegacyKinematics &kinematics, std::vector<double> from,
                               std::vector<double> to, double speed)
{
    // Forward kinematics runs before the lock, so readings are not held up by it.
    const auto offset = kinematics.tcpOffset();
    auto poseFrom = LegacyKinematics::forwardAt(from, offset);
    auto poseTo = LegacyKinematics::forwardAt(to, offset);
    const auto now = state_->elapsed();
    std::lock_guard<std::mutex> lock(state_->mutex);
    // Seeds last with the start joints, so the first inverse solution chosen is the one nearest
    // from.
    state_->last = from;
    state_->from = std::move(from);
    state_->to = std::move(to);
    state_->speed = speed;
    state_->poseFrom = std::move(poseFrom);
    state_->poseTo = std::move(poseTo);
    state_->offset = offset;
    state_->startedAt = now;
    // A new motion cancels any jitter still pending.
    state_->jittering = 0;
}

void LegacyJointReadings::approach(std::vector<double> from, std::vector<double> to, double speed)
{
    const auto now = state_->elapsed();
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->from = std::move(from);
    state_->to = std::move(to);
    state_->speed = speed;
    state_->poseFrom.clear();
    state_->startedAt = now;
    state_->jittering = 0;
}

std::size_t LegacyJointReadings::readings() const
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->count;
}

} // namespace fake
