#pragma once

// The clients as Python types that take part in garbage collection. A client keeps Python
// callables in native handlers (log handlers, subscribers, script event handlers); a callable
// that refers to its own client makes a cycle through native code. Each client type therefore
// reports those callables to the garbage collector (tp_traverse) and lets it drop them
// (tp_clear), so such a cycle is collected like any other and the client ends.
//
// Native threads reach those callables behind the collector's back. Once it has found a client
// unreachable, what the callables refer to (a bound method's owner, a closure cell) may be
// finalized or cleared before the client is, in whatever order the collector runs the finalizers,
// and the collector lets other threads run whenever a finalizer or a teardown releases the
// interpreter lock. So from the moment the collector finds a client unreachable, only the
// collecting thread may call its callables (a finalizer that disconnects the client still logs to
// them); a client that a finalizer revives calls them again. The same holds while a finalizer of
// the client's own object runs, and nobody calls them once its deallocation has passed its
// finalizer (a subclass's attributes are being cleared) or its cycle is cleared. A callable's
// thread checks all this after taking the interpreter lock, which the collector holds while it
// marks, clears and deallocates.
//
// What the collector found is read off its traversal (see collector_visits.h). A client the
// collector keeps alive in gc.garbage rather than freeing it calls its callables again on every
// thread once the collection has put it there.

#include <pybind11/pybind11.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "callback.h"
#include "collector_visits.h"

namespace kest {
namespace pyovra {

/// The slots of the Python callables one client holds right now, and whether they may be called.
/// A slot is registered when a bound call hands it to the client and leaves when the client drops
/// its native callable. Everything but the slot list is guarded by the interpreter lock; the slot
/// lists of all clients share one lock, which a fork takes (a forked child never finds it held by
/// a thread it does not have).
class KeptCallables : public std::enable_shared_from_this<KeptCallables>
{
public:
    /// Registers the slot behind `handler` when it wraps a Python callable.
    template <class R, class... A>
    void keep(const std::function<R(A...)> &handler)
    {
        if (const auto *callback = handler.template target<Callback<R(A...)>>())
            add(*callback->slot());
    }
    /// Arguments that are no callables.
    template <class T>
    void keep(const T &)
    {
    }

    /// The client's Python object, learnt when it is handed callables; `callablesOf` finds this
    /// from it. A Python subclass's own finalizer is wrapped then, so that it runs as the client's
    /// (see finalizeGuarded). The caller holds the lock.
    void belongTo(PyObject *client, KeptCallables *(*callablesOf)(PyObject *));

    /// tp_traverse: visits every callable held and reads the collector's verdict off the visit;
    /// the caller holds the interpreter lock.
    int traverse(visitproc visit, void *arg);
    /// tp_clear, and the start of tp_dealloc: drops every callable held; the slots stay, and
    /// calling them does nothing. The caller holds the interpreter lock.
    void clear();
    /// The start of tp_dealloc, after clear: the Python object is going.
    void forgetClient() { client_ = nullptr; }
    /// Whether the calling thread may call the callables now; the caller holds the lock.
    bool mayCall();

private:
    friend class CallableSlot;
    friend void finalizeGuarded(PyObject *self);

    void add(CallableSlot &slot);
    void forget(CallableSlot *slot);
    /// Whether the collection that found the client unreachable has kept it in gc.garbage.
    bool keptAsGarbage();

    std::vector<CallableSlot *> slots_;
    PyObject *client_ = nullptr;      // borrowed: the object owns this
    unsigned long unreachableTo_ = 0; // the collecting thread, while a collection finds it unreachable
    Py_ssize_t garbageSeen_ = 0;      // the entries of gc.garbage that cannot be this client
    unsigned long finalizingOn_ = 0;  // the thread running a finalizer of the client's object
};

/// The finalizer of the client classes: nothing to finalize, but a subclass's __del__ may call the
/// base's.
void finalizeNothing(PyObject *self);
/// The finalizer a subclass's own one runs through: while it runs, only its thread may call the
/// callables (see KeptCallables::belongTo).
void finalizeGuarded(PyObject *self);

/// The native type behind a Python client class: the client and the callables it keeps.
template <class Client>
class PyClient : public Client
{
public:
    using Client::Client;

    KeptCallables &callables() { return *callables_; }

private:
    std::shared_ptr<KeptCallables> callables_ = std::make_shared<KeptCallables>();
};

/// The client behind a Python object of a client class; null when it holds none (not initialised).
template <class Client>
PyClient<Client> *clientOf(PyObject *self)
{
    auto *instance = reinterpret_cast<py::detail::instance *>(self);
    const auto *type = py::detail::get_type_info(typeid(PyClient<Client>));
    auto holder = instance->get_value_and_holder(type, false);
    if (!holder || !holder.holder_constructed())
        return nullptr;
    return holder.template value_ptr<PyClient<Client>>();
}

template <class Client>
KeptCallables *callablesOf(PyObject *self)
{
    auto *client = clientOf<Client>(self);
    return client != nullptr ? &client->callables() : nullptr;
}

/// A client method that takes callables, bound so that the client's KeptCallables learns of them:
/// `.def("subscribe", keeping<&RtdeClient::subscribe>, release)`.
template <auto Method>
struct Keeping;

template <class C, class R, class... A, R (C::*Method)(A...)>
struct Keeping<Method>
{
    static R call(PyClient<C> &client, A... args)
    {
        // Called without the interpreter lock (the call guard released it).
        withInterpreterLock([&client] {
            const auto *type = py::detail::get_type_info(typeid(PyClient<C>));
            client.callables().belongTo(py::detail::get_object_handle(&client, type).ptr(), &callablesOf<C>);
        });
        (client.callables().keep(args), ...);
        C &native = client;
        return (native.*Method)(std::forward<A>(args)...);
    }
};

template <auto Method>
constexpr auto keeping = &Keeping<Method>::call;

/// The custom type setup of a client class: garbage collection over the callables it keeps, and
/// no call of them once the client is going away.
template <class Client>
py::custom_type_setup collectable()
{
    return py::custom_type_setup([](PyHeapTypeObject *heapType) {
        auto *type = &heapType->ht_type;
        type->tp_flags |= Py_TPFLAGS_HAVE_GC;
        type->tp_traverse = [](PyObject *self, visitproc visit, void *arg) {
            Py_VISIT(Py_TYPE(self));
            auto *client = clientOf<Client>(self);
            return client != nullptr ? client->callables().traverse(visit, arg) : 0;
        };
        type->tp_clear = [](PyObject *self) {
            if (auto *client = clientOf<Client>(self))
                client->callables().clear();
            return 0;
        };
        type->tp_finalize = &finalizeNothing;
        // Subclasses inherit it: every client object is made behind a probe while the collector's
        // visits are not learnt (see collector_visits.h).
        type->tp_new = [](PyTypeObject *subtype, PyObject *args, PyObject *kwargs) -> PyObject * {
            if (!probeAheadOfClient())
                return nullptr;
            return py::detail::pybind11_object_new(subtype, args, kwargs);
        };
        type->tp_dealloc = [](PyObject *self) {
            // Untracked first: the teardown lets other threads run, and a collection must not
            // visit a client being destroyed.
            PyObject_GC_UnTrack(self);
            if (auto *client = clientOf<Client>(self)) {
                client->callables().clear();
                client->callables().forgetClient();
            }
            py::detail::pybind11_object_dealloc(self);
        };
    });
}

/// Deletes a client without holding the interpreter lock: its destructor joins a polling thread
/// that may be waiting for the lock to call a handler (while the interpreter finalizes too: that
/// thread then ends as soon as it can try).
template <class T>
struct DeleteWithoutLock
{
    void operator()(T *client) const
    {
        if (holdsInterpreterLock()) {
            const WithoutLock unlocked;
            delete client;
        } else {
            delete client;
        }
    }
};

/// A client made from Python.
template <class Client, class... A>
std::shared_ptr<PyClient<Client>> makeClient(A... args)
{
    return std::shared_ptr<PyClient<Client>>(new PyClient<Client>(args...), DeleteWithoutLock<PyClient<Client>>());
}

} // namespace pyovra
} // namespace kest
