#pragma once

// What the flat functions share beyond the family rule: the check every function makes first on
// the pointers it reads or writes (one that is null gives kNoContext with nothing touched), the
// copies of values the context's service keeps, and enumeration outputs.
//
//     if (anyNull(profile, joint_angles))
//         return kNoContext;

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "legacy/capi/context_table.h"
#include "legacy/capi/records_view.h"

namespace kest {
namespace legacy {
namespace capi {

/// Whether any of `pointers` is null.
template <class... Pointee>
bool anyNull(const Pointee *...pointers)
{
    return ((pointers == nullptr) || ...);
}

namespace detail {
/// What a kept value of C type `C` is in the service: a number as it is, a record as its C++ record.
template <class C>
using KeptOf =
    typename std::conditional_t<std::is_arithmetic<C>::value, std::common_type<C>, CppRecord<C>>::type;

template <class C>
KeptOf<C> fromC(const C &value)
{
    if constexpr (std::is_arithmetic<C>::value)
        return value;
    else
        return cpp(value);
}

template <class C>
void intoC(const KeptOf<C> &value, C &out)
{
    if constexpr (std::is_arithmetic<C>::value)
        out = value;
    else
        toC(value, out);
}
} // namespace detail

/// Copies the value `member` the context's service keeps into `*out`: `result`, or kNoContext for
/// a null `out` or an unknown handle.
template <class C, class Member>
int readKept(std::int16_t handle, C *out, Member ServiceInterface::Impl::*member, int result = 0)
{
    if (!out)
        return kNoContext;
    return onContext(handle, [&](Context &c) {
        const detail::KeptOf<C> kept = c.impl().*member; // a copy: atomic, or under the member's lock
        detail::intoC(kept, *out);
        return result;
    });
}

/// Copies `*in` into the value `member` the context's service keeps: `result`, or kNoContext for
/// a null `in` or an unknown handle.
template <class C, class Member>
int writeKept(std::int16_t handle, const C *in, Member ServiceInterface::Impl::*member, int result = 0)
{
    if (!in)
        return kNoContext;
    return onContext(handle, [&](Context &c) {
        c.impl().*member = detail::fromC(*in);
        return result;
    });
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

} // namespace capi
} // namespace legacy
} // namespace kest
