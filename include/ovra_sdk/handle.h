#pragma once

#include <memory>

#include "ovra_sdk/export.h"

namespace kest {
namespace common_interface {

/// Throws the error of a call made through a handle that has no implementation.
[[noreturn]] OVRA_SDK_API void throwNoImplementation();

/// Base of the interface handles: one shared pointer to the implementation object.
///
/// Handles are cheap to copy; every copy reaches the same object and keeps it alive, so a handle
/// can never reach freed memory. A default-constructed handle has no implementation: calls
/// through it throw OvraException with code -1.
template <class Impl>
class Handle
{
public:
    Handle() = default;
    Handle(const Handle &) = default;
    Handle &operator=(const Handle &) = default;
    virtual ~Handle() = default;

protected:
    explicit Handle(std::shared_ptr<Impl> impl) : d_(std::move(impl)) {}

    Impl &impl() const
    {
        if (!d_)
            throwNoImplementation();
        return *d_;
    }

    std::shared_ptr<Impl> d_;
};

} // namespace common_interface
} // namespace kest
