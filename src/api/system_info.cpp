#include "ovra_sdk/system_info.h"

#include "remote/system_info_impl.h"

namespace kest {
namespace common_interface {

int SystemInfo::getInterfaceVersionCode() { return impl().getInterfaceVersionCode(); }

} // namespace common_interface
} // namespace kest
