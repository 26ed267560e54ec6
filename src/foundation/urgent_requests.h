#pragma once

// Requests that must not wait behind other threads' requests: the legacy stops of the arm.
//
//     const UrgentRequests urgent;      // this thread's requests from here to the end of the scope
//     motion->stopJoint(acc);
//
// While the scope lives, each JSON-RPC request of the calling thread waits for its link ahead of
// every other thread's request, for as long as the request in flight may still take (its answer or
// its time-out), instead of failing as busy. Once the thread has a link it keeps it until the
// scope ends, so no other thread's request comes between two of its requests.

#include <vector>

#include "foundation/timed_recursive_mutex.h"

namespace kest {

class UrgentRequests
{
public:
    UrgentRequests();
    /// Releases the links kept.
    ~UrgentRequests();
    UrgentRequests(const UrgentRequests &) = delete;
    UrgentRequests &operator=(const UrgentRequests &) = delete;

    /// The innermost scope of the calling thread, or null when its requests are not urgent.
    static UrgentRequests *current();

    /// Keeps `link`, which the calling thread holds, locked until the scope ends.
    void keep(TimedRecursiveMutex &link);

private:
    UrgentRequests *outer_;
    std::vector<TimedRecursiveMutex *> kept_;
};

} // namespace kest
