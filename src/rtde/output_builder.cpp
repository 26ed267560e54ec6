/*
 * Fills the outgoing record array during a publisher's callback. Each push converts one value to
 * JSON, stores it at the builder's index and moves on; attach starts the index at 1, after the
 * channel element. Copies share one counted Impl, and once the transport detaches it, every push
 * throws.
 */
#include "ovra_sdk/ovra_exception.h"
#include "rtde/record_access.h"

namespace kest {
namespace ovra_sdk {

using common_interface::OvraException;

namespace {

// Writes at the builder's index (an array assigned past its end grows, padded with nulls).
template <class T>
void put(OutputBuilder::Impl &d, T &&value)
{
    if (!d.target)
        throw OvraException(-1, "OutputBuilder has no record");
    (*d.target)[static_cast<std::size_t>(d.index)] = std::forward<T>(value);
    ++d.index;
}

} // namespace

OutputBuilder::OutputBuilder() : d_(new Impl) {}

OutputBuilder::OutputBuilder(Impl *impl) : d_(impl ? impl : new Impl)
{
    if (impl)
        rtde::retain(d_);
}

OutputBuilder::OutputBuilder(const OutputBuilder &other) : d_(other.d_) { rtde::retain(d_); }

OutputBuilder &OutputBuilder::operator=(const OutputBuilder &other)
{
    // Retaining before releasing keeps self-assignment from deleting the shared part.
    rtde::retain(other.d_);
    rtde::release(d_);
    d_ = other.d_;
    return *this;
}

OutputBuilder::~OutputBuilder() { rtde::release(d_); }

OutputBuilder &OutputBuilder::push(int value)
{
    put(*d_, value);
    return *this;
}

OutputBuilder &OutputBuilder::push(double value)
{
    put(*d_, value);
    return *this;
}

OutputBuilder &OutputBuilder::push(const std::vector<double> &values)
{
    put(*d_, values);
    return *this;
}

OutputBuilder &OutputBuilder::push(const std::tuple<int, bool> &value)
{
    // A tuple is written as a two-element array, e.g. (3, true) becomes [3,true].
    put(*d_, rtde::json::array({std::get<0>(value), std::get<1>(value)}));
    return *this;
}

OutputBuilder &OutputBuilder::push(std::int16_t &value)
{
    put(*d_, value);
    return *this;
}

OutputBuilder &OutputBuilder::push(const std::vector<int> &values)
{
    put(*d_, values);
    return *this;
}

OutputBuilder &OutputBuilder::push(const std::vector<std::int16_t> &values)
{
    put(*d_, values);
    return *this;
}

OutputBuilder &OutputBuilder::push(const std::string &value)
{
    put(*d_, value);
    return *this;
}

OutputBuilder &OutputBuilder::push(char value)
{
    // Going through signed char makes bytes above 0x7f negative whatever the platform's char sign,
    // e.g. '\xff' is written as -1.
    put(*d_, static_cast<int>(static_cast<signed char>(value)));
    return *this;
}

OutputBuilder &OutputBuilder::push(const common_interface::RtdeRecipe &recipe)
{
    // The recipe is stored through to_json as an object of its five members.
    put(*d_, recipe);
    return *this;
}

} // namespace ovra_sdk
} // namespace kest
