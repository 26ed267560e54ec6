#pragma once

// A process that forks while clients are open hands them to its child as they stood at the fork.
// There, their polling threads and every call that other threads were making do not exist, their
// locks may stay held for good, and their sockets and wake-up descriptors are shared with the
// parent: a byte sent, a shutdown(2) (which ends the parent's link too), a logout or a join of a
// thread that is not there would harm the parent or hang the child. So each client notes the
// process that made it. In a forked child (or a later descendant) such a client answers every call
// as a client without a link, takes none of its locks, and when it is disconnected or destroyed it
// only closes this process's copies of its descriptors. It is then kept, never destroyed: its
// condition variables may count waiters of the parent, whose destruction would wait for them for
// ever.

#include <cstdint>
#include <type_traits>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#  include <sanitizer/lsan_interface.h>
#endif

namespace kest {

/// Which process made an object: cheap to ask on every call.
class Lineage
{
public:
    Lineage() noexcept;

    /// Whether this process is a forked descendant of the one that made the object.
    bool inherited() const noexcept;

private:
    std::uint32_t generation_;
};

/// Keeps `object` as long as the process lives, never destroying it: what a forked child must
/// neither use nor destroy (a thread handle of the parent, an object whose locks may be held).
template <class T>
void keepUntilExit(T &&object)
{
    auto *kept = new std::decay_t<T>(std::forward<T>(object));
#if defined(__SANITIZE_ADDRESS__)
    __lsan_ignore_object(kept); // kept on purpose: no leak
#endif
    (void)kept;
}

} // namespace kest
