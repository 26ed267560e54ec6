#include "ovra_sdk/io_control.h"

#include "remote/io_control_impl.h"

namespace kest {
namespace common_interface {

} // namespace common_interface
} // namespace kest
