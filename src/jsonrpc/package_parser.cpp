#include "jsonrpc/package_parser.h"

#include <algorithm>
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

void PackageParser::startPayload()
{
    if (length_ > maxLength_) {
        const auto announced = length_;
        reset();
        throw std::length_error("frame length " + std::to_string(announced) + " exceeds the limit of " +
                                std::to_string(maxLength_) + " bytes");
    }
    payload_.clear();
    taken_ = 0;
    if (!abandoned_)
        payload_.reserve(std::min<std::size_t>(length_, kReserveAhead));
    state_ = WaitPayload;
}

int PackageParser::parse(const char *data, std::size_t length, const Handler &handler)
{
    const Handler &complete = handler ? handler : handler_;
    int result = 0;
    std::size_t i = 0;
    for (;;) {
        switch (state_) {
        case WaitS:
            if (i == length)
                return result;
            if (length - i >= 8 && data[i] == 'S' && data[i + 1] == 'O' && data[i + 2] == 'F' &&
                (data[i + 3] == kKindStream || data[i + 3] == kKindRpc)) {
                // A whole header at hand (the usual case): take it at once rather than byte by byte.
                const auto *p = reinterpret_cast<const unsigned char *>(data + i + 4);
                kind_ = data[i + 3];
                if (kind_ == kKindStream) {
                    length_ = std::uint32_t(p[0]) << 8 | p[1];
                    i += 6;
                } else {
                    length_ = std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 |
                              std::uint32_t(p[2]) << 8 | p[3];
                    i += 8;
                }
                lengthBytesTaken_ = 0;
                startPayload();
                break;
            }
            if (data[i++] == 'S')
                state_ = WaitO;
            else
                result = -1;
            break;
        case WaitO:
        case WaitF:
            if (i == length)
                return result;
            if (data[i] == (state_ == WaitO ? 'O' : 'F')) {
                state_ = state_ == WaitO ? WaitF : WaitKind;
            } else {
                // The broken mark is skipped; an 'S' that broke it may start the next one.
                result = -1;
                state_ = data[i] == 'S' ? WaitO : WaitS;
                abandoned_ = false; // no frame began: the next mark starts one of its own
            }
            ++i;
            break;
        case WaitKind:
            if (i == length)
                return result;
            kind_ = data[i++];
            length_ = 0;
            lengthBytesTaken_ = 0;
            state_ = WaitLengthHigh;
            break;
        case WaitLengthHigh:
        case WaitLengthLow: {
            const int needed = halfLengthBytes(kind_);
            while (lengthBytesTaken_ < needed && i < length) {
                length_ = (length_ << 8) | static_cast<unsigned char>(data[i++]);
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
            const std::size_t take = std::min(needed, length - i);
            if (!abandoned_)
                payload_.insert(payload_.end(), data + i, data + i + take);
            taken_ += static_cast<std::uint32_t>(take);
            i += take;
            if (take < needed)
                return result;
            // Back to the start before the handler runs, so that a handler that throws leaves a
            // parser ready for the next frame.
            state_ = WaitS;
            length_ = 0;
            taken_ = 0;
            if (abandoned_)
                abandoned_ = false;
            else if (complete)
                complete(payload_.data(), payload_.size(), kind_);
            payload_.clear();
            break;
        }
        }
    }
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
