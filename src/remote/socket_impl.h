#pragma once

#include "jsonrpc/remote_call.h"
#include "ovra_sdk/socket.h"
#include "remote/service_object.h"

namespace kest {
namespace jsonrpc_client {

class SocketImpl : public RemoteService
{
public:
    using RemoteService::RemoteService;
};

using Socket1 = ServiceObject<common_interface::Socket, SocketImpl>;

} // namespace jsonrpc_client
} // namespace kest
