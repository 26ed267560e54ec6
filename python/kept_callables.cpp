#include "kept_callables.h"

#include <algorithm>
#include <unordered_map>

namespace kest {
namespace pyovra {

namespace {

// The collector's two visit functions (see kept_callables.h); null until learnt.
visitproc examining = nullptr;
visitproc reaching = nullptr;

/// What the probe saw in the collection that examined it.
struct ProbeVisits
{
    int count = 0;
    visitproc visits[2] = {};
    bool firstWithItself = false; // the subtraction visits with the object itself as its argument
} probeVisits;

int traverseProbe(PyObject *self, visitproc visit, void *arg)
{
    Py_VISIT(Py_TYPE(self));
    if (probeVisits.count == 0)
        probeVisits.firstWithItself = arg == self;
    if (probeVisits.count < 2)
        probeVisits.visits[probeVisits.count] = visit;
    ++probeVisits.count;
    return 0;
}

void deallocateProbe(PyObject *self)
{
    PyTypeObject *type = Py_TYPE(self);
    PyObject_GC_UnTrack(self);
    PyObject_GC_Del(self);
    Py_DECREF(type);
}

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

void learnCollectorVisits()
{
    static PyType_Slot slots[] = {{Py_tp_traverse, reinterpret_cast<void *>(&traverseProbe)},
                                  {Py_tp_dealloc, reinterpret_cast<void *>(&deallocateProbe)},
                                  {0, nullptr}};
    static PyType_Spec spec = {"pyovra_sdk._CollectorProbe", sizeof(PyObject), 0,
                               Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC, slots};
    const auto type = py::reinterpret_steal<py::object>(PyType_FromSpec(&spec));
    if (!type)
        throw py::error_already_set();
    const py::object collect = py::module_::import("gc").attr("collect");
    // A collection may start while the probe is made, and move it out of the youngest generation:
    // then another one is made.
    for (int attempt = 0; attempt < 3 && examining == nullptr; ++attempt) {
        probeVisits = ProbeVisits();
        const auto probe =
            py::reinterpret_steal<py::object>(PyType_GenericAlloc(reinterpret_cast<PyTypeObject *>(type.ptr()), 0));
        if (!probe)
            throw py::error_already_set();
        collect(0);
        if (probeVisits.count == 2 && probeVisits.firstWithItself && probeVisits.visits[0] != probeVisits.visits[1]) {
            examining = probeVisits.visits[0];
            reaching = probeVisits.visits[1];
        }
    }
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
    if (visit == examining && examining != nullptr)
        unreachableTo_ = PyThread_get_thread_ident(); // until the collector reaches it
    else if (visit == reaching && reaching != nullptr)
        unreachableTo_ = 0;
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

bool KeptCallables::mayCall() const
{
    // The object's deallocation is past its finalizer: a subclass's attributes are being cleared.
    if (client_ != nullptr && Py_REFCNT(client_) == 0)
        return false;
    const unsigned long thread = PyThread_get_thread_ident();
    if (finalizingOn_ != 0 && finalizingOn_ != thread)
        return false;
    return unreachableTo_ == 0 || unreachableTo_ == thread;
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
