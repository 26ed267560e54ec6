#pragma once

// The contexts of the flat functions: a table of at most 32, each owning one ServiceInterface and
// one user-frame slot, found by its int16 handle. Every rs_ function that takes a handle runs in
// onContext(), which looks the handle up, holds the context for the call (a context destroyed
// meanwhile is freed when the call returns) and turns whatever the call throws into a result code:
//
//     int rs_logout(int16_t handle)
//     {
//         return onContext(handle, [](Context &c) { return c.service.robotServiceLogout(); });
//     }
//
// Ending a context takes it out of the table at once and stops its callbacks. An application
// thread then waits for a callback of the context that is running and destroys the context
// itself, outside the table's lock. A thread running a callback (any context's) never waits: the
// context is destroyed on the library's reaper thread, as it is when the last holder is a call
// that returns after the end: destroying a context joins its polling thread, which may be the
// thread that lets go of it, or one whose callback waits for the caller.
// The table, the counter and the reaper are never destroyed, so a process that ends with contexts
// open leaves their threads running on live data until it is gone.

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

#include "legacy/service/guard.h"
#include "legacy/service/guarded.h"
#include "legacy/service/service_impl.h"
#include "ovra_sdk/legacy/records.h"
#include "ovra_sdk/legacy/service_interface.h"

namespace kest {
namespace legacy {
namespace capi {

/// Result codes of the flat functions besides the legacy codes they pass on.
enum Code : int
{
    kTableFull = 1001,
    kNoContext = 1002, ///< also: a required pointer is null
    kOutOfRange = 1003,
};

/// The user frame of a context: the base frame (type 0) until the application sets one.
struct UserCoord
{
    ovra_robot_namespace::CoordCalibrateByJointAngleAndTool frame{};
    bool valid = false;
};

/// One context: its service and its user frame.
struct Context
{
    ServiceInterface service;
    kest::legacy::Guarded<UserCoord> user_coord;
    /// Set when the context leaves the table: its callbacks are stopped then, and a registration
    /// answers kNoContext.
    std::atomic<bool> ended{false};

    ServiceInterface::Impl &impl() { return ServiceInterface::Impl::of(service); }
};

/// Creates a context and writes its handle: 0, or kTableFull with `handle` untouched.
int createContext(std::int16_t &handle);
/// Ends the context of `handle`: 0, or kNoContext. No callback of the context starts once it
/// returns; called from an application thread, none is running either.
int destroyContext(std::int16_t handle);
/// Ends every context: 0.
int destroyAllContexts();

/// The context of `handle`, shared with the table; empty when no context has this handle.
std::shared_ptr<Context> findContext(std::int16_t handle);

/// Test seam: the value the next handle is taken from (wrapping at 16 bits).
void setNextHandle(std::uint16_t next);

/// The family rule: runs `body(Context &)` on the context of `handle` and returns its result;
/// kNoContext for an unknown handle. An OvraException becomes its legacy code (its text on the
/// standard error stream), anything else 10001.
template <class Body>
int onContext(std::int16_t handle, Body &&body)
{
    return guarded([&] {
        std::shared_ptr<Context> context = findContext(handle);
        return context ? std::forward<Body>(body)(*context) : int(kNoContext);
    });
}

/// As onContext(), for the functions that answer whether they failed: true for an unknown handle
/// and for any result but 0.
template <class Body>
bool failedOnContext(std::int16_t handle, Body &&body)
{
    return onContext(handle, std::forward<Body>(body)) != 0;
}

} // namespace capi
} // namespace legacy
} // namespace kest
