/*
 * Forwards each SyncMove call to impl() with its arguments and returns its result unchanged,
 * keeping no synchronisation state of its own.
 */
#include "ovra_sdk/sync_move.h"

#include "remote/sync_move_impl.h"

namespace kest {
namespace common_interface {

int SyncMove::sync() { return impl().sync(); }
// taskset is an unordered_set, so duplicate task names are already merged before impl() sees them.
int SyncMove::syncMoveOn(const std::string &syncident, const std::unordered_set<std::string> &taskset) { return impl().syncMoveOn(syncident, taskset); }
bool SyncMove::syncMoveSegment(int id) { return impl().syncMoveSegment(id); }
int SyncMove::syncMoveOff(const std::string &syncident) { return impl().syncMoveOff(syncident); }
int SyncMove::syncMoveUndo() { return impl().syncMoveUndo(); }
int SyncMove::waitSyncTasks(const std::string &syncident, const std::unordered_set<std::string> &taskset) { return impl().waitSyncTasks(syncident, taskset); }
bool SyncMove::isSyncMoveOn() { return impl().isSyncMoveOn(); }
int SyncMove::syncMoveSuspend() { return impl().syncMoveSuspend(); }
int SyncMove::syncMoveResume() { return impl().syncMoveResume(); }

} // namespace common_interface
} // namespace kest
