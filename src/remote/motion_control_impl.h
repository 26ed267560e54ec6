#pragma once

#include "jsonrpc/remote_call.h"
#include "ovra_sdk/motion_control.h"
#include "remote/service_object.h"

namespace kest {
namespace jsonrpc_client {

class MotionControlImpl : public RemoteService
{
public:
    using RemoteService::RemoteService;
};

using MotionControl1 = ServiceObject<common_interface::MotionControl, MotionControlImpl>;

} // namespace jsonrpc_client
} // namespace kest
