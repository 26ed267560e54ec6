#pragma once

// Where another thread of this process stands, as the kernel sees it (Linux): for the steps that
// must wait until a thread is blocked on a lock, where nothing else shows it.

#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>

#include "support/wait.h"

namespace support {

/// The kernel's id of the calling thread.
inline pid_t threadId() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

/// Whether thread `tid` of this process is blocked in a futex wait: a mutex, a timed lock or a
/// condition variable.
inline bool inFutexWait(pid_t tid)
{
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
    long number = -1; // "running" when the thread is not in a system call
    in >> number;
    return in && number == SYS_futex;
}

/// Waits until thread `tid` is blocked in a futex wait (true) or `timeout` passes (false).
inline bool waitUntilInFutexWait(pid_t tid,
                                 std::chrono::milliseconds timeout = std::chrono::milliseconds(10000))
{
    return waitUntil([tid] { return inFutexWait(tid); }, timeout);
}

} // namespace support
