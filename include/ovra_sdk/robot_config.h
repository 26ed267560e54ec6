#pragma once

#include <string>
#include <vector>

#include "ovra_sdk/handle.h"

namespace kest {
namespace jsonrpc_client {
class RobotConfigImpl;
} // namespace jsonrpc_client

namespace common_interface {

/// Configuration of one robot arm: identity, limits, kinematics, tool, payload and safety settings.
///
/// Every method is one remote call, made on the caller's thread; it blocks until the reply
/// arrives or the client's request time-out passes, and throws OvraException on failure.
class OVRA_SDK_API RobotConfig : public Handle<jsonrpc_client::RobotConfigImpl>
{
public:
    using Handle::Handle;
};

} // namespace common_interface
} // namespace kest
