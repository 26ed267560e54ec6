#pragma once

#include <string>
#include <vector>

#include "ovra_sdk/handle.h"

namespace kest {
namespace jsonrpc_client {
class RobotStateImpl;
} // namespace jsonrpc_client

namespace common_interface {

/// Live state of one robot arm: modes, joint and tool measurements, poses and hardware identities.
///
/// Every method is one remote call, made on the caller's thread; it blocks until the reply
/// arrives or the client's request time-out passes, and throws OvraException on failure.
class OVRA_SDK_API RobotState : public Handle<jsonrpc_client::RobotStateImpl>
{
public:
    using Handle::Handle;
};

} // namespace common_interface
} // namespace kest
