#include "ovra_sdk/robot_algorithm.h"

#include "remote/robot_algorithm_impl.h"

namespace kest {
namespace common_interface {

} // namespace common_interface
} // namespace kest
