#pragma once

#include "jsonrpc/remote_call.h"
#include "ovra_sdk/force_control.h"
#include "remote/service_object.h"

namespace kest {
namespace jsonrpc_client {

class ForceControlImpl : public RemoteService
{
public:
    using RemoteService::RemoteService;
};

using ForceControl1 = ServiceObject<common_interface::ForceControl, ForceControlImpl>;

} // namespace jsonrpc_client
} // namespace kest
