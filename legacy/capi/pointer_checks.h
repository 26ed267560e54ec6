#pragma once

// The check every flat function makes first on the pointers it reads or writes: one that is null
// gives kNoContext with nothing touched.
//
//     if (anyNull(profile, joint_angles))
//         return kNoContext;

namespace kest {
namespace legacy {
namespace capi {

/// Whether any of `pointers` is null.
template <class... Pointers>
bool anyNull(const Pointers *...pointers)
{
    return ((pointers == nullptr) || ...);
}

} // namespace capi
} // namespace legacy
} // namespace kest
