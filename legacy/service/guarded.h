#pragma once

// A member of the legacy service that several threads read and replace whole: a flat function on
// one application thread, an operation on another, a callback on the polling thread.
//
//     d.tool_kinematics = tool;                        // a store
//     const ToolInEndDesc kept = d.tool_kinematics;    // a copy
//     if (d.relative_move.get().enabled) ...           // a field of a copy
//     d.relative_move_coord.update([](auto &c) { c.frame_type = 0; });   // a field in place
//
// Each read is a copy and each write a store, under a lock of its own that is held for the copy
// only: never across a remote call or a wait, and nothing else is locked under it.

#include <mutex>
#include <utility>

namespace kest {
namespace legacy {

template <class T>
class Guarded
{
public:
    Guarded() = default;
    explicit Guarded(T value) : value_(std::move(value)) {}
    Guarded(const Guarded &) = delete;
    Guarded &operator=(const Guarded &) = delete;

    /// Replaces the value; the one it held ends outside the lock.
    Guarded &operator=(T value)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            std::swap(value_, value);
        }
        return *this;
    }

    /// Changes part of the value: `change` takes it by reference, under the lock, and touches
    /// nothing else.
    template <class Change>
    void update(Change &&change)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        change(value_);
    }

    /// A copy of the value.
    T get() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return value_;
    }
    operator T() const { return get(); }

private:
    mutable std::mutex mutex_;
    T value_{};
};

} // namespace legacy
} // namespace kest
