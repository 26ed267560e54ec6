#pragma once

// Memory that clients made the program take goes back to the system once they leave: the
// allocator keeps what is freed for reuse, and a burst of clients (answers waiting for readers
// that never read, unfinished requests) would otherwise stay with the process for good.

#include <cstddef>

namespace fake {

class FreeMemory
{
public:
    /// Free memory the allocator may gather before it is given back.
    static constexpr std::size_t kGathered = 8u << 20;

    /// Gives back what the allocator keeps free, once kGathered more has been freed than when it
    /// last did (or than it has kept since). Cheap enough to call every second.
    void giveBack();

private:
    std::size_t keptFree_ = 0; // free bytes the allocator held, already given back
};

} // namespace fake
