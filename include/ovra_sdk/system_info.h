#pragma once

#include <cstdint>
#include <string>

#include "ovra_sdk/handle.h"

namespace kest {
namespace jsonrpc_client {
class SystemInfoImpl;
} // namespace jsonrpc_client

namespace common_interface {

/// Versions and time of the controller.
///
/// Every method is one remote call, made on the caller's thread; it blocks until the reply
/// arrives or the client's request time-out passes, and throws OvraException on failure.
/// Nothing is cached: every call asks the controller again.
class OVRA_SDK_API SystemInfo : public Handle<jsonrpc_client::SystemInfoImpl>
{
public:
    using Handle::Handle;
    /// The controller software's version code, as the controller encodes it.
    int getControlSoftwareVersionCode();
    /// The controller's interface version: major * 1000000 + minor * 1000 + patch.
    int getInterfaceVersionCode();
    /// Build date of the controller software, as text.
    std::string getControlSoftwareBuildDate();
    /// Version hash of the controller software.
    std::string getControlSoftwareVersionHash();
    /// The controller's clock, as the controller counts it (passed through unchanged).
    std::uint64_t getControlSystemTime();
};

} // namespace common_interface
} // namespace kest
