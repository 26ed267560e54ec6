#pragma once

// The private parts of InputParser and OutputBuilder. Both are shared by their copies (an
// intrusive count keeps the public classes at one pointer) and point at the record they read or
// write; the transport detaches them when its callback returns, after which they throw.

#include <atomic>
#include <cstdint>

#include "ovra_sdk/rtde_records.h"
#include "rtde/record_codec.h"

namespace kest {
namespace ovra_sdk {

struct InputParser::Impl
{
    std::atomic<int> refs{1};
    const rtde::FlatRecord *record = nullptr; // null: no record
    std::uint32_t next = 0;                   // node of the element the next pop reads
    std::int32_t index = 1;
    std::uint32_t count = 0;                  // elements of the record

    /// Reads `record` (an array) from element 1 on.
    void attach(const rtde::FlatRecord &flat);
    void detach() { record = nullptr; }
    /// A fresh part, or `impl` itself when no copy of it is left outside the transport.
    static Impl *reusable(Impl *impl);
};

struct OutputBuilder::Impl
{
    std::atomic<int> refs{1};
    nlohmann::json *target = nullptr; // the array being built, not owned; null: no record
    std::int64_t index = 1;

    void attach(nlohmann::json &record)
    {
        target = &record;
        index = 1;
    }
    void detach() { target = nullptr; }
};

namespace rtde {

template <class Impl>
void retain(Impl *impl)
{
    if (impl)
        impl->refs.fetch_add(1, std::memory_order_relaxed);
}

template <class Impl>
void release(Impl *impl)
{
    if (impl && impl->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete impl;
}

/// Detaches a reader or writer when a callback returns, also when it throws.
template <class Impl>
class DetachOnExit
{
public:
    explicit DetachOnExit(Impl *impl) : impl_(impl) {}
    DetachOnExit(const DetachOnExit &) = delete;
    DetachOnExit &operator=(const DetachOnExit &) = delete;
    ~DetachOnExit() { impl_->detach(); }

private:
    Impl *impl_;
};

} // namespace rtde
} // namespace ovra_sdk
} // namespace kest
