#pragma once

#include <memory>
#include <string>

#include "rtde/rtde_client_impl.h"
#include "rtde/rtde_core.h"

namespace kest {
namespace ovra_sdk {

/// Texts and switches of the TCP transport (keep-alive, package counters and rate check).
const rtde::Policy &rtdeTcpPolicy();

/// The TCP transport: the shared core with the TCP policy and its connect.
class RtdeClient::Impl::AsioTcp
{
public:
    AsioTcp();
    ~AsioTcp();
    AsioTcp(const AsioTcp &) = delete;
    AsioTcp &operator=(const AsioTcp &) = delete;

    const std::shared_ptr<rtde::Core> &core() const { return core_; }
    /// IPv4 only (an IPv6 address fails to connect); a host text that is no numeric address
    /// throws std::system_error.
    int connect(const std::string &host, int port);

private:
    std::shared_ptr<rtde::Core> core_;
};

} // namespace ovra_sdk
} // namespace kest
