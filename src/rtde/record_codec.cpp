/*
 * Converts records between wire bytes, checked CBOR and JSON. RecordDecoder::decode first checks a
 * payload as CBOR and reads it in place. Only when that fails does it rewrite JSON text into its
 * own CBOR buffer. The decoder's record therefore points either at the caller's bytes or at
 * converted_, which stays valid until the next decode or trim. Record::text and toJson turn
 * checked bytes back into JSON, writeFrame wraps a payload for sending, and dumpBytes and isUtf8
 * serve logging and text checks.
 */
#include "rtde/record_codec.h"

#include <sstream>

#include "foundation/json_number.h"

namespace kest {
namespace common_interface {

void to_json(nlohmann::json &j, const RtdeRecipe &recipe)
{
    j = nlohmann::json{{"chanel", recipe.chanel},
                       {"frequency", recipe.frequency},
                       {"segments", recipe.segments},
                       {"to_server", recipe.to_server},
                       {"trigger", recipe.trigger}};
}

void from_json(const nlohmann::json &j, RtdeRecipe &recipe)
{
    // Integer members go through jsonToInteger and the others through the library's get, so a
    // mistyped member throws.
    recipe.chanel = jsonToInteger<int>(j.at("chanel"));
    recipe.frequency = j.at("frequency").get<double>();
    recipe.segments = j.at("segments").get<std::vector<std::string>>();
    recipe.to_server = j.at("to_server").get<bool>();
    recipe.trigger = jsonToInteger<int>(j.at("trigger"));
}

} // namespace common_interface

namespace ovra_sdk {
namespace rtde {

namespace {

constexpr const char *kTooDeep = "record nested deeper than 512 levels";

// The compact JSON text of the item at `at`: arrays element by element, everything else through
// the library, so that the text is the library's own.
void appendText(std::string &out, const std::uint8_t *data, std::size_t at)
{
    const CborItem item = readItem(data, at);
    switch (item.type) {
    case json::value_t::array: {
        out += '[';
        std::size_t next = item.body;
        // An indefinite array has no count and ends at the 0xff break byte.
        for (std::uint64_t i = 0; item.indefinite ? data[next] != 0xff : i < item.length; ++i) {
            if (i > 0)
                out += ',';
            appendText(out, data, next);
            next = skipItem(data, next);
        }
        out += ']';
        return;
    }
    case json::value_t::null:
    case json::value_t::boolean:
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
        // Scalars are dumped from their head alone, without decoding a subtree.
        out += shell(item).dump();
        return;
    default:
        // Texts, objects and other items are decoded as a subtree so that the library writes them.
        out += json::from_cbor(data + at, data + skipItem(data, at)).dump();
        return;
    }
}

} // namespace

json Record::toJson() const { return json::from_cbor(data_, data_ + size_); }

std::string Record::text() const
{
    std::string out;
    appendText(out, data_, 0);
    return out;
}

void RecordDecoder::take(const std::uint8_t *data, std::size_t length, bool badText)
{
    record_.data_ = data;
    record_.size_ = length;
    record_.root_ = readItem(data, 0);
    record_.badText_ = badText;
    record_.count_ = 0;
    if (record_.root_.type != json::value_t::array)
        return;
    if (!record_.root_.indefinite) {
        record_.count_ = static_cast<std::size_t>(record_.root_.length);
        return;
    }
    // An indefinite root array is counted by skipping element by element up to the break byte.
    for (std::size_t at = record_.root_.body; data[at] != 0xff; at = skipItem(data, at))
        ++record_.count_;
}

RecordDecoder::Result RecordDecoder::decode(const char *data, std::size_t length)
{
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(data);
    const CborCheck check = checkCbor(bytes, length);
    if (check.ok) {
        take(bytes, length, check.badText);
        return Result::Ok;
    }
    // A CBOR payload that is too deep is not retried as text.
    if (check.tooDeep) {
        error_ = kTooDeep;
    } else {
        CborWriter writer(converted_, open_);
        // The final true makes the parser use up all input, and the writer's complete() must also
        // hold before the CBOR is taken.
        if (json::sax_parse(data, data + length, &writer, json::input_format_t::json, true) &&
            writer.complete()) {
            take(reinterpret_cast<const std::uint8_t *>(converted_.data()), converted_.size(), false);
            return Result::Ok;
        }
        error_ = writer.tooDeep() ? std::string(kTooDeep) : writer.error();
    }
    // A failed decode leaves an empty record, not the previous one.
    record_ = Record();
    return Result::ParseError;
}

void RecordDecoder::trim()
{
    // Buffers within the limit are kept for reuse, so ordinary records allocate nothing.
    if (converted_.capacity() <= kKeptCapacity && open_.capacity() <= kKeptCapacity)
        return;
    record_ = Record();
    // Swapping with empty containers is what gives the capacity back, which clear would not. The
    // record is reset first because it may point into converted_.
    std::string().swap(converted_);
    CborWriter::Open().swap(open_);
}

void writeFrame(const std::uint8_t *payload, std::size_t length, std::vector<char> &out)
{
    out.reserve(out.size() + length + 6);
    const char header[6] = {
        'S', 'O', 'F', 0, static_cast<char>((length >> 8) & 0xff), static_cast<char>(length & 0xff)};
    out.insert(out.end(), header, header + 6);
    out.insert(out.end(), reinterpret_cast<const char *>(payload),
               reinterpret_cast<const char *>(payload) + length);
}

void dumpBytes(std::ostream &out, const char *data, std::size_t length)
{
    static const char digits[] = "0123456789abcdef";
    std::string text = "len: " + std::to_string(length) + " data: ";
    text.reserve(text.size() + length * 3);
    for (std::size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        if (i > 0)
            text += ' ';
        // Only a byte of 16 or more gets its high digit: 0x0a prints a, 0xff prints ff.
        if (byte >= 16)
            text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    out << text;
}

std::string dumpBytes(const char *data, std::size_t length)
{
    std::ostringstream out;
    dumpBytes(out, data, length);
    return out.str();
}

bool isUtf8(const char *data, std::size_t length)
{
    const auto *s = reinterpret_cast<const unsigned char *>(data);
    std::size_t i = 0;
    while (i < length) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t extra;
        unsigned char low = 0x80, high = 0xbf; // the allowed range of the second byte
        if (c >= 0xc2 && c <= 0xdf) {
            extra = 1;
        } else if (c >= 0xe0 && c <= 0xef) {
            extra = 2;
            if (c == 0xe0)
                low = 0xa0; // no overlong forms
            else if (c == 0xed)
                high = 0x9f; // no surrogates
        } else if (c >= 0xf0 && c <= 0xf4) {
            extra = 3;
            if (c == 0xf0)
                low = 0x90;
            else if (c == 0xf4)
                high = 0x8f; // nothing above U+10FFFF
        } else {
            return false;
        }
        // The sequence fails when too few bytes are left for it: a lead byte 0xe2 needs two more,
        // so at least three bytes must remain from it.
        if (length - i <= extra)
            return false;
        // Only the second byte has the narrowed range; later bytes need just 0x80 to 0xbf.
        if (s[i + 1] < low || s[i + 1] > high)
            return false;
        for (std::size_t k = 2; k <= extra; ++k)
            if (s[i + k] < 0x80 || s[i + k] > 0xbf)
                return false;
        i += extra + 1;
    }
    return true;
}

} // namespace rtde
} // namespace ovra_sdk
} // namespace kest
