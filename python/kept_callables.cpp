#include "kept_callables.h"

#include <algorithm>

namespace kest {
namespace pyovra {

int KeptCallables::traverse(visitproc visit, void *arg)
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (const CallableSlot *slot : slots_)
        Py_VISIT(slot->callable_);
    return 0;
}

void KeptCallables::clear()
{
    // Taken out under the lock, dropped after it: dropping may run any code, even code that
    // destroys a slot of this client.
    std::vector<PyObject *> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (CallableSlot *slot : slots_) {
            if (slot->callable_ != nullptr)
                dropped.push_back(slot->callable_);
            slot->callable_ = nullptr;
        }
    }
    for (PyObject *callable : dropped)
        Py_DECREF(callable);
}

void KeptCallables::add(CallableSlot &slot)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (slot.owner_)
        return;
    slot.owner_ = shared_from_this();
    slots_.push_back(&slot);
}

void KeptCallables::forget(CallableSlot *slot)
{
    std::lock_guard<std::mutex> lock(mutex_);
    slots_.erase(std::remove(slots_.begin(), slots_.end(), slot), slots_.end());
}

} // namespace pyovra
} // namespace kest
