#pragma once

#include "jsonrpc/remote_call.h"
#include "ovra_sdk/runtime_machine.h"
#include "remote/service_object.h"

namespace kest {
namespace jsonrpc_client {

class RuntimeMachineImpl : public RemoteService
{
public:
    using RemoteService::RemoteService;
};

using RuntimeMachine1 = ServiceObject<common_interface::RuntimeMachine, RuntimeMachineImpl>;

} // namespace jsonrpc_client
} // namespace kest
