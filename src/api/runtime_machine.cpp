#include "ovra_sdk/runtime_machine.h"

#include "remote/runtime_machine_impl.h"

namespace kest {
namespace common_interface {

} // namespace common_interface
} // namespace kest
