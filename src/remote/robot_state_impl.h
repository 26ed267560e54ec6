#pragma once

#include "jsonrpc/remote_call.h"
#include "ovra_sdk/robot_state.h"
#include "remote/service_object.h"

namespace kest {
namespace jsonrpc_client {

class RobotStateImpl : public RemoteService
{
public:
    using RemoteService::RemoteService;
};

using RobotState1 = ServiceObject<common_interface::RobotState, RobotStateImpl>;

} // namespace jsonrpc_client
} // namespace kest
