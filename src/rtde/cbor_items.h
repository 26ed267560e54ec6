#pragma once

// CBOR read in place. A received record stays in the bytes it came in: checkCbor walks them once
// and accepts exactly what the JSON library's CBOR reader accepts (no tags, keys that are texts,
// the whole input used up), and the readers below then take items one at a time without building
// anything, so a record costs no memory beyond its own bytes.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace kest {
namespace ovra_sdk {
namespace rtde {

using json = nlohmann::json;

/// Records nested deeper than this are refused: the library's CBOR reader recurses per level.
/// Texts and byte strings of indefinite length made of further ones count as levels too.
constexpr std::size_t kMaxDepth = 512;

/// The library reads an array or map whose count is 2^64 - 1 as one of indefinite length: its
/// items run to a break.
constexpr std::uint64_t kCountReadAsIndefinite = std::numeric_limits<std::uint64_t>::max();

/// One item's head.
struct CborItem
{
    json::value_t type = json::value_t::null;
    bool indefinite = false;  // a text, byte string, array or map of indefinite length
    std::uint64_t length = 0; // definite: bytes of a text or byte string, elements, members
    std::size_t body = 0;     // where the item's content starts, after its head
    union
    {
        bool boolean;
        std::int64_t integer;
        std::uint64_t unsignedInteger;
        double floating;
    };
    CborItem() : unsignedInteger(0) {}
};

/// What checkCbor found.
struct CborCheck
{
    bool ok = false;
    bool tooDeep = false; // failed for nesting deeper than kMaxDepth
    bool badText = false; // a text or key holds bytes that are not UTF-8
};

/// Checks that [data, data + length) is one CBOR item the JSON library reads, using up every byte.
CborCheck checkCbor(const std::uint8_t *data, std::size_t length);

// The readers below take bytes that checkCbor accepted (or that CborWriter wrote).

namespace detail {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the byte swaps below assume a little-endian host");

// A big-endian number of 1, 2, 4 or 8 bytes.
inline std::uint64_t bigEndian(const std::uint8_t *data, std::size_t size)
{
    switch (size) {
    case 1:
        return data[0];
    case 2: {
        std::uint16_t value;
        std::memcpy(&value, data, sizeof value);
        return __builtin_bswap16(value);
    }
    case 4: {
        std::uint32_t value;
        std::memcpy(&value, data, sizeof value);
        return __builtin_bswap32(value);
    }
    default: {
        std::uint64_t value;
        std::memcpy(&value, data, sizeof value);
        return __builtin_bswap64(value);
    }
    }
}

// Half precision as the library widens it.
inline double halfToDouble(unsigned int half)
{
    const int exponent = (half >> 10u) & 0x1fu;
    const unsigned int mantissa = half & 0x3ffu;
    double value;
    if (exponent == 0)
        value = std::ldexp(mantissa, -24);
    else if (exponent == 31)
        value = mantissa == 0 ? std::numeric_limits<double>::infinity()
                              : std::numeric_limits<double>::quiet_NaN();
    else
        value = std::ldexp(mantissa + 1024, exponent - 25);
    return (half & 0x8000u) != 0 ? -value : value;
}

} // namespace detail

/// The head of the item at `at`.
inline CborItem readItem(const std::uint8_t *data, std::size_t at)
{
    CborItem item;
    const std::uint8_t head = data[at];
    const std::uint8_t info = head & 31;
    std::size_t next = at + 1;
    std::uint64_t argument = info;
    if (info >= 24 && info <= 27 && (head >> 5) != 7) { // major 7 reads its own bytes below
        const std::size_t size = std::size_t(1) << (info - 24);
        argument = detail::bigEndian(data + next, size);
        next += size;
    }
    switch (head >> 5) {
    case 0:
        item.type = json::value_t::number_unsigned;
        item.unsignedInteger = argument;
        break;
    case 1:
        item.type = json::value_t::number_integer;
        item.integer = static_cast<std::int64_t>(~argument); // -1 - argument, wrapping as the library does
        break;
    case 2:
    case 3:
    case 4:
    case 5: {
        static const json::value_t types[] = {json::value_t::binary, json::value_t::string,
                                              json::value_t::array, json::value_t::object};
        item.type = types[(head >> 5) - 2];
        item.indefinite = info == 31 || ((head >> 5) >= 4 && argument == kCountReadAsIndefinite);
        item.length = item.indefinite ? 0 : argument;
        break;
    }
    default:
        switch (head) {
        case 0xf4:
        case 0xf5:
            item.type = json::value_t::boolean;
            item.boolean = head == 0xf5;
            break;
        case 0xf9:
            item.type = json::value_t::number_float;
            item.floating =
                detail::halfToDouble(static_cast<unsigned int>(detail::bigEndian(data + next, 2)));
            next += 2;
            break;
        case 0xfa: {
            const auto bits = static_cast<std::uint32_t>(detail::bigEndian(data + next, 4));
            float value;
            std::memcpy(&value, &bits, sizeof value);
            item.type = json::value_t::number_float;
            item.floating = static_cast<double>(value);
            next += 4;
            break;
        }
        case 0xfb: {
            const std::uint64_t bits = detail::bigEndian(data + next, 8);
            item.type = json::value_t::number_float;
            std::memcpy(&item.floating, &bits, sizeof item.floating);
            next += 8;
            break;
        }
        default:
            item.type = json::value_t::null;
            break;
        }
    }
    item.body = next;
    return item;
}

/// Where the item at `at` ends.
std::size_t skipItem(const std::uint8_t *data, std::size_t at);
/// The bytes of a text or byte string item (the chunks of an indefinite one joined).
std::string itemText(const std::uint8_t *data, const CborItem &item);
/// A value of the item's type for a library conversion to throw its own error on: scalars keep
/// their value, texts and containers are empty.
json shell(const CborItem &item);

/// Writes CBOR as the JSON library's SAX parser reads JSON text, so that a record sent as text is
/// read like one sent as CBOR: integers in their shortest form, every floating value as a double
/// (exact), texts as they came, arrays and maps with 8-byte counts filled in at their end.
class CborWriter
{
public:
    /// The open containers: where each head stands and how many elements or members it has so far.
    using Open = std::vector<std::pair<std::size_t, std::uint64_t>>;

    /// Starts a fresh value in `out`; both buffers are cleared and keep their capacity.
    CborWriter(std::string &out, Open &open) : out_(out), open_(open)
    {
        out_.clear();
        open_.clear();
    }

    bool null();
    bool boolean(bool value);
    bool number_integer(json::number_integer_t value);
    bool number_unsigned(json::number_unsigned_t value);
    bool number_float(json::number_float_t value, const json::string_t &);
    bool string(json::string_t &value);
    bool binary(json::binary_t &value);
    bool start_object(std::size_t);
    bool key(json::string_t &name);
    bool end_object() { return close(); }
    bool start_array(std::size_t);
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &error);

    bool tooDeep() const { return tooDeep_; }
    const std::string &error() const { return error_; }
    /// A whole value was written.
    bool complete() const { return !out_.empty() && open_.empty(); }

private:
    void head(std::uint8_t major, std::uint64_t argument);
    void counted(); // one more element or member in the innermost open container
    bool open(std::uint8_t major);
    bool close();

    std::string &out_;
    Open &open_;
    bool tooDeep_ = false;
    std::string error_;
};

} // namespace rtde
} // namespace ovra_sdk
} // namespace kest
