#include "ovra_sdk/socket.h"

#include "remote/socket_impl.h"

namespace kest {
namespace common_interface {

} // namespace common_interface
} // namespace kest
