#pragma once

#include "jsonrpc/remote_call.h"
#include "ovra_sdk/register_control.h"
#include "remote/service_object.h"

namespace kest {
namespace jsonrpc_client {

class RegisterControlImpl : public RemoteService
{
public:
    using RemoteService::RemoteService;
};

using RegisterControl1 = ServiceObject<common_interface::RegisterControl, RegisterControlImpl>;

} // namespace jsonrpc_client
} // namespace kest
