#include "legacy_joints.h"

#include <cmath>
#include <mutex>
#include <string>

#include "legacy_controller.h"
#include "robot_model.h"
#include "rpc_service.h"

namespace fake {

struct LegacyJointReadings::State
{
    State(Elapsed e, const std::vector<double> &home) : elapsed(std::move(e)), from(home), to(home) {}

    // The reading at `now` (time since the readings began).
    std::vector<double> read(std::chrono::milliseconds now)
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++count;
        std::vector<double> q = to;
        const double length = std::sqrt(squaredDistance());
        const double seconds = std::chrono::duration<double>(now - startedAt).count();
        if (speed > 0.0 && length > 0.0 && seconds * speed < length) {
            const double share = seconds * speed / length;
            for (std::size_t j = 0; j < q.size(); ++j)
                q[j] = from[j] + (to[j] - from[j]) * share;
        }
        if (jittering > 0) {
            --jittering;
            const double off = (jitterSign = -jitterSign) * amplitude;
            for (double &joint : q)
                joint += off;
        }
        return q;
    }

    double squaredDistance() const
    {
        double sum = 0.0;
        for (std::size_t j = 0; j < from.size() && j < to.size(); ++j)
            sum += (to[j] - from[j]) * (to[j] - from[j]);
        return sum;
    }

    const Elapsed elapsed;
    mutable std::mutex mutex;
    std::vector<double> from, to; // of the approach; equal for an arm that stands
    double speed = 0.0;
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
    controller.rpc().on(controller.model().robots().front() + ".RobotState.getJointPositions",
                        RpcHandler([state](const RpcRequest &) {
                            return RpcReply::withResult(state->read(state->elapsed()));
                        }));
}

void LegacyJointReadings::jitter(std::vector<double> at, double amplitude, std::size_t readings)
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->from = at;
    state_->to = std::move(at);
    state_->speed = 0.0;
    state_->amplitude = amplitude;
    state_->jittering = readings;
    state_->jitterSign = -1.0;
}

void LegacyJointReadings::approach(std::vector<double> from, std::vector<double> to, double speed)
{
    const auto now = state_->elapsed();
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->from = std::move(from);
    state_->to = std::move(to);
    state_->speed = speed;
    state_->startedAt = now;
    state_->jittering = 0;
}

std::size_t LegacyJointReadings::readings() const
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->count;
}

} // namespace fake
