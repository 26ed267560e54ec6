#include "ovra_sdk/motion_control.h"

#include "remote/motion_control_impl.h"

namespace kest {
namespace common_interface {

} // namespace common_interface
} // namespace kest
