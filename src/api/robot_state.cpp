#include "ovra_sdk/robot_state.h"

#include "remote/robot_state_impl.h"

namespace kest {
namespace common_interface {

} // namespace common_interface
} // namespace kest
