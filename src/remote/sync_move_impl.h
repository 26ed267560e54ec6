#pragma once

#include "jsonrpc/remote_call.h"
#include "ovra_sdk/sync_move.h"
#include "remote/service_object.h"

namespace kest {
namespace jsonrpc_client {

class SyncMoveImpl : public RemoteService
{
public:
    using RemoteService::RemoteService;
};

using SyncMove1 = ServiceObject<common_interface::SyncMove, SyncMoveImpl>;

} // namespace jsonrpc_client
} // namespace kest
