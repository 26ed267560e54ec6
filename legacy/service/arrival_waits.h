#pragma once

// The waits of the blocking legacy moves: for the end of the motion by the controller's execution
// id (ServiceInterface::waitarrive) and for the joints to reach their target (waitJointArrive).
// While the links are up a wait ends only when the arm stands: a reading that fails (a controller
// error, a time-out, a reply that cannot be read) or has the wrong shape tells nothing of the
// motion, so the wait reads again. It gives up only when the link is lost (logged out, closed, the
// context ended), or when readings have failed without a break for kFailingReadingsBound, and
// then gives the failure's code. A wait reads also in a call that a stop has ended
// (sent_motions.h): the arm is watched until it stands.

#include <chrono>
#include <vector>

#include "legacy/service/service_impl.h"
#include "ovra_sdk/robot_interface.h"

namespace kest {
namespace legacy {

/// How long readings may fail without a break before a wait gives up on them.
constexpr std::chrono::seconds kFailingReadingsBound{2};

/// Whether the service's JSON-RPC link is up and logged in, and its context has not ended: what
/// must hold for a wait to watch the arm.
bool linkUp(const ServiceInterface::Impl &d);

/// Waits, reading the joints 1 ms apart (time seam), until they are within 1e-4 (Euclidean) of
/// `target`: 0 then. 10021 once the arm has stood still away from the target for 2 s (a refused,
/// stopped or interrupted motion): every joint's readings over that time stayed within 5e-4 rad
/// of each other, a band that encoder jitter never leaves and a joint moving faster than
/// 2.5e-4 rad/s does. An arm that moves, also away from the target (a Cartesian line's joints
/// may), is never cut; readings that are no numbers count as standing still. Failed readings and
/// readings of another size than the target's are read again (see above): when the wait gives up
/// on them, a remote failure is thrown on and readings of the wrong size give 10010. A target of
/// another size than six joints gives 10002 with nothing read.
int waitJointArrive(const ServiceInterface::Impl &d, common_interface::RobotInterface &robot,
                    const std::vector<double> &target);

/// The joint target that a blocking line move waits for: the joints of `pose`, found as
/// jointTargetOf() finds them (up to 12 inverse-kinematics attempts, 1 ms apart, each near the
/// joints read afresh). The search is the start of the wait and reads as the wait does: a joint
/// reading or an inverse kinematics that fails, times out or has the wrong shape is taken again
/// and is no attempt, until the search gives up on failing readings (a remote failure is thrown
/// on, wrong shapes give 10010). 0 with `joints` set, or 21104 when every attempt found no
/// solution.
int searchJointTarget(const ServiceInterface::Impl &d, common_interface::RobotInterface &robot,
                      const std::vector<double> &pose, std::vector<double> &joints);

/// For a blocking move that may have set the arm moving before a later step failed with
/// `failure` (a legacy code): waits for the motion's end as a successful move does
/// (ServiceInterface::waitarrive), so the arm stands when the failure is reported, and returns
/// `failure`. With the link lost it returns at once: no wait can watch the arm then.
int waitAfterFailure(ServiceInterface &service, int failure);

} // namespace legacy
} // namespace kest
