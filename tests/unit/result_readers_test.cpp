/*
 * Checks readResult, which converts a JSON-RPC result value into a caller's variable of type T. It
 * uses nlohmann::json conversions for numbers, strings, containers, tuples and the
 * common-interface enumerations. The read helper value-initialises T and fills it by reference.
 * failure turns any thrown std::exception into its what() text, with an empty string meaning the
 * read succeeded. Errors are compared by message prefix or whole text, so the library's exception
 * ids and wording are part of what is checked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "jsonrpc/result_readers.h"

using kest::jsonrpc_client::readResult;
using json = nlohmann::json;
namespace ci = kest::common_interface;

namespace {

template <class T>
T read(const char *text)
{
    T out{};
    readResult(json::parse(text), out);
    return out;
}

// The failure message of reading `text` as T ("" when it converts).
template <class T>
std::string failure(const char *text)
{
    try {
        read<T>(text);
        return "";
    } catch (const std::exception &e) {
        return e.what();
    }
}

} // namespace

TEST(ResultReaders, NumbersFollowTheLibrary)
{
    EXPECT_EQ(read<int>("42"), 42);
    EXPECT_EQ(read<int>("-7.9"), -7);      // cut toward zero
    EXPECT_EQ(read<int>("true"), 1);       // int accepts booleans
    EXPECT_EQ(read<int>("4294967297"), 1); // an integer keeps its low 32 bits
    EXPECT_EQ(read<std::uint32_t>("4294967295"), 4294967295u);
    EXPECT_EQ(read<std::uint32_t>("false"), 0u);
    EXPECT_EQ(read<std::uint64_t>("18446744073709551615"), std::numeric_limits<std::uint64_t>::max());
    // An integer -1 read as uint64 wraps to the maximum instead of failing.
    EXPECT_EQ(read<std::uint64_t>("-1"), std::numeric_limits<std::uint64_t>::max());
    // 70000 is above the int16 range and wraps: 70000 - 65536 = 4464. Likewise 321 as char keeps
    // 321 - 256 = 65.
    EXPECT_EQ(read<std::int16_t>("70000"), 4464);
    EXPECT_EQ(read<char>("321"), 65);
    EXPECT_DOUBLE_EQ(read<double>("3"), 3.0);
    EXPECT_FLOAT_EQ(read<float>("0.1"), 0.1f);
    // float also accepts booleans, and a double beyond float's range becomes infinity instead of
    // failing, unlike the integer targets in the next test.
    EXPECT_FLOAT_EQ(read<float>("true"), 1.0f);
    EXPECT_TRUE(std::isinf(read<float>("1e300")));
    EXPECT_TRUE(read<bool>("true"));
}

TEST(ResultReaders, WrongKindsAndOutOfRangeNumbersFail)
{
    // Whole floating values outside an integer target fail with 406, such as 1e10 as int and 3e9
    // inside a vector<int>, while integer JSON values in the previous test wrap. -1.5 fails for
    // uint32 even though an integer -1 wraps for uint64.
    const struct
    {
        std::string message;
        std::string expectedStart;
    } rows[] = {
        {failure<int>(R"("5")"), "[json.exception.type_error.302] type must be number, but is string"},
        {failure<int>("null"), "[json.exception.type_error.302] type must be number, but is null"},
        {failure<double>("true"), "[json.exception.type_error.302] type must be number, but is boolean"},
        {failure<bool>("1"), "[json.exception.type_error.302] type must be boolean, but is number"},
        {failure<std::string>("1"), "[json.exception.type_error.302] type must be string, but is number"},
        {failure<std::vector<double>>(R"({"a":1})"),
         "[json.exception.type_error.302] type must be array, but is object"},
        {failure<std::vector<int>>(R"([1,"x"])"),
         "[json.exception.type_error.302] type must be number, but is string"},
        {failure<int>("1e10"), "[json.exception.out_of_range.406]"},
        {failure<std::uint32_t>("-1.5"), "[json.exception.out_of_range.406]"},
        {failure<std::int16_t>("40000.0"), "[json.exception.out_of_range.406]"},
        {failure<std::uint64_t>("1e30"), "[json.exception.out_of_range.406]"},
        {failure<std::vector<int>>("[1, 3e9]"), "[json.exception.out_of_range.406]"},
        {(failure<std::unordered_map<std::string, std::vector<double>>>("[1]")),
         "[json.exception.type_error.302] type must be object, but is array"},
    };
    // rfind from position 0 only matches at the start, so a result of 0 means the message begins
    // with the expected text.
    for (const auto &row : rows)
        EXPECT_EQ(row.message.rfind(row.expectedStart, 0), 0u) << row.message;
}

TEST(ResultReaders, TuplesReadByPositionFromTheBack)
{
    using Pair = std::tuple<std::vector<double>, int>;
    // Tuple elements are taken from array positions in order; a nested array fills the vector
    // element.
    EXPECT_EQ(read<Pair>("[[1.5, 2], 3]"), Pair({1.5, 2.0}, 3));
    EXPECT_EQ(read<Pair>("[[1.5], 3, \"extra\"]"), Pair({1.5}, 3)); // extra elements ignored

    using Triple = std::tuple<int, int, std::string>;
    EXPECT_EQ(read<Triple>(R"([1, 2, "main"])"), Triple(1, 2, "main"));
    // The last element converts first, so the reported error names the highest index.
    EXPECT_EQ(failure<Triple>("[1]"), "[json.exception.out_of_range.401] array index 2 is out of range");
    // Element 2 is the number 3, not a string, so the reported type error is for it, although
    // element 0 is also the wrong type: the last position is checked first.
    EXPECT_EQ(failure<Triple>(R"(["a", 2, 3])"),
              "[json.exception.type_error.302] type must be string, but is number");
    // A tuple must come from an array; objects and strings fail at the first at() call.
    EXPECT_EQ(failure<Pair>("{}"), "[json.exception.type_error.304] cannot use at() with object");
    EXPECT_EQ(failure<Pair>(R"("x")"), "[json.exception.type_error.304] cannot use at() with string");
}

TEST(ResultReaders, NestedContainersAndMaps)
{
    EXPECT_EQ(read<std::vector<std::vector<double>>>("[[1],[2,3],[]]"),
              (std::vector<std::vector<double>>{{1}, {2, 3}, {}}));
    // Map keys become the unordered_map keys, and an empty JSON array gives an empty vector under
    // its key.
    const auto map = read<std::unordered_map<std::string, std::vector<double>>>(R"({"a":[1,2],"d":[]})");
    EXPECT_EQ(map.at("a"), (std::vector<double>{1, 2}));
    EXPECT_TRUE(map.at("d").empty());
    EXPECT_EQ(read<std::vector<std::string>>(R"(["rob1","rob2"])"),
              (std::vector<std::string>{"rob1", "rob2"}));
}

TEST(ResultReaders, EnumerationsReadThroughTheirTables)
{
    // Enumerations convert by name through each type's table. The name RobotEmergencyStop gives
    // InternalEmergencyStop, a number gives NoController, and the unknown joint state name Unknown
    // gives Poweroff.
    EXPECT_EQ(read<ci::StandardOutputRunState>(R"("RobotEmergencyStop")"),
              ci::StandardOutputRunState::InternalEmergencyStop);
    EXPECT_EQ(read<ci::RobotModeType>("3"), ci::RobotModeType::NoController); // a number falls back
    EXPECT_EQ(read<std::vector<ci::JointStateType>>(R"(["Running","Idle","Bootload","Unknown"])"),
              (std::vector<ci::JointStateType>{ci::JointStateType::Running, ci::JointStateType::Idle,
                                               ci::JointStateType::Bootload, ci::JointStateType::Poweroff}));
    // A single name where a vector is expected fails; only the fact that a message is produced is
    // checked.
    EXPECT_NE(failure<std::vector<ci::JointStateType>>(R"("Running")"), "");
}
