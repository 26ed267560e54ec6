#pragma once

#include <string>
#include <vector>

#include "ovra_sdk/handle.h"

namespace kest {
namespace jsonrpc_client {
class RegisterControlImpl;
} // namespace jsonrpc_client

namespace common_interface {

/// Registers, named variables and Modbus signals of the controller.
///
/// Every method is one remote call, made on the caller's thread; it blocks until the reply
/// arrives or the client's request time-out passes, and throws OvraException on failure.
class OVRA_SDK_API RegisterControl : public Handle<jsonrpc_client::RegisterControlImpl>
{
public:
    using Handle::Handle;
};

} // namespace common_interface
} // namespace kest
