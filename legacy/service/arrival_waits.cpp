// The waits of the blocking moves: for the end of the motion (execution id) and for the joints.

#include "legacy/service/arrival_waits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <tuple>

#include "foundation/request_veto.h"
#include "legacy/service/guard.h"
#include "legacy/service/kinematics.h"
#include "legacy/service/motion_call.h"
#include "legacy/service/moves.h"
#include "legacy/service/time_seam.h"
#include "ovra_sdk/legacy/service_interface.h"
#include "ovra_sdk/ovra_exception.h"

using namespace ovra_robot_namespace;
using kest::common_interface::RobotInterface;

namespace kest {
namespace legacy {

namespace {

constexpr int kStartPolls = 4;
constexpr std::chrono::milliseconds kArrivalPoll{50};
constexpr std::chrono::milliseconds kJointPoll{1};
constexpr std::size_t kJoints = 6;
constexpr std::chrono::seconds kStallPeriod{2};
constexpr double kArrived = 1e-4;
// The spread of one joint's readings that an arm standing still stays within: above what encoder
// jitter spans (up to 1e-4 either way), below what a joint moving faster than 2.5e-4 rad/s covers
// in kStallPeriod.
constexpr double kStillBand = 5e-4;

// The readings of one wait, and how long they have been failing.
class Readings
{
public:
    enum class Outcome
    {
        Good,   ///< a reading of the expected shape
        Again,  ///< a failed reading: read again after the wait's poll
        GaveUp, ///< readings of the wrong shape for too long: the wait ends with 10010
    };

    explicit Readings(const ServiceInterface::Impl &d) : d_(d) {}

    /// Takes one reading: `read` returns whether it has the expected shape; a remote failure it
    /// throws is caught. Once the wait gives up on failing readings, a thrown failure is thrown on
    /// (the operation's guard reports it) and one of the wrong shape gives GaveUp. A link logged
    /// out (also by the end of the service's context) refuses every reading: the wait ends at once.
    /// A reading that fails while a stop of the service goes on was refused behind the stop's
    /// requests, which keep the link: it is no failed reading, and the wait reads again.
    template <class Read>
    Outcome take(Read &&read)
    {
        const std::uint64_t stopsDone = d_.stops_done;
        try {
            if (read()) {
                failingSince_.reset();
                return Outcome::Good;
            }
        } catch (const common_interface::OvraException &) {
            if (behindStop(stopsDone))
                return Outcome::Again;
            if (givingUp())
                throw;
            return Outcome::Again;
        }
        return givingUp() ? Outcome::GaveUp : Outcome::Again;
    }

private:
    bool givingUp()
    {
        const auto t = now();
        if (!failingSince_)
            failingSince_ = t;
        return !linkUp(d_) || t - *failingSince_ >= kFailingReadingsBound;
    }

    // Whether a reading begun when `stopsDone` stops were done may have been refused behind a stop
    // of the service: the failing readings then begin again after it.
    bool behindStop(std::uint64_t stopsDone)
    {
        if (!linkUp(d_) || !stopWentOnSince(d_, stopsDone))
            return false;
        failingSince_.reset();
        return true;
    }

    const ServiceInterface::Impl &d_;
    std::optional<Clock::time_point> failingSince_;
};

bool allFinite(const std::vector<double> &q)
{
    return std::all_of(q.begin(), q.end(), [](double v) { return std::isfinite(v); });
}

// Widens the band [low, high] of each joint by the reading `q`: false when a joint's band then
// spans more than kStillBand (or there was no band yet), and the band starts again at `q`.
bool widenBand(const std::vector<double> &q, std::vector<double> &low, std::vector<double> &high)
{
    bool still = low.size() == q.size();
    for (std::size_t j = 0; still && j < q.size(); ++j) {
        low[j] = std::min(low[j], q[j]);
        high[j] = std::max(high[j], q[j]);
        still = high[j] - low[j] <= kStillBand;
    }
    if (!still)
        low = high = q;
    return still;
}

} // namespace

bool linkUp(const ServiceInterface::Impl &d)
{
    return !d.ending && d.rpc->hasLogined() && d.rpc->hasConnected();
}

int waitJointArrive(const ServiceInterface::Impl &d, RobotInterface &robot, const std::vector<double> &target)
{
    if (target.size() != kJoints)
        return ERR_PARAMETER;
    const RequestVeto::Lifted watching; // also in a call that a stop ended
    const auto state = robot.getRobotState();
    Readings readings(d);
    // Each joint's band since the arm was last seen moving, and when that was.
    std::vector<double> low, high;
    auto still = now();
    for (;; sleepFor(kJointPoll)) {
        std::vector<double> q;
        const auto outcome = readings.take([&] {
            q = state->getJointPositions();
            return q.size() == target.size();
        });
        if (outcome == Readings::Outcome::GaveUp)
            return ERR_RESOLVE_RESPONSE;
        if (outcome == Readings::Outcome::Again)
            continue;
        if (jointDistance(q, target) < kArrived)
            return ERR_SUCCESS;
        const auto t = now();
        // A reading that is no number says nothing of motion: it never starts the band again.
        if (allFinite(q) && !widenBand(q, low, high))
            still = t;
        else if (t - still >= kStallPeriod)
            return ERR_MOTION_INTERRUPTED;
    }
}

int searchJointTarget(const ServiceInterface::Impl &d, RobotInterface &robot, const std::vector<double> &pose,
                      std::vector<double> &joints)
{
    const RequestVeto::Lifted watching; // part of the wait
    const auto state = robot.getRobotState();
    const auto algorithm = robot.getRobotAlgorithm();
    Readings readings(d);
    for (int attempts = 0;; sleepFor(kJointTargetPause)) {
        std::vector<double> q;
        int code = 0;
        const auto outcome = readings.take([&] {
            const auto near = state->getJointPositions();
            if (near.size() != kJoints)
                return false;
            std::tie(q, code) = algorithm->inverseKinematics(near, pose);
            return code < 0 || q.size() >= kJoints; // no solution is an answer too
        });
        if (outcome == Readings::Outcome::GaveUp)
            return ERR_RESOLVE_RESPONSE;
        if (outcome == Readings::Outcome::Again)
            continue;
        if (code >= 0) {
            joints.assign(q.begin(), q.begin() + kJoints);
            return ERR_SUCCESS;
        }
        if (++attempts == kJointTargetAttempts)
            return ERR_NO_IK_SOLUTION;
    }
}

int waitAfterFailure(ServiceInterface &service, int failure)
{
    if (linkUp(ServiceInterface::Impl::of(service)))
        service.waitarrive();
    return failure;
}

} // namespace legacy
} // namespace kest

int ServiceInterface::waitarrive()
{
    using Outcome = kest::legacy::Readings::Outcome;
    Impl &d = *d_;
    d.interrupted = 0;
    // A call that a stop ended still waits for the motions it sent.
    const kest::RequestVeto::Lifted watching;
    return kest::legacy::withRobot(d.robot, [&](RobotInterface &robot) {
        const auto motion = robot.getMotionControl();
        kest::legacy::Readings readings(d);
        int id = -1;
        // Whether one query was answered (its id in `id`); one that failed says nothing of the
        // motion. An id has no shape to get wrong: a wait gives up only by a failure thrown on.
        const auto answered = [&] {
            return readings.take([&] {
                id = motion->getExecId();
                return true;
            }) == Outcome::Good;
        };
        const auto nextId = [&] {
            while (!answered())
                kest::legacy::sleepFor(kest::legacy::kArrivalPoll);
            return id;
        };

        // Start phase: give the motion up to four polls that find none to show up; a controller
        // message meanwhile ends the wait.
        for (int sleeps = 0;;) {
            const bool polled = answered();
            if (polled && id != -1)
                break;
            const int interrupted = d.interrupted;
            if (interrupted != 0)
                return interrupted;
            kest::legacy::sleepFor(kest::legacy::kArrivalPoll);
            if (polled && ++sleeps == kest::legacy::kStartPolls)
                break;
        }

        // End phase: until the running id changes or no motion runs.
        const int first = nextId();
        int current = nextId();
        while (current == first && current != -1) {
            kest::legacy::sleepFor(kest::legacy::kArrivalPoll);
            current = nextId();
        }
        return static_cast<int>(ERR_SUCCESS);
    });
}
