/*
 * Checks the RTDE record path. OutputBuilder appends values to a JSON array record, which is then
 * encoded as CBOR. RecordDecoder reads CBOR bytes in place and falls back to JSON text when they
 * are not CBOR, and InputParser pops the decoded elements one at a time into typed values. Copies
 * of a builder or parser share one Impl, so a detach through one handle affects every copy. The
 * decoder is held to the JSON library's own CBOR and text readers, and the tests also cover its
 * nesting limit, the UTF-8 check, the frame header and the hex dump helper.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/json_forms.h"
#include "ovra_sdk/ovra_exception.h"
#include "rtde/record_access.h"
#include "rtde/record_codec.h"
#include "support/failure.h"
#include "support/hex.h"

using kest::common_interface::JointStateType;
using kest::common_interface::OperationalModeType;
using kest::common_interface::OvraException;
using kest::common_interface::RobotModeType;
using kest::common_interface::RobotMsg;
using kest::common_interface::RtdeRecipe;
using kest::common_interface::RuntimeState;
using kest::common_interface::SafetyModeType;
using kest::ovra_sdk::InputParser;
using kest::ovra_sdk::OutputBuilder;
using kest::ovra_sdk::rtde::RecordDecoder;
using support::expectFailure;
using json = nlohmann::json;

namespace {

// A builder over a fresh record [5], as a publish makes it.
struct Built
{
    // The builder writes into this test-owned record; pushes append after the leading 5.
    json record = json::array({5});
    OutputBuilder::Impl *impl = new OutputBuilder::Impl;
    OutputBuilder builder{impl};

    Built()
    {
        kest::ovra_sdk::rtde::release(impl);
        // From here on, every push through builder or through a copy of it appends to record.
        impl->attach(record);
    }
    // Hex text of the whole record's CBOR, for comparison with the expected byte strings.
    std::string cbor() const { return support::hexOf(json::to_cbor(record)); }
};

// A reader over `record` (encoded as CBOR, decoded as the transports do), as a dispatch makes it.
struct Received
{
    std::vector<std::uint8_t> cbor; // the record is read where it lies
    RecordDecoder decoder;
    InputParser::Impl *impl = new InputParser::Impl;
    InputParser parser{impl};

    // cbor is declared first, so it is filled before the body decodes it and destroyed after the
    // decoder and parser that read from it.
    explicit Received(const json &record) : cbor(json::to_cbor(record))
    {
        kest::ovra_sdk::rtde::release(impl);
        // Decoding is expected to succeed for every record these tests build; a failure is
        // reported, but construction goes on.
        EXPECT_EQ(decoder.decode(reinterpret_cast<const char *>(cbor.data()), cbor.size()),
                  RecordDecoder::Result::Ok);
        // Pops start after the leading element: for [5, 1] the first popInt32 returns 1, as the
        // tests below rely on.
        impl->attach(decoder.record());
    }
};

// A recipe with every field set to a distinct, recognisable value, used by the encoding and
// key-order tests.
RtdeRecipe sampleRecipe()
{
    RtdeRecipe recipe;
    recipe.trigger = 0;
    recipe.segments = {"a"};
    recipe.to_server = true;
    recipe.frequency = 50.0;
    recipe.chanel = 3;
    return recipe;
}

} // namespace

// ---- value -> CBOR bytes of the record [5, value] ------------------------------------------

TEST(RtdeRecords, PushesEncodeAsTheirCborForms)
{
    // Each row pushes onto a fresh builder and compares the hex of the whole record, so every
    // expected string includes the leading 5.
    struct Row
    {
        const char *name;
        std::function<void(OutputBuilder &)> push;
        const char *cbor;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Per the row names, a double that a float holds exactly is written in single precision, 0.1
    // stays a double, and NaN and the infinities take the shortest float form. Chars and int16
    // values go out as integers, and push returns the builder so calls can be chained.
    const std::vector<Row> rows = {
        {"int 1", [](OutputBuilder &b) { b.push(1); }, "82 05 01"},
        {"int -1", [](OutputBuilder &b) { b.push(-1); }, "82 05 20"},
        {"int 500", [](OutputBuilder &b) { b.push(500); }, "82 05 19 01 f4"},
        {"double as float", [](OutputBuilder &b) { b.push(1.5); }, "82 05 fa 3f c0 00 00"},
        {"double", [](OutputBuilder &b) { b.push(0.1); }, "82 05 fb 3f b9 99 99 99 99 99 9a"},
        {"NaN", [nan](OutputBuilder &b) { b.push(nan); }, "82 05 f9 7e 00"},
        {"infinity", [inf](OutputBuilder &b) { b.push(inf); }, "82 05 f9 7c 00"},
        {"-infinity", [inf](OutputBuilder &b) { b.push(-inf); }, "82 05 f9 fc 00"},
        {"doubles",
         [](OutputBuilder &b) {
             b.push(std::vector<double>{1.0, 2.5});
         },
         "82 05 82 fa 3f 80 00 00 fa 40 20 00 00"},
        {"pair", [](OutputBuilder &b) { b.push(std::make_tuple(3, true)); }, "82 05 82 03 f5"},
        {"int16",
         [](OutputBuilder &b) {
             std::int16_t value = -2;
             b.push(value);
         },
         "82 05 21"},
        {"ints",
         [](OutputBuilder &b) {
             b.push(std::vector<int>{1, -1});
         },
         "82 05 82 01 20"},
        {"int16s", [](OutputBuilder &b) { b.push(std::vector<std::int16_t>{300}); }, "82 05 81 19 01 2c"},
        {"text", [](OutputBuilder &b) { b.push(std::string("x")); }, "82 05 61 78"},
        {"char", [](OutputBuilder &b) { b.push('A'); }, "82 05 18 41"},
        {"negative char", [](OutputBuilder &b) { b.push(static_cast<char>(-3)); }, "82 05 22"},
        {"recipe", [](OutputBuilder &b) { b.push(sampleRecipe()); },
         "82 05 a5 66 63 68 61 6e 65 6c 03 69 66 72 65 71 75 65 6e 63 79 fa 42 48 00 00 68 73 65 67 6d 65 6e 74 73 "
         "81 61 61 69 74 6f 5f 73 65 72 76 65 72 f5 67 74 72 69 67 67 65 72 00"},
        {"chained", [](OutputBuilder &b) { b.push(1).push(2.0).push(std::string("")); },
         "84 05 01 fa 40 00 00 00 60"},
        {"nothing", [](OutputBuilder &) {}, "81 05"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // A new Built per row keeps one row's pushes out of the next row's record.
        Built built;
        row.push(built.builder);
        EXPECT_EQ(built.cbor(), row.cbor);
    }
}

TEST(RtdeRecords, RecipeKeysComeInNameOrder)
{
    // Converting to json sorts the keys by name because the default json object keeps them sorted;
    // reading the result back restores the segments.
    json j = sampleRecipe();
    EXPECT_EQ(j.dump(), R"({"chanel":3,"frequency":50.0,"segments":["a"],"to_server":true,"trigger":0})");
    EXPECT_EQ(j.get<RtdeRecipe>().segments, std::vector<std::string>{"a"});
}

TEST(RtdeRecords, BuilderWithoutRecordThrowsAndCopiesShareIt)
{
    // A default-constructed builder has no record attached, so a push throws with the quoted
    // message instead of writing.
    OutputBuilder plain;
    expectFailure([&] { plain.push(1); }, -1, support::exactly("OutputBuilder has no record"));

    Built built;
    // The copy refers to the same Impl, so pushes through either handle land in one record in call
    // order: [5,1,2].
    OutputBuilder copy = built.builder;
    copy.push(1);
    built.builder.push(2);
    EXPECT_EQ(built.record.dump(), "[5,1,2]");
    // Detaching the shared Impl makes later pushes through any copy throw OvraException.
    built.impl->detach();
    EXPECT_THROW(copy.push(3), OvraException);
}

// ---- element -> pop -> value or error --------------------------------------------------------

TEST(RtdeRecords, PopsConvertOrFailWithTheLibrarysErrors)
{
    // The element is placed at index 1 of [5, element, 42]. expected holds the pop's result as
    // json, and a non-empty error means the pop must throw a message starting with that text.
    struct Row
    {
        json element;
        const char *pop;
        std::function<json(InputParser &)> call;
        json expected;     // when no error
        std::string error; // expected what() when the pop fails
    };
    // Each lambda wraps one pop so results of different types compare as json; chars and enums go
    // through int.
    const auto popInt32 = [](InputParser &p) { return json(p.popInt32()); };
    const auto popInt64 = [](InputParser &p) { return json(p.popInt64()); };
    const auto popInt16 = [](InputParser &p) { return json(p.popInt16()); };
    const auto popChar = [](InputParser &p) { return json(static_cast<int>(p.popChar())); };
    const auto popBool = [](InputParser &p) { return json(p.popBool()); };
    const auto popDouble = [](InputParser &p) { return json(p.popDouble()); };
    const auto popVectorInt = [](InputParser &p) { return json(p.popVectorInt()); };
    const auto popVectorInt16 = [](InputParser &p) { return json(p.popVectorInt16()); };
    const auto popVectorDouble = [](InputParser &p) { return json(p.popVectorDouble()); };
    const auto popVectorVectorDouble = [](InputParser &p) { return json(p.popVectorVectorDouble()); };
    const auto popJointStates = [](InputParser &p) {
        json out = json::array();
        for (auto state : p.popVectorJointStateType())
            out.push_back(static_cast<int>(state));
        return out;
    };
    const auto popRobotMode = [](InputParser &p) { return json(static_cast<int>(p.popRobotModeType())); };
    const auto popOperationalMode = [](InputParser &p) {
        return json(static_cast<int>(p.popOperationalModeType()));
    };
    const auto popSafetyMode = [](InputParser &p) { return json(static_cast<int>(p.popSafetyModeType())); };
    const auto popRuntimeState = [](InputParser &p) { return json(static_cast<int>(p.popRuntimeState())); };
    // Each message is flattened to [timestamp, level, code, source, args] so a whole vector
    // compares in one equality.
    const auto popMessages = [](InputParser &p) {
        json out = json::array();
        for (const auto &m : p.popRobotMsgVector())
            out.push_back({m.timestamp, static_cast<int>(m.level), m.code, m.source, m.args});
        return out;
    };
    const std::string number = "[json.exception.type_error.302] type must be number, but is ";
    const std::string array = "[json.exception.type_error.302] type must be array, but is ";
    const json message = {{"level", "INFO"}, {"timestamp", 5}, {"code", 7}, {"source", "s"}, {"args", {"a"}}};

    // popInt32 cuts fractions, takes booleans and wraps 4294967297 (2^32 + 1) to 1, but popInt64
    // rejects booleans and NaN. popBool and popDouble each refuse the other's kind. popInt16 wraps
    // 70000 to 70000 - 65536 = 4464, and popChar wraps 321 to 65. Unknown joint state names and
    // numbers give Poweroff, and an unknown robot mode gives NoController. The message pop passes
    // on the first message's error unchanged.
    const std::vector<Row> rows = {
        {1.5, "popDouble", popDouble, 1.5, ""},
        {7, "popDouble", popDouble, 7.0, ""},
        {true, "popDouble", popDouble, nullptr, number + "boolean"},
        {nullptr, "popDouble", popDouble, nullptr, number + "null"},
        {true, "popBool", popBool, true, ""},
        {1, "popBool", popBool, nullptr,
         "[json.exception.type_error.302] type must be boolean, but is number"},
        {"x", "popInt32", popInt32, nullptr, number + "string"},
        {json::object({{"a", 1}}), "popInt32", popInt32, nullptr, number + "object"},
        {2.9, "popInt32", popInt32, 2, ""},
        {-2.9, "popInt32", popInt32, -2, ""},
        {true, "popInt32", popInt32, 1, ""},
        {4294967297ull, "popInt32", popInt32, 1, ""},
        {-1, "popInt32", popInt32, -1, ""},
        {1e20, "popInt32", popInt32, nullptr,
         "[json.exception.out_of_range.406] number 1e+20 does not fit int32"},
        {true, "popInt64", popInt64, nullptr, number + "boolean"},
        {-5000000000ll, "popInt64", popInt64, -5000000000ll, ""},
        {std::numeric_limits<double>::quiet_NaN(), "popInt64", popInt64, nullptr,
         "[json.exception.out_of_range.406]"},
        {70000, "popInt16", popInt16, 4464, ""},
        {321, "popChar", popChar, 65, ""},
        {json::array({1, 2.5}), "popVectorDouble", popVectorDouble, json::array({1.0, 2.5}), ""},
        {3, "popVectorDouble", popVectorDouble, nullptr, array + "number"},
        {json::array({1, "a"}), "popVectorInt", popVectorInt, nullptr, number + "string"},
        {json::array({1, 2.9, true}), "popVectorInt", popVectorInt, json::array({1, 2, 1}), ""},
        {json::array({70000}), "popVectorInt16", popVectorInt16, json::array({4464}), ""},
        {"ab", "popVectorInt16", popVectorInt16, nullptr, array + "string"},
        {json::array({json::array({1}), json::array({2, 3})}), "popVectorVectorDouble", popVectorVectorDouble,
         json::array({json::array({1.0}), json::array({2.0, 3.0})}), ""},
        {json::array({1, 2}), "popVectorVectorDouble", popVectorVectorDouble, nullptr, array + "number"},
        {json::array({"Idle", "x", 3}), "popVectorJointStateType", popJointStates,
         json::array({static_cast<int>(JointStateType::Idle), static_cast<int>(JointStateType::Poweroff),
                      static_cast<int>(JointStateType::Poweroff)}),
         ""},
        {"Running", "popRobotModeType", popRobotMode, static_cast<int>(RobotModeType::Running), ""},
        {"nonsense", "popRobotModeType", popRobotMode, static_cast<int>(RobotModeType::NoController), ""},
        {"Manual", "popOperationalModeType", popOperationalMode,
         static_cast<int>(OperationalModeType::Manual), ""},
        {"Fault", "popSafetyModeType", popSafetyMode, static_cast<int>(SafetyModeType::Fault), ""},
        {"Paused", "popRuntimeState", popRuntimeState, static_cast<int>(RuntimeState::Paused), ""},
        {5, "popRuntimeState", popRuntimeState, static_cast<int>(RuntimeState::Running), ""},
        {json::array({message}), "popRobotMsgVector", popMessages,
         json::array(
             {json::array({5, static_cast<int>(kest::common_interface::TraceLevel::INFO), 7, "s", {"a"}})}),
         ""},
        {json::array({{{"level", "INFO"}}}), "popRobotMsgVector", popMessages, nullptr,
         "[json.exception.out_of_range.403] key 'timestamp' not found"},
        {json::array({5}), "popRobotMsgVector", popMessages, nullptr, "[json.exception.type_error.304]"},
        {3, "popRobotMsgVector", popMessages, nullptr, array + "number"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.pop) + " of " + row.element.dump());
        // The element after it shows that a failed pop used its element up all the same.
        Received received(json::array({5, row.element, 42}));
        // Only the start of what() is compared, since some rows give just the exception id.
        if (row.error.empty()) {
            EXPECT_EQ(row.call(received.parser), row.expected);
        } else {
            try {
                row.call(received.parser);
                ADD_FAILURE() << "no error";
            } catch (const std::exception &e) {
                EXPECT_EQ(std::string(e.what()).substr(0, row.error.size()), row.error);
            }
        }
        // This check also runs after successful pops, showing that a good pop reads exactly one
        // element.
        EXPECT_EQ(received.parser.popInt32(), 42);
    }
}

TEST(RtdeRecords, PopsPastTheEndReadNothing)
{
    // Past the last element, each pop returns a zero, false or empty value, and the enum pops
    // return NoController or Undefined, without throwing. A parser with no record throws instead,
    // as the next test shows.
    Received received(json::array({5, 1}));
    auto &p = received.parser;
    EXPECT_EQ(p.popInt32(), 1);
    EXPECT_EQ(p.popInt32(), 0);
    EXPECT_FALSE(p.popBool());
    EXPECT_EQ(p.popDouble(), 0.0);
    EXPECT_EQ(p.popChar(), '\0');
    EXPECT_TRUE(p.popVectorDouble().empty());
    EXPECT_TRUE(p.popVectorVectorDouble().empty());
    EXPECT_TRUE(p.popRobotMsgVector().empty());
    EXPECT_EQ(p.popRobotModeType(), RobotModeType::NoController);
    EXPECT_EQ(p.popSafetyModeType(), SafetyModeType::Undefined);
}

TEST(RtdeRecords, ParserWithoutRecordThrowsAndCopiesShareIt)
{
    // A parser built without an Impl throws OvraException for scalar and vector pops alike.
    InputParser plain;
    EXPECT_THROW(plain.popInt32(), OvraException);
    EXPECT_THROW(plain.popVectorDouble(), OvraException);

    // Received is allocated on the heap so it can be destroyed while the copied parser lives on.
    auto *received = new Received(json::array({5, 1, 2, 3}));
    InputParser copy = received->parser;
    EXPECT_EQ(received->parser.popInt32(), 1);
    EXPECT_EQ(copy.popInt32(), 2); // one reader, one position
    // Detaching first leaves the shared Impl with no record, so the copy's next pop throws with
    // the quoted message.
    received->impl->detach();
    delete received; // the record is gone; the copy keeps a detached reader
    expectFailure([&] { copy.popInt32(); }, -1, support::exactly("InputParser has no record"));
}

// ---- decoding ------------------------------------------------------------------------------

TEST(RtdeRecords, DecoderTakesCborThenJsonText)
{
    // One decoder is reused; each successful decode replaces the record that the following checks
    // read.
    RecordDecoder decoder;
    const std::string text = "[3, 1.5]";
    // These bytes do not decode as CBOR, so the text fallback produces the record.
    ASSERT_EQ(decoder.decode(text.data(), text.size()), RecordDecoder::Result::Ok);
    EXPECT_EQ(decoder.record().toJson().dump(), "[3,1.5]");

    // A mixed value with a nested map, a null and a byte string. The decoded record must equal the
    // library's own from_cbor result, and count() gives its six top-level elements.
    const json value = {1, "two", {{"k", json::array({true, nullptr})}}, -4, 2.5, json::binary({1, 2})};
    const auto cbor = json::to_cbor(value);
    ASSERT_EQ(decoder.decode(reinterpret_cast<const char *>(cbor.data()), cbor.size()),
              RecordDecoder::Result::Ok);
    EXPECT_EQ(decoder.record().toJson(), json::from_cbor(cbor));
    EXPECT_EQ(decoder.record().count(), 6u);

    // Trailing bytes make the CBOR fail; the text fallback fails too and names its error.
    std::string trailing(cbor.begin(), cbor.end());
    trailing += '\x01';
    EXPECT_EQ(decoder.decode(trailing.data(), trailing.size()), RecordDecoder::Result::ParseError);
    EXPECT_EQ(decoder.error().rfind("[json.exception.parse_error.101]", 0), 0u) << decoder.error();
    // Empty input fails both readers.
    EXPECT_EQ(decoder.decode("", 0), RecordDecoder::Result::ParseError);
}

TEST(RtdeRecords, DecoderRefusesDeepNestingAndMarksBadText)
{
    RecordDecoder decoder;
    const std::string deep(100000, '\x81'); // arrays of one array of one array ...
    // 100000 levels exceed the 512-level limit, and the decoder reports its own message instead of
    // descending that far.
    EXPECT_EQ(decoder.decode(deep.data(), deep.size()), RecordDecoder::Result::ParseError);
    EXPECT_EQ(decoder.error(), "record nested deeper than 512 levels");
    const std::string deepText(100000, '[');
    // Deeply nested JSON text fails too; its message is not checked.
    EXPECT_EQ(decoder.decode(deepText.data(), deepText.size()), RecordDecoder::Result::ParseError);
    // Texts and byte strings of indefinite length whose chunks are such strings again: the
    // library's reader would recurse once per byte.
    for (const char lead : {'\x7f', '\x5f'}) {
        // A million lead bytes, each opening another indefinite string inside the previous one;
        // both lead bytes must hit the same depth limit.
        const std::string chunks(1000000, lead);
        EXPECT_EQ(decoder.decode(chunks.data(), chunks.size()), RecordDecoder::Result::ParseError);
        EXPECT_EQ(decoder.error(), "record nested deeper than 512 levels");
    }

    const std::string badText("\x82\x05\x62\xc3\x28", 5); // [5, "\xc3\x28"]
    // Invalid UTF-8 inside a text string does not fail the decode. The record flags it through
    // hasBadText, and only producing JSON text throws, since the library's dump() rejects invalid
    // UTF-8 with a type_error.
    ASSERT_EQ(decoder.decode(badText.data(), badText.size()), RecordDecoder::Result::Ok);
    EXPECT_TRUE(decoder.record().hasBadText());
    EXPECT_THROW(decoder.record().toJson().dump(), json::type_error);
    EXPECT_THROW(decoder.record().text(), json::type_error);
}

// The decoder reads CBOR in place, so it must accept exactly what the JSON library's CBOR reader
// accepts and read the same values; a record that is not CBOR falls back to JSON text.
TEST(RtdeRecords, DecoderAcceptsWhatTheLibraryReadsAsCbor)
{
    // Rows range from well-formed values of each kind to broken or truncated input. Whether each
    // row must be accepted comes from the library's reader, not from the table.
    const std::vector<std::pair<const char *, std::string>> rows = {
        {"integers of every width",
         std::string(
             "\x86\x17\x18\xff\x19\x01\x00\x1a\x00\x01\x00\x00\x1b\xff\xff\xff\xff\xff\xff\xff\xff\x00", 23)},
        {"negative integers",
         std::string("\x85\x20\x37\x38\xff\x39\xff\xff\x3b\x7f\xff\xff\xff\xff\xff\xff\xff", 18)},
        {"negative integer past int64", std::string("\x81\x3b\xff\xff\xff\xff\xff\xff\xff\xff", 10)},
        {"half floats",
         std::string("\x86\xf9\x3c\x00\xf9\x00\x01\xf9\x7c\x00\xf9\xfc\x00\xf9\x7e\x00\xf9\x80\x00", 19)},
        {"single and double",
         std::string("\x82\xfa\x3f\xc0\x00\x00\xfb\x3f\xb9\x99\x99\x99\x99\x99\x9a", 15)},
        {"simple values", std::string("\x83\xf4\xf5\xf6", 4)},
        {"texts and bytes", std::string("\x84\x60\x63"
                                        "abc"
                                        "\x42\x01\x02\x78\x01"
                                        "z",
                                        12)},
        {"indefinite text", std::string("\x7f\x62"
                                        "ab"
                                        "\x61"
                                        "c"
                                        "\xff",
                                        7)},
        {"indefinite text in chunks of indefinite text", std::string("\x7f\x7f\x61"
                                                                     "a"
                                                                     "\xff\x61"
                                                                     "b"
                                                                     "\xff",
                                                                     8)},
        {"indefinite bytes", std::string("\x5f\x41\x01\x40\xff", 5)},
        {"text split inside a character", std::string("\x7f\x61\xc3\x61\xa9\xff", 6)},
        {"indefinite array and map", std::string("\x9f\x01\xbf\x61k\x02\x7f\x61j\xff\x03\xff\xff", 13)},
        {"map with duplicate keys", std::string("\xa2\x61k\x01\x61k\x02", 7)},
        {"map with a key that is no text", std::string("\xa1\x01\x02", 3)},
        {"text chunk of another type", std::string("\x7f\x41"
                                                   "a"
                                                   "\xff",
                                                   4)},
        {"tag", std::string("\xc1\x01", 2)},
        {"undefined", std::string("\xf7", 1)},
        {"simple value with a byte", std::string("\xf8\x20", 2)},
        {"reserved length", std::string("\x1c", 1)},
        {"break at the top", std::string("\xff", 1)},
        {"break in a definite array", std::string("\x82\x01\xff", 3)},
        {"array shorter than its count", std::string("\x83\x01\x02", 3)},
        {"text shorter than its length", std::string("\x65"
                                                     "abc",
                                                     4)},
        {"huge count", std::string("\x9b\xff\xff\xff\xff\xff\xff\xff\xff\x01", 10)},
        {"array counted 2^64 - 1, then a break",
         std::string("\x9b\xff\xff\xff\xff\xff\xff\xff\xff\x01\xff", 11)},
        {"map counted 2^64 - 1, then a break",
         std::string("\x81\xbb\xff\xff\xff\xff\xff\xff\xff\xff\x61k\x01\xff", 14)},
        {"text counted 2^64 - 1", std::string("\x7b\xff\xff\xff\xff\xff\xff\xff\xff\x61\xff", 11)},
        {"unterminated indefinite array", std::string("\x9f\x01", 2)},
        {"trailing byte", std::string("\x01\x01", 2)},
        {"truncated double", std::string("\xfb\x3f\xb9", 3)},
    };
    RecordDecoder decoder;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.first);
        const auto &bytes = row.second;
        // strict = true makes the library reject trailing bytes, and allow_exceptions = false
        // returns a discarded value on failure instead of throwing.
        const json expected = json::from_cbor(bytes, true, false);
        const bool ours = decoder.decode(bytes.data(), bytes.size()) == RecordDecoder::Result::Ok;
        const bool asText = !json::parse(bytes, nullptr, false).is_discarded();
        // The decoder must succeed exactly when the library reads the bytes as CBOR or, failing
        // that, as JSON text.
        EXPECT_EQ(ours, !expected.is_discarded() || asText);
        // Values are compared only for bytes the library reads as CBOR; rows accepted only as text
        // are covered by the next test.
        if (!ours || expected.is_discarded())
            continue;
        EXPECT_EQ(decoder.record().toJson().dump(), expected.dump());
        EXPECT_EQ(decoder.record().text(), expected.dump());
        // count() is the number of top-level elements for an array and 0 for any other value.
        EXPECT_EQ(decoder.record().count(), expected.is_array() ? expected.size() : 0u);
    }
}

TEST(RtdeRecords, DecoderReadsJsonTextLikeTheLibrary)
{
    // The texts include extreme integers, -0.0, escapes, deep nesting, a repeated key and tops
    // that are not arrays. The decoder's record must match json::parse in value, dump, type and
    // element count.
    const std::vector<std::string> texts = {
        "[3, 1.5, -2, 18446744073709551615, -9223372036854775808, 1e300, -0.0, 0]",
        R"([4, "text \u00e9\n", true, false, null, [], {}, [[1], [2, [3]]]])",
        R"([5, {"b": 1, "a": [1, 2], "b": 3}, {"k": {"n": "v"}}])",
        R"({"not": "an array"})",
        "42",
        "\"just text\"",
    };
    RecordDecoder decoder;
    for (const auto &text : texts) {
        SCOPED_TRACE(text);
        ASSERT_EQ(decoder.decode(text.data(), text.size()), RecordDecoder::Result::Ok);
        const json expected = json::parse(text);
        EXPECT_EQ(decoder.record().toJson(), expected);
        EXPECT_EQ(decoder.record().text(), expected.dump());
        EXPECT_EQ(decoder.record().type(), expected.type());
        EXPECT_EQ(decoder.record().count(), expected.is_array() ? expected.size() : 0u);
        EXPECT_FALSE(decoder.record().hasBadText());
    }
}

TEST(RtdeRecords, Utf8CheckFollowsTheStrictRules)
{
    using kest::ovra_sdk::rtde::isUtf8;
    // Each row pairs a byte string with whether isUtf8 must accept it: the first four rows must
    // pass, and the rest must fail.
    const std::vector<std::pair<std::string, bool>> rows = {
        {"plain", true},     {"\xc3\xa9", true},      {"\xe4\xb8\xad", true},  {"\xf0\x9f\x98\x80", true},
        {"\xc0\xaf", false}, {"\xe0\x80\xaf", false}, {"\xed\xa0\x80", false}, {"\xf4\x90\x80\x80", false},
        {"\xc3", false},     {"\x80", false},         {"\xff", false},
    };
    for (const auto &row : rows)
        EXPECT_EQ(isUtf8(row.first.data(), row.first.size()), row.second) << row.first;
}

// ---- frame and dump ------------------------------------------------------------------------

TEST(RtdeRecords, FrameHeaderCarriesTheLengthBigEndian)
{
    // 300 payload bytes give a 306-byte frame: a 6-byte header, then the payload unchanged from
    // offset 6. The header's last two bytes carry the length 300 as 01 2c, high byte first.
    const std::vector<std::uint8_t> payload(300, 0xab);
    std::vector<char> frame;
    kest::ovra_sdk::rtde::writeFrame(payload.data(), payload.size(), frame);
    ASSERT_EQ(frame.size(), 306u);
    EXPECT_EQ(support::hexOf(std::vector<char>(frame.begin(), frame.begin() + 6)), "53 4f 46 00 01 2c");
    EXPECT_EQ(static_cast<unsigned char>(frame[6]), 0xab);
}

TEST(RtdeRecords, ByteDumpWritesLowerCaseHexWithoutLeadingZeros)
{
    using kest::ovra_sdk::rtde::dumpBytes;
    // Output is a len: prefix with the byte count, then each byte in lower-case hex without
    // padding, so 0x00 prints as 0. An empty input still ends with the space after data:.
    EXPECT_EQ(dumpBytes("\x00\x1f\xa0", 3), "len: 3 data: 0 1f a0");
    EXPECT_EQ(dumpBytes("\xff", 1), "len: 1 data: ff");
    EXPECT_EQ(dumpBytes("", 0), "len: 0 data: ");
}
