#pragma once

#include <memory>
#include <string>

#include "rtde/rtde_client_impl.h"
#include "rtde/rtde_core.h"

namespace kest {
namespace ovra_sdk {

/// Texts and switches of the UDP transport (no connected state, no keep-alive, no rate check).
const rtde::Policy &rtdeUdpPolicy();

/// The UDP transport: the shared core with the UDP policy and its greeting exchange.
class RtdeClient::Impl::AsioUdp
{
public:
    AsioUdp();
    ~AsioUdp();
    AsioUdp(const AsioUdp &) = delete;
    AsioUdp &operator=(const AsioUdp &) = delete;

    const std::shared_ptr<rtde::Core> &core() const { return core_; }
    /// Asks the service at host:port for its greeting. Returns 0; every failure throws
    /// std::system_error ("open", "bind", "send_to", "receive_from", also when no greeting
    /// comes in time) or the JSON library's error for a malformed greeting.
    int connect(const std::string &host, int port);

private:
    std::shared_ptr<rtde::Core> core_;
};

} // namespace ovra_sdk
} // namespace kest
