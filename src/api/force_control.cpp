#include "ovra_sdk/force_control.h"

#include "remote/force_control_impl.h"

namespace kest {
namespace common_interface {

} // namespace common_interface
} // namespace kest
