#pragma once

#include <string>
#include <vector>

#include "ovra_sdk/handle.h"

namespace kest {
namespace jsonrpc_client {
class MotionControlImpl;
} // namespace jsonrpc_client

namespace common_interface {

/// Motion commands of one robot arm: joint, linear, circular, spline, servo and speed moves, path buffers.
///
/// Every method is one remote call, made on the caller's thread; it blocks until the reply
/// arrives or the client's request time-out passes, and throws OvraException on failure.
class OVRA_SDK_API MotionControl : public Handle<jsonrpc_client::MotionControlImpl>
{
public:
    using Handle::Handle;
};

} // namespace common_interface
} // namespace kest
