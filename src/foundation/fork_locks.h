#pragma once

// The library-wide mutexes. Each guards a short step (a seam, the request-id generator, a list of
// the legacy layer) and none is taken while another of them is held. None is held across a write, a
// read or a wait that can block (a seam or the output sink is copied out and used after the lock
// is let go; the default log handler's writes never wait, and the rest of a record 100 ms at
// most), since a fork waits for each of them. A process that forks while
// another thread holds one would find it held for good in the child: the legacy layer's fork
// handlers (legacy/capi/context_table.cpp) lock them all before fork() and unlock them after, in the
// parent and in the child. A new library-wide mutex belongs here.

#include <mutex>

namespace kest {
namespace fork_locks {

extern std::mutex rtdeSeams;             ///< the real-time transports' seams
extern std::mutex requestIds;            ///< the JSON-RPC request-id generator
extern std::mutex rpcSocketPath;         ///< the JSON-RPC local socket path
extern std::mutex scriptSocketPath;      ///< the script service's local socket path
extern std::mutex legacyOutput;          ///< which legacy output sink is installed
extern std::mutex legacyTime;            ///< the legacy time seam
extern std::mutex legacyHandlerThreads;  ///< the threads running a legacy topic handler
extern std::mutex legacyLoginCredential; ///< the login credential of the flat functions
extern std::mutex defaultLog;            ///< the default log handler's records, one at a time

/// Locks every one, in a fixed order.
void lockAll();
/// Unlocks every one; the thread that called lockAll() (in a forked child: its copy).
void unlockAll();

} // namespace fork_locks
} // namespace kest
