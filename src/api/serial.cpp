#include "ovra_sdk/serial.h"

#include "remote/serial_impl.h"

namespace kest {
namespace common_interface {

} // namespace common_interface
} // namespace kest
