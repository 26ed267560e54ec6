#pragma once

// The clients as Python types that take part in garbage collection. A client keeps Python
// callables in native handlers (log handlers, subscribers, script event handlers); a callable
// that refers to its own client makes a cycle through native code. Each client type therefore
// reports those callables to the garbage collector (tp_traverse) and lets it drop them
// (tp_clear), so such a cycle is collected like any other and the client ends.
//
// Native threads reach those callables behind the collector's back. Once it has found a client
// unreachable, what the callables refer to (a bound method's owner, a closure cell) may be
// cleared before the client is, and the collector lets other threads run whenever it releases the
// interpreter lock (a client's teardown does, to join its polling thread). So from the moment the
// collector finds a client unreachable (tp_finalize) only the collecting thread may call its
// callables, until that collection ends (a finalizer that disconnects the client still logs to
// them), and nobody may once its cycle is cleared or its Python object is being deallocated,
// before its native teardown logs anything. A callable's thread checks that after taking the
// interpreter lock, which the collector holds while it marks, clears and deallocates.

#include <pybind11/pybind11.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "callback.h"

namespace kest {
namespace pyovra {

/// The slots of the Python callables one client holds right now. A slot is registered when a
/// bound call hands it to the client and leaves when the client drops its native callable.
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

    /// tp_traverse: visits every callable held; the caller holds the interpreter lock.
    int traverse(visitproc visit, void *arg);
    /// tp_clear, and the start of tp_dealloc: drops every callable held; the slots stay, and
    /// calling them does nothing. The caller holds the interpreter lock.
    void clear();
    /// tp_finalize: the garbage collector found the client unreachable. Until that collection
    /// ends, only the collecting thread may call the callables. The caller holds the lock.
    void condemn();
    /// Whether the calling thread may call the callables now; the caller holds the lock.
    bool mayCall() const;

private:
    friend class CallableSlot;

    void add(CallableSlot &slot);
    void forget(CallableSlot *slot);

    std::mutex mutex_;
    std::vector<CallableSlot *> slots_;
    std::atomic<unsigned long> condemnedIn_{0}; // the collection that condemned the client, or 0
};

/// Follows the garbage collector's collections (gc.callbacks): which one runs, and on which
/// thread. Called once when the module is imported.
void watchCollections();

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

/// A client method that takes callables, bound so that the client's KeptCallables learns of them:
/// `.def("subscribe", keeping<&RtdeClient::subscribe>, release)`.
template <auto Method>
struct Keeping;

template <class C, class R, class... A, R (C::*Method)(A...)>
struct Keeping<Method>
{
    static R call(PyClient<C> &client, A... args)
    {
        (client.callables().keep(args), ...);
        C &native = client;
        return (native.*Method)(std::forward<A>(args)...);
    }
};

template <auto Method>
constexpr auto keeping = &Keeping<Method>::call;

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
        type->tp_finalize = [](PyObject *self) {
            if (auto *client = clientOf<Client>(self))
                client->callables().condemn();
        };
        type->tp_dealloc = [](PyObject *self) {
            // Untracked first: the teardown lets other threads run, and a collection must not
            // visit a client being destroyed.
            PyObject_GC_UnTrack(self);
            if (auto *client = clientOf<Client>(self))
                client->callables().clear();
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
