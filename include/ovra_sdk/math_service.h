#pragma once

#include <string>
#include <vector>

#include "ovra_sdk/handle.h"

namespace kest {
namespace jsonrpc_client {
class MathImpl;
} // namespace jsonrpc_client

namespace common_interface {

/// Pose arithmetic computed by the controller.
///
/// Every method is one remote call, made on the caller's thread; it blocks until the reply
/// arrives or the client's request time-out passes, and throws OvraException on failure.
class OVRA_SDK_API Math : public Handle<jsonrpc_client::MathImpl>
{
public:
    using Handle::Handle;
};

} // namespace common_interface
} // namespace kest
