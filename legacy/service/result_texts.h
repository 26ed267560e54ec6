#pragma once

// Texts of the legacy result codes.

namespace kest {
namespace legacy {

/// The text of a legacy result code, or "" for a code without text. The text lives as long as
/// the library, and the lookup is safe from any thread at any time.
const char *resultText(int code) noexcept;

} // namespace legacy
} // namespace kest
