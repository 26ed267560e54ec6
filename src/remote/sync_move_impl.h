#pragma once

#include "jsonrpc/remote_call.h"
#include "ovra_sdk/sync_move.h"
#include "remote/service_object.h"

namespace kest {
namespace jsonrpc_client {

// A task set goes out as an array of its names in the set's iteration order (an empty set as
// []), by the JSON library's conversion of unordered containers.
class SyncMoveImpl : public RemoteService
{
public:
    using RemoteService::RemoteService;
    using TaskSet = std::unordered_set<std::string>;

    int sync() { return call<int>("sync"); }
    int syncMoveOn(const std::string &syncident, const TaskSet &taskset) { return call<int>("syncMoveOn", {{"syncident", syncident}, {"taskset", taskset}}); }
    bool syncMoveSegment(int id) { return call<bool>("syncMoveSegment", {{"id", id}}); }
    int syncMoveOff(const std::string &syncident) { return call<int>("syncMoveOff", {{"syncident", syncident}}); }
    int syncMoveUndo() { return call<int>("syncMoveUndo"); }
    int waitSyncTasks(const std::string &syncident, const TaskSet &taskset) { return call<int>("waitSyncTasks", {{"syncident", syncident}, {"taskset", taskset}}); }
    bool isSyncMoveOn() { return call<bool>("isSyncMoveOn"); }
    int syncMoveSuspend() { return call<int>("syncMoveSuspend"); }
    int syncMoveResume() { return call<int>("syncMoveResume"); }
};

using SyncMove1 = ServiceObject<common_interface::SyncMove, SyncMoveImpl>;

} // namespace jsonrpc_client
} // namespace kest
