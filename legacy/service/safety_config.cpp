// The safety configuration, the board firmware update and the controller's software version.

#include <string>

#include "legacy/service/guard.h"
#include "legacy/service/service_impl.h"

using namespace ovra_robot_namespace;
using kest::common_interface::OperationalModeType;
using kest::common_interface::RobotInterface;
using kest::common_interface::RobotSafetyParameterRange;
using kest::legacy::withRobot;

namespace {

// Code 1 maps to automatic and 2 to manual; any other code (0, 3, 255) maps to disabled.
OperationalModeType operationalModeOf(std::uint8_t mode)
{
    switch (mode) {
    case 1:
        return OperationalModeType::Automatic;
    case 2:
        return OperationalModeType::Manual;
    default:
        return OperationalModeType::Disabled;
    }
}

// Every field zero but the first set's joint speed, tool speed and force, momentum and power.
RobotSafetyParameterRange safetyRangeOf(const RobotSafetyConfig &config)
{
    RobotSafetyParameterRange range;
    range.tp_3pe_for_handguide = 0;
    auto &limits = range.params[0];
    // One float per entry of joint_speed_limits, in order, so qdmax gets as many entries as the
    // config's array has.
    for (const std::uint16_t speed : config.joint_speed_limits)
        limits.qdmax.push_back(static_cast<float>(speed));
    limits.tcp_speed = static_cast<float>(config.tcp_speed_limit);
    limits.tcp_force = static_cast<float>(config.tcp_force_limit);
    limits.momentum = static_cast<float>(config.momentum_limit);
    limits.power = static_cast<float>(config.power_limit);
    return range;
}

} // namespace

// The limits are confirmed first and the mode is set second; a nonzero answer from either step
// gives ERR_FAILED.
int ServiceInterface::robotServiceSetRobotSafetyConfig(const RobotSafetyConfig &config)
{
    return withRobot(d_->robot, [&](RobotInterface &robot) {
        // A refused limit set leaves the mode as it is.
        if (robot.getRobotConfig()->confirmSafetyParameters(safetyRangeOf(config)) != 0)
            return static_cast<int>(ERR_FAILED);
        // This runs only after the limits were accepted, so a refused mode still leaves the new
        // limits in force.
        if (robot.getRobotManage()->setOperationalMode(operationalModeOf(config.operational_mode)) != 0)
            return static_cast<int>(ERR_FAILED);
        return static_cast<int>(ERR_SUCCESS);
    });
}

// The command, data pointer and length go unused; the controller's answer to firmwareUpdate with
// an empty string is returned as it is.
int ServiceInterface::robotServiceUpdateRobotBoardFirmware(update_board_firmware_cmd, void *, std::uint16_t)
{
    return withRobot(d_->robot,
                     [](RobotInterface &robot) { return robot.getRobotConfig()->firmwareUpdate(""); });
}

int ServiceInterface::robotServiceGetBoardFirmwareUpdateResultService(bool &result)
{
    return withRobot(d_->robot, [&](RobotInterface &robot) {
        // The result is true when that answer is nonzero; the body reports ERR_SUCCESS whatever
        // the answer was.
        result = robot.getRobotConfig()->firmwareUpdate("") != 0;
        return static_cast<int>(ERR_SUCCESS);
    });
}

int ServiceInterface::robotServiceGetServerVersionInfo(std::string &version)
{
    Impl &d = *d_;
    // The robot goes unused and withRobot only gates the call; the version code comes from the
    // JSON-RPC client as decimal text, so code 12 gives "12".
    return withRobot(d.robot, [&](RobotInterface &) {
        version = std::to_string(d.rpc->getSystemInfo()->getControlSoftwareVersionCode());
        return static_cast<int>(ERR_SUCCESS);
    });
}
