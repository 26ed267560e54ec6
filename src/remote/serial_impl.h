#pragma once

#include "jsonrpc/remote_call.h"
#include "ovra_sdk/serial.h"
#include "remote/service_object.h"

namespace kest {
namespace jsonrpc_client {

class SerialImpl : public RemoteService
{
public:
    using RemoteService::RemoteService;
};

using Serial1 = ServiceObject<common_interface::Serial, SerialImpl>;

} // namespace jsonrpc_client
} // namespace kest
