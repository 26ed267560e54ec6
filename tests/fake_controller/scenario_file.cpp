/*
 * Turns a scenario file into a Scenario, refusing the whole file at its first bad key or value.
 * loadScenario parses the JSON and hands it to scenarioOf, which walks the "rpc", "rtde" and
 * "script" sections. Each object passes through objectOf with the keys allowed there, and each
 * value is read by wholeNumber, flag, text or errorObject. Every check throws a runtime_error from
 * wrong(), carrying the dotted key path it failed at; loadScenario wraps those, and JSON parse
 * errors, in a refusal of "--scenario" that names the path. applyMethods later installs each
 * method's sequence steps with once, then its standing answer with on.
 */
#include "fake_controller/scenario_file.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>

#include "fake_controller/limits.h"
#include "fake_controller/program_options.h"

namespace fake {
namespace program {

namespace {

// Every value is checked for its kind and range here, and every refusal names the value's key
// ("rtde.streams.0.channel"): a file the program runs with means what it says.

using Keys = std::initializer_list<const char *>;

// The message is the key path followed by the reason, for example "rtde.streams.0.hz is not a
// number from …".
std::runtime_error wrong(const std::string &at, const std::string &why)
{
    return std::runtime_error(at + " " + why);
}

std::string keyAt(const std::string &where, const std::string &key)
{
    // An empty `where` is the top of the file, so keyAt("", "rpc") gives "rpc" and keyAt("rpc",
    // "methods") gives "rpc.methods".
    return where.empty() ? key : where + "." + key;
}

// `value` at `where` ("": the file) as an object.
const json &objectOf(const json &value, const std::string &where)
{
    if (!value.is_object())
        throw wrong(where.empty() ? "the file" : where, "is not an object");
    return value;
}

// `value` at `where` as an object whose keys are all among `keys`.
const json &objectOf(const json &value, const std::string &where, Keys keys)
{
    objectOf(value, where);
    for (const auto &item : value.items()) {
        // The first key not in `keys` is refused, and the message lists every allowed key, for
        // example "rtde.foo is not a known key (known here: greeting_text, auto_stream, streams)".
        if (std::none_of(keys.begin(), keys.end(), [&](const char *key) { return item.key() == key; })) {
            std::string known;
            for (const char *key : keys)
                known += (known.empty() ? "" : ", ") + std::string(key);
            throw wrong(keyAt(where, item.key()), "is not a known key (known here: " + known + ")");
        }
    }
    return value;
}

// `object[key]`, or nullptr when absent.
const json *member(const json &object, const char *key)
{
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

const json &required(const json &object, const char *key, const std::string &where)
{
    const json *value = member(object, key);
    if (!value)
        throw wrong(keyAt(where, key), "is missing");
    return *value;
}

// `object[key]` as a whole number from 0 to `highest` (`fallback` when absent).
std::uint64_t wholeNumber(const json &object, const char *key, std::uint64_t fallback, std::uint64_t highest,
                          const std::string &where)
{
    const json *value = member(object, key);
    if (!value)
        return fallback;
    // Only unsigned JSON integers pass, because nlohmann parses a non-negative integer as
    // unsigned: -1 is refused, and so are 1.5 and even 5.0, which are floats.
    if (!value->is_number_unsigned() || value->get<std::uint64_t>() > highest)
        throw wrong(keyAt(where, key), "is not a whole number from 0 to " + std::to_string(highest));
    return value->get<std::uint64_t>();
}

bool flag(const json &object, const char *key, bool fallback, const std::string &where)
{
    const json *value = member(object, key);
    if (!value)
        return fallback;
    if (!value->is_boolean())
        throw wrong(keyAt(where, key), "is not true or false");
    return value->get<bool>();
}

std::string text(const json &value, const std::string &at)
{
    if (!value.is_string())
        throw wrong(at, "is not a text");
    return value.get<std::string>();
}

// A JSON-RPC error object: {"code": whole number, "message": text, "data": any value (optional)}.
json errorObject(const json &value, const std::string &at)
{
    objectOf(value, at, {"code", "message", "data"});
    const json &code = required(value, "code", at);
    using Code = std::numeric_limits<std::int32_t>;
    // The code must fit an int32. A parsed non-negative number is unsigned, so it is checked only
    // against the top; a signed one is negative, so it is checked only against the bottom. For
    // example, 2147483648 and -2147483649 are both refused.
    if (!code.is_number_integer() ||
        (code.is_number_unsigned() ? code.get<std::uint64_t>() > static_cast<std::uint64_t>(Code::max())
                                   : code.get<std::int64_t>() < Code::min()))
        throw wrong(keyAt(at, "code"), "is not a whole number from " + std::to_string(Code::min()) + " to " +
                                           std::to_string(Code::max()));
    // The message is only checked to be a text, and "data" may be any value; the object is
    // returned as it was given.
    text(required(value, "message", at), keyAt(at, "message"));
    return value;
}

// One answer: at most one of "result", "error" and "payload" (none: a null result), and its timing.
RpcReply replyFrom(const json &entry, const std::string &where)
{
    const auto given = [&](const char *key) { return entry.contains(key) ? 1 : 0; };
    // Each answer key present counts 1, so any two of them together are refused.
    if (given("result") + given("error") + given("payload") > 1)
        throw wrong(where, "holds more than one of result, error and payload");
    // At most one of the three keys is present by now. With none, value("result", json()) gives a
    // null result.
    RpcReply reply = entry.contains("payload")
                         ? RpcReply::raw(text(entry.at("payload"), keyAt(where, "payload")))
                     : entry.contains("error")
                         ? RpcReply::withErrorObject(errorObject(entry.at("error"), keyAt(where, "error")))
                         : RpcReply::withResult(entry.value("result", json()));
    // 24 * 3600 * 1000 = 86,400,000 ms, so delay_ms and gap_ms may be at most one day; gap
    // defaults to 2 ms and piece to 0.
    constexpr std::uint64_t kDay = 24 * 3600 * 1000; // milliseconds
    reply.delay = std::chrono::milliseconds(wholeNumber(entry, "delay_ms", 0, kDay, where));
    reply.piece = wholeNumber(entry, "piece_bytes", 0, std::numeric_limits<std::uint32_t>::max(), where);
    reply.gap = std::chrono::milliseconds(wholeNumber(entry, "gap_ms", 2, kDay, where));
    return reply;
}

Scenario::Method methodFrom(const std::string &name, const json &entry, const std::string &where)
{
    // The method entry allows "sequence" besides the answer and timing keys; each sequence step
    // below allows the same keys without "sequence".
    objectOf(entry, where, {"result", "error", "payload", "delay_ms", "piece_bytes", "gap_ms", "sequence"});
    Scenario::Method method{name, {}, {}};
    if (const json *sequence = member(entry, "sequence")) {
        const std::string at = keyAt(where, "sequence");
        // A sequence must be an array of at least one step; each step is checked under its own
        // path, such as "rpc.methods.get.sequence.0".
        if (!sequence->is_array() || sequence->empty())
            throw wrong(at, "is not an array of one or more answers");
        for (std::size_t i = 0; i < sequence->size(); ++i) {
            const std::string step = keyAt(at, std::to_string(i));
            method.sequence.push_back(
                replyFrom(objectOf(sequence->at(i), step,
                                   {"result", "error", "payload", "delay_ms", "piece_bytes", "gap_ms"}),
                          step));
        }
    }
    // A method answers by itself when it has no sequence (so {} answers a null result) or when it
    // gives an answer key beside its sequence. {"sequence": [...], "result": 1} yields the steps
    // and then a standing 1; {"sequence": [...]} yields the steps only.
    const bool answers = !entry.contains("sequence") || entry.contains("result") || entry.contains("error") ||
                         entry.contains("payload");
    if (answers) {
        method.answer = replyFrom(entry, where);
        return method;
    }
    // After its sequence the method has no answer of its own: nothing for a timing to time.
    for (const char *timing : {"delay_ms", "piece_bytes", "gap_ms"})
        if (entry.contains(timing))
            throw wrong(keyAt(where, timing), "times no answer: the entry has a sequence but no result, "
                                              "error or payload");
    return method;
}

RtdeStream streamFrom(const json &entry, const std::string &where)
{
    objectOf(entry, where, {"channel", "hz", "count"});
    RtdeStream stream;
    // The channel defaults to 0 and may be at most limits::kChannels - 1.
    stream.channel = static_cast<int>(wholeNumber(entry, "channel", 0, limits::kChannels - 1, where));
    if (const json *hz = member(entry, "hz")) {
        // Any JSON number, integer or float, within the inclusive limits is accepted as the
        // frequency.
        if (!hz->is_number() ||
            !(hz->get<double>() >= limits::kLowestStreamHz && hz->get<double>() <= limits::kStreamHz)) {
            std::ostringstream range;
            range << limits::kLowestStreamHz << " to " << limits::kStreamHz;
            throw wrong(keyAt(where, "hz"), "is not a number from " + range.str());
        }
        stream.hz = hz->get<double>();
    }
    // A count of 0, which is also the default, means the stream runs until stopped.
    stream.count = wholeNumber(entry, "count", 0, std::numeric_limits<std::uint64_t>::max(), where);
    return stream;
}

Scenario scenarioOf(const json &file)
{
    Scenario scenario;
    objectOf(file, "", {"rpc", "rtde", "script"});
    if (const json *rpc = member(file, "rpc")) {
        objectOf(*rpc, "rpc", {"methods"});
        if (const json *methods = member(*rpc, "methods"))
            for (const auto &method : objectOf(*methods, "rpc.methods").items())
                scenario.methods.push_back(
                    methodFrom(method.key(), method.value(), keyAt("rpc.methods", method.key())));
    }
    if (const json *rtde = member(file, "rtde")) {
        objectOf(*rtde, "rtde", {"greeting_text", "auto_stream", "streams"});
        // When an "rtde" section is present, auto_stream defaults to true, as the Scenario default
        // does when it is absent.
        scenario.autoStream = flag(*rtde, "auto_stream", true, "rtde");
        if (const json *greeting = member(*rtde, "greeting_text"))
            scenario.greeting = text(*greeting, "rtde.greeting_text");
        if (const json *streams = member(*rtde, "streams")) {
            if (!streams->is_array())
                throw wrong("rtde.streams", "is not an array");
            for (std::size_t i = 0; i < streams->size(); ++i) {
                // The channel check compares each stream with every earlier one, so the refusal
                // names the first earlier entry that shares its channel.
                const std::string where = "rtde.streams." + std::to_string(i);
                const RtdeStream stream = streamFrom(streams->at(i), where);
                // A channel streams one stream: a second would replace the first.
                for (std::size_t earlier = 0; earlier < scenario.streams.size(); ++earlier)
                    if (scenario.streams[earlier].channel == stream.channel)
                        throw wrong(keyAt(where, "channel"),
                                    "is the channel of rtde.streams." + std::to_string(earlier) + " too");
                scenario.streams.push_back(stream);
            }
        }
    }
    if (const json *script = member(file, "script")) {
        objectOf(*script, "script", {"answer_assignments"});
        scenario.answerAssignments = flag(*script, "answer_assignments", true, "script");
    }
    return scenario;
}

} // namespace

Scenario loadScenario(const std::string &path)
{
    // No path means no file is read and every Scenario default applies.
    if (path.empty())
        return {};
    std::ifstream in(path);
    if (!in)
        throw refused("--scenario", "cannot read '" + path + "'");
    // Syntax errors (json::exception) and the checks' runtime_errors are caught separately, and
    // both become the same refusal naming the file.
    try {
        return scenarioOf(json::parse(in));
    } catch (const json::exception &e) {
        throw refused("--scenario", "'" + path + "': " + e.what());
    } catch (const std::runtime_error &e) {
        throw refused("--scenario", "'" + path + "': " + e.what());
    }
}

void applyMethods(RpcService &service, const Scenario &scenario)
{
    // The steps are registered with once in file order, then the standing answer with on when the
    // method has one.
    for (const auto &method : scenario.methods) {
        for (const auto &step : method.sequence)
            service.once(method.name, step);
        if (method.answer)
            service.on(method.name, *method.answer);
    }
}

} // namespace program
} // namespace fake
