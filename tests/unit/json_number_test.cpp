/*
 * Tests kest::jsonToInteger, which turns an nlohmann::json value into an integer type T. JSON
 * integers wrap modulo 2^N like a plain cast. Floating values are cut toward zero and must fit T.
 * Every refusal is a library json::exception: out_of_range 406 for a number that does not fit, and
 * type_error 302 for other kinds. Each refusal carries the exact message the failure table lists.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/json_number.h"
#include "support/failure.h"

using kest::jsonToInteger;
using nlohmann::json;
using support::exactly;
using support::expectFailure;

namespace {

// NaN and the infinities fit no integer type, so the failure table expects 406 for them.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// One refusal case: convert makes the call that must throw, id is the library's exception id and
// what is the whole expected message.
struct Failure
{
    const char *name;
    std::function<void()> convert;
    int id;
    std::string what;
};

} // namespace

TEST(JsonToInteger, IntegersWrapAsTheLibraryDoes)
{
    // 70000 wraps into int16 as 70000 - 65536 = 4464; likewise 321 into char gives 321 - 256 = 65,
    // and -2 into uint32 gives 2^32 - 2.
    EXPECT_EQ(jsonToInteger<std::int16_t>(json(70000)), 4464);
    EXPECT_EQ(jsonToInteger<std::uint64_t>(json(-1)), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(jsonToInteger<int>(json(4294967297LL)), 1);
    EXPECT_EQ(jsonToInteger<int>(json(std::numeric_limits<std::uint64_t>::max())), -1);
    EXPECT_EQ(jsonToInteger<char>(json(321)), 65);
    EXPECT_EQ(jsonToInteger<std::uint32_t>(json(-2)), 4294967294u);
}

TEST(JsonToInteger, FloatsTruncateTowardZeroWithinRange)
{
    EXPECT_EQ(jsonToInteger<std::uint64_t>(json(12.9)), 12u);
    EXPECT_EQ(jsonToInteger<int>(json(-12.9)), -12);
    // -0.5 truncates to 0, which fits uint64, so it is accepted, while -1.5 in the failure table
    // is refused.
    EXPECT_EQ(jsonToInteger<std::uint64_t>(json(-0.5)), 0u);
    EXPECT_EQ(jsonToInteger<int>(json(2147483647.9)), 2147483647);
    EXPECT_EQ(jsonToInteger<int>(json(-2147483648.9)), -2147483647 - 1);
    // 18446744073709549568 is the largest double below 2^64, so it still fits uint64; 2^64 itself
    // is refused in the failure table.
    EXPECT_EQ(jsonToInteger<std::uint64_t>(json(18446744073709549568.0)), 18446744073709549568u);
    EXPECT_EQ(jsonToInteger<std::int64_t>(json(-9223372036854775808.0)),
              std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(jsonToInteger<std::int16_t>(json(-32768.0)), -32768);
}

// Booleans give 1 and 0 for int and uint32, yet the failure table expects the 64-bit types to
// refuse them with type_error 302.
TEST(JsonToInteger, BooleansFollowTheLibrary)
{
    EXPECT_EQ(jsonToInteger<int>(json(true)), 1);
    EXPECT_EQ(jsonToInteger<int>(json(false)), 0);
    EXPECT_EQ(jsonToInteger<std::uint32_t>(json(true)), 1u);
}

TEST(JsonToInteger, FailuresAreLibraryExceptions)
{
    // The messages print the number as the library dumps it, such as 2147483648.0,
    // 1.8446744073709552e+19, NaN or inf.
    const std::string range = "[json.exception.out_of_range.406] number ";
    const std::string type = "[json.exception.type_error.302] type must be number, but is ";
    const Failure cases[] = {
        {"int above", [] { jsonToInteger<int>(json(2147483648.0)); }, 406,
         range + "2147483648.0 does not fit int32"},
        {"int below", [] { jsonToInteger<int>(json(-2147483649.0)); }, 406,
         range + "-2147483649.0 does not fit int32"},
        {"uint64 2^64", [] { jsonToInteger<std::uint64_t>(json(18446744073709551616.0)); }, 406,
         range + "1.8446744073709552e+19 does not fit uint64"},
        {"uint64 negative", [] { jsonToInteger<std::uint64_t>(json(-1.5)); }, 406,
         range + "-1.5 does not fit uint64"},
        {"int64 huge", [] { jsonToInteger<std::int64_t>(json(1e300)); }, 406,
         range + "1e+300 does not fit int64"},
        {"int16", [] { jsonToInteger<std::int16_t>(json(32768.0)); }, 406,
         range + "32768.0 does not fit int16"},
        {"nan", [] { jsonToInteger<int>(json(kNaN)); }, 406, range + "NaN does not fit int32"},
        {"inf", [] { jsonToInteger<std::uint64_t>(json(kInf)); }, 406, range + "inf does not fit uint64"},
        {"-inf", [] { jsonToInteger<int>(json(-kInf)); }, 406, range + "-inf does not fit int32"},
        {"bool as uint64", [] { jsonToInteger<std::uint64_t>(json(true)); }, 302, type + "boolean"},
        {"bool as int64", [] { jsonToInteger<std::int64_t>(json(false)); }, 302, type + "boolean"},
        {"string", [] { jsonToInteger<int>(json("12")); }, 302, type + "string"},
        {"null", [] { jsonToInteger<int>(json(nullptr)); }, 302, type + "null"},
        {"array", [] { jsonToInteger<int>(json::array({1})); }, 302, type + "array"},
        {"object", [] { jsonToInteger<int>(json::object()); }, 302, type + "object"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        expectFailure<json::exception>(c.convert, c.id, exactly(c.what));
    }
}
