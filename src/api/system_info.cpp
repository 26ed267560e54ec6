/*
 * Forwards each SystemInfo query to impl() and returns its value unchanged, with no caching, so
 * each call asks impl() again.
 */
#include "ovra_sdk/system_info.h"

#include "remote/system_info_impl.h"

namespace kest {
namespace common_interface {

int SystemInfo::getControlSoftwareVersionCode() { return impl().getControlSoftwareVersionCode(); }
int SystemInfo::getInterfaceVersionCode() { return impl().getInterfaceVersionCode(); }
std::string SystemInfo::getControlSoftwareBuildDate() { return impl().getControlSoftwareBuildDate(); }
std::string SystemInfo::getControlSoftwareVersionHash() { return impl().getControlSoftwareVersionHash(); }
// The time comes back as an unsigned 64-bit count; no unit conversion happens here.
std::uint64_t SystemInfo::getControlSystemTime() { return impl().getControlSystemTime(); }

} // namespace common_interface
} // namespace kest
