#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kest {
namespace ovra_sdk {

/// Rebuilds "SOF" frames from a byte stream read in arbitrary pieces.
///
/// Frame: "SOF", a kind byte, the payload length big-endian (kind 0: 2 bytes, kind 1: 4 bytes,
/// any other kind: no length and an empty payload), then the payload. Bytes that cannot start a
/// frame are skipped up to the next "SOF", wherever it begins (an 'S' that breaks a mark starts
/// the next one). The payload buffer keeps its capacity from frame to frame and is reserved for
/// the announced length up to kReserveAhead; beyond that it grows as bytes arrive, so a hostile
/// length costs little until its bytes are really sent. A frame that lies wholly within one read
/// is handed over where it lies, without a copy; only frames that span reads are gathered.
class PackageParser
{
public:
    /// Completion: (payload, length, kind); the pointer is valid during the call only (it may
    /// point into the bytes being parsed).
    using Handler = std::function<int(const char *, std::size_t, char)>;

    /// Kind-1 lengths of 2^31 and more are always refused.
    static constexpr std::size_t kMaxLength = 0x7fffffffu;
    /// The most a frame's header alone makes the parser reserve.
    static constexpr std::size_t kReserveAhead = 1u << 20;

    explicit PackageParser(Handler handler = {});

    /// Consumes all bytes; calls `handler` (or else the stored one) once per completed frame.
    /// Returns -1 when a byte was skipped, else 0. A length above the limit throws
    /// std::length_error and leaves the parser reset.
    int parse(const char *data, std::size_t length, const Handler &handler = {});

    /// Back to waiting for 'S' with an empty payload; the buffer keeps its capacity.
    void reset();

    /// Passes over the rest of the frame in progress, if any: its bytes are counted, not kept,
    /// and it completes without a handler call. For a frame nobody waits for any more (the reply
    /// of a request that gave up), so that its rest costs neither memory nor a look at its text.
    void abandonFrame();

    /// Lowers the largest payload accepted (a cap on what one peer may make us buffer).
    void setMaxLength(std::size_t maxLength) { maxLength_ = maxLength < kMaxLength ? maxLength : kMaxLength; }

    /// True while a frame is partly received.
    bool inFrame() const { return state_ != 0; }

    /// Payload bytes still to come of an abandoned frame (0 when none is being passed over).
    std::size_t abandonedBytesLeft() const
    {
        return abandoned_ && state_ == WaitPayload ? length_ - taken_ : 0;
    }

private:
    enum State : int
    {
        WaitS,
        WaitO,
        WaitF,
        WaitKind,
        WaitLengthHigh,
        WaitLengthLow,
        WaitPayload
    };

    /// Completes, in place, each frame that lies wholly in [at, end) from a mark at `at` on;
    /// gathers the start of one that runs on. Returns where it stopped.
    const char *takeWholeFrames(const char *at, const char *end, const Handler &complete);
    void startPayload();
    [[noreturn]] void refuseLength();
    void completeGathered(const Handler &complete);

    Handler handler_;
    int state_ = WaitS;
    char kind_ = 0;
    std::uint32_t length_ = 0;
    std::uint32_t taken_ = 0;  // payload bytes of the frame in progress, kept or passed over
    int lengthBytesTaken_ = 0; // within the current length half
    bool abandoned_ = false;   // the frame in progress is passed over (abandonFrame)
    std::size_t maxLength_ = kMaxLength;
    std::vector<char> payload_;
};

/// Writes one kind-1 frame holding `payload` into `out` (which it clears first).
void packFrame(const std::string &payload, std::vector<char> &out);

} // namespace ovra_sdk
} // namespace kest
