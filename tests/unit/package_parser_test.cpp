#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "jsonrpc/package_parser.h"

using kest::ovra_sdk::PackageParser;
using kest::ovra_sdk::packFrame;

namespace {

struct Frame
{
    std::string payload;
    char kind;
    bool operator==(const Frame &o) const { return payload == o.payload && kind == o.kind; }
};

// Feeds `bytes` in the given piece sizes (cycled) and collects completed frames and results.
struct Feeder
{
    PackageParser parser;
    std::vector<Frame> frames;
    std::vector<int> results;

    Feeder()
        : parser([this](const char *p, std::size_t n, char kind) {
              frames.push_back({std::string(p, n), kind});
              return 0;
          })
    {
    }

    void feed(const std::string &bytes, const std::vector<std::size_t> &pieces = {})
    {
        std::size_t at = 0, k = 0;
        while (at < bytes.size()) {
            std::size_t n = pieces.empty() ? bytes.size() : pieces[k++ % pieces.size()];
            n = std::min(n, bytes.size() - at);
            results.push_back(parser.parse(bytes.data() + at, n));
            at += n;
        }
    }
};

const std::string kHello("SOF\x01\x00\x00\x00\x05hello", 13);

} // namespace

TEST(PackageParser, WholeFrameGivesOneCompletion)
{
    Feeder f;
    f.feed(kHello);
    EXPECT_EQ(f.frames, (std::vector<Frame>{{"hello", 1}}));
    EXPECT_EQ(f.results, (std::vector<int>{0}));
}

TEST(PackageParser, AnySplitGivesTheSameFrame)
{
    // One byte per call, splits inside the length field, and uneven pieces.
    for (const std::vector<std::size_t> &pieces :
         {std::vector<std::size_t>{1}, {5}, {6, 7}, {4, 1, 1, 1, 1, 5}, {2, 3}, {12, 1}}) {
        Feeder f;
        f.feed(kHello, pieces);
        EXPECT_EQ(f.frames, (std::vector<Frame>{{"hello", 1}})) << "piece " << pieces[0];
        for (int r : f.results)
            EXPECT_EQ(r, 0);
    }
}

TEST(PackageParser, FrameFollowedByAPartialHeaderInOneRead)
{
    // A whole frame's header is taken in one step; a header cut inside the same read must carry
    // over to the next one, wherever the cut falls.
    for (std::size_t cut = 1; cut < 8; ++cut) {
        Feeder f;
        f.feed(kHello + kHello.substr(0, cut));
        f.feed(kHello.substr(cut));
        EXPECT_EQ(f.frames, (std::vector<Frame>{{"hello", 1}, {"hello", 1}})) << "cut " << cut;
    }
}

// Frames of every kind, each behind a run of bytes that cannot make a mark but may break one
// ('S', "SO", ...), read in small pieces (most frames span reads) and in large ones (most lie
// within one): every frame arrives.
TEST(PackageParser, RandomPiecesOfManyFramesOfAllKinds)
{
    std::string stream;
    std::vector<Frame> expected;
    std::mt19937 rng(7);
    for (int i = 0; i < 400; ++i) {
        const std::string noMark("SOx\0", 4); // no 'F': never a mark of its own
        for (auto n = rng() % 4 == 0 ? rng() % 6 : 0; n > 0; --n)
            stream += noMark[rng() % noMark.size()];
        std::string payload(rng() % 300, '\0');
        for (auto &c : payload)
            c = static_cast<char>(rng());
        const int kind = static_cast<int>(rng() % 3);
        if (kind == 0) {
            stream += std::string("SOF\x00", 4) + char(payload.size() >> 8) + char(payload.size()) + payload;
        } else if (kind == 1) {
            std::vector<char> out;
            packFrame(payload, out);
            stream.append(out.begin(), out.end());
        } else {
            stream += std::string("SOF\x07", 4); // other kinds have no length and no payload
            payload.clear();
        }
        expected.push_back({payload, static_cast<char>(kind == 2 ? 7 : kind)});
    }
    for (const std::size_t largest : {std::size_t(97), std::size_t(4096)}) {
        SCOPED_TRACE("pieces of up to " + std::to_string(largest) + " bytes");
        Feeder f;
        std::vector<std::size_t> pieces;
        for (int i = 0; i < 64; ++i)
            pieces.push_back(1 + rng() % largest);
        f.feed(stream, pieces);
        EXPECT_EQ(f.frames, expected);
        EXPECT_NE(std::find(f.results.begin(), f.results.end(), -1), f.results.end())
            << "the skips are reported";
    }
}

// A frame that lies wholly within one read is handed over where it lies; one that spans reads
// comes whole from the parser's buffer.
TEST(PackageParser, AFrameWithinOneReadIsNotCopied)
{
    const std::string read1 = kHello + kHello + kHello.substr(0, 9);
    const std::string read2 = kHello.substr(9) + kHello;
    std::vector<const char *> where;
    std::vector<std::string> payloads;
    PackageParser parser([&](const char *p, std::size_t n, char) {
        where.push_back(p);
        payloads.emplace_back(p, n);
        return 0;
    });
    parser.parse(read1.data(), read1.size());
    parser.parse(read2.data(), read2.size());
    EXPECT_EQ(payloads, std::vector<std::string>(4, "hello"));
    ASSERT_EQ(where.size(), 4u);
    EXPECT_EQ(where[0], read1.data() + 8);
    EXPECT_EQ(where[1], read1.data() + 13 + 8);
    const auto in = [](const char *p, const std::string &read) {
        const auto at = reinterpret_cast<std::uintptr_t>(p),
                   start = reinterpret_cast<std::uintptr_t>(read.data());
        return at >= start && at < start + read.size();
    };
    EXPECT_FALSE(in(where[2], read1) || in(where[2], read2)) << "gathered";
    EXPECT_EQ(where[3], read2.data() + 4 + 8);
}

TEST(PackageParser, GarbageIsSkippedAndReported)
{
    Feeder f;
    f.feed("xyz" + kHello);
    EXPECT_EQ(f.frames, (std::vector<Frame>{{"hello", 1}}));
    EXPECT_EQ(f.results, (std::vector<int>{-1}));
}

// A mark broken off by the start of a new one keeps the new one: the byte that breaks "SOF" is
// tested again as its first byte. Whatever the reads' boundaries.
TEST(PackageParser, ABrokenMarkNeverHidesTheFrameBehindIt)
{
    const std::string prefixes[] = {"S", "SO", std::string("xx\0\xffSO", 6), "SOSO", "SSO", "SOFSO"};
    for (const auto &prefix : prefixes) {
        const std::string bytes = prefix + kHello;
        for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
            SCOPED_TRACE("after " + std::to_string(cut) + " bytes of " + bytes);
            Feeder f;
            f.feed(bytes.substr(0, cut));
            f.feed(bytes.substr(cut));
            if (prefix == "SOFSO") // "SOF" and 'S' are a frame of kind 'S' (no length), then "O" is skipped
                EXPECT_EQ(f.frames, (std::vector<Frame>{{"", 'S'}, {"hello", 1}}));
            else
                EXPECT_EQ(f.frames, (std::vector<Frame>{{"hello", 1}}));
            EXPECT_NE(std::find(f.results.begin(), f.results.end(), -1), f.results.end())
                << "the skip is reported";
        }
    }
}

// The rest of an abandoned frame is passed over unkept; the frames after it arrive, and a mark
// that turns out to be none abandons nothing.
TEST(PackageParser, AnAbandonedFrameIsPassedOver)
{
    const std::string big = std::string("SOF\x01\x00\x10\x00\x00", 8) + std::string(0x100000, 'x'); // 1 MiB
    for (std::size_t cut :
         {std::size_t(1), std::size_t(3), std::size_t(5), std::size_t(8), std::size_t(4096)}) {
        SCOPED_TRACE("abandoned after " + std::to_string(cut) + " bytes");
        Feeder f;
        f.feed(big.substr(0, cut));
        f.parser.abandonFrame();
        f.feed(big.substr(cut) + kHello, {1000});
        EXPECT_EQ(f.frames, (std::vector<Frame>{{"hello", 1}}));
    }

    Feeder idle; // nothing in progress: nothing to abandon
    idle.parser.abandonFrame();
    idle.feed(kHello);
    EXPECT_EQ(idle.frames, (std::vector<Frame>{{"hello", 1}}));

    Feeder noMark; // "SO" then no 'F': no frame began, so the next one is kept
    noMark.feed("SO");
    noMark.parser.abandonFrame();
    noMark.feed("x" + kHello);
    EXPECT_EQ(noMark.frames, (std::vector<Frame>{{"hello", 1}}));
}

TEST(PackageParser, KindsAndEmptyPayloads)
{
    Feeder f;
    f.feed(std::string("SOF\x00\x00\x03"
                       "abc",
                       9));
    f.feed(std::string("SOF\x02", 4));
    f.feed(std::string("SOF\x01\x00\x00\x00\x00", 8)); // empty kind-1 payload completes at its header
    f.feed(kHello + kHello);
    EXPECT_EQ(f.frames, (std::vector<Frame>{{"abc", 0}, {"", 2}, {"", 1}, {"hello", 1}, {"hello", 1}}));
}

TEST(PackageParser, EmptyInputChangesNothing)
{
    Feeder f;
    f.feed(kHello.substr(0, 6));
    EXPECT_EQ(f.parser.parse(nullptr, 0), 0);
    EXPECT_TRUE(f.parser.inFrame());
    f.feed(kHello.substr(6));
    EXPECT_EQ(f.frames.size(), 1u);
}

TEST(PackageParser, PerCallHandlerWinsAndNoHandlerDrops)
{
    PackageParser quiet; // no stored handler: frames are parsed and dropped
    EXPECT_EQ(quiet.parse(kHello.data(), kHello.size()), 0);
    EXPECT_FALSE(quiet.inFrame());

    int stored = 0, perCall = 0;
    PackageParser parser([&](const char *, std::size_t, char) { return ++stored; });
    parser.parse(kHello.data(), kHello.size(), [&](const char *, std::size_t, char) { return ++perCall; });
    parser.parse(kHello.data(), kHello.size());
    EXPECT_EQ(perCall, 1);
    EXPECT_EQ(stored, 1);
}

TEST(PackageParser, HostileLengthsAllocateNothingAndThrowWhenRefused)
{
    // 2^31 - 1 announced: accepted, but only the bytes that arrive are buffered.
    Feeder f;
    f.feed(std::string("SOF\x01\x7f\xff\xff\xff"
                       "abc",
                       11));
    EXPECT_TRUE(f.parser.inFrame());
    EXPECT_TRUE(f.frames.empty());

    // 2^31 and above: refused with a length error; the parser is reset and works on.
    PackageParser p;
    const std::string huge("SOF\x01\x80\x00\x00\x00", 8);
    EXPECT_THROW(p.parse(huge.data(), huge.size()), std::length_error);
    EXPECT_FALSE(p.inFrame());
    int done = 0;
    p.parse(kHello.data(), kHello.size(),
            [&](const char *, std::size_t n, char) { return done += static_cast<int>(n); });
    EXPECT_EQ(done, 5);

    // An owner's cap refuses smaller frames the same way.
    PackageParser capped;
    capped.setMaxLength(4);
    EXPECT_THROW(capped.parse(kHello.data(), kHello.size()), std::length_error);
}

TEST(PackageParser, ThrowingHandlerLeavesParserReady)
{
    int calls = 0;
    PackageParser p([&](const char *, std::size_t, char) -> int {
        if (++calls == 1)
            throw std::runtime_error("subscriber failed");
        return 0;
    });
    EXPECT_THROW(p.parse(kHello.data(), kHello.size()), std::runtime_error);
    EXPECT_FALSE(p.inFrame());
    p.parse(kHello.data(), kHello.size());
    EXPECT_EQ(calls, 2);
}

TEST(PackageParser, ResetDropsAPartialFrame)
{
    Feeder f;
    f.feed(kHello.substr(0, 10));
    f.parser.reset();
    f.feed(kHello);
    EXPECT_EQ(f.frames, (std::vector<Frame>{{"hello", 1}}));

    // A frame given up on, then a new stream (a reconnect): the new stream's first frame is kept,
    // not passed over as the old frame's rest.
    Feeder abandoned;
    abandoned.feed(std::string("SOF\x01\x00\x10\x00\x00xxxx", 12));
    abandoned.parser.abandonFrame();
    abandoned.parser.reset();
    abandoned.feed(kHello);
    EXPECT_EQ(abandoned.frames, (std::vector<Frame>{{"hello", 1}}));
}

TEST(PackFrame, WritesTheKindOneHeader)
{
    std::vector<char> out{'x'};
    packFrame("{}", out);
    EXPECT_EQ(std::string(out.begin(), out.end()), std::string("SOF\x01\x00\x00\x00\x02{}", 10));
}
