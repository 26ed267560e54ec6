#pragma once

#include "jsonrpc/remote_call.h"
#include "ovra_sdk/io_control.h"
#include "remote/service_object.h"

namespace kest {
namespace jsonrpc_client {

class IoControlImpl : public RemoteService
{
public:
    using RemoteService::RemoteService;
};

using IoControl1 = ServiceObject<common_interface::IoControl, IoControlImpl>;

} // namespace jsonrpc_client
} // namespace kest
