#include "fake_controller/scenario_file.h"

#include <fstream>
#include <limits>
#include <sstream>

#include "fake_controller/limits.h"
#include "fake_controller/program_options.h"

namespace fake {
namespace program {

namespace {

// `entry[key]` as a whole number from 0 to `highest` (`fallback` when absent).
std::uint64_t wholeNumber(const json &entry, const char *key, std::uint64_t fallback, std::uint64_t highest,
                          const std::string &where)
{
    const auto found = entry.find(key);
    if (found == entry.end())
        return fallback;
    if (!found->is_number_unsigned() || found->get<std::uint64_t>() > highest)
        throw std::runtime_error(where + "." + key + " is not a whole number from 0 to " +
                                 std::to_string(highest));
    return found->get<std::uint64_t>();
}

RpcReply replyFrom(const json &entry, const std::string &where)
{
    if (!entry.is_object())
        throw std::runtime_error(where + " is not an object");
    RpcReply reply = entry.contains("payload") ? RpcReply::raw(entry["payload"].get<std::string>())
                     : entry.contains("error") ? RpcReply::withErrorObject(entry["error"])
                                               : RpcReply::withResult(entry.value("result", json()));
    constexpr std::uint64_t kDay = 24 * 3600 * 1000; // milliseconds
    reply.delay = std::chrono::milliseconds(wholeNumber(entry, "delay_ms", 0, kDay, where));
    reply.piece = wholeNumber(entry, "piece_bytes", 0, std::numeric_limits<std::uint32_t>::max(), where);
    reply.gap = std::chrono::milliseconds(wholeNumber(entry, "gap_ms", 2, kDay, where));
    return reply;
}

Scenario scenarioOf(const json &file)
{
    Scenario scenario;
    const json methods = file.value("rpc", json::object()).value("methods", json::object());
    for (const auto &method : methods.items()) {
        const std::string where = "rpc.methods." + method.key();
        const json &entry = method.value();
        Scenario::Method answers{method.key(), {}, {}};
        const json sequence = entry.value("sequence", json::array());
        for (std::size_t i = 0; i < sequence.size(); ++i)
            answers.sequence.push_back(replyFrom(sequence.at(i), where + ".sequence." + std::to_string(i)));
        if (!entry.contains("sequence") || entry.contains("result") || entry.contains("error") ||
            entry.contains("payload"))
            answers.answer = replyFrom(entry, where);
        scenario.methods.push_back(std::move(answers));
    }
    const json rtde = file.value("rtde", json::object());
    scenario.autoStream = rtde.value("auto_stream", true);
    if (rtde.contains("greeting_text"))
        scenario.greeting = rtde["greeting_text"].get<std::string>();
    const json streams = rtde.value("streams", json::array());
    for (std::size_t i = 0; i < streams.size(); ++i) {
        const std::string where = "rtde.streams." + std::to_string(i);
        RtdeStream stream;
        stream.channel = streams.at(i).value("channel", 0);
        stream.hz = streams.at(i).value("hz", 500.0);
        if (!(stream.hz >= limits::kLowestStreamHz && stream.hz <= limits::kStreamHz)) {
            std::ostringstream range;
            range << limits::kLowestStreamHz << " to " << limits::kStreamHz;
            throw std::runtime_error(where + ".hz is not from " + range.str());
        }
        stream.count =
            wholeNumber(streams.at(i), "count", 0, std::numeric_limits<std::uint64_t>::max(), where);
        scenario.streams.push_back(stream);
    }
    scenario.answerAssignments = file.value("script", json::object()).value("answer_assignments", true);
    return scenario;
}

} // namespace

Scenario loadScenario(const std::string &path)
{
    if (path.empty())
        return {};
    std::ifstream in(path);
    if (!in)
        throw refused("--scenario", "cannot read '" + path + "'");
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
    for (const auto &method : scenario.methods) {
        for (const auto &step : method.sequence)
            service.once(method.name, step);
        if (method.answer)
            service.on(method.name, *method.answer);
    }
}

} // namespace program
} // namespace fake
