#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "ovra_sdk/handle.h"

namespace kest {
namespace jsonrpc_client {
class SyncMoveImpl;
} // namespace jsonrpc_client

namespace common_interface {

/// Synchronised motion of several robot tasks.
///
/// Every method is one remote call, made on the caller's thread; it blocks until the reply
/// arrives or the client's request time-out passes, and throws OvraException on failure.
/// Task sets go out as arrays of their names, in no promised order.
class OVRA_SDK_API SyncMove : public Handle<jsonrpc_client::SyncMoveImpl>
{
public:
    using Handle::Handle;

    int sync();
    /// Switches synchronised motion on for the tasks in `taskset` under the identifier `syncident`.
    int syncMoveOn(const std::string &syncident, const std::unordered_set<std::string> &taskset);
    bool syncMoveSegment(int id);
    int syncMoveOff(const std::string &syncident);
    int syncMoveUndo();
    /// Waits on the controller for the tasks in `taskset`; the call holds the link until the reply,
    /// so it fails with code -1 when the controller answers later than the request time-out.
    int waitSyncTasks(const std::string &syncident, const std::unordered_set<std::string> &taskset);
    bool isSyncMoveOn();
    int syncMoveSuspend();
    int syncMoveResume();
};

} // namespace common_interface
} // namespace kest
