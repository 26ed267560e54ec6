#pragma once

// Bound calls that can block. They run without the interpreter lock, so the clients' polling
// threads can call Python meanwhile; a pending signal (Ctrl-C) ends their waits within 100 ms;
// and an exception that must reach the Python caller but arose inside native code (the signal
// handler's KeyboardInterrupt, a callable's SystemExit, a publish body's error) is kept for the
// thread and raised when the bound call returns, in place of its result or native exception.

#include <pybind11/pybind11.h>

#include "callback.h"

namespace kest {
namespace pyovra {

/// The call guard of a bound call that can block or take a connector, engine or registry lock.
class BlockingCall
{
public:
    BlockingCall();
    ~BlockingCall();
    BlockingCall(const BlockingCall &) = delete;
    BlockingCall &operator=(const BlockingCall &) = delete;

private:
    WithoutLock unlocked_;
};

/// Whether the calling thread is inside a bound call guarded by BlockingCall.
bool insideBlockingCall();

/// Keeps the current Python error (the caller holds the interpreter lock and an error is set) to
/// be raised by the blocking call the thread is in, and clears it. When an exception is already
/// kept, or no blocking call is running, the error is reported through sys.unraisablehook.
void keepForCaller(PyObject *source);

/// Raises (sets as the current Python error) the exception kept for this thread, if any; the
/// caller holds the interpreter lock.
bool raiseKept();

/// Makes the SDK's waits on a thread inside a blocking call end at once when a signal handler
/// has raised or an exception is kept. Called once when the module is imported.
void watchSignalsDuringWaits();

} // namespace pyovra
} // namespace kest

namespace pybind11 {
namespace detail {

/// After a blocking call returned normally: an exception kept during it is raised instead of the
/// result. (One that ended by a native exception is handled by the module's exception
/// translator.)
template <>
struct process_attribute<call_guard<kest::pyovra::BlockingCall>>
    : process_attribute_default<call_guard<kest::pyovra::BlockingCall>>
{
    static void postcall(function_call &, handle result)
    {
        if (kest::pyovra::raiseKept()) {
            result.dec_ref();
            throw error_already_set();
        }
    }
};

} // namespace detail
} // namespace pybind11
