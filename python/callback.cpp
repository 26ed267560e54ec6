#include "callback.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "blocking_call.h"
#include "kept_callables.h"

namespace kest {
namespace pyovra {

namespace {

constexpr auto kExitWait = std::chrono::seconds(5);

std::atomic<bool> closing{false};
std::atomic<unsigned long> exitingThread{0}; // the thread that runs the exit hook, then finalizes
// The native threads that run Python code now, or are about to: what the exit hook waits for. A
// thread inside a bound call without the interpreter lock is not counted (it parks when it comes
// back during exit, see WithoutLock).
std::atomic<int> inside{0};
std::mutex insideMutex;
// Never destroyed: a polling thread that leaves a callable during exit still notifies it.
std::condition_variable &insideLeft = *new std::condition_variable;
// Whether this thread is counted in `inside`; saved and restored by PythonEntry and WithoutLock.
thread_local bool counted = false;

void count()
{
    inside.fetch_add(1);
    counted = true;
}

void uncount()
{
    counted = false;
    if (inside.fetch_sub(1) == 1 && closing.load()) {
        std::lock_guard<std::mutex> lock(insideMutex);
        insideLeft.notify_all();
    }
}

// A forked child has only the thread that forked: the others counted in `inside` are the parent's,
// and the exit hook must not wait for them there. Their lock is held across the fork.
void lockInside() noexcept { insideMutex.lock(); }
void unlockInside() noexcept { insideMutex.unlock(); }
void recountInside() noexcept
{
    inside.store(counted ? 1 : 0);
    insideMutex.unlock();
}

// Installed when the module is loaded.
[[maybe_unused]] const bool insideRecountedAfterForks = ::pthread_atfork(lockInside, unlockInside, recountInside) == 0;

bool isExitingThread()
{
    return closing.load() && PyThread_get_thread_ident() == exitingThread.load();
}

/// Whether this native thread may still enter Python; read after the thread is counted. Once the
/// exit hook has run, only the exiting thread may, for the exit functions that run after the hook
/// (those registered before the module was imported), until the interpreter finalizes.
bool pythonOpen()
{
    return (!closing.load() || isExitingThread()) && Py_IsInitialized();
}

int dropPending(void *object)
{
    Py_DECREF(static_cast<PyObject *>(object));
    return 0;
}

py::object decodeReplacing(const char *text, std::size_t size)
{
    PyObject *decoded = PyUnicode_DecodeUTF8(text, static_cast<Py_ssize_t>(size), "replace");
    if (decoded == nullptr)
        throw py::error_already_set();
    return py::reinterpret_steal<py::object>(decoded);
}

bool stopsTheProgram()
{
    return PyErr_ExceptionMatches(PyExc_KeyboardInterrupt) || PyErr_ExceptionMatches(PyExc_SystemExit);
}

} // namespace

PythonEntry::PythonEntry() : wasCounted_(counted)
{
    // Counted before the flag is read (both sequentially consistent): either this thread sees the
    // flag, or the exit hook sees this thread and waits for it.
    if (!wasCounted_)
        count();
    allowed_ = pythonOpen();
}

PythonEntry::~PythonEntry()
{
    if (!wasCounted_)
        uncount();
}

void watchInterpreterExit()
{
    py::module_::import("atexit").attr("register")(py::cpp_function([] {
        exitingThread.store(PyThread_get_thread_ident());
        closing.store(true);
        py::gil_scoped_release unlocked; // the threads inside finish their calls
        std::unique_lock<std::mutex> lock(insideMutex);
        insideLeft.wait_for(lock, kExitWait, [] { return inside.load() == 0; });
    }));
}

bool holdsInterpreterLock()
{
    return (Py_IsInitialized() || isExitingThread()) && PyGILState_Check();
}

void parkUntilExit()
{
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

WithoutLock::WithoutLock() : thread_(PyEval_SaveThread()), wasCounted_(counted)
{
    // A handler inside a bound call runs no Python code until the call returns: the exit hook
    // need not wait for it.
    if (wasCounted_)
        uncount();
}

WithoutLock::~WithoutLock()
{
    // Counted before the flag is read, as in PythonEntry.
    count();
    if (!pythonOpen() && !isExitingThread()) {
        uncount(); // a parked thread runs no Python code any more
        parkUntilExit();
    }
    if (!wasCounted_)
        uncount();
    PyEval_RestoreThread(thread_);
}

void dropReference(PyObject *object)
{
    if (object == nullptr || !Py_IsInitialized())
        return;
    if (PyGILState_Check()) {
        Py_DECREF(object);
        return;
    }
    const PythonEntry entry;
    if (!entry.allowed())
        return;
    if (Py_AddPendingCall(&dropPending, object) == 0)
        return;
    // The pending-call queue is full: wait for the lock after all.
    py::gil_scoped_acquire gil;
    Py_DECREF(object);
}

py::object toPython(int value)
{
    return py::int_(value);
}

py::object toPython(bool value)
{
    return py::bool_(value);
}

py::object toPython(const char *text)
{
    return text == nullptr ? py::str() : decodeReplacing(text, std::strlen(text));
}

py::object toPython(const std::string &text)
{
    return decodeReplacing(text.data(), text.size());
}

CallableSlot::CallableSlot(const py::handle &callable) : callable_(callable.inc_ref().ptr()) {}

CallableSlot::~CallableSlot()
{
    if (owner_)
        owner_->forget(this);
    dropReference(callable_);
}

PyObject *CallableSlot::callable() const
{
    return callable_ != nullptr && (!owner_ || owner_->mayCall()) ? callable_ : nullptr;
}

PythonCall::PythonCall(const CallableSlot &slot, OnError mode) : mode_(mode), gil_(PyGILState_Ensure())
{
    callable_ = slot.callable();
    Py_XINCREF(callable_);
}

PythonCall::~PythonCall()
{
    if (abandoned_)
        return;
    Py_XDECREF(result_);
    Py_XDECREF(arguments_);
    Py_XDECREF(callable_);
    PyGILState_Release(gil_);
}

bool PythonCall::run()
{
    try {
        result_ = PyObject_Call(callable_, arguments_, nullptr);
    } catch (const abi::__forced_unwind &) {
        abandoned_ = true; // ended by the exiting interpreter: this thread holds no lock now
        throw;
    }
    return result_ != nullptr || failed();
}

bool PythonCall::resultAsInt(int &value)
{
    if (!PyLong_Check(result_)) {
        PyErr_Format(PyExc_TypeError, "the callable must return an int, not %.200s", Py_TYPE(result_)->tp_name);
        return failed();
    }
    int overflow = 0;
    const long result = PyLong_AsLongAndOverflow(result_, &overflow);
    if (overflow != 0 || result < INT_MIN || result > INT_MAX) {
        PyErr_SetString(PyExc_OverflowError, "the callable's result does not fit a C int");
        return failed();
    }
    value = static_cast<int>(result);
    return true;
}

bool PythonCall::failed()
{
    if (mode_ == OnError::Propagate || (stopsTheProgram() && insideBlockingCall())) {
        keepForCaller(callable_);
        return false;
    }
    // A polling thread has no Python caller to raise to. A KeyboardInterrupt raised there still
    // interrupts the program: the main thread receives one, as from Ctrl-C.
    const bool interrupt = PyErr_ExceptionMatches(PyExc_KeyboardInterrupt);
    PyErr_WriteUnraisable(callable_);
    if (interrupt)
        PyErr_SetInterrupt();
    return false;
}

} // namespace pyovra
} // namespace kest
