#include "foundation/urgent_requests.h"

#include <algorithm>

namespace kest {

namespace {
// Trivially destructible: usable from any thread until the process ends.
thread_local UrgentRequests *innermost = nullptr;
} // namespace

UrgentRequests::UrgentRequests() : outer_(innermost) { innermost = this; }

UrgentRequests::~UrgentRequests()
{
    for (auto link = kept_.rbegin(); link != kept_.rend(); ++link)
        (*link)->unlock();
    innermost = outer_;
}

UrgentRequests *UrgentRequests::current() { return innermost; }

void UrgentRequests::keep(TimedRecursiveMutex &link)
{
    if (std::find(kept_.begin(), kept_.end(), &link) != kept_.end())
        return;
    kept_.reserve(kept_.size() + 1);
    link.lock(); // held by this thread already: taken again at once
    kept_.push_back(&link);
}

} // namespace kest
