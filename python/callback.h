#pragma once

// Python callables held by native code: the clients call them on their polling threads (and on
// the caller's thread), and keep, copy and drop them on any thread.

#include <pybind11/pybind11.h>

#include <cxxabi.h>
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
/// (a few seconds at most) for the threads already calling Python to leave. The exiting thread
/// itself goes on calling Python (the exit functions registered before the import run after the
/// hook, and what they log out or disconnect logs to its handlers) until the interpreter
/// finalizes.
void watchInterpreterExit();

/// Marks a native thread as entering Python for its lifetime (the exit hook waits for it); `allowed`
/// is false once the interpreter has begun to exit (for the exiting thread: once it finalizes),
/// and the thread must then not take the interpreter lock.
class PythonEntry
{
public:
    PythonEntry();
    ~PythonEntry();
    PythonEntry(const PythonEntry &) = delete;
    PythonEntry &operator=(const PythonEntry &) = delete;

    bool allowed() const { return allowed_; }

private:
    bool wasCounted_; // an outer entry of this thread counts it already
    bool allowed_;
};

/// Runs `f` with the interpreter lock on a thread that does not hold it (a bound call running
/// without it), unless the interpreter is exiting. True when `f` ran.
template <class F>
bool withInterpreterLock(F &&f)
{
    const PythonEntry entry;
    if (!entry.allowed())
        return false;
    struct Lock
    {
        PyGILState_STATE state = PyGILState_Ensure();
        ~Lock() { PyGILState_Release(state); }
    } lock;
    f();
    return true;
}

/// Whether this thread holds the interpreter lock of a live interpreter, or of the one it is
/// finalizing.
bool holdsInterpreterLock();

/// Never returns: for a thread that must get back into Python once the interpreter is exiting.
/// It may not take the interpreter lock (that would end it with an unwinding that native frames
/// cannot pass), so it waits for the process to end around it.
[[noreturn]] void parkUntilExit();

/// Runs a scope without the interpreter lock and takes it back at the end; a thread that comes
/// back once the interpreter is exiting parks instead (see parkUntilExit), except the thread that
/// finalizes it. A handler's thread inside the scope counts as out of Python: the exit hook does
/// not wait for it.
class WithoutLock
{
public:
    WithoutLock();
    ~WithoutLock();
    WithoutLock(const WithoutLock &) = delete;
    WithoutLock &operator=(const WithoutLock &) = delete;

private:
    PyThreadState *thread_;
    bool wasCounted_; // the thread was in a PythonEntry's Python code
};

/// Drops one reference to a Python object from any thread: at once when the thread holds the
/// interpreter lock; otherwise as a pending call of the interpreter, so a native thread never
/// blocks on the lock (possibly while holding a lock of its own) just to let go of a callable.
/// Once the interpreter is gone the reference is left alone.
void dropReference(PyObject *object);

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

/// What an exception raised by a callable does.
enum class OnError
{
    /// The native operation goes on with a default result. The exception is reported through
    /// sys.unraisablehook, except KeyboardInterrupt and SystemExit on the thread of a bound call:
    /// they are raised by that call when it returns (see blocking_call.h).
    Report,
    /// The callable builds what a bound call is about to send: any exception ends the native
    /// operation (CallbackAborted passes through it, so nothing is sent) and is raised by the
    /// bound call.
    Propagate,
};

/// Thrown through native code by a callable of mode Propagate that raised (its exception is kept
/// for the bound call), or that could not be called because the interpreter is exiting.
class CallbackAborted : public std::exception
{
public:
    const char *what() const noexcept override { return "Python callable not called: the interpreter is exiting"; }
};

/// How each native callable signature treats an exception of its Python callable.
template <class Signature>
struct OnErrorOf
{
    static constexpr OnError value = OnError::Report;
};

/// RtdeClient.publish: a publisher that raises sends nothing, and its exception reaches the caller.
template <>
struct OnErrorOf<void(ovra_sdk::OutputBuilder &)>
{
    static constexpr OnError value = OnError::Propagate;
};

/// ScriptClient.send: a body that raises (or returns no int) sends nothing, and its exception
/// reaches the caller.
template <>
struct OnErrorOf<int(ovra_sdk::ScriptWriter &)>
{
    static constexpr OnError value = OnError::Propagate;
};

class KeptCallables;

/// The Python callable behind one native callable. Native copies share the slot. The reference
/// is guarded by the interpreter lock: the garbage collector may clear it (see KeptCallables),
/// after which calls do nothing. A slot handed to a client is registered with the client's
/// KeptCallables for as long as the client holds it.
class CallableSlot
{
public:
    /// The caller holds the interpreter lock.
    explicit CallableSlot(const py::handle &callable);
    ~CallableSlot();
    CallableSlot(const CallableSlot &) = delete;
    CallableSlot &operator=(const CallableSlot &) = delete;

    /// The callable, null once cleared or while its client may not call it (see KeptCallables);
    /// the caller holds the interpreter lock.
    PyObject *callable() const;

private:
    friend class KeptCallables;

    PyObject *callable_;
    // Set by KeptCallables::keep, under its lock, before the slot reaches the client's handlers.
    std::shared_ptr<KeptCallables> owner_;
};

/// One call of a slot's callable from native code, on any thread: takes the interpreter lock for
/// its lifetime and applies the slot's OnError mode to whatever the callable raises. A thread that
/// the exiting interpreter ends inside the call unwinds through here without touching Python.
class PythonCall
{
public:
    PythonCall(const CallableSlot &slot, OnError mode);
    ~PythonCall();
    PythonCall(const PythonCall &) = delete;
    PythonCall &operator=(const PythonCall &) = delete;

    /// Calls the callable with the arguments `make` returns (a py::tuple). True when it returned.
    template <class MakeArguments>
    bool call(MakeArguments make)
    {
        if (callable_ == nullptr)
            return false;
        try {
            arguments_ = make().release().ptr();
        } catch (const abi::__forced_unwind &) {
            abandoned_ = true; // ended by the exiting interpreter: this thread holds no lock now
            throw;
        } catch (py::error_already_set &e) {
            e.restore();
            return failed();
        } catch (const std::exception &e) {
            PyErr_SetString(PyExc_RuntimeError, e.what());
            return failed();
        }
        return run();
    }

    /// The result of a successful call as an int; false (TypeError or OverflowError handled like
    /// the callable's own exception) when it is none.
    bool resultAsInt(int &value);

private:
    bool run();
    bool failed();

    OnError mode_;
    PyGILState_STATE gil_;
    PyObject *callable_ = nullptr;
    PyObject *arguments_ = nullptr;
    PyObject *result_ = nullptr;
    bool abandoned_ = false;
};

template <class Signature, OnError Mode = OnErrorOf<Signature>::value>
class Callback;

/// A Python callable behind a native callable of signature R(Args...), stored in the
/// std::function handlers of the clients. Calling it takes the interpreter lock, converts the
/// arguments with toPython, calls, and converts the result back (an int must be an int). An
/// exception of the callable never crosses native code as a Python error: see OnError.
template <class R, class... Args, OnError Mode>
class Callback<R(Args...), Mode>
{
    static_assert(std::is_void_v<R> || std::is_same_v<R, int>, "callables return nothing or an int");

public:
    explicit Callback(std::shared_ptr<CallableSlot> slot) : slot_(std::move(slot)) {}

    const std::shared_ptr<CallableSlot> &slot() const { return slot_; }

    R operator()(Args... args) const
    {
        const PythonEntry entry;
        if (entry.allowed()) {
            PythonCall call(*slot_, Mode);
            if (call.call([&] { return py::make_tuple(toPython(args)...); })) {
                if constexpr (std::is_void_v<R>) {
                    return;
                } else {
                    int value = 0;
                    if (call.resultAsInt(value))
                        return value;
                }
            }
        }
        return failed(); // the call has released the interpreter lock
    }

private:
    static R failed()
    {
        if constexpr (Mode == OnError::Propagate)
            throw CallbackAborted();
        return R();
    }

    std::shared_ptr<CallableSlot> slot_;
};

} // namespace pyovra
} // namespace kest

namespace pybind11 {
namespace detail {

/// Every native callable parameter (log handlers, subscribers, script bodies, ...) takes a Python
/// callable through Callback, in place of pybind11's own std::function conversion (which is never
/// included in this module): the reference is dropped without blocking and exceptions are handled
/// as OnError says instead of crossing into native threads. None gives an empty function, as
/// pybind11 does.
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
        value = kest::pyovra::Callback<R(Args...)>(std::make_shared<kest::pyovra::CallableSlot>(source));
        return true;
    }

    // No bound method returns a native callable.
    static handle cast(const Native &, return_value_policy, handle) { return none().release(); }
};

} // namespace detail
} // namespace pybind11
