#pragma once

// The private parts of InputParser and OutputBuilder. Both are shared by their copies (an
// intrusive count keeps the public classes at one pointer) and point at the record they read or
// write; the transport detaches them when its callback returns, after which they throw.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "foundation/json_number.h"
#include "ovra_sdk/rtde_records.h"
#include "rtde/record_codec.h"

namespace kest {
namespace ovra_sdk {

struct InputParser::Impl
{
    std::atomic<int> refs{1};
    const rtde::Record *record = nullptr; // null: no record
    std::size_t next = 0;                 // where the element the next pop reads starts
    std::int32_t index = 1;
    std::size_t count = 0; // elements of the record

    /// Reads `record` (an array) from element 1 on.
    void attach(const rtde::Record &record);
    void detach() { record = nullptr; }
    /// A fresh part, or `impl` itself when no copy of it is left outside the transport.
    static Impl *reusable(Impl *impl);
    /// The part behind `parser`.
    static Impl &of(InputParser &parser) { return *parser.d_; }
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

/// An item read as an integer: integers keep the low bits of `Int`, floating values are truncated
/// after a range check, and everything else is left to the library, which accepts a boolean for
/// the narrow types and throws its own type error otherwise.
template <class Int>
Int itemInteger(const CborItem &item)
{
    switch (item.type) {
    case json::value_t::number_unsigned:
        return static_cast<Int>(item.unsignedInteger);
    case json::value_t::number_integer:
        return static_cast<Int>(item.integer);
    default:
        return jsonToInteger<Int>(shell(item));
    }
}

/// The next element of `parser`'s record as JSON, for readers that check each value themselves;
/// null past the last element. Uses up the element like every pop; throws like them without a
/// record.
nlohmann::json popJson(InputParser &parser);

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
