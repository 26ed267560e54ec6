// Pausing, resuming and stopping the controller's program, and stopping the motion.

#include <optional>

#include "foundation/urgent_requests.h"
#include "legacy/service/guard.h"
#include "legacy/service/motion_call.h"
#include "legacy/service/service_impl.h"
#include "remote/runtime_machine_impl.h"

using namespace ovra_robot_namespace;
using kest::common_interface::RobotInterface;
using kest::common_interface::RuntimeMachine;
using kest::common_interface::RuntimeState;
using kest::legacy::guarded;
using kest::legacy::withRobot;
using kest::legacy::withRuntime;

namespace {

// Stops the program with `stopProgram` when it runs, else the joints; when what runs cannot be read
// (the controller's error, no answer in time, an answer that cannot be read) or the answer names
// no state the stop knows (an unknown text, a number, null, ...: the program may run), both, the
// program first: 0 when the controller accepted either, else the reading's code (10010 for a
// state it does not know).
//
// The stop is counted first: no call that sends motions on the service sends one after it
// (motion_call.h). Its requests go out also when it is made inside such a call (from the log
// function), and they are urgent: another call of the service holding the link (a wait's reading,
// a list's loading, another stop) never refuses it; it goes out as soon as the requests before it
// end, before that call's next one.
template <class StopProgram>
int stopMotion(ServiceInterface::Impl &d, StopProgram stopProgram)
{
    const kest::legacy::StopMade stop(d);
    const kest::UrgentRequests urgent;
    return withRobot(d.robot, [&](RobotInterface &robot) {
        const auto runtime = d.rpc->getRuntimeMachine();
        const auto stopJoints = [&] { return robot.getMotionControl()->stopJoint(d.end_max_angle_acc); };
        std::optional<RuntimeState> state;
        int read = guarded([&] {
            state = kest::jsonrpc_client::namedRuntimeState(*runtime);
            return static_cast<int>(ERR_SUCCESS);
        });
        if (read == ERR_SUCCESS && state)
            return *state == RuntimeState::Running ? stopProgram(*runtime) : stopJoints();
        if (read == ERR_SUCCESS)
            read = ERR_RESOLVE_RESPONSE;
        const int program = guarded([&] { return stopProgram(*runtime); });
        const int joints = guarded(stopJoints);
        return program == ERR_SUCCESS || joints == ERR_SUCCESS ? static_cast<int>(ERR_SUCCESS) : read;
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
