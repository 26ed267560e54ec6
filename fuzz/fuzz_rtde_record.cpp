// A real-time record: decoded, checked and dispatched as the transports' polling thread does,
// then read by a subscriber with a fuzzed sequence of pops.
//
// Input: [n] [pop code] x n  payload
// The payload is one kind-0 frame's payload (CBOR, or JSON text as the fallback). The pops cover
// every InputParser reader and run past the last element; a copy of the reader is kept past the
// callback, where every pop must throw OvraException.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ovra_sdk/ovra_exception.h"
#include "rtde/record_access.h"
#include "rtde/record_codec.h"
#include "rtde/rtde_poller.h"

using kest::common_interface::OvraException;
using kest::ovra_sdk::InputParser;
using namespace kest::ovra_sdk::rtde;

namespace {

constexpr int kPopCount = 17;

void pop(InputParser &parser, std::uint8_t code)
{
    switch (code % kPopCount) {
    case 0:
        (void)parser.popBool();
        break;
    case 1:
        (void)parser.popInt32();
        break;
    case 2:
        (void)parser.popInt64();
        break;
    case 3:
        (void)parser.popInt16();
        break;
    case 4:
        (void)parser.popDouble();
        break;
    case 5:
        (void)parser.popChar();
        break;
    case 6:
        (void)parser.popVectorInt();
        break;
    case 7:
        (void)parser.popVectorInt16();
        break;
    case 8:
        (void)parser.popVectorDouble();
        break;
    case 9:
        (void)parser.popVectorVectorDouble();
        break;
    case 10:
        (void)parser.popVectorJointStateType();
        break;
    case 11:
        (void)parser.popRobotModeType();
        break;
    case 12:
        (void)parser.popOperationalModeType();
        break;
    case 13:
        (void)parser.popSafetyModeType();
        break;
    case 14:
        (void)parser.popRuntimeState();
        break;
    case 15:
        (void)parser.popRobotMsgVector();
        break;
    default: {
        InputParser copy(parser); // copies share one reader
        (void)copy.popInt32();
        break;
    }
    }
}

// A subscriber that catches the library's conversion errors, as careful applications do, and
// goes on popping: each pop uses up its element either way.
void subscriber(InputParser &parser, const std::uint8_t *codes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        try {
            pop(parser, codes[i]);
        } catch (const nlohmann::json::exception &) {
        }
    }
}

// The polling thread's dispatch (Poller::dispatch), with every failure it logs counted as handled.
void dispatch(RecordDecoder &decoder, InputParser::Impl *&reader, const char *payload, std::size_t length,
              const std::uint8_t *codes, std::size_t count, InputParser &kept)
{
    if (decoder.decode(payload, length) == RecordDecoder::Result::ParseError) {
        (void)dumpBytes(payload, length);
        return;
    }
    const Record &record = decoder.record();
    if (record.hasBadText())
        (void)record.text(); // type error 316
    if (record.type() != json::value_t::array) {
        (void)record.text();
        return;
    }
    (void)recordChannel(record);
    reader = InputParser::Impl::reusable(reader);
    reader->attach(record);
    {
        DetachOnExit<InputParser::Impl> detach(reader);
        InputParser parser(reader);
        subscriber(parser, codes, count);
        kept = parser;
    }
}

// Whole numbers are one type: the JSON text "-0" is a negative integer to the library's parser and an
// unsigned one once written as CBOR, as the library itself writes it.
bool sameType(json::value_t a, json::value_t b)
{
    const auto whole = [](json::value_t t) {
        return t == json::value_t::number_integer || t == json::value_t::number_unsigned;
    };
    return a == b || (whole(a) && whole(b));
}

bool holdsMap(const json &value)
{
    if (value.is_object())
        return true;
    if (value.is_array())
        for (const json &element : value)
            if (holdsMap(element))
                return true;
    return false;
}

// The decoder reads CBOR itself: it accepts what the library's CBOR reader accepts (or else the
// library's JSON text parser), and reads the same values. Nesting beyond kMaxDepth is refused on
// purpose.
void compareWithLibrary(RecordDecoder &decoder, const char *payload, std::size_t length)
{
    const bool ours = decoder.decode(payload, length) == RecordDecoder::Result::Ok;
    if (!ours && decoder.error() == "record nested deeper than 512 levels")
        return;
    json expected;
    try {
        expected = json::from_cbor(payload, payload + length, true, false);
    } catch (const json::out_of_range &) {
        // The library refuses an array or object whose announced size exceeds what it can hold
        // with an exception even when asked for none: that is a refusal too.
        expected = json::value_t::discarded;
    }
    if (expected.is_discarded())
        expected = json::parse(payload, payload + length, nullptr, false);
    if (ours != !expected.is_discarded())
        __builtin_trap();
    if (!ours)
        return;
    const Record &record = decoder.record();
    if (record.count() != (expected.is_array() ? expected.size() : 0u) ||
        !sameType(record.type(), expected.type()))
        __builtin_trap();
    std::string expectedText;
    try {
        expectedText = expected.dump();
    } catch (const json::type_error &) {
        if (!record.hasBadText())
            __builtin_trap();
        return;
    }
    // A map may name one key twice: the library keeps the last value, so a text that is no UTF-8
    // under the first one never reaches its dump, while the decoder still reports it.
    if (record.hasBadText() && holdsMap(expected))
        return;
    if (record.hasBadText() || record.text() != expectedText)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::size_t count = data[0] % 32;
    if (size < 1 + count)
        return 0;
    const std::uint8_t *codes = data + 1;
    const char *payload = reinterpret_cast<const char *>(data + 1 + count);
    const std::size_t length = size - 1 - count;
    if (length > kMaxFramePayload)
        return 0;

    static RecordDecoder decoder; // reused from record to record, as on the polling thread
    static InputParser::Impl *reader = nullptr;
    compareWithLibrary(decoder, payload, length);
    InputParser kept;
    try {
        dispatch(decoder, reader, payload, length, codes, count, kept);
    } catch (const nlohmann::json::exception &) {
        // Poller::onPackage logs these and drops the record.
    }
    // After its callback a reader has no record: every pop throws -1.
    try {
        (void)kept.popInt32();
        __builtin_trap();
    } catch (const OvraException &e) {
        if (e.code() != -1)
            __builtin_trap();
    }
    return 0;
}
