#include "ovra_sdk/register_control.h"

#include "remote/register_control_impl.h"

namespace kest {
namespace common_interface {

} // namespace common_interface
} // namespace kest
