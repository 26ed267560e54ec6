#pragma once

#include "jsonrpc/remote_call.h"
#include "ovra_sdk/system_info.h"
#include "remote/service_object.h"

namespace kest {
namespace jsonrpc_client {

class SystemInfoImpl : public RemoteService
{
public:
    using RemoteService::RemoteService;
    int getInterfaceVersionCode() { return call<int>("getInterfaceVersionCode"); }
};

using SystemInfo1 = ServiceObject<common_interface::SystemInfo, SystemInfoImpl>;

} // namespace jsonrpc_client
} // namespace kest
