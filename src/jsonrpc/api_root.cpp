/*
 * Builds the API root's service objects over one shared RPC channel, each given a method-name
 * prefix, and keeps a mutex-guarded map of robot interfaces filled from the controller's robot
 * names. fetchRobotNames must run before getRobotInterface finds any robot; clearRobots empties
 * both the names and the map.
 */
#include "jsonrpc/api_root.h"

#include "ovra_sdk/ovra_exception.h"

namespace kest {
namespace jsonrpc_client {

using common_interface::OvraException;

// Each service's prefix is the robot name followed by its class name and a dot, e.g. robot "arm"
// gives "arm.MotionControl." for motion control.
RobotInterfaceImpl::RobotInterfaceImpl(const std::string &robot, const std::weak_ptr<RpcChannel> &channel)
    : name(robot),
      robotConfig(std::make_shared<RobotConfig1>(channel, robot + ".RobotConfig.")),
      motionControl(std::make_shared<MotionControl1>(channel, robot + ".MotionControl.")),
      forceControl(std::make_shared<ForceControl1>(channel, robot + ".ForceControl.")),
      ioControl(std::make_shared<IoControl1>(channel, robot + ".IoControl.")),
      syncMove(std::make_shared<SyncMove1>(channel, robot + ".SyncMove.")),
      robotAlgorithm(std::make_shared<RobotAlgorithm1>(channel, robot + ".RobotAlgorithm.")),
      robotManage(std::make_shared<RobotManage1>(channel, robot + ".RobotManage.")),
      robotState(std::make_shared<RobotState1>(channel, robot + ".RobotState.")),
      trace(std::make_shared<Trace1>(channel, robot + ".Trace."))
{
}

OvraApiImpl::OvraApiImpl()
    : channel_(std::make_shared<RpcChannel>()),
      systemInfoImpl_(channel_, "SystemInfo."),
      math(std::make_shared<Math1>(channel_, "Math.")),
      socket(std::make_shared<Socket1>(channel_, "Socket.")),
      serial(std::make_shared<Serial1>(channel_, "Serial.")),
      systemInfo(std::make_shared<SystemInfo1>(channel_, "SystemInfo.")),
      runtimeMachine(std::make_shared<RuntimeMachine1>(channel_, "RuntimeMachine.")),
      registerControl(std::make_shared<RegisterControl1>(channel_, "RegisterControl.")),
      root_(channel_, "")
{
}

int OvraApiImpl::fetchRobotNames()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The call runs under mutex_, so a lookup waits until the names arrive; a failing call leaves
    // names and map unchanged.
    auto names = root_.call<std::vector<std::string>>("getRobotNames");
    for (const auto &name : names)
        robots_[name] = std::make_shared<RobotInterface1>(name, channel_);
    robotNames_ = std::move(names);
    return 0;
}

std::shared_ptr<common_interface::RobotInterface> OvraApiImpl::getRobotInterface(const std::string &name)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = robots_.find(name);
    // Any unknown name, including before fetchRobotNames, raises code -1.
    if (found == robots_.end())
        throw OvraException(-1, "No candidate robot names");
    return found->second;
}

std::vector<std::string> OvraApiImpl::robotNames()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return robotNames_;
}

void OvraApiImpl::clearRobots()
{
    std::lock_guard<std::mutex> lock(mutex_);
    robotNames_.clear();
    robots_.clear();
}

} // namespace jsonrpc_client
} // namespace kest
