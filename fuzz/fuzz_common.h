#pragma once

// Helpers shared by the fuzz targets. Each target reads a few control bytes from the front of its
// input (how to cut the stream into reads, which conversions to try) and treats the rest as the
// bytes a peer sent, so that the seed corpora are valid messages behind a short prefix.

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

/// Cuts a byte stream into the pieces successive reads would return: sizes from 1 to `largest`,
/// drawn from a small generator seeded by a control byte, so one input always cuts the same way.
class Chunker
{
public:
    Chunker(std::uint8_t seed, std::size_t largest) : state_(seed * 2654435761u + 1u), largest_(largest) {}

    std::size_t next()
    {
        state_ = state_ * 1103515245u + 12345u;
        return 1 + (state_ >> 16) % largest_;
    }

private:
    std::uint32_t state_;
    std::size_t largest_;
};

/// Calls `read(piece, size)` for consecutive pieces of [data, data + size).
template <class Read>
void inPieces(const std::uint8_t *data, std::size_t size, Chunker chunker, Read read)
{
    std::size_t at = 0;
    while (at < size) {
        std::size_t n = chunker.next();
        if (n > size - at)
            n = size - at;
        read(reinterpret_cast<const char *>(data) + at, n);
        at += n;
    }
}

/// A log handler that drops every record (the default one would write to the standard error).
inline void quietLog(int, const char *, int, const std::string &) {}

} // namespace fuzz
