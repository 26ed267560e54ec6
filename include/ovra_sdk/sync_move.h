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

    /// Sends the controller's sync command for this robot.
    int sync();
    /// Switches synchronised motion on for the tasks in `taskset` under the identifier `syncident`.
    int syncMoveOn(const std::string &syncident, const std::unordered_set<std::string> &taskset);
    /// The controller's answer for segment `id` of the synchronised motion.
    bool syncMoveSegment(int id);
    /// Switches synchronised motion `syncident` off.
    int syncMoveOff(const std::string &syncident);
    /// Undoes the synchronised motion.
    int syncMoveUndo();
    /// Waits on the controller for the tasks in `taskset`; the call holds the link until the reply,
    /// so it fails with code -1 when the controller answers later than the request time-out.
    int waitSyncTasks(const std::string &syncident, const std::unordered_set<std::string> &taskset);
    /// Whether synchronised motion is on.
    bool isSyncMoveOn();
    /// Suspends synchronised motion.
    int syncMoveSuspend();
    /// Resumes synchronised motion.
    int syncMoveResume();
};

} // namespace common_interface
} // namespace kest
