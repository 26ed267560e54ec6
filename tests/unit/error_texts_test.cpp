/*
 * Pins down the two code-to-text lookups, returnValue2Str for return codes and errorCode2Str for
 * controller message templates. Each lookup is scanned over a wide range of codes to find every
 * code whose text differs from its fallback; that list is checked against known codes or per-range
 * counts, and a digest of all code and text pairs catches any changed byte. Spot checks follow for
 * empty texts, texts equal to the fallback, bytes outside ASCII, and the "{}" placeholders that
 * callers fill in order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "foundation/error_texts.h"
#include "ovra_sdk/error_codes.h"

namespace ci = kest::common_interface;

namespace {

// The fallback texts, compared byte for byte, so they must match exactly as written here.
const char kUnknownReturn[] = "Unkown error occurred.";
const char kUnknownMessage[] = "Max error code";

// FNV-1a over "code:text\n" for each entry in code order: any byte changed, added or lost in a
// table changes it.
std::uint64_t digest(const std::vector<std::pair<int, std::string>> &entries)
{
    // Starts at the 64-bit FNV offset basis; each byte is XORed in before the multiply by the FNV
    // prime.
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (const auto &entry : entries) {
        // The code and the newline go into each line, so a text moved to another code, or one
        // text's end shifted into the next, also changes the digest.
        const std::string line = std::to_string(entry.first) + ":" + entry.second + "\n";
        for (unsigned char byte : line) {
            h ^= byte;
            h *= 0x100000001b3ULL;
        }
    }
    return h;
}

std::size_t placeholders(const std::string &text)
{
    std::size_t count = 0;
    // Searching on from pos + 2 counts non-overlapping pairs: "{}{}" gives 2.
    for (auto pos = text.find("{}"); pos != std::string::npos; pos = text.find("{}", pos + 2))
        ++count;
    return count;
}

// Fills the placeholders in order, as consumers of the templates do.
std::string fill(std::string text, const std::vector<std::string> &args)
{
    std::size_t pos = 0;
    for (const auto &arg : args) {
        // Each search starts after the text just inserted, so an argument that itself contains
        // "{}" is never filled; surplus arguments are ignored once no placeholder is left, and
        // with too few the later placeholders stay, e.g. "a {} b {}" with {"x"} gives "a x b {}".
        pos = text.find("{}", pos);
        if (pos == std::string::npos)
            break;
        text.replace(pos, 2, arg);
        pos += arg.size();
    }
    return text;
}

} // namespace

TEST(ReturnValueTexts, EnumMembersHaveTheirCodes)
{
    static_assert(sizeof(ci::OvraErrorCodes) == sizeof(int), "32-bit int underlying type");
    struct Case
    {
        ci::OvraErrorCodes member;
        int value;
    };
    // Codes 0 to 28 run without a gap, then OVRA_ERR_UNKOWN jumps to 99999.
    const Case cases[] = {
        {ci::OVRA_OK, 0},
        {ci::OVRA_BAD_STATE, 1},
        {ci::OVRA_QUEUE_FULL, 2},
        {ci::OVRA_BUSY, 3},
        {ci::OVRA_TIMEOUT, 4},
        {ci::OVRA_INVL_ARGUMENT, 5},
        {ci::OVRA_NOT_IMPLETEMENT, 6},
        {ci::OVRA_NO_ACCESS, 7},
        {ci::OVRA_CONN_REFUSED, 8},
        {ci::OVRA_CONN_RESET, 9},
        {ci::OVRA_INPROGRESS, 10},
        {ci::OVRA_EIO, 11},
        {ci::OVRA_NOBUFFS, 12},
        {ci::OVRA_REQUEST_IGNORE, 13},
        {ci::OVRA_ALGORITHM_PLAN_FAILED, 14},
        {ci::OVRA_VERSION_INCOMPAT, 15},
        {ci::OVRA_DIMENSION_ERR, 16},
        {ci::OVRA_SINGULAR_ERR, 17},
        {ci::OVRA_POS_BOUND_ERR, 18},
        {ci::OVRA_INIT_POS_ERR, 19},
        {ci::OVRA_ELP_SETTING_ERR, 20},
        {ci::OVRA_TRAJ_GEN_FAIL, 21},
        {ci::OVRA_TRAJ_SELF_COLLISION, 22},
        {ci::OVRA_IK_NO_CONVERGE, 23},
        {ci::OVRA_IK_OUT_OF_RANGE, 24},
        {ci::OVRA_IK_CONFIG_DISMATCH, 25},
        {ci::OVRA_IK_JACOBIAN_FAILED, 26},
        {ci::OVRA_IK_NO_SOLU, 27},
        {ci::OVRA_IK_UNKOWN_ERROR, 28},
        {ci::OVRA_ERR_UNKOWN, 99999},
    };
    for (const auto &c : cases)
        EXPECT_EQ(static_cast<int>(c.member), c.value);
    // Unscoped: a member passes where an int code is expected.
    EXPECT_STREQ(ci::returnValue2Str(ci::OVRA_EIO), "input/output error");
}

TEST(ReturnValueTexts, OnlyTheListedCodesHaveTexts)
{
    std::vector<int> own;
    // The range covers 0..28, the neighbours of both ends and 99999; a code counts only when its
    // text differs from the fallback, so 99999 drops out of own.
    for (int code = -10; code <= 100010; ++code) {
        if (std::strcmp(ci::returnValue2Str(code), kUnknownReturn) != 0)
            own.push_back(code);
    }
    std::vector<int> expected;
    for (int code = 0; code <= 28; ++code)
        expected.push_back(code);
    // 99999 has a text of its own, which is the same words as the fallback.
    EXPECT_EQ(own, expected);
    // The int extremes also get the fallback.
    for (int code : {std::numeric_limits<int>::min(), std::numeric_limits<int>::max()})
        EXPECT_STREQ(ci::returnValue2Str(code), kUnknownReturn) << code;

    // The table is rebuilt from the expected codes with 99999 added by hand, since the scan could
    // not tell it from the fallback: 29 + 1 = 30 entries.
    std::vector<std::pair<int, std::string>> table;
    for (int code : expected)
        table.emplace_back(code, ci::returnValue2Str(code));
    table.emplace_back(99999, ci::returnValue2Str(99999));
    EXPECT_EQ(table.size(), 30u);
    // A fixed fingerprint: changing any text in the table means updating this constant.
    EXPECT_EQ(digest(table), 0x24bf364bb0860446ULL);
}

TEST(ReturnValueTexts, ListedEdgeCases)
{
    struct Case
    {
        int code;
        const char *text;
    };
    // Codes 7, 9 and 12 have empty texts, which differ from the fallback and so count as listed;
    // 99999 returns text equal to the fallback.
    const Case cases[] = {
        {0, "\xe6\x88\x90\xe5\x8a\x9f"},
        {7, ""},
        {9, ""},
        {12, ""},
        {11, "input/output error"},
        {28, "\xe9\x80\x86\xe8\xa7\xa3\xe8\xbf\x94\xe5\x9b\x9e\xe6\x9c\xaa\xe7\x9f\xa5\xe7\xb1\xbb"
             "\xe5\x9e\x8b\xe9\x94\x99\xe8\xaf\xaf"},
        {99999, kUnknownReturn},
        {29, kUnknownReturn},
        {-1, kUnknownReturn},
        {100000, kUnknownReturn},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(ci::returnValue2Str(c.code), c.text) << c.code;
}

TEST(ReturnValueTexts, FullWidthCommas)
{
    // U+FF0C is EF BC 8C; an ASCII comma here would be a different text.
    EXPECT_STREQ(ci::returnValue2Str(23),
                 "\xe9\x80\x86\xe8\xa7\xa3\xe8\xae\xa1\xe7\xae\x97\xe4\xb8\x8d\xe6\x94\xb6\xe6\x95\x9b"
                 "\xef\xbc\x8c"
                 "\xe8\xae\xa1\xe7\xae\x97\xe5\x87\xba\xe9\x94\x99");
    EXPECT_STREQ(ci::returnValue2Str(27),
                 "\xe7\x9b\xae\xe6\xa0\x87\xe7\x82\xb9\xe5\xad\x98\xe5\x9c\xa8\xe8\xa7\xa3\xe6\x9e\x90"
                 "\xe8\xa7\xa3"
                 "\xef\xbc\x8c"
                 "\xe4\xbd\x86\xe5\x9d\x87\xe4\xb8\x8d\xe6\xbb\xa1\xe8\xb6\xb3\xe9\x80\x89\xe8\xa7\xa3"
                 "\xe6\x9d\xa1\xe4\xbb\xb6");
}

TEST(MessageTexts, OnlyTheListedCodesHaveTemplates)
{
    std::vector<std::pair<int, std::string>> table;
    // Every code from -100000 to 200000 is looked up, and only texts that differ from
    // kUnknownMessage are kept, in code order, for the digest.
    for (int code = -100000; code <= 200000; ++code) {
        const char *text = ci::errorCode2Str(code);
        if (std::strcmp(text, kUnknownMessage) != 0)
            table.emplace_back(code, text);
    }
    ASSERT_EQ(table.size(), 216u); // the debug message and 215 controller codes

    // Codes per group, so that a code typed into the wrong range shows here.
    struct Group
    {
        int first, last;
        std::size_t count;
    };
    // The counts add up to 216 (1 + 4 + 25 + 20 + 117 + 17 + 1 + 31), so every listed code lies in
    // one of these ranges; 117 codes spread over 30001..30306 means that range has gaps.
    const Group groups[] = {
        {0, 0, 1},           {1, 4, 4},          {10001, 10025, 25}, {20001, 20020, 20},
        {30001, 30306, 117}, {40001, 40032, 17}, {50001, 50001, 1},  {60001, 60078, 31},
    };
    for (const auto &g : groups) {
        std::size_t n = 0;
        for (const auto &entry : table)
            n += entry.first >= g.first && entry.first <= g.last;
        EXPECT_EQ(n, g.count) << g.first << ".." << g.last;
    }
    // The digest covers every listed code and template in code order.
    EXPECT_EQ(digest(table), 0x9a94cfd239ba2c67ULL);

    for (int code : {std::numeric_limits<int>::min(), std::numeric_limits<int>::max()})
        EXPECT_STREQ(ci::errorCode2Str(code), kUnknownMessage) << code;
}

TEST(MessageTexts, ListedEdgeCases)
{
    struct Case
    {
        int code;
        const char *text;
    };
    // Codes 1 to 3 are a bare placeholder, so the whole message is the caller's argument; code 4
    // has none.
    const Case cases[] = {
        {0, "Debug message {}"},
        {1, "{}"},
        {2, "{}"},
        {3, "{}"},
        {4, "Invalid arguments."},
        {-1, kUnknownMessage},
        {5, kUnknownMessage},
        {10026, kUnknownMessage},
        {30110, kUnknownMessage},
        {70000, kUnknownMessage},
        {30199, kUnknownMessage}, // between listed codes: no range rule
        {40010, kUnknownMessage},
        {10001, "joint{} error: over current"},
        {10010, "joint{} error: enocder z signal"},
        {20017, "robot system error:mcu communication error!"},
        {50001, "Lost package from pedstral"},
        {60072, "Poweron robot timeout"},
        {60078, "Poweron robot timeout"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(ci::errorCode2Str(c.code), c.text) << c.code;
}

TEST(MessageTexts, SpecialCharactersByTheirBytes)
{
    struct Case
    {
        int code;
        const char *text;
    };
    const Case cases[] = {
        // Full-width parentheses U+FF08 / U+FF09 around the second Chinese part.
        {20007, "driver firmware version error! "
                "\xe9\xa9\xb1\xe5\x8a\xa8\xe5\x99\xa8\xe7\x89\x88\xe6\x9c\xac\xe9\x94\x99\xe8\xaf\xaf"
                "\xef\xbc\x88"
                "\xe5\x85\xb3\xe8\x8a\x82\xe5\x9b\xba\xe4\xbb\xb6\xe7\x89\x88\xe6\x9c\xac\xe4\xb8\x8d"
                "\xe4\xb8\x80\xe8\x87\xb4"
                "\xef\xbc\x89"},
        // Typographic apostrophe U+2019.
        {30005, "Protective Stop: Danger of clamping between the Robot\xe2\x80\x99s lower arm and tool."},
        // En dash U+2013.
        {30022, "Robot approaching singularity \xe2\x80\x93 Acceleration threshold failed."},
        {30025, "Target joint speed does not match target joint position change \xe2\x80\x93 Joint {}"},
        // Degree Celsius sign U+2103.
        {30042, "Joint {} temperature too high(>{}\xe2\x84\x83)"},
        {30043, "Control box temperature too high(>{}\xe2\x84\x83)"},
        // A backslash and the letter n, not a line break.
        {30092, "Cannot resume from joint position [{}].\x5cnToo far away from paused point [{}]."},
        // Two blanks before the placeholder.
        {60006, "Lost package from joint\x20\x20{}"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(ci::errorCode2Str(c.code), c.text) << c.code;
    // The template must hold no line-feed byte anywhere.
    EXPECT_EQ(std::strchr(ci::errorCode2Str(30092), '\n'), nullptr);
}

TEST(MessageTexts, PlaceholdersArePositional)
{
    struct Case
    {
        int code;
        std::size_t count;
    };
    // The counts fix the argument positions callers rely on; the fallback for -1 has no
    // placeholder.
    const Case cases[] = {
        {0, 1},     {1, 1},     {4, 0},     {10001, 1}, {30042, 2}, {30050, 3},
        {30084, 2}, {30091, 3}, {30092, 2}, {30200, 2}, {60006, 1}, {-1, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(placeholders(ci::errorCode2Str(c.code)), c.count) << c.code;

    // Three arguments fill 30050's three placeholders left to right.
    EXPECT_EQ(fill(ci::errorCode2Str(30050), {"Z", "MoveL", "7"}),
              "Z axis exceeds the safety plane limit (Move_type:MoveL id:7).");
    // Code 1's bare placeholder becomes the whole text.
    EXPECT_EQ(fill(ci::errorCode2Str(1), {"whole message"}), "whole message");
}
