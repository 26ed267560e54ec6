#pragma once

// The real-time record on the wire: a CBOR array [channel, value, ...] in a kind-0 frame.
//
// A received record is read where it lies: its CBOR bytes are checked once (cbor_items.h) and
// then read element by element as a subscriber pops them, so a record costs no memory beyond its
// bytes and the receive path allocates nothing per record. A record sent as JSON text is written
// as CBOR first. A subtree becomes a nlohmann::json value only where a reader needs one (a
// message record, a log text).

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ovra_sdk/records.h"
#include "rtde/cbor_items.h"

namespace kest {
namespace common_interface {

/// {"chanel", "frequency", "segments", "to_server", "trigger"} (the library keeps keys sorted).
void to_json(nlohmann::json &j, const RtdeRecipe &recipe);
/// Reads the five members through `at` (a missing one throws out_of_range 403).
void from_json(const nlohmann::json &j, RtdeRecipe &recipe);

} // namespace common_interface

namespace ovra_sdk {
namespace rtde {

using json = nlohmann::json;

/// The largest payload of a kind-0 frame.
constexpr std::size_t kMaxFramePayload = 0xffff;
/// Buffers of the receive path keep at most this capacity after a record; a larger record's
/// memory is given back once it has been handled.
constexpr std::size_t kKeptCapacity = 1u << 20;

/// A decoded record: checked CBOR bytes, read in place.
class Record
{
public:
    const std::uint8_t *data() const { return data_; }
    std::size_t size() const { return size_; }
    json::value_t type() const { return root_.type; }
    /// Elements of the root array; 0 for any other root.
    std::size_t count() const { return count_; }
    /// Where the root array's first element starts.
    std::size_t first() const { return root_.body; }
    /// True when a text holds bytes that are not UTF-8 (such a record cannot be written as JSON).
    bool hasBadText() const { return badText_; }

    /// The whole record as a JSON value.
    json toJson() const;
    /// The record's compact JSON text, as the JSON library writes it, made element by element so
    /// that a large record needs no value tree. A text that is not UTF-8 throws the library's
    /// type error 316.
    std::string text() const;

private:
    friend class RecordDecoder;
    const std::uint8_t *data_ = nullptr;
    std::size_t size_ = 0;
    CborItem root_;
    std::size_t count_ = 0;
    bool badText_ = false;
};

/// Decodes one payload: as CBOR using up every byte, failing that as JSON text.
class RecordDecoder
{
public:
    enum class Result
    {
        Ok,
        ParseError
    };

    /// On ParseError, error() holds the message of the JSON text parser's failure. The record
    /// reads `data` in place (CBOR), so `data` must stay while it is used.
    Result decode(const char *data, std::size_t length);
    const Record &record() const { return record_; }
    const std::string &error() const { return error_; }
    /// Gives back the memory a large text record took beyond kKeptCapacity; the record is gone.
    void trim();

private:
    void take(const std::uint8_t *data, std::size_t length, bool badText);

    Record record_;
    std::string converted_; // a JSON text record written as CBOR
    CborWriter::Open open_;
    std::string error_;
};

/// Appends "SOF", kind 0, the 16-bit big-endian length and the payload (at most 65535 bytes).
void writeFrame(const std::uint8_t *payload, std::size_t length, std::vector<char> &out);

/// "len: " + length + " data: " + the bytes in lower-case hexadecimal without leading zeros,
/// one blank apart.
void dumpBytes(std::ostream &out, const char *data, std::size_t length);
std::string dumpBytes(const char *data, std::size_t length);

/// Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool isUtf8(const char *data, std::size_t length);

} // namespace rtde
} // namespace ovra_sdk
} // namespace kest
