#pragma once

#include "jsonrpc/remote_call.h"
#include "ovra_sdk/math_service.h"
#include "remote/service_object.h"

namespace kest {
namespace jsonrpc_client {

class MathImpl : public RemoteService
{
public:
    using RemoteService::RemoteService;
};

using Math1 = ServiceObject<common_interface::Math, MathImpl>;

} // namespace jsonrpc_client
} // namespace kest
