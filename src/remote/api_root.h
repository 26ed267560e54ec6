#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "jsonrpc/json_rpc_client.h"
#include "jsonrpc/remote_call.h"
#include "ovra_sdk/ovra_api.h"
#include "remote/service_object.h"

namespace kest {
namespace ovra_sdk {
class ConnectorAsio;
}

namespace jsonrpc_client {

/// The nine service objects of one robot, made once and shared by every caller.
class RobotInterfaceImpl
{
public:
    RobotInterfaceImpl(const std::string &name, const std::weak_ptr<jsonrpccxx::JsonRpcClient> &engine);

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
///
/// It owns the link (connector and engine) alone. Every service object holds a weak handle to
/// the engine that shares the link's lifetime, so a service that outlives its client fails its
/// calls with "RPC client has been destroyed", and a call in progress keeps the link alive until
/// it returns.
///
/// In a forked child, a root made by an ancestor has no robots, and its link is kept for good
/// rather than destroyed (see foundation/lineage.h); its service objects fail as without a link.
class OvraApiImpl
{
public:
    OvraApiImpl();
    ~OvraApiImpl();
    OvraApiImpl(const OvraApiImpl &) = delete;
    OvraApiImpl &operator=(const OvraApiImpl &) = delete;

    ovra_sdk::ConnectorAsio &connector();

    /// Asks the controller for its robot names and makes a robot interface for each. Throws
    /// OvraException when the request fails or a logout came while it ran.
    int fetchRobotNames();
    std::shared_ptr<common_interface::RobotInterface> getRobotInterface(const std::string &name);
    std::vector<std::string> robotNames();
    void clearRobots();

    /// The link (ConnectorAsio::linkId) that passed the last interface-version check; it counts
    /// while that link is up.
    std::atomic<std::uint64_t> checkedLink{0};

private:
    struct Link;
    /// The link's engine, as a handle that shares the link's ownership.
    std::shared_ptr<jsonrpccxx::JsonRpcClient> engine() const;

    std::shared_ptr<Link> link_;

public:
    const std::shared_ptr<common_interface::Math> math;
    const std::shared_ptr<common_interface::Socket> socket;
    const std::shared_ptr<common_interface::Serial> serial;
    const std::shared_ptr<common_interface::SystemInfo> systemInfo;
    const std::shared_ptr<common_interface::RuntimeMachine> runtimeMachine;
    const std::shared_ptr<common_interface::RegisterControl> registerControl;

private:
    std::mutex mutex_; // robot names and map: login's update, lookup, logout; never held across a request
    std::atomic<unsigned> logouts_{0};
    std::vector<std::string> robotNames_;
    std::map<std::string, std::shared_ptr<common_interface::RobotInterface>> robots_;
    RemoteService root_; // "getRobotNames" has no class prefix
};

} // namespace jsonrpc_client
} // namespace kest
