// The start-up and shut-down sequences, which poll the arm's mode through the time seam.

#include "legacy/service/guard.h"
#include "legacy/service/output_sink.h"
#include "legacy/service/service_impl.h"
#include "legacy/service/time_seam.h"

using namespace ovra_robot_namespace;
using kest::common_interface::RobotInterface;
using kest::common_interface::RobotModeType;
using kest::legacy::Stream;
using kest::legacy::writeLine;

namespace {

// Each poll sleeps kModePoll through the time seam, so start-up waits for Running for at most 5000
// polls (about 5 s of sleep, plus each mode query). Shut-down waits for PowerOff for at most 10000
// polls (about 10 s). Under a test's seam these sleeps can pass in virtual time.
constexpr int kStartupPolls = 5000;
constexpr int kShutdownPolls = 10000;
constexpr std::chrono::milliseconds kModePoll{1};

// Reports the mode the start-up ends in: a state for the modes that have one, a notice for the
// others.
void reportMode(RobotModeType mode, ROBOT_SERVICE_STATE &state)
{
    // Only the five modes that have a service state write `state`. For every other mode a line
    // goes to the output sink and `state` keeps whatever the caller passed in.
    switch (mode) {
    case RobotModeType::NoController:
        state = ROBOT_SERVICE_NO_CONTROLLER;
        break;
    case RobotModeType::Booting:
        state = ROBOT_SERVICE_STARTING;
        break;
    case RobotModeType::PowerOff:
        state = ROBOT_SERVICE_POWER_OFF;
        break;
    case RobotModeType::Idle:
        state = ROBOT_SERVICE_READY;
        break;
    case RobotModeType::Running:
        state = ROBOT_SERVICE_WORKING;
        break;
    case RobotModeType::Disconnected:
        writeLine(Stream::Out, "Robot mode is disconnected");
        break;
    case RobotModeType::ConfirmSafety:
        writeLine(Stream::Out, "Robot mode is ConfirmSafety");
        break;
    case RobotModeType::PowerOn:
        writeLine(Stream::Out, "Robot mode is PowerOn");
        break;
    case RobotModeType::BrakeReleasing:
        writeLine(Stream::Out, "Robot mode is BrakeReleasing");
        break;
    case RobotModeType::BackDrive:
        writeLine(Stream::Out, "Robot mode is BackDrive");
        break;
    case RobotModeType::Maintaince:
        writeLine(Stream::Out, "Robot mode is Maintaince");
        break;
    case RobotModeType::Error:
        writeLine(Stream::Out, "Robot mode is error");
        break;
    }
}

} // namespace

int ServiceInterface::rootServiceRobotStartup(const ToolDynamicsParam &toolDynamics,
                                              std::uint8_t collisionClass, bool flag1, bool flag2,
                                              std::int32_t value, ROBOT_SERVICE_STATE &state, bool)
{
    Impl &d = *d_;
    return kest::legacy::withRobot(d.robot, [&](RobotInterface &robot) {
        const auto robotState = robot.getRobotState();
        // The state object is fetched once, but each call of mode() queries the current mode anew.
        const auto mode = [&] { return robotState->getRobotModeType(); };

        mode();
        robotServicePowerControl(true);
        const int released = robotServiceReleaseBrake();
        mode();
        // The result stays ERR_FAILED unless the brake release returned 0 and Running was seen
        // within the polls.
        int result = ERR_FAILED;
        if (released == 0) {
            for (int poll = 0; poll < kStartupPolls; ++poll) {
                if (mode() == RobotModeType::Running) {
                    result = ERR_SUCCESS;
                    break;
                }
                kest::legacy::sleepFor(kModePoll);
            }
        }
        // The tool dynamics, collision class, stored start-up values and global move profile are
        // applied whether or not the arm reached Running. `state` is then reported from the mode
        // read after all of them.
        mode();
        robotServiceSetToolDynamicsParam(toolDynamics);
        robotServiceSetRobotCollisionClass(collisionClass);
        d.startup_flag1 = flag1;
        d.startup_flag2 = flag2;
        d.startup_arg = value;
        robotServiceInitGlobalMoveProfile();
        reportMode(mode(), state);
        return result;
    });
}

int ServiceInterface::robotServiceRobotShutdown(bool wait)
{
    Impl &d = *d_;
    return kest::legacy::withRobot(d.robot, [&](RobotInterface &robot) {
        d.rpc->getRuntimeMachine()->stop();
        robot.getRobotManage()->poweroff();
        // With wait false the call returns right after the power-off request. With wait true it
        // polls until PowerOff or until the polls run out.
        if (wait) {
            const auto robotState = robot.getRobotState();
            for (int poll = 0; poll < kShutdownPolls; ++poll) {
                if (robotState->getRobotModeType() == RobotModeType::PowerOff)
                    break;
                kest::legacy::sleepFor(kModePoll);
            }
        }
        // ERR_SUCCESS is returned even when the polls end without PowerOff being seen.
        return static_cast<int>(ERR_SUCCESS);
    });
}
