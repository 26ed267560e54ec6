#include "ovra_sdk/sync_move.h"

#include "remote/sync_move_impl.h"

namespace kest {
namespace common_interface {

} // namespace common_interface
} // namespace kest
