/*
 * Implements in-place CBOR handling. A one-pass checker accepts exactly the byte sequences the
 * JSON library's CBOR reader takes. skipItem and itemText then walk bytes that were already
 * checked, with no bounds tests of their own. CborWriter is a SAX handler that writes parsed JSON
 * as CBOR the readers can walk. The writer reserves an 8-byte count for each array or map and
 * patches it when the container closes.
 */
#include "rtde/cbor_items.h"

#include "rtde/record_codec.h"

namespace kest {
namespace ovra_sdk {
namespace rtde {

namespace {

// This byte ends an indefinite-length string, array or map, and outside those it is refused.
constexpr std::uint8_t kBreak = 0xff;

// The checker: one walk over the bytes that follows the library's CBOR reader case by case, so
// that what it accepts is exactly what the library would read.
class Checker
{
public:
    Checker(const std::uint8_t *data, std::size_t length) : d_(data), n_(length) {}

    CborCheck run()
    {
        CborCheck result;
        // Reading one valid item is not enough, because the trailing check also rejects input with
        // leftover bytes after that item.
        result.ok = item(0) && at_ == n_;
        result.tooDeep = tooDeep_;
        result.badText = badText_;
        return result;
    }

private:
    // Testing n_ - at_ rather than at_ + count cannot overflow, since at_ never passes n_.
    bool take(std::uint64_t count)
    {
        if (n_ - at_ < count)
            return false;
        at_ += static_cast<std::size_t>(count);
        return true;
    }

    // The argument of a head whose low five bits are `info`: 0..23 itself, 24..27 the next 1, 2,
    // 4 or 8 bytes; anything else is no valid head here.
    bool argument(std::uint8_t info, std::uint64_t &value)
    {
        if (info < 24) {
            value = info;
            return true;
        }
        if (info > 27)
            return false;
        // For example, info 25 gives 1 << 1 = 2 bytes, read big-endian, so the bytes 0x01 0x2c
        // give 300.
        const std::size_t size = std::size_t(1) << (info - 24);
        if (n_ - at_ < size)
            return false;
        value = 0;
        for (std::size_t i = 0; i < size; ++i)
            value = value << 8 | d_[at_ + i];
        at_ += size;
        return true;
    }

    bool deeper(std::size_t depth)
    {
        // Containers at depths 0 through 511 pass, so a 513th nested level sets tooDeep_ and stops
        // the walk.
        if (depth < kMaxDepth)
            return true;
        tooDeep_ = true;
        return false;
    }

    // A text (major 3) or byte string (major 2) whose head byte `head` was just taken. The
    // chunks of an indefinite one must be of the same major type (the library also takes
    // indefinite chunks, nested: `depth` counts them); it joins them, so a text is checked for
    // UTF-8 whole.
    bool string(std::uint8_t head, std::size_t depth, std::string *joined)
    {
        const std::uint8_t major = head >> 5;
        const std::uint8_t info = head & 31;
        if (info == 31) {
            if (!deeper(depth))
                return false;
            std::string own;
            // Nested chunks append into the caller's buffer. A top-level indefinite text collects
            // into `own` so UTF-8 is checked once on the whole joined text, since a character may
            // span chunks. Byte strings collect nothing.
            std::string *into = joined ? joined : (major == 3 ? &own : nullptr);
            for (;;) {
                if (at_ >= n_)
                    return false;
                const std::uint8_t chunk = d_[at_++];
                if (chunk == kBreak)
                    break;
                // Each chunk must share the outer major type, and an indefinite chunk recurses
                // with depth + 1, which counts string nesting apart from container depth.
                if ((chunk >> 5) != major || !string(chunk, depth + 1, into))
                    return false;
            }
            // Bad UTF-8 only sets badText_; the walk still succeeds, so the caller decides what to
            // do with such text.
            if (!joined && major == 3 && !isUtf8(own.data(), own.size()))
                badText_ = true;
            return true;
        }
        std::uint64_t length = 0;
        if (!argument(info, length))
            return false;
        const std::size_t from = at_;
        // A definite length longer than the bytes left fails here before any byte is read.
        if (!take(length))
            return false;
        const char *bytes = reinterpret_cast<const char *>(d_ + from);
        if (joined)
            joined->append(bytes, static_cast<std::size_t>(length));
        else if (major == 3 && !isUtf8(bytes, static_cast<std::size_t>(length)))
            badText_ = true;
        return true;
    }

    // A map key: a text, definite or not.
    bool key()
    {
        if (at_ >= n_)
            return false;
        const std::uint8_t head = d_[at_++];
        // Only texts (major 3) are accepted as map keys, and any other key type rejects the whole
        // input.
        if ((head >> 5) != 3)
            return false;
        return string(head, 0, nullptr);
    }

    // One item; `depth` counts the containers around it.
    bool item(std::size_t depth)
    {
        if (at_ >= n_)
            return false;
        const std::uint8_t head = d_[at_++];
        const std::uint8_t info = head & 31;
        std::uint64_t count = 0;
        switch (head >> 5) {
        case 0:
        case 1:
            // An integer is only its head, so reading the argument also moves past it.
            return argument(info, count);
        case 2:
        case 3:
            return string(head, 0, nullptr);
        case 4:
        case 5: {
            const bool map = (head >> 5) == 5;
            bool indefinite = info == 31;
            if (!indefinite) {
                if (!argument(info, count))
                    return false;
                // A definite count of 2^64 - 1 is treated like info 31 and must end with a break
                // byte.
                indefinite = count == kCountReadAsIndefinite;
            }
            if (!deeper(depth))
                return false;
            for (std::uint64_t i = 0; indefinite || i < count; ++i) {
                if (indefinite) {
                    if (at_ >= n_)
                        return false;
                    if (d_[at_] == kBreak) {
                        ++at_;
                        return true;
                    }
                }
                // For a map, each round takes one key and then one value, so `count` counts
                // members rather than items.
                if ((map && !key()) || !item(depth + 1))
                    return false;
            }
            return true;
        }
        case 7:
            switch (head) {
            case 0xf4:
            case 0xf5:
            case 0xf6:
                return true;
            case 0xf9:
                return take(2);
            case 0xfa:
                return take(4);
            case 0xfb:
                return take(8);
            default:
                // 0xf6 (null) is accepted above, while other simple values are not.
                return false; // undefined, simple values, break out of place
            }
        default:
            // Major 6 (tags) lands here, so any tagged item fails the check.
            return false; // tags
        }
    }

    const std::uint8_t *d_;
    const std::size_t n_;
    std::size_t at_ = 0;
    bool tooDeep_ = false;
    bool badText_ = false;
};

} // namespace

// The checker is built fresh for each call, so its position and flags never carry over between
// inputs.
CborCheck checkCbor(const std::uint8_t *data, std::size_t length) { return Checker(data, length).run(); }

// No bounds are tested, so the bytes must already have passed checkCbor or come from CborWriter.
std::size_t skipItem(const std::uint8_t *data, std::size_t at)
{
    const CborItem item = readItem(data, at);
    std::size_t next = item.body;
    switch (item.type) {
    case json::value_t::string:
    case json::value_t::binary:
    case json::value_t::array:
    case json::value_t::object:
        if (item.indefinite) {
            while (data[next] != kBreak)
                next = skipItem(data, next);
            // The + 1 steps over the break byte that ends an indefinite item.
            return next + 1;
        }
        if (item.type == json::value_t::string || item.type == json::value_t::binary)
            return next + static_cast<std::size_t>(item.length);
        // Each map member is a key item plus a value item, so an object of 3 members skips 6
        // items.
        for (std::uint64_t i = 0, items = item.type == json::value_t::object ? 2 * item.length : item.length;
             i < items; ++i)
            next = skipItem(data, next);
        return next;
    default:
        return next;
    }
}

std::string itemText(const std::uint8_t *data, const CborItem &item)
{
    if (!item.indefinite)
        return std::string(reinterpret_cast<const char *>(data + item.body),
                           static_cast<std::size_t>(item.length));
    std::string text;
    // Each chunk may itself be indefinite, so the function recurses into it and skipItem moves on
    // to the next chunk.
    for (std::size_t at = item.body; data[at] != kBreak; at = skipItem(data, at))
        text += itemText(data, readItem(data, at));
    return text;
}

// Floats come back as the decoded double, and a half-precision 0x3c00 yields 1.0.
json shell(const CborItem &item)
{
    switch (item.type) {
    case json::value_t::boolean:
        return item.boolean;
    case json::value_t::number_integer:
        return item.integer;
    case json::value_t::number_unsigned:
        return item.unsignedInteger;
    case json::value_t::number_float:
        return item.floating;
    default:
        return json(item.type);
    }
}

// ---------------------------------------------------------------------------------------------
// CborWriter

void CborWriter::head(std::uint8_t major, std::uint64_t argument)
{
    const auto lead = static_cast<char>(major << 5);
    if (argument < 24) {
        out_ += static_cast<char>(lead | static_cast<char>(argument));
        return;
    }
    // For example, 300 needs 2 bytes, so a major-0 head is 0x19 0x01 0x2c, and 24 needs 1 byte,
    // giving 0x18 0x18.
    const int size = argument <= 0xff ? 1 : argument <= 0xffff ? 2 : argument <= 0xffffffffu ? 4 : 8;
    out_ += static_cast<char>(lead | (size == 1 ? 24 : size == 2 ? 25 : size == 4 ? 26 : 27));
    for (int i = size - 1; i >= 0; --i)
        out_ += static_cast<char>(argument >> (8 * i));
}

void CborWriter::counted()
{
    // An array counts its elements; a map counts its members at their keys.
    if (!open_.empty() && static_cast<std::uint8_t>(out_[open_.back().first]) == 0x9b)
        open_.back().second += 1;
}

bool CborWriter::null()
{
    counted();
    out_ += static_cast<char>(0xf6);
    return true;
}

bool CborWriter::boolean(bool value)
{
    counted();
    out_ += static_cast<char>(value ? 0xf5 : 0xf4);
    return true;
}

bool CborWriter::number_integer(json::number_integer_t value)
{
    counted();
    if (value >= 0)
        head(0, static_cast<std::uint64_t>(value));
    else
        head(1, ~static_cast<std::uint64_t>(value)); // -1 - value
    return true;
}

bool CborWriter::number_unsigned(json::number_unsigned_t value)
{
    counted();
    head(0, value);
    return true;
}

bool CborWriter::number_float(json::number_float_t value, const json::string_t &)
{
    counted();
    std::uint64_t bits;
    // Every float is written as 8 big-endian bytes behind 0xfb, with no narrowing, so it reads
    // back bit for bit.
    std::memcpy(&bits, &value, sizeof bits);
    out_ += static_cast<char>(0xfb);
    for (int i = 7; i >= 0; --i)
        out_ += static_cast<char>(bits >> (8 * i));
    return true;
}

bool CborWriter::string(json::string_t &value)
{
    counted();
    head(3, value.size());
    out_ += value;
    return true;
}

bool CborWriter::binary(json::binary_t &value)
{
    counted();
    head(2, value.size());
    out_.append(reinterpret_cast<const char *>(value.data()), value.size());
    return true;
}

bool CborWriter::key(json::string_t &name)
{
    // This assumes an object is open, since the SAX parser calls key only between start_object and
    // end_object.
    open_.back().second += 1;
    head(3, name.size());
    out_ += name;
    return true;
}

bool CborWriter::open(std::uint8_t major)
{
    // A container deeper than kMaxDepth is refused and sets the tooDeep_ flag.
    if (open_.size() >= kMaxDepth) {
        tooDeep_ = true;
        return false;
    }
    counted();
    open_.emplace_back(out_.size(), 0);
    // A count always goes in 8 bytes, even when small, so the head's size is fixed before the
    // count is known.
    out_ += static_cast<char>(major << 5 | 27); // 0x9b or 0xbb: the 8-byte count is filled in at the end
    out_.append(8, '\0');
    return true;
}

bool CborWriter::start_object(std::size_t) { return open(5); }

bool CborWriter::start_array(std::size_t) { return open(4); }

bool CborWriter::close()
{
    const auto entry = open_.back();
    open_.pop_back();
    // The count is written big-endian into the 8 reserved bytes, so 3 elements give seven zero
    // bytes and then 0x03.
    for (int i = 0; i < 8; ++i)
        out_[entry.first + 1 + static_cast<std::size_t>(i)] =
            static_cast<char>(entry.second >> (8 * (7 - i)));
    return true;
}

bool CborWriter::parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &error)
{
    // Returning false makes the SAX parser stop, and the message is kept for error().
    error_ = error.what();
    return false;
}

} // namespace rtde
} // namespace ovra_sdk
} // namespace kest
