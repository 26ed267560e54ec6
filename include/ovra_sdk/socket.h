#pragma once

#include <string>
#include <vector>

#include "ovra_sdk/handle.h"

namespace kest {
namespace jsonrpc_client {
class SocketImpl;
} // namespace jsonrpc_client

namespace common_interface {

/// Socket devices opened by the controller.
///
/// Every method is one remote call, made on the caller's thread; it blocks until the reply
/// arrives or the client's request time-out passes, and throws OvraException on failure.
class OVRA_SDK_API Socket : public Handle<jsonrpc_client::SocketImpl>
{
public:
    using Handle::Handle;
};

} // namespace common_interface
} // namespace kest
