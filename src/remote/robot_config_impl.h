#pragma once

#include "jsonrpc/remote_call.h"
#include "ovra_sdk/robot_config.h"
#include "remote/service_object.h"

namespace kest {
namespace jsonrpc_client {

class RobotConfigImpl : public RemoteService
{
public:
    using RemoteService::RemoteService;
};

using RobotConfig1 = ServiceObject<common_interface::RobotConfig, RobotConfigImpl>;

} // namespace jsonrpc_client
} // namespace kest
