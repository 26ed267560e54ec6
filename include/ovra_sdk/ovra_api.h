#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ovra_sdk/handle.h"
#include "ovra_sdk/math_service.h"
#include "ovra_sdk/register_control.h"
#include "ovra_sdk/robot_interface.h"
#include "ovra_sdk/runtime_machine.h"
#include "ovra_sdk/serial.h"
#include "ovra_sdk/socket.h"
#include "ovra_sdk/system_info.h"

namespace kest {
namespace jsonrpc_client {
class OvraApiImpl;
} // namespace jsonrpc_client

namespace common_interface {

/// Root of the robot API: the controller-wide services and, after login, one RobotInterface per
/// robot name of the controller. The getters make no remote call and return the same object
/// every time; the controller-wide services exist from construction on, before any connect.
class OVRA_SDK_API OvraApi : public Handle<jsonrpc_client::OvraApiImpl>
{
public:
    /// The handle's constructors; RpcClient makes the root with its implementation.
    using Handle::Handle;

    /// Pose arithmetic computed by the controller.
    std::shared_ptr<Math> getMath();
    /// Socket devices opened by the controller.
    std::shared_ptr<Socket> getSocket();
    /// Serial devices of the controller.
    std::shared_ptr<Serial> getSerial();
    /// Versions and clock of the controller.
    std::shared_ptr<SystemInfo> getSystemInfo();
    /// The controller's program runtime.
    std::shared_ptr<RuntimeMachine> getRuntimeMachine();
    /// Registers, named variables and Modbus signals.
    std::shared_ptr<RegisterControl> getRegisterControl();
    /// The robot names fetched by the last login; empty before login and after logout.
    std::vector<std::string> getRobotNames();
    /// The robot of that name; throws OvraException -1 "No candidate robot names" for a name the
    /// last login did not fetch.
    std::shared_ptr<RobotInterface> getRobotInterface(const std::string &name);
};

} // namespace common_interface
} // namespace kest
