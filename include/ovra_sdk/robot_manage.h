#pragma once

#include <string>
#include <vector>

#include "ovra_sdk/handle.h"

namespace kest {
namespace jsonrpc_client {
class RobotManageImpl;
} // namespace jsonrpc_client

namespace common_interface {

/// Power, start-up, operational mode and other management of one robot arm.
///
/// Every method is one remote call, made on the caller's thread; it blocks until the reply
/// arrives or the client's request time-out passes, and throws OvraException on failure.
class OVRA_SDK_API RobotManage : public Handle<jsonrpc_client::RobotManageImpl>
{
public:
    using Handle::Handle;
};

} // namespace common_interface
} // namespace kest
