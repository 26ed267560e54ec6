/*
 * Reads a received record element by element for subscribers. Each pop goes through take, which
 * reads the next CBOR head at Impl::next, moves next past the element and bumps index. Calls must
 * therefore follow the record's element order. Past the last element, pops return zero, false, an
 * empty list or the enumeration's default without moving. toList walks each list once, and
 * subtrees are decoded to JSON only for message vectors and popJson. Copies of the public class
 * share one counted Impl, and the transport reuses an Impl only when no outside copy remains.
 */
#include <string>

#include "foundation/forced_unwind.h"
#include "foundation/json_forms.h"
#include "foundation/json_number.h"
#include "ovra_sdk/ovra_exception.h"
#include "rtde/record_access.h"

namespace kest {
namespace ovra_sdk {

using common_interface::OvraException;
using rtde::CborItem;
using rtde::json;
using rtde::Record;

void InputParser::Impl::attach(const Record &read)
{
    record = &read;
    index = 1;
    count = read.count();
    // Element 0 is the channel: the first pop reads the element after it.
    next = count > 0 ? rtde::skipItem(read.data(), read.first()) : read.first();
}

InputParser::Impl *InputParser::Impl::reusable(Impl *impl)
{
    // A count of one means only the transport holds it, so it can be reattached; otherwise the
    // transport drops its share and the copies held elsewhere keep the old part alive.
    if (impl && impl->refs.load(std::memory_order_acquire) == 1)
        return impl;
    rtde::release(impl);
    return new Impl;
}

namespace {

bool isContainer(const CborItem &item)
{
    // Indefinite-length texts and byte strings count as containers because their chunks must be
    // walked to find the end.
    return item.type == json::value_t::array || item.type == json::value_t::object ||
           ((item.type == json::value_t::string || item.type == json::value_t::binary) && item.indefinite);
}

// Where the item at `at`, whose head is `item`, ends.
std::size_t endOf(const std::uint8_t *data, std::size_t at, const CborItem &item)
{
    if (isContainer(item))
        return rtde::skipItem(data, at);
    // A definite text or byte string ends after its length in bytes; any other scalar is its head
    // alone, so body is its end.
    if (item.type == json::value_t::string || item.type == json::value_t::binary)
        return item.body + static_cast<std::size_t>(item.length);
    return item.body;
}

// The next element's head (and where it starts), or false past the last one; the index moves on
// before any conversion. With `skip` false the caller sets where the element ends.
bool take(InputParser::Impl &d, CborItem &item, std::size_t &at, bool skip = true)
{
    if (!d.record)
        throw OvraException(-1, "InputParser has no record");
    // Running out leaves index and next where they are, so every later pop also reports the end.
    if (d.index < 0 || static_cast<std::size_t>(d.index) >= d.count)
        return false;
    at = d.next;
    item = rtde::readItem(d.record->data(), at);
    if (skip)
        d.next = endOf(d.record->data(), at, item);
    ++d.index;
    return true;
}

double toDouble(const CborItem &item)
{
    switch (item.type) {
    case json::value_t::number_float:
        return item.floating;
    case json::value_t::number_unsigned:
        return static_cast<double>(item.unsignedInteger);
    case json::value_t::number_integer:
        return static_cast<double>(item.integer);
    default:
        return rtde::shell(item).get<double>(); // throws "type must be number, but is ..."
    }
}

// Values outside the 16-bit range keep their low 16 bits, e.g. 70000 becomes 4464.
std::int16_t toInt16(const CborItem &item) { return static_cast<std::int16_t>(rtde::itemInteger<int>(item)); }

template <class E>
E toEnum(const std::uint8_t *data, const CborItem *item)
{
    // Texts go through the enumeration's table; anything else gives its first entry.
    if (item && item->type == json::value_t::string)
        return json(rtde::itemText(data, *item)).get<E>();
    return json().get<E>();
}

// Every element of an array item through `convert`; `end` is where the array ends. An item that
// is no array throws the library's "type must be array, but is ...".
template <class T, class Convert>
std::vector<T> toList(const std::uint8_t *data, const CborItem &list, Convert convert, std::size_t &end)
{
    if (list.type != json::value_t::array)
        return json(list.type).get<std::vector<T>>();
    std::vector<T> values;
    if (!list.indefinite)
        values.reserve(static_cast<std::size_t>(list.length)); // checked: the elements are there
    std::size_t at = list.body;
    // An indefinite array ends at the 0xff break byte, which `end` then steps over.
    for (std::uint64_t i = 0; list.indefinite ? data[at] != 0xff : i < list.length; ++i) {
        const CborItem element = rtde::readItem(data, at);
        values.push_back(convert(data, element));
        at = endOf(data, at, element);
    }
    end = list.indefinite ? at + 1 : at;
    return values;
}

template <class T, class Convert>
std::vector<T> popList(InputParser::Impl &d, Convert convert)
{
    CborItem item;
    std::size_t at = 0;
    // Passing false leaves next for toList to set, so the list is walked only once.
    if (!take(d, item, at, false))
        return {};
    const std::uint8_t *data = d.record->data();
    try {
        std::vector<T> values = toList<T>(data, item, convert, d.next); // walks the list once
        return values;
    } catch (const ForcedUnwind &) {
        throw;
    } catch (...) {
        d.next = endOf(data, at, item); // the element is used up all the same
        throw;
    }
}

template <class E>
E popEnum(InputParser::Impl &d)
{
    CborItem item;
    std::size_t at = 0;
    const bool found = take(d, item, at);
    return toEnum<E>(d.record->data(), found ? &item : nullptr);
}

} // namespace

InputParser::InputParser() : d_(new Impl) {}

// Only a given part gets an extra count; a fresh one already starts at one.
InputParser::InputParser(Impl *impl) : d_(impl ? impl : new Impl)
{
    if (impl)
        rtde::retain(d_);
}

InputParser::InputParser(const InputParser &other) : d_(other.d_) { rtde::retain(d_); }

InputParser &InputParser::operator=(const InputParser &other)
{
    // Retaining first keeps self-assignment from freeing the part it is about to keep.
    rtde::retain(other.d_);
    rtde::release(d_);
    d_ = other.d_;
    return *this;
}

InputParser::~InputParser() { rtde::release(d_); }

bool InputParser::popBool()
{
    CborItem item;
    std::size_t at = 0;
    if (!take(*d_, item, at))
        return false;
    if (item.type == json::value_t::boolean)
        return item.boolean;
    return rtde::shell(item).get<bool>(); // throws "type must be boolean, but is ..."
}

int InputParser::popInt32()
{
    CborItem item;
    std::size_t at = 0;
    return take(*d_, item, at) ? rtde::itemInteger<int>(item) : 0;
}

std::int64_t InputParser::popInt64()
{
    CborItem item;
    std::size_t at = 0;
    return take(*d_, item, at) ? rtde::itemInteger<std::int64_t>(item) : 0;
}

std::int16_t InputParser::popInt16()
{
    CborItem item;
    std::size_t at = 0;
    return take(*d_, item, at) ? toInt16(item) : std::int16_t(0);
}

double InputParser::popDouble()
{
    CborItem item;
    std::size_t at = 0;
    return take(*d_, item, at) ? toDouble(item) : 0.0;
}

char InputParser::popChar()
{
    CborItem item;
    std::size_t at = 0;
    // The int is narrowed to char, the reverse of OutputBuilder's push(char), which widens through
    // signed char.
    return take(*d_, item, at) ? static_cast<char>(rtde::itemInteger<int>(item)) : '\0';
}

std::vector<int> InputParser::popVectorInt()
{
    return popList<int>(*d_,
                        [](const std::uint8_t *, const CborItem &e) { return rtde::itemInteger<int>(e); });
}

std::vector<std::int16_t> InputParser::popVectorInt16()
{
    return popList<std::int16_t>(*d_, [](const std::uint8_t *, const CborItem &e) { return toInt16(e); });
}

std::vector<double> InputParser::popVectorDouble()
{
    return popList<double>(*d_, [](const std::uint8_t *, const CborItem &e) { return toDouble(e); });
}

std::vector<std::vector<double>> InputParser::popVectorVectorDouble()
{
    return popList<std::vector<double>>(*d_, [](const std::uint8_t *data, const CborItem &inner) {
        // The inner array's end is not needed here: the outer walk finds it again through endOf.
        std::size_t end = 0;
        return toList<double>(
            data, inner, [](const std::uint8_t *, const CborItem &e) { return toDouble(e); }, end);
    });
}

std::vector<common_interface::JointStateType> InputParser::popVectorJointStateType()
{
    return popList<common_interface::JointStateType>(*d_, [](const std::uint8_t *data, const CborItem &e) {
        return toEnum<common_interface::JointStateType>(data, &e);
    });
}

common_interface::RobotModeType InputParser::popRobotModeType()
{
    return popEnum<common_interface::RobotModeType>(*d_);
}

common_interface::OperationalModeType InputParser::popOperationalModeType()
{
    return popEnum<common_interface::OperationalModeType>(*d_);
}

common_interface::SafetyModeType InputParser::popSafetyModeType()
{
    return popEnum<common_interface::SafetyModeType>(*d_);
}

common_interface::RuntimeState InputParser::popRuntimeState()
{
    return popEnum<common_interface::RuntimeState>(*d_);
}

namespace {

/// The next element decoded whole; `found` is false past the last element.
json takeJson(InputParser::Impl &d, bool &found)
{
    CborItem item;
    std::size_t at = 0;
    found = take(d, item, at);
    if (!found)
        return json();
    const std::uint8_t *data = d.record->data();
    // The item's bytes run from its head to next, which take has already moved past the element.
    return json::from_cbor(data + at, data + d.next);
}

} // namespace

std::vector<common_interface::RobotMsg> InputParser::popRobotMsgVector()
{
    bool found = false;
    const json list = takeJson(*d_, found);
    // An exhausted record gives an empty vector instead of converting null.
    return found ? list.get<std::vector<common_interface::RobotMsg>>()
                 : std::vector<common_interface::RobotMsg>{};
}

json rtde::popJson(InputParser &parser)
{
    bool found = false;
    return takeJson(InputParser::Impl::of(parser), found);
}

} // namespace ovra_sdk
} // namespace kest
