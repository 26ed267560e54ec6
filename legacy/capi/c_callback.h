#pragma once

// A function the application registered through the flat functions, with its user argument. The
// service's callback pair holds a forwarder of the C++ type and points it at one of these, which
// the pair keeps alive (callback_functions.cpp).

namespace kest {
namespace legacy {
namespace capi {

template <class CFunction>
struct CCallback
{
    CFunction function;
    void *arg;
};

} // namespace capi
} // namespace legacy
} // namespace kest
