#pragma once

// The real-time record on the wire: a CBOR array [channel, value, ...] in a kind-0 frame.
//
// Received records are decoded through the JSON library's SAX interface into a flat table of
// nodes that is reused from record to record, so the steady state of the receive path allocates
// nothing per record; a subtree becomes a nlohmann::json value only where a reader needs one (a
// log text, a message record, an error of the library's exact wording).

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ovra_sdk/records.h"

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
/// Records nested deeper than this are refused: the library's CBOR reader recurses per level.
constexpr std::size_t kMaxDepth = 512;

/// A decoded value as a pre-order table of nodes. An array or object node is followed by its
/// children (an object's by key and value nodes in turn); `end` is the index after its subtree.
class FlatRecord
{
public:
    struct Node
    {
        json::value_t type = json::value_t::null;
        std::uint32_t end = 0;   // one past the last node of this subtree
        std::uint32_t count = 0; // elements of an array, members of an object, bytes of a text
        union {
            bool boolean;
            std::int64_t integer;
            std::uint64_t unsignedInteger;
            double floating;
            std::uint32_t offset; // of a text or byte string in `bytes`
        };
        Node() : integer(0) {}
    };

    void clear();
    bool empty() const { return nodes_.empty(); }
    const Node &node(std::uint32_t index) const { return nodes_[index]; }
    std::uint32_t size() const { return static_cast<std::uint32_t>(nodes_.size()); }
    const char *text(const Node &node) const { return bytes_.data() + node.offset; }
    /// True when a text holds bytes that are not UTF-8 (such a record cannot be written as JSON).
    bool hasBadText() const { return badText_; }

    /// The subtree at `index` as a JSON value.
    json toJson(std::uint32_t index = 0) const;
    /// A value of the node's type for a library conversion to throw its own error on: scalars
    /// keep their value, containers and texts are empty.
    json shell(const Node &node) const;

private:
    friend class RecordBuilder;
    std::vector<Node> nodes_;
    std::string bytes_;
    bool badText_ = false;
};

/// Decodes one payload: as CBOR using up every byte, failing that as JSON text.
class RecordDecoder
{
public:
    enum class Result { Ok, ParseError };

    /// On ParseError, error() holds the message of the JSON text parser's failure.
    Result decode(const char *data, std::size_t length);
    const FlatRecord &record() const { return record_; }
    const std::string &error() const { return error_; }

private:
    FlatRecord record_;
    std::vector<std::uint32_t> open_; // the builder's stack of open containers, kept for its capacity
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
