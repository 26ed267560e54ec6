#include "blocking_call.h"

#include <pthread.h>

#include <atomic>

#include "foundation/deadline_io.h"

namespace kest {
namespace pyovra {

namespace {

/// The blocking calls of one thread and the exception kept for the innermost of them.
struct CallState
{
    int depth = 0;
    bool kept = false; // read by the waits of this thread without the interpreter lock
    PyObject *type = nullptr;
    PyObject *value = nullptr;
    PyObject *traceback = nullptr;
};

thread_local CallState callState;

std::atomic<unsigned long> mainThread{0};

// Python makes the thread that forked the main thread of a forked child.
void forkingThreadIsMain() noexcept { mainThread.store(PyThread_get_thread_ident(), std::memory_order_relaxed); }

// Installed when the module is loaded.
[[maybe_unused]] const bool mainThreadFollowsForks = ::pthread_atfork(nullptr, nullptr, forkingThreadIsMain) == 0;

/// The wait check: Python runs signal handlers on its main thread only, so that thread looks for
/// a raised one while it waits inside a blocking call. Whatever the handler raises ends the call.
bool interruptedDuringWait()
{
    CallState &state = callState;
    if (state.depth == 0)
        return false;
    if (state.kept)
        return true;
    if (PyThread_get_thread_ident() != mainThread.load(std::memory_order_relaxed))
        return false;
    withInterpreterLock([] {
        if (PyErr_CheckSignals() != 0)
            keepForCaller(nullptr);
    });
    return state.kept;
}

} // namespace

BlockingCall::BlockingCall() : unlocked_()
{
    ++callState.depth;
}

BlockingCall::~BlockingCall()
{
    --callState.depth;
}

bool insideBlockingCall()
{
    return callState.depth > 0;
}

void keepForCaller(PyObject *source)
{
    CallState &state = callState;
    if (state.depth == 0 || state.kept) {
        PyErr_WriteUnraisable(source);
        return;
    }
    PyErr_Fetch(&state.type, &state.value, &state.traceback);
    state.kept = true;
}

bool raiseKept()
{
    CallState &state = callState;
    if (!state.kept)
        return false;
    PyErr_Restore(state.type, state.value, state.traceback);
    state.type = state.value = state.traceback = nullptr;
    state.kept = false;
    return true;
}

void watchSignalsDuringWaits()
{
    mainThread.store(py::module_::import("threading").attr("main_thread")().attr("ident").cast<unsigned long>());
    io::setWaitCheck(&interruptedDuringWait);
}

} // namespace pyovra
} // namespace kest
