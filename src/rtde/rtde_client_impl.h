#pragma once

#include <atomic>
#include <memory>

#include "ovra_sdk/rtde_client.h"

namespace kest {
namespace ovra_sdk {

namespace rtde {
class Core;
}

/// The private part of RtdeClient, shared by its copies: the one transport its mode chose.
struct RtdeClient::Impl
{
    class AsioTcp;
    class AsioUds;
    class AsioUdp;

    explicit Impl(int mode);
    /// The private part of `client` (tests reach the core through it).
    static Impl &of(const RtdeClient &client) { return *client.d_; }
    ~Impl();
    Impl(const Impl &) = delete;
    Impl &operator=(const Impl &) = delete;

    std::unique_ptr<AsioTcp> tcp;
    std::unique_ptr<AsioUds> uds;
    std::unique_ptr<AsioUdp> udp;
    int mode;
    std::shared_ptr<rtde::Core> core; // the chosen transport's core
    std::atomic<int> refs{1};
};

} // namespace ovra_sdk
} // namespace kest
