/*
 * Builds the remote API root. One Link owns the connector and the JSON-RPC engine, and every
 * service object gets only a weak reference to that engine: controller-wide services use prefixes
 * such as "Math.", and per-robot ones use "<robot>.<Service>.". fetchRobotNames fills the robot
 * table from a getRobotNames request, clearRobots empties it and counts logouts, and lookups read
 * it under mutex_. When the connector reports inherited, lookups return nothing and the Link is
 * handed to keepUntilExit.
 */
#include "remote/api_root.h"

#include "connector_asio.h"
#include "ovra_sdk/ovra_exception.h"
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

using common_interface::OvraException;

/// The JSON-RPC link of one client: its connector and the engine over it.
struct OvraApiImpl::Link
{
    ovra_sdk::ConnectorAsio connector;
    // The engine keeps a reference to connector, so connector must stay declared first: it is then
    // built before the engine and destroyed after it.
    jsonrpccxx::JsonRpcClient engine{connector};
};

RobotInterfaceImpl::RobotInterfaceImpl(const std::string &robot, const std::weak_ptr<jsonrpccxx::JsonRpcClient> &engine)
    : name(robot),
      robotConfig(std::make_shared<RobotConfig1>(engine, robot + ".RobotConfig.")),
      motionControl(std::make_shared<MotionControl1>(engine, robot + ".MotionControl.")),
      forceControl(std::make_shared<ForceControl1>(engine, robot + ".ForceControl.")),
      ioControl(std::make_shared<IoControl1>(engine, robot + ".IoControl.")),
      syncMove(std::make_shared<SyncMove1>(engine, robot + ".SyncMove.")),
      robotAlgorithm(std::make_shared<RobotAlgorithm1>(engine, robot + ".RobotAlgorithm.")),
      robotManage(std::make_shared<RobotManage1>(engine, robot + ".RobotManage.")),
      robotState(std::make_shared<RobotState1>(engine, robot + ".RobotState.")),
      trace(std::make_shared<Trace1>(engine, robot + ".Trace."))
{
}

OvraApiImpl::OvraApiImpl()
    : link_(std::make_shared<Link>()),
      math(std::make_shared<Math1>(engine(), "Math.")),
      socket(std::make_shared<Socket1>(engine(), "Socket.")),
      serial(std::make_shared<Serial1>(engine(), "Serial.")),
      systemInfo(std::make_shared<SystemInfo1>(engine(), "SystemInfo.")),
      runtimeMachine(std::make_shared<RuntimeMachine1>(engine(), "RuntimeMachine.")),
      registerControl(std::make_shared<RegisterControl1>(engine(), "RegisterControl.")),
      root_(engine(), "")
{
}

OvraApiImpl::~OvraApiImpl()
{
    // With an inherited connector the Link goes to keepUntilExit instead of being released with
    // this object.
    if (connector().inherited())
        keepUntilExit(std::move(link_));
}

std::shared_ptr<jsonrpccxx::JsonRpcClient> OvraApiImpl::engine() const
{
    // The aliasing constructor shares ownership of the whole Link while pointing at its engine, so
    // the weak pointers the services keep expire only when the Link itself is freed.
    return std::shared_ptr<jsonrpccxx::JsonRpcClient>(link_, &link_->engine);
}

ovra_sdk::ConnectorAsio &OvraApiImpl::connector() { return link_->connector; }

int OvraApiImpl::fetchRobotNames()
{
    // The request runs without the lock: the handlers it calls may log out or look robots up. A
    // logout meanwhile fails the login rather than let it bring its robots back.
    const auto logoutsBefore = logouts_.load();
    // A failing request throws here, before anything is changed, so the previous table stays as it
    // was.
    auto names = root_.call<std::vector<std::string>>("getRobotNames");
    std::vector<std::shared_ptr<common_interface::RobotInterface>> interfaces;
    interfaces.reserve(names.size());
    for (const auto &name : names)
        interfaces.push_back(std::make_shared<RobotInterface1>(name, engine()));

    std::lock_guard<std::mutex> lock(mutex_);
    // Example: logouts_ reads 3 before the request, and a clearRobots during it makes it 4. The
    // fetched names are then discarded and the login fails.
    if (logouts_.load() != logoutsBefore)
        throw OvraException(-1, "getRobotNames", "RPC client has not logined");
    for (std::size_t i = 0; i < names.size(); ++i)
        robots_[names[i]] = std::move(interfaces[i]);
    robotNames_ = std::move(names);
    return 0;
}

std::shared_ptr<common_interface::RobotInterface> OvraApiImpl::getRobotInterface(const std::string &name)
{
    // An inherited connector gives the same error as an unknown name.
    if (connector().inherited())
        throw OvraException(-1, "No candidate robot names");
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = robots_.find(name);
    if (found == robots_.end())
        throw OvraException(-1, "No candidate robot names");
    return found->second;
}

std::vector<std::string> OvraApiImpl::robotNames()
{
    if (connector().inherited())
        return {};
    std::lock_guard<std::mutex> lock(mutex_);
    return robotNames_;
}

void OvraApiImpl::clearRobots()
{
    if (connector().inherited())
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    // The counter is raised under the lock, so a fetchRobotNames in flight sees the logout at its
    // own check.
    ++logouts_;
    robotNames_.clear();
    robots_.clear();
}

} // namespace jsonrpc_client
} // namespace kest
