#pragma once

// What the kinematics, control, status, IO and parameter functions share: the check of their
// pointer arguments, their enumeration outputs and the copies of kept records in and out of the
// service's private part.

#include <cstdint>
#include <cstring>

#include "legacy/capi/context_table.h"
#include "legacy/capi/records_view.h"

namespace kest {
namespace legacy {
namespace capi {

/// Whether any of the pointers is null.
template <class... Pointee>
bool anyNull(const Pointee *...pointers)
{
    return ((pointers == nullptr) || ...);
}

/// Runs `body` on a C++ enumeration holding `out`'s value and writes the value back, so an output
/// the method leaves alone keeps its value. The bytes are copied: a C caller may leave any int in
/// `out`, which need not be a value of the C enumeration.
template <class Cpp, class C, class Body>
int throughEnum(C &out, Body &&body)
{
    static_assert(sizeof(Cpp) == sizeof(C), "int-sized enumerations");
    Cpp value;
    std::memcpy(&value, &out, sizeof value);
    const int result = body(value);
    std::memcpy(&out, &value, sizeof value);
    return result;
}

/// Copies the kept record `member` of the context's service into `*out`: `result`, or
/// kNoContext for a null `out` or an unknown handle.
template <class C, class Member>
int readKept(std::int16_t handle, C *out, Member ServiceInterface::Impl::*member, int result = 0)
{
    if (!out)
        return kNoContext;
    return onContext(handle, [&](Context &c) {
        cpp(*out) = c.impl().*member;
        return result;
    });
}

/// Copies `*in` into the kept record `member` of the context's service: `result`, or kNoContext
/// for a null `in` or an unknown handle.
template <class C, class Member>
int writeKept(std::int16_t handle, const C *in, Member ServiceInterface::Impl::*member, int result = 0)
{
    if (!in)
        return kNoContext;
    return onContext(handle, [&](Context &c) {
        c.impl().*member = cpp(*in);
        return result;
    });
}

} // namespace capi
} // namespace legacy
} // namespace kest
