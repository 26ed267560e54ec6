/*
 * Refuses JSON text nested too deeply before the library parses it: one linear scan tracks bracket
 * depth outside strings, and parseJsonText parses only text that passes, otherwise failing as the
 * library does.
 */
#include "foundation/json_text.h"

namespace kest {

std::size_t jsonTooDeepAt(const char *first, const char *last, std::size_t maxDepth)
{
    std::size_t depth = 0;
    bool inString = false;
    for (const char *at = first; at != last; ++at) {
        const char c = *at;
        if (inString) {
            if (c == '\\') {
                // Skips the escaped character, so \" does not close the string.
                if (++at == last)
                    break;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > maxDepth)
                return static_cast<std::size_t>(at - first) + 1;
            break;
        case ']':
        case '}':
            // A stray closer leaves depth at zero instead of wrapping.
            if (depth > 0)
                --depth;
            break;
        default:
            break;
        }
    }
    return 0;
}

nlohmann::json parseJsonText(const char *first, const char *last, bool allowExceptions)
{
    const std::size_t tooDeep = jsonTooDeepAt(first, last);
    if (tooDeep == 0)
        return nlohmann::json::parse(first, last, nullptr, allowExceptions);
    if (!allowExceptions)
        return nlohmann::json(nlohmann::json::value_t::discarded);
    throw nlohmann::json::parse_error::create(
        101, tooDeep, "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels", nullptr);
}

} // namespace kest
