#pragma once

#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

namespace kest {

/// Deepest nesting of arrays and objects accepted in JSON text from a peer. The parser itself is
/// iterative, but copying, comparing and dumping a value recurse once per level, so a reply of a
/// few megabytes of brackets would exhaust any thread's stack.
constexpr std::size_t kMaxJsonDepth = 512;

/// The 1-based byte position of the bracket that opens level `maxDepth + 1` of `text`, or 0 when
/// the text stays within `maxDepth` levels. Brackets inside strings do not count; the text need not
/// be valid JSON.
std::size_t jsonTooDeepAt(const char *first, const char *last, std::size_t maxDepth = kMaxJsonDepth);

/// nlohmann::json::parse over [first, last) that also refuses text nested deeper than
/// kMaxJsonDepth: with exceptions, parse_error 101 "parse error at byte N: ..."; without, a
/// discarded value, as the library reports its own parse errors.
nlohmann::json parseJsonText(const char *first, const char *last, bool allowExceptions = true);

inline nlohmann::json parseJsonText(const std::string &text, bool allowExceptions = true)
{
    return parseJsonText(text.data(), text.data() + text.size(), allowExceptions);
}

} // namespace kest
