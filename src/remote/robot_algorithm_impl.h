#pragma once

#include "jsonrpc/remote_call.h"
#include "ovra_sdk/robot_algorithm.h"
#include "remote/service_object.h"

namespace kest {
namespace jsonrpc_client {

class RobotAlgorithmImpl : public RemoteService
{
public:
    using RemoteService::RemoteService;
};

using RobotAlgorithm1 = ServiceObject<common_interface::RobotAlgorithm, RobotAlgorithmImpl>;

} // namespace jsonrpc_client
} // namespace kest
