#pragma once

// Python callables held by native code: the clients call them on their polling threads (and on
// the caller's thread), and keep, copy and drop them on any thread.

#include <pybind11/pybind11.h>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

namespace kest {
namespace ovra_sdk {
class InputParser;
class OutputBuilder;
class ScriptWriter;
} // namespace ovra_sdk

namespace pyovra {

namespace py = pybind11;

/// Installs the exit hook; called once when the module is imported. From the hook on, native
/// threads no longer enter Python: a thread that takes the interpreter lock once the interpreter
/// is finalizing is ended on the spot (unwinding through native frames), so the hook also waits
/// (a few seconds at most) for the threads already calling Python to leave.
void watchInterpreterExit();

/// Marks a native thread as entering Python for its lifetime; `allowed` is false once the
/// interpreter has begun to exit, and the thread must then not take the interpreter lock.
class PythonEntry
{
public:
    PythonEntry();
    ~PythonEntry();
    PythonEntry(const PythonEntry &) = delete;
    PythonEntry &operator=(const PythonEntry &) = delete;

    bool allowed() const { return allowed_; }

private:
    bool allowed_;
};

/// One strong reference to a Python object, owned by native code. Copies share the reference, so
/// copying needs no interpreter lock. The last copy drops it at once when its thread holds the
/// lock; otherwise the drop is handed to the interpreter as a pending call, so a native thread
/// never blocks on the lock (possibly while holding a lock of its own) just to let go of a
/// callable. Once the interpreter is gone the reference is left alone.
class PyRef
{
public:
    PyRef() = default;
    /// Takes a new reference; the caller holds the interpreter lock.
    explicit PyRef(const py::handle &object);

    py::handle get() const { return py::handle(ref_.get()); }

private:
    static void drop(PyObject *object);

    std::shared_ptr<PyObject> ref_;
};

/// Python values of the arguments native code hands to a callable. Texts from a peer are not
/// trusted to be UTF-8: bad bytes become U+FFFD instead of failing the call.
py::object toPython(int value);
py::object toPython(bool value);
py::object toPython(const char *text);
py::object toPython(const std::string &text);
/// The record reader or writer of a subscriber or publisher: a Python object sharing the native
/// one, so what it pops or pushes is the record being dispatched or built. It fails (OvraException)
/// once the callable has returned. Defined with the bound classes.
py::object toPython(ovra_sdk::InputParser &parser);
py::object toPython(ovra_sdk::OutputBuilder &builder);
/// The writer of a script body: shares the native writer while the send runs, fails after.
py::object toPython(ovra_sdk::ScriptWriter &writer);

/// What a raising callable does to the native operation that called it.
enum class OnError
{
    /// The exception is reported as unraisable; the native caller goes on with a default result.
    Report,
    /// Reported as unraisable too, then CallbackAborted is thrown through the native caller, which
    /// then sends nothing (a publish, a script send): a half-built record or script never leaves.
    ReportAndAbort,
};

/// Thrown through the native caller by a callable of mode ReportAndAbort that failed.
class CallbackAborted : public std::exception
{
public:
    const char *what() const noexcept override { return "Python callback raised"; }
};

/// The result a native signature expects from a Python result. A callable returning None gives
/// the default; so does a result of another type, which a callback result is never used for.
template <class R>
R fromPython(const py::object &result)
{
    if constexpr (std::is_void_v<R>) {
        (void)result;
    } else {
        if (PyLong_Check(result.ptr()))
            return result.cast<R>();
        return R();
    }
}

/// How each native callback signature treats a raising callable: Report, except for the callables
/// that build something to be sent (specialised where those signatures are bound).
template <class Signature>
struct OnErrorOf
{
    static constexpr OnError value = OnError::Report;
};

template <class Signature, OnError Mode = OnErrorOf<Signature>::value>
class Callback;

/// A Python callable behind a native callable of signature R(Args...), stored in the std::function
/// handlers of the clients. Calling it takes the interpreter lock, converts the arguments with
/// toPython, calls, and converts the result back. An exception of the callable (or of a
/// conversion) never reaches native code: it is reported through sys.unraisablehook.
template <class R, class... Args, OnError Mode>
class Callback<R(Args...), Mode>
{
public:
    Callback() = default;
    explicit Callback(const py::handle &callable) : callable_(callable) {}

    R operator()(Args... args) const
    {
        const PythonEntry entry;
        if (!entry.allowed())
            return failed();
        py::gil_scoped_acquire gil;
        try {
            py::object result = callable_.get()(toPython(args)...);
            return fromPython<R>(result);
        } catch (py::error_already_set &e) {
            e.discard_as_unraisable(py::reinterpret_borrow<py::object>(callable_.get()));
        } catch (const std::exception &e) {
            PyErr_SetString(PyExc_RuntimeError, e.what());
            PyErr_WriteUnraisable(callable_.get().ptr());
        }
        return failed();
    }

private:
    static R failed()
    {
        if constexpr (Mode == OnError::ReportAndAbort)
            throw CallbackAborted();
        return R();
    }

    PyRef callable_;
};

/// Deletes a client without holding the interpreter lock: its destructor joins a polling thread
/// that may be waiting for the lock to call a handler.
template <class T>
struct DeleteWithoutLock
{
    void operator()(T *client) const
    {
        if (Py_IsInitialized() && PyGILState_Check()) {
            py::gil_scoped_release unlocked;
            delete client;
        } else {
            delete client;
        }
    }
};

template <class T, class... A>
std::shared_ptr<T> makeClient(A... args)
{
    return std::shared_ptr<T>(new T(args...), DeleteWithoutLock<T>());
}

} // namespace pyovra
} // namespace kest

namespace pybind11 {
namespace detail {

/// Every native callable parameter (log handlers, subscribers, script bodies, ...) takes a Python
/// callable through Callback, in place of pybind11's own std::function conversion (which is never
/// included in this module): the reference is dropped without blocking and exceptions are reported
/// instead of crossing into native threads. None gives an empty function, as pybind11 does.
template <class R, class... Args>
struct type_caster<std::function<R(Args...)>>
{
    using Native = std::function<R(Args...)>;
    PYBIND11_TYPE_CASTER(Native, const_name("Callable"));

    bool load(handle source, bool)
    {
        if (source.is_none()) {
            value = nullptr;
            return true;
        }
        if (!PyCallable_Check(source.ptr()))
            return false;
        value = kest::pyovra::Callback<R(Args...)>(source);
        return true;
    }

    // No bound method returns a native callable.
    static handle cast(const Native &, return_value_policy, handle) { return none().release(); }
};

} // namespace detail
} // namespace pybind11
