#pragma once

#include "jsonrpc/remote_call.h"
#include "ovra_sdk/robot_manage.h"
#include "remote/service_object.h"

namespace kest {
namespace jsonrpc_client {

class RobotManageImpl : public RemoteService
{
public:
    using RemoteService::RemoteService;
};

using RobotManage1 = ServiceObject<common_interface::RobotManage, RobotManageImpl>;

} // namespace jsonrpc_client
} // namespace kest
