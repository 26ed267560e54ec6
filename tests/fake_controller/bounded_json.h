#pragma once

// Decoding what clients send without recursing deeper than limits::kNesting: the JSON library's
// parsers build values without recursion, but copying, comparing, writing and its CBOR reader do
// recurse. Every service decodes client input here.

#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

namespace fake {

/// JSON text as a value. Arrays and objects nested deeper than the limit are left out (an element
/// or member that was one is missing) and `tooDeep` is set. Discarded when the text is not JSON.
nlohmann::json parseJsonText(const std::string &text, bool &tooDeep);

/// One CBOR item that uses up `bytes`. Discarded when the bytes are no such item, or when it nests
/// deeper than the limit (then `tooDeep` is set).
nlohmann::json decodeCbor(const std::string &bytes, bool &tooDeep);

/// About how many bytes `value` holds in memory (its nesting is within the limit).
std::size_t footprint(const nlohmann::json &value);

} // namespace fake
