#pragma once

// Bytes as text for assertions and failure messages.

#include <string>
#include <vector>

namespace support {

/// Lower-case hexadecimal of `bytes`, one blank apart.
inline std::string hexOf(const std::string &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char byte : bytes) {
        if (!text.empty())
            text += ' ';
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

template <class Byte>
std::string hexOf(const std::vector<Byte> &bytes)
{
    return hexOf(std::string(bytes.begin(), bytes.end()));
}

} // namespace support
