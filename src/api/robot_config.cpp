#include "ovra_sdk/robot_config.h"

#include "remote/robot_config_impl.h"

namespace kest {
namespace common_interface {

} // namespace common_interface
} // namespace kest
