#pragma once

#include <memory>
#include <utility>

namespace kest {
namespace jsonrpc_client {

/// The JSON-RPC object behind an interface handle: the handle together with the one
/// implementation it creates and owns (RobotState1 is ServiceObject<RobotState, RobotStateImpl>).
template <class Interface, class Impl>
class ServiceObject : public Interface
{
public:
    template <class... Args>
    explicit ServiceObject(Args &&...args) : Interface(std::make_shared<Impl>(std::forward<Args>(args)...))
    {
    }

    /// The implementation object, for the SDK's own callers that read a reply by another rule than
    /// the public method does.
    Impl &implementation() const { return this->impl(); }
};

} // namespace jsonrpc_client
} // namespace kest
