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
    /// Makes a handle without implementation.
    Handle() = default;
    /// Copies share the implementation object.
    Handle(const Handle &) = default;
    /// Makes this handle share the other handle's implementation object.
    Handle &operator=(const Handle &) = default;
    /// Releases this handle's share of the implementation object.
    virtual ~Handle() = default;

protected:
    /// Makes a handle of `impl` (the SDK makes the handles it hands out).
    explicit Handle(std::shared_ptr<Impl> impl) : d_(std::move(impl)) {}

    /// The implementation object; throws OvraException -1 when there is none.
    Impl &impl() const
    {
        if (!d_)
            throwNoImplementation();
        return *d_;
    }

    /// A share of the implementation object, for a call during which a handler it runs may
    /// destroy this handle; throws OvraException -1 when there is none.
    std::shared_ptr<Impl> keptImpl() const
    {
        if (!d_)
            throwNoImplementation();
        return d_;
    }

    /// The implementation object, shared by every copy of the handle.
    std::shared_ptr<Impl> d_;
};

} // namespace common_interface
} // namespace kest
