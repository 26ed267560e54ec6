#pragma once

#include "jsonrpc/remote_call.h"
#include "ovra_sdk/trace.h"
#include "remote/service_object.h"

namespace kest {
namespace jsonrpc_client {

class TraceImpl : public RemoteService
{
public:
    using RemoteService::RemoteService;
};

using Trace1 = ServiceObject<common_interface::Trace, TraceImpl>;

} // namespace jsonrpc_client
} // namespace kest
