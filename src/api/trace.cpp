#include "ovra_sdk/trace.h"

#include "remote/trace_impl.h"

namespace kest {
namespace common_interface {

} // namespace common_interface
} // namespace kest
