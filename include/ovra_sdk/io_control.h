#pragma once

#include <string>
#include <vector>

#include "ovra_sdk/handle.h"

namespace kest {
namespace jsonrpc_client {
class IoControlImpl;
} // namespace jsonrpc_client

namespace common_interface {

/// Inputs and outputs of one robot: standard, tool, configurable and analog IO, actions and run-states.
///
/// Every method is one remote call, made on the caller's thread; it blocks until the reply
/// arrives or the client's request time-out passes, and throws OvraException on failure.
class OVRA_SDK_API IoControl : public Handle<jsonrpc_client::IoControlImpl>
{
public:
    using Handle::Handle;
};

} // namespace common_interface
} // namespace kest
