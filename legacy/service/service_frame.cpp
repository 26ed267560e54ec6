// ServiceInterface itself: the shared private part, its teardown order and the version.

#include "legacy/service/service_impl.h"

ServiceInterface::Impl::Impl()
    : rpc(std::make_shared<kest::ovra_sdk::RpcClient>(0)),
      rtde(std::make_shared<kest::ovra_sdk::RtdeClient>(0))
{
}

ServiceInterface::Impl::~Impl()
{
    // The topic handlers use this part: the polling thread must be gone before anything else.
    rtde.reset();
    robot = nullptr;
    rpc.reset();
}

ServiceInterface::ServiceInterface() : d_(new Impl) {}

ServiceInterface::ServiceInterface(const ServiceInterface &other) : d_(other.d_)
{
    d_->refs.fetch_add(1, std::memory_order_relaxed);
}

namespace {
void release(ServiceInterface::Impl *impl)
{
    if (impl && impl->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete impl;
}
} // namespace

ServiceInterface &ServiceInterface::operator=(const ServiceInterface &other)
{
    other.d_->refs.fetch_add(1, std::memory_order_relaxed);
    release(d_);
    d_ = other.d_;
    return *this;
}

ServiceInterface::~ServiceInterface()
{
    release(d_);
    d_ = nullptr;
}

std::string ServiceInterface::getVersion() { return "0.22.3"; }
