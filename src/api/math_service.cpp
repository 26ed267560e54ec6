#include "ovra_sdk/math_service.h"

#include "remote/math_impl.h"

namespace kest {
namespace common_interface {

} // namespace common_interface
} // namespace kest
