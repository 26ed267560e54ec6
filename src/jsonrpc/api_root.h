#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "jsonrpc/remote_call.h"
#include "ovra_sdk/ovra_api.h"
#include "remote/force_control_impl.h"
#include "remote/io_control_impl.h"
#include "remote/math_impl.h"
#include "remote/motion_control_impl.h"
#include "remote/register_control_impl.h"
#include "remote/robot_algorithm_impl.h"
#include "remote/robot_config_impl.h"
#include "remote/robot_manage_impl.h"
#include "remote/robot_state_impl.h"
#include "remote/runtime_machine_impl.h"
#include "remote/serial_impl.h"
#include "remote/socket_impl.h"
#include "remote/sync_move_impl.h"
#include "remote/system_info_impl.h"
#include "remote/trace_impl.h"

namespace kest {
namespace jsonrpc_client {

/// The nine service objects of one robot, made once and shared by every caller.
class RobotInterfaceImpl
{
public:
    RobotInterfaceImpl(const std::string &name, const std::weak_ptr<RpcChannel> &channel);

    const std::string name;
    const std::shared_ptr<common_interface::RobotConfig> robotConfig;
    const std::shared_ptr<common_interface::MotionControl> motionControl;
    const std::shared_ptr<common_interface::ForceControl> forceControl;
    const std::shared_ptr<common_interface::IoControl> ioControl;
    const std::shared_ptr<common_interface::SyncMove> syncMove;
    const std::shared_ptr<common_interface::RobotAlgorithm> robotAlgorithm;
    const std::shared_ptr<common_interface::RobotManage> robotManage;
    const std::shared_ptr<common_interface::RobotState> robotState;
    const std::shared_ptr<common_interface::Trace> trace;
};

using RobotInterface1 = ServiceObject<common_interface::RobotInterface, RobotInterfaceImpl>;

/// The API root behind RpcClient: the link, the six controller-wide services and the robots.
class OvraApiImpl
{
public:
    OvraApiImpl();

    ovra_sdk::ConnectorAsio &connector() { return channel_->connector; }
    SystemInfoImpl &systemInfoImpl() { return systemInfoImpl_; }

    /// Asks the controller for its robot names and makes a robot interface for each.
    int fetchRobotNames();
    std::shared_ptr<common_interface::RobotInterface> getRobotInterface(const std::string &name);
    std::vector<std::string> robotNames();
    void clearRobots();

    /// Whether the link up now passed the interface-version check.
    std::atomic<bool> versionChecked{false};

private:
    std::shared_ptr<RpcChannel> channel_;
    SystemInfoImpl systemInfoImpl_; // the version check, made before any handle is handed out

public:
    const std::shared_ptr<common_interface::Math> math;
    const std::shared_ptr<common_interface::Socket> socket;
    const std::shared_ptr<common_interface::Serial> serial;
    const std::shared_ptr<common_interface::SystemInfo> systemInfo;
    const std::shared_ptr<common_interface::RuntimeMachine> runtimeMachine;
    const std::shared_ptr<common_interface::RegisterControl> registerControl;

private:
    std::mutex mutex_; // robot names and map: login, lookup, logout
    std::vector<std::string> robotNames_;
    std::map<std::string, std::shared_ptr<common_interface::RobotInterface>> robots_;
    RemoteService root_; // "getRobotNames" has no class prefix
};

} // namespace jsonrpc_client
} // namespace kest
