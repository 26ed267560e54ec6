#include "callback.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace kest {
namespace pyovra {

namespace {

constexpr auto kExitWait = std::chrono::seconds(5);

std::atomic<bool> closing{false};
std::atomic<int> inside{0};
std::mutex insideMutex;
std::condition_variable insideLeft;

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

} // namespace

PythonEntry::PythonEntry()
{
    // Counted before the flag is read (both sequentially consistent): either this thread sees the
    // flag, or the exit hook sees this thread and waits for it.
    inside.fetch_add(1);
    allowed_ = !closing.load() && Py_IsInitialized();
}

PythonEntry::~PythonEntry()
{
    if (inside.fetch_sub(1) == 1 && closing.load()) {
        std::lock_guard<std::mutex> lock(insideMutex);
        insideLeft.notify_all();
    }
}

void watchInterpreterExit()
{
    py::module_::import("atexit").attr("register")(py::cpp_function([] {
        closing.store(true);
        py::gil_scoped_release unlocked; // the threads inside finish their calls
        std::unique_lock<std::mutex> lock(insideMutex);
        insideLeft.wait_for(lock, kExitWait, [] { return inside.load() == 0; });
    }));
}

PyRef::PyRef(const py::handle &object) : ref_(object.inc_ref().ptr(), &PyRef::drop) {}

void PyRef::drop(PyObject *object)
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

} // namespace pyovra
} // namespace kest
