#include "jsonrpc/package_parser.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace kest {
namespace ovra_sdk {

namespace {
constexpr char kKindStream = 0; // 2-byte length
constexpr char kKindRpc = 1;    // 4-byte length

// Bytes in each half of the length field for a kind.
int halfLengthBytes(char kind) { return kind == kKindStream ? 1 : kind == kKindRpc ? 2 : 0; }
} // namespace

PackageParser::PackageParser(Handler handler) : handler_(std::move(handler)) {}

void PackageParser::reset()
{
    state_ = WaitS;
    kind_ = 0;
    length_ = 0;
    taken_ = 0;
    lengthBytesTaken_ = 0;
    abandoned_ = false;
    payload_.clear();
}

void PackageParser::abandonFrame()
{
    if (state_ == WaitS)
        return;
    abandoned_ = true;
    payload_.clear();
}

void PackageParser::refuseLength()
{
    const auto announced = length_;
    reset();
    throw std::length_error("frame length " + std::to_string(announced) + " exceeds the limit of " +
                            std::to_string(maxLength_) + " bytes");
}

void PackageParser::startPayload()
{
    if (length_ > maxLength_)
        refuseLength();
    payload_.clear();
    taken_ = 0;
    if (!abandoned_)
        payload_.reserve(std::min<std::size_t>(length_, kReserveAhead));
    state_ = WaitPayload;
}

const char *PackageParser::takeWholeFrames(const char *at, const char *end, const Handler &complete)
{
    // Only a header that lies wholly in this read, of a kind with a length; anything else takes
    // the byte-by-byte path.
    while (end - at >= 8 && at[0] == 'S' && at[1] == 'O' && at[2] == 'F' &&
           (at[3] == kKindStream || at[3] == kKindRpc)) {
        const auto *p = reinterpret_cast<const unsigned char *>(at + 4);
        kind_ = at[3];
        if (kind_ == kKindStream) {
            length_ = std::uint32_t(p[0]) << 8 | p[1];
            at += 6;
        } else {
            length_ = std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
            at += 8;
        }
        if (length_ > maxLength_)
            refuseLength();
        if (static_cast<std::size_t>(end - at) < length_) {
            // The payload runs on into later reads: it is gathered in the buffer.
            startPayload();
            return at;
        }
        // The whole frame is in this read: handed over where it lies, never copied. The parser is
        // already waiting for the next mark, so a handler that throws leaves it ready.
        const char *payload = at;
        at += length_;
        length_ = 0;
        if (complete)
            complete(payload, static_cast<std::size_t>(at - payload), kind_);
    }
    return at;
}

int PackageParser::parse(const char *data, std::size_t length, const Handler &handler)
{
    const Handler &complete = handler ? handler : handler_;
    int result = 0;
    const char *at = data;
    const char *const end = data + length;
    for (;;) {
        switch (state_) {
        case WaitS: {
            at = takeWholeFrames(at, end, complete);
            if (state_ != WaitS)
                break;
            if (at == end)
                return result;
            if (*at == 'S') {
                state_ = WaitO;
                ++at;
                break;
            }
            // Bytes that cannot start a frame: skipped up to the next 'S'.
            result = -1;
            const void *s = std::memchr(at, 'S', static_cast<std::size_t>(end - at));
            at = s ? static_cast<const char *>(s) : end;
            break;
        }
        case WaitO:
        case WaitF:
            if (at == end)
                return result;
            if (*at == (state_ == WaitO ? 'O' : 'F')) {
                state_ = state_ == WaitO ? WaitF : WaitKind;
            } else {
                // The broken mark is skipped; an 'S' that broke it may start the next one.
                result = -1;
                state_ = *at == 'S' ? WaitO : WaitS;
                abandoned_ = false; // no frame began: the next mark starts one of its own
            }
            ++at;
            break;
        case WaitKind:
            if (at == end)
                return result;
            kind_ = *at++;
            length_ = 0;
            lengthBytesTaken_ = 0;
            state_ = WaitLengthHigh;
            break;
        case WaitLengthHigh:
        case WaitLengthLow: {
            const int needed = halfLengthBytes(kind_);
            while (lengthBytesTaken_ < needed && at != end) {
                length_ = (length_ << 8) | static_cast<unsigned char>(*at++);
                ++lengthBytesTaken_;
            }
            if (lengthBytesTaken_ < needed)
                return result;
            lengthBytesTaken_ = 0;
            if (state_ == WaitLengthHigh)
                state_ = WaitLengthLow;
            else
                startPayload();
            break;
        }
        case WaitPayload: {
            const std::size_t needed = length_ - taken_;
            const std::size_t take = std::min(needed, static_cast<std::size_t>(end - at));
            if (!abandoned_)
                payload_.insert(payload_.end(), at, at + take);
            taken_ += static_cast<std::uint32_t>(take);
            at += take;
            if (take < needed)
                return result;
            completeGathered(complete);
            break;
        }
        }
    }
}

void PackageParser::completeGathered(const Handler &complete)
{
    // Back to the start before the handler runs, so that a handler that throws leaves a parser
    // ready for the next frame.
    state_ = WaitS;
    length_ = 0;
    taken_ = 0;
    if (abandoned_)
        abandoned_ = false;
    else if (complete)
        complete(payload_.data(), payload_.size(), kind_);
    payload_.clear();
}

void packFrame(const std::string &payload, std::vector<char> &out)
{
    const auto n = static_cast<std::uint32_t>(payload.size());
    out.clear();
    out.reserve(payload.size() + 8);
    const char header[8] = {'S',
                            'O',
                            'F',
                            kKindRpc,
                            static_cast<char>(n >> 24),
                            static_cast<char>(n >> 16),
                            static_cast<char>(n >> 8),
                            static_cast<char>(n)};
    out.insert(out.end(), header, header + 8);
    out.insert(out.end(), payload.begin(), payload.end());
}

} // namespace ovra_sdk
} // namespace kest
