// Power, brakes and the robot control commands, the tool parameters, the work mode, the
// collision class and the controller's program.

#include <vector>

#include "legacy/service/guard.h"
#include "legacy/service/kinematics.h"
#include "legacy/service/service_impl.h"
#include "legacy/service/time_seam.h"

using namespace ovra_robot_namespace;
using kest::common_interface::RobotInterface;
using kest::common_interface::RuntimeMachine;
using kest::legacy::withRobot;
using kest::legacy::withRuntime;

namespace {

// The command is compared as unsigned, so a negative value becomes a large one and is refused with
// -1, together with anything above 15.
constexpr unsigned kLastControlCommand = 15;
// Seven status reads with a pause after each, so the tool confirmation gives up after about 35 ms
// of sleeping.
constexpr int kToolConfirmationPolls = 7;
constexpr std::chrono::milliseconds kToolConfirmationPoll{5};

} // namespace

// Four commands reach the controller and return its result, and four only set or clear a startup
// flag held in Impl. Any other value from 0 to 15 falls to the default and reports success without
// doing anything.
int ServiceInterface::rootServiceRobotControl(RobotControlCommand command)
{
    Impl &d = *d_;
    if (static_cast<unsigned>(command) > kLastControlCommand)
        return -1;
    switch (static_cast<int>(command)) {
    case ROBOT_CONTROL_RELEASE_BRAKE:
        // The brake command shares robotServiceReleaseBrake, so both report the controller's
        // startup result.
        return robotServiceReleaseBrake();
    case ROBOT_CONTROL_POWER_OFF:
        return withRobot(d.robot, [](RobotInterface &robot) { return robot.getRobotManage()->poweroff(); });
    case ROBOT_CONTROL_FORCE_CONTROL_OFF:
        return withRobot(d.robot, [](RobotInterface &robot) { return robot.getForceControl()->fcDisable(); });
    case ROBOT_CONTROL_FORCE_CONTROL_ON:
        return withRobot(d.robot, [](RobotInterface &robot) { return robot.getForceControl()->fcEnable(); });
    case ROBOT_CONTROL_SET_STARTUP_FLAG1:
        // The startup flags are only stored here; nothing in this file sends them to the
        // controller.
        d.startup_flag1 = true;
        break;
    case ROBOT_CONTROL_CLEAR_STARTUP_FLAG1:
        d.startup_flag1 = false;
        break;
    case ROBOT_CONTROL_SET_STARTUP_FLAG2:
        d.startup_flag2 = true;
        break;
    case ROBOT_CONTROL_CLEAR_STARTUP_FLAG2:
        d.startup_flag2 = false;
        break;
    default:
        break;
    }
    return ERR_SUCCESS;
}

int ServiceInterface::robotServicePowerControl(bool on)
{
    return withRobot(d_->robot, [on](RobotInterface &robot) {
        const auto manage = robot.getRobotManage();
        return on ? manage->poweron() : manage->poweroff();
    });
}

int ServiceInterface::robotServiceReleaseBrake()
{
    // Releasing the brake is the controller's startup call.
    return withRobot(d_->robot, [](RobotInterface &robot) { return robot.getRobotManage()->startup(); });
}

int ServiceInterface::robotServiceSetNoneToolDynamicsParam()
{
    return withRobot(d_->robot, [](RobotInterface &robot) {
        // The payload is zero, the centre of mass is at the origin, and all six inertia values are
        // zero.
        return robot.getRobotConfig()->setToolInertial(0.0, {0.0, 0.0, 0.0}, std::vector<double>(6, 0.0));
    });
}

int ServiceInterface::robotServiceSetToolDynamicsParam(const ToolDynamicsParam &toolDynamics)
{
    Impl &d = *d_;
    // The values are stored before the remote call, so the getter reports them even when the
    // controller refuses them or no robot is reached.
    d.tool_dynamics = toolDynamics;
    return withRobot(d.robot, [&](RobotInterface &robot) {
        const auto &inertia = toolDynamics.inertia.values;
        // Only the first six entries of the inertia array are sent.
        return robot.getRobotConfig()->setToolInertial(
            toolDynamics.payload, {toolDynamics.com.x, toolDynamics.com.y, toolDynamics.com.z},
            std::vector<double>(inertia, inertia + 6));
    });
}

int ServiceInterface::robotServiceGetToolDynamicsParam(ToolDynamicsParam &toolDynamics)
{
    // The cached values come from the last setter call, or Impl's initial values; the controller
    // is not asked.
    toolDynamics = d_->tool_dynamics;
    return ERR_SUCCESS;
}

int ServiceInterface::robotServiceSetNoneToolKinematicsParam()
{
    return withRobot(d_->robot, [](RobotInterface &robot) {
        return robot.getRobotConfig()->setTcpOffset(std::vector<double>(6, 0.0));
    });
}

int ServiceInterface::robotServiceSetToolKinematicsParam(const ToolInEndDesc &tool)
{
    if (!kest::legacy::isRotation(tool.orientation))
        return ERR_PARAMETER; // nothing sent, the stored tool kept
    Impl &d = *d_;
    return withRobot(d.robot, [&](RobotInterface &robot) {
        Rpy rpy{};
        // The quaternion becomes roll, pitch and yaw so the offset can go out as six values: x, y,
        // z, rx, ry, rz.
        quaternionToRPY(tool.orientation, rpy);
        robot.getRobotConfig()->setTcpOffset(
            {tool.position.x, tool.position.y, tool.position.z, rpy.rx, rpy.ry, rpy.rz});
        // The tool is stored after sending but before confirmation, so a confirmation that times
        // out (-1) still leaves it as the tool the getter reports.
        d.tool_kinematics = tool;
        const auto runtime = d.rpc->getRuntimeMachine();
        // The offset counts as applied only once the runtime's execution status names setTcpOffset
        // (element 1) with state FINISHED (element 0). Any other status, such as another call's
        // name, means one more poll.
        for (int poll = 0; poll < kToolConfirmationPolls; ++poll) {
            const auto status = runtime->getExecutionStatus();
            if (std::get<1>(status) == "setTcpOffset" && std::get<0>(status) == "FINISHED")
                return static_cast<int>(ERR_SUCCESS);
            kest::legacy::sleepFor(kToolConfirmationPoll);
        }
        // All seven reads passed without the confirming status.
        return -1;
    });
}

int ServiceInterface::robotServiceGetToolKinematicsParam(ToolInEndDesc &tool)
{
    // This is the cached tool from the last accepted setter call; the controller is not read.
    tool = d_->tool_kinematics;
    return ERR_SUCCESS;
}

int ServiceInterface::robotServiceGetRobotWorkMode(RobotWorkMode &mode)
{
    return withRobot(d_->robot, [&](RobotInterface &robot) {
        // Only two answers are possible: simulated when the controller's simulation flag is on,
        // real otherwise.
        mode =
            robot.getRobotManage()->isSimulationEnabled() ? ROBOT_WORK_MODE_SIMULATED : ROBOT_WORK_MODE_REAL;
        return static_cast<int>(ERR_SUCCESS);
    });
}

int ServiceInterface::robotServiceSetRobotWorkMode(RobotWorkMode mode)
{
    if (mode != ROBOT_WORK_MODE_SIMULATED && mode != ROBOT_WORK_MODE_REAL)
        return ERR_SUCCESS;
    return withRobot(d_->robot, [mode](RobotInterface &robot) {
        return robot.getRobotManage()->setSim(mode == ROBOT_WORK_MODE_SIMULATED);
    });
}

int ServiceInterface::robotServiceGetRobotCollisionCurrentService(int &collisionClass)
{
    Impl &d = *d_;
    return withRobot(d.robot, [&](RobotInterface &robot) {
        // The class read from the controller also replaces the cached value the setter stored.
        d.collision_class = robot.getRobotConfig()->getCollisionLevel();
        collisionClass = d.collision_class;
        return static_cast<int>(ERR_SUCCESS);
    });
}

int ServiceInterface::robotServiceSetRobotCollisionClass(int collisionClass)
{
    Impl &d = *d_;
    // The class is cached before sending and is kept even if the controller refuses it.
    d.collision_class = collisionClass;
    return withRobot(d.robot, [collisionClass](RobotInterface &robot) {
        return robot.getRobotConfig()->setCollisionLevel(collisionClass);
    });
}

int ServiceInterface::robotServiceCollisionRecover()
{
    // Recovery from a collision is the controller's unlock of the protective stop.
    return withRobot(d_->robot,
                     [](RobotInterface &robot) { return robot.getRobotManage()->setUnlockProtectiveStop(); });
}

int ServiceInterface::robotServiceSetRobotTesqPause(std::uint8_t)
{
    // The argument is not used; every call pauses the runtime.
    return withRuntime(*d_, [](RuntimeMachine &runtime) { return runtime.pause(); });
}

int ServiceInterface::robotServiceSetRobotTesqStop(std::uint8_t command)
{
    // 0 starts the program and 1 stops it. Anything higher returns -1 without reaching the
    // runtime.
    if (command > 1)
        return -1;
    return withRuntime(
        *d_, [command](RuntimeMachine &runtime) { return command == 0 ? runtime.start() : runtime.stop(); });
}
