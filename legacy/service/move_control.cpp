// Pausing, resuming and stopping the controller's program, and stopping the motion.

#include "foundation/urgent_requests.h"
#include "legacy/service/guard.h"
#include "legacy/service/sent_motions.h"
#include "legacy/service/service_impl.h"

using namespace ovra_robot_namespace;
using kest::common_interface::RobotInterface;
using kest::common_interface::RuntimeMachine;
using kest::common_interface::RuntimeState;
using kest::legacy::withRobot;
using kest::legacy::withRuntime;

namespace {

// Stops the program with `stopProgram` when it runs, else the joints. The stop is counted first:
// no call that sends motions on the service sends one after it (sent_motions.h). Its requests are
// urgent: another call of the service holding the link (a wait's reading, a list's loading) never
// refuses it; it goes out as soon as the request in flight ends, before that call's next one.
template <class StopProgram>
int stopMotion(ServiceInterface::Impl &d, StopProgram stopProgram)
{
    kest::legacy::countStop(d);
    const kest::UrgentRequests urgent;
    return withRobot(d.robot, [&](RobotInterface &robot) {
        const auto runtime = d.rpc->getRuntimeMachine();
        if (runtime->getStatus() == RuntimeState::Running)
            return stopProgram(*runtime);
        return robot.getMotionControl()->stopJoint(d.end_max_angle_acc);
    });
}

} // namespace

int ServiceInterface::rootServiceRobotMoveControl(RobotMoveControlCommand command)
{
    switch (command) {
    case ROBOT_MOVE_STOP:
        return withRuntime(*d_, [](RuntimeMachine &runtime) { return runtime.stop(); });
    case ROBOT_MOVE_PAUSE:
        return withRuntime(*d_, [](RuntimeMachine &runtime) { return runtime.pause(); });
    case ROBOT_MOVE_CONTINUE:
        return withRuntime(*d_, [](RuntimeMachine &runtime) { return runtime.resume(); });
    }
    return ERR_PARAMETER;
}

int ServiceInterface::robotMoveStop()
{
    return stopMotion(*d_, [](RuntimeMachine &runtime) { return runtime.stop(); });
}

int ServiceInterface::robotMoveFastStop()
{
    return stopMotion(*d_, [](RuntimeMachine &runtime) { return runtime.abort(); });
}
