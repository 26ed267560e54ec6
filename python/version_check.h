#pragma once

// Whether the running interpreter is the one the module was built for. Kept free of Python so
// that the rule can be tested on its own.

#include <cstring>

namespace kest {
namespace pyovra {

/// The text raised as ImportError when the interpreter does not match; two "%s": the version the
/// module was built for and the interpreter's full version text.
constexpr const char *kVersionMismatch =
    "Python version mismatch: module was compiled for Python %s, but the interpreter version is "
    "incompatible: %s.";

/// True when the interpreter's version text `running` (as Py_GetVersion gives it, "3.11.2 (main,
/// ...") begins with `built` ("3.11") and the next character is no digit, so "3.1" does not
/// accept 3.11 and "3.11" does not accept 3.110. Null texts never match.
inline bool interpreterMatches(const char *built, const char *running)
{
    if (built == nullptr || running == nullptr || *built == '\0')
        return false;
    const std::size_t length = std::strlen(built);
    if (std::strncmp(running, built, length) != 0)
        return false;
    const char next = running[length];
    return next < '0' || next > '9';
}

} // namespace pyovra
} // namespace kest
