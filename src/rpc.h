#pragma once

#include <string>

namespace kest {
namespace ovra_sdk {
namespace detail {

/// The controller's local JSON-RPC socket, "/run/kest/rpc.socket"; tests point it elsewhere.
std::string rpcSocketPath();
void setRpcSocketPath(const std::string &path);

} // namespace detail
} // namespace ovra_sdk
} // namespace kest
