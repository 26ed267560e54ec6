#pragma once

#include <memory>
#include <string>

#include "rtde/rtde_client_impl.h"
#include "rtde/rtde_core.h"

namespace kest {
namespace ovra_sdk {

/// Texts and switches of the local-socket transport (no keep-alive, no rate check).
const rtde::Policy &rtdeUdsPolicy();

/// The local-socket transport: the shared core with the local policy and its connect.
class RtdeClient::Impl::AsioUds
{
public:
    AsioUds();
    ~AsioUds();
    AsioUds(const AsioUds &) = delete;
    AsioUds &operator=(const AsioUds &) = delete;

    const std::shared_ptr<rtde::Core> &core() const { return core_; }
    /// A path longer than a local socket address holds throws std::system_error.
    int connect(const std::string &path);

private:
    std::shared_ptr<rtde::Core> core_;
};

} // namespace ovra_sdk
} // namespace kest
