#include "ovra_sdk/robot_manage.h"

#include "remote/robot_manage_impl.h"

namespace kest {
namespace common_interface {

} // namespace common_interface
} // namespace kest
