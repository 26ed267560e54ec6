// SyncMove: synchronised motion.

#include "bindings.h"

#include "ovra_sdk/sync_move.h"

namespace kest {
namespace pyovra {

using common_interface::SyncMove;

// Registers SyncMove on m, shared with C++ through std::shared_ptr and with no constructor.
void bindSyncMove(py::module_ &m)
{
    // Calls run with release, so waitSyncTasks blocks only its own Python thread.
    py::class_<SyncMove, std::shared_ptr<SyncMove>>(m, "SyncMove")
        .def("sync", &SyncMove::sync, release)
        .def("syncMoveOn", &SyncMove::syncMoveOn, release)
        .def("syncMoveSegment", &SyncMove::syncMoveSegment, release)
        .def("syncMoveOff", &SyncMove::syncMoveOff, release)
        .def("syncMoveUndo", &SyncMove::syncMoveUndo, release)
        .def("waitSyncTasks", &SyncMove::waitSyncTasks, release)
        .def("isSyncMoveOn", &SyncMove::isSyncMoveOn, release)
        .def("syncMoveSuspend", &SyncMove::syncMoveSuspend, release)
        .def("syncMoveResume", &SyncMove::syncMoveResume, release);
}

} // namespace pyovra
} // namespace kest
