#include "kept_callables.h"

#include <algorithm>
#include <string>

namespace kest {
namespace pyovra {

namespace {

// Written by the collecting thread at the start and the end of each collection, read by any
// thread; all of them hold the interpreter lock.
std::atomic<unsigned long> collection{0}; // the number of the latest collection, from 1 on
std::atomic<bool> collecting{false};
std::atomic<unsigned long> collector{0}; // the thread of the latest collection

} // namespace

void watchCollections()
{
    const auto follow = [](const std::string &phase, const py::handle & /*info*/) {
        if (phase == "start") {
            collector.store(PyThread_get_thread_ident());
            collection.fetch_add(1);
            collecting.store(true);
        } else {
            collecting.store(false);
        }
    };
    py::module_::import("gc").attr("callbacks").attr("append")(py::cpp_function(follow));
}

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

void KeptCallables::condemn()
{
    // Outside a collection (a subclass's finalizer run by its deallocation) nothing is to be
    // guarded against: tp_dealloc follows at once.
    if (collecting.load())
        condemnedIn_.store(collection.load());
}

bool KeptCallables::mayCall() const
{
    // A client resurrected by a finalizer calls its callables again once the collection is over.
    const unsigned long condemned = condemnedIn_.load();
    return condemned == 0 || !collecting.load() || condemned != collection.load() ||
           PyThread_get_thread_ident() == collector.load();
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
