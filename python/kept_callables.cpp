#include "kept_callables.h"

#include <pthread.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace kest {
namespace pyovra {

namespace {

/// The lock of every client's slot list. Held across a fork: a polling thread may be adding or
/// dropping a slot as another thread forks, and the child must not inherit the lock held.
std::mutex &slotsMutex = *new std::mutex;

void lockSlots() noexcept { slotsMutex.lock(); }
void unlockSlots() noexcept { slotsMutex.unlock(); }

// Installed when the module is loaded.
[[maybe_unused]] const bool slotsGuardedAcrossForks = ::pthread_atfork(lockSlots, unlockSlots, unlockSlots) == 0;

/// The finalizers that guardFinalizer wrapped, by the type it found them on, and how to find the
/// callables of that type's objects. Guarded by the interpreter lock.
struct Guarded
{
    destructor finalize;
    KeptCallables *(*callablesOf)(PyObject *);
};
std::unordered_map<PyTypeObject *, Guarded> &guardedTypes = *new std::unordered_map<PyTypeObject *, Guarded>;

/// The wrapped finalizer of `type`, which has the guarded one or inherited it.
const Guarded *guardedOf(PyTypeObject *type)
{
    PyObject *mro = type->tp_mro;
    for (Py_ssize_t i = 0; mro != nullptr && i < PyTuple_GET_SIZE(mro); ++i) {
        const auto found = guardedTypes.find(reinterpret_cast<PyTypeObject *>(PyTuple_GET_ITEM(mro, i)));
        if (found != guardedTypes.end())
            return &found->second;
    }
    return nullptr;
}

/// A Python subclass of a client class that defines __del__ gets it through this: its callables
/// are the finalizing thread's only while __del__ runs (its deallocation, or a collection, may be
/// under way). Without it, a __del__ that lets the interpreter lock go would let the polling
/// threads call handlers of an object being torn down.
void guardFinalizer(PyObject *client, KeptCallables *(*callablesOf)(PyObject *))
{
    PyTypeObject *type = Py_TYPE(client);
    if (type->tp_finalize == nullptr || type->tp_finalize == &finalizeGuarded || type->tp_finalize == &finalizeNothing)
        return;
    guardedTypes[type] = Guarded{type->tp_finalize, callablesOf};
    type->tp_finalize = &finalizeGuarded;
}

} // namespace

void finalizeNothing(PyObject *) {}

void finalizeGuarded(PyObject *self)
{
    const Guarded *guarded = guardedOf(Py_TYPE(self));
    if (guarded == nullptr)
        return;
    KeptCallables *callables = guarded->callablesOf(self);
    if (callables == nullptr) {
        guarded->finalize(self);
        return;
    }
    const unsigned long outer = callables->finalizingOn_;
    callables->finalizingOn_ = PyThread_get_thread_ident();
    guarded->finalize(self);
    callables->finalizingOn_ = outer;
}

void KeptCallables::belongTo(PyObject *client, KeptCallables *(*callablesOf)(PyObject *))
{
    if (client == nullptr)
        return;
    client_ = client;
    guardFinalizer(client, callablesOf);
}

int KeptCallables::traverse(visitproc visit, void *arg)
{
    switch (collectorVisit(visit)) {
    case CollectorVisit::Examining:
        unreachableTo_ = PyThread_get_thread_ident(); // until the collector reaches it
        garbageSeen_ = PyList_GET_SIZE(collectorGarbage());
        break;
    case CollectorVisit::Reaching:
        unreachableTo_ = 0;
        break;
    case CollectorVisit::Other:
        break;
    }
    std::lock_guard<std::mutex> lock(slotsMutex);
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
        std::lock_guard<std::mutex> lock(slotsMutex);
        for (CallableSlot *slot : slots_) {
            if (slot->callable_ != nullptr)
                dropped.push_back(slot->callable_);
            slot->callable_ = nullptr;
        }
    }
    for (PyObject *callable : dropped)
        Py_DECREF(callable);
}

bool KeptCallables::mayCall()
{
    // The object's deallocation is past its finalizer: a subclass's attributes are being cleared.
    if (client_ != nullptr && Py_REFCNT(client_) == 0)
        return false;
    const unsigned long thread = PyThread_get_thread_ident();
    if (finalizingOn_ != 0 && finalizingOn_ != thread)
        return false;
    if (unreachableTo_ != 0 && unreachableTo_ != thread && keptAsGarbage())
        unreachableTo_ = 0;
    return unreachableTo_ == 0 || unreachableTo_ == thread;
}

bool KeptCallables::keptAsGarbage()
{
    // The collector appends to gc.garbage once every finalizer of the collection has run, and then
    // clears nothing of what it keeps there. Only what came since the verdict is looked at.
    PyObject *garbage = collectorGarbage();
    if (client_ == nullptr)
        return false;
    const Py_ssize_t size = PyList_GET_SIZE(garbage);
    if (garbageSeen_ > size)
        garbageSeen_ = 0; // the program took some out: look at all that is left
    for (Py_ssize_t i = garbageSeen_; i < size; ++i) {
        if (PyList_GET_ITEM(garbage, i) == client_)
            return true;
    }
    garbageSeen_ = size;
    return false;
}

void KeptCallables::add(CallableSlot &slot)
{
    std::lock_guard<std::mutex> lock(slotsMutex);
    if (slot.owner_)
        return;
    slot.owner_ = shared_from_this();
    slots_.push_back(&slot);
}

void KeptCallables::forget(CallableSlot *slot)
{
    std::lock_guard<std::mutex> lock(slotsMutex);
    slots_.erase(std::remove(slots_.begin(), slots_.end(), slot), slots_.end());
}

} // namespace pyovra
} // namespace kest
