// The frame parser fed a peer's bytes in arbitrary reads.
//
// Input: [chunk seed] [limit selector] stream...
// The stream is parsed once whole and once cut into reads; both must give the same frames (the
// parser keeps its state between reads), every frame must hold the length it announced, and a
// frame above the parser's limit must be refused before its payload is buffered.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz_common.h"
#include "jsonrpc/package_parser.h"

using kest::ovra_sdk::PackageParser;

namespace {

struct Frame
{
    std::string payload;
    char kind;
    bool operator==(const Frame &other) const { return payload == other.payload && kind == other.kind; }
};

struct Outcome
{
    std::vector<Frame> frames;
    bool refused = false; // a length above the limit stopped the stream
};

// The limits the SDK's owners set: none (2^31 - 1), the real-time link, the JSON-RPC link, and a
// small one so that refusals are common.
std::size_t limitFor(std::uint8_t selector)
{
    switch (selector % 4) {
    case 0:
        return PackageParser::kMaxLength;
    case 1:
        return 4u << 20;
    case 2:
        return 64u << 20;
    default:
        return 16;
    }
}

template <class Feed>
Outcome run(std::size_t limit, Feed feed)
{
    Outcome out;
    PackageParser parser([&out](const char *payload, std::size_t length, char kind) {
        out.frames.push_back({std::string(payload, length), kind});
        return 0;
    });
    parser.setMaxLength(limit);
    feed([&](const char *data, std::size_t length) {
        if (out.refused)
            return;
        try {
            const int result = parser.parse(data, length);
            if (result != 0 && result != -1)
                std::abort();
        } catch (const std::length_error &) {
            out.refused = true;
            if (parser.inFrame())
                std::abort(); // a refused frame leaves the parser reset
        }
    });
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const fuzz::Chunker chunker(data[0], 64);
    const std::size_t limit = limitFor(data[1]);
    data += 2;
    size -= 2;

    const Outcome whole = run(limit, [&](auto parse) { parse(reinterpret_cast<const char *>(data), size); });
    const Outcome pieces = run(limit, [&](auto parse) { fuzz::inPieces(data, size, chunker, parse); });

    if (whole.refused != pieces.refused || !(whole.frames == pieces.frames))
        std::abort();
    for (const auto &frame : whole.frames) {
        if (frame.payload.size() > limit)
            std::abort();
        if ((frame.kind != 0 && frame.kind != 1) && !frame.payload.empty())
            std::abort(); // other kinds carry no length and no payload
        if (frame.kind == 0 && frame.payload.size() > 0xffff)
            std::abort();
    }

    // A handler that throws abandons the rest of its read; the parser goes on with the next one.
    PackageParser throwing;
    throwing.setMaxLength(limit);
    const PackageParser::Handler fail = [](const char *, std::size_t, char) -> int {
        throw std::runtime_error("handler failed");
    };
    fuzz::inPieces(data, size, chunker, [&](const char *piece, std::size_t length) {
        try {
            throwing.parse(piece, length, fail);
        } catch (const std::length_error &) {
        } catch (const std::runtime_error &) {
        }
    });
    return 0;
}
