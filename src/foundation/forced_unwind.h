#pragma once

// A thread that its runtime ends on the spot (pthread_exit: the Python interpreter does this to a
// thread that calls into it while it exits) unwinds with an exception that every handler must let
// pass: a catch-all that swallows it aborts the process. Every `catch (...)` on a path that may
// call a handler is therefore preceded by
//     } catch (const ForcedUnwind &) {
//         throw;
// and a destructor on such a path that runs a handler is noexcept(false).

#include <cxxabi.h>

namespace kest {

using ForcedUnwind = abi::__forced_unwind;

} // namespace kest
