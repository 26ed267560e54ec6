#include "free_memory.h"

#include <algorithm>
#include <malloc.h>

namespace fake {

void FreeMemory::giveBack()
{
    // Free chunks stay the allocator's after they are given back (their pages are returned): its
    // free bytes growing past what it held then is memory freed since.
    const std::size_t free = ::mallinfo2().fordblks;
    keptFree_ = std::min(keptFree_, free); // some of what was given back is in use again
    if (free - keptFree_ < kGathered)
        return;
    ::malloc_trim(0);
    keptFree_ = ::mallinfo2().fordblks;
}

} // namespace fake
