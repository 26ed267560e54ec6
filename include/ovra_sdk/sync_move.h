#pragma once

#include <string>
#include <vector>

#include "ovra_sdk/handle.h"

namespace kest {
namespace jsonrpc_client {
class SyncMoveImpl;
} // namespace jsonrpc_client

namespace common_interface {

/// Synchronised motion of several robot tasks.
///
/// Every method is one remote call, made on the caller's thread; it blocks until the reply
/// arrives or the client's request time-out passes, and throws OvraException on failure.
class OVRA_SDK_API SyncMove : public Handle<jsonrpc_client::SyncMoveImpl>
{
public:
    using Handle::Handle;
};

} // namespace common_interface
} // namespace kest
