// What clients make the fake controller program store, as a user runs it (a process of its own,
// with a simulated robot, over real sockets): named values and real-time input topics, each
// within the bounds the README states, taken up to them and refused past them, the program
// answering on; and what its log file grows by for each message.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fake_controller/fake_controller.h"
#include "fake_controller/limits.h"
#include "support/addresses.h"
#include "support/fake_exchanges.h"
#include "support/fake_program.h"
#include "support/plain_client.h"
#include "support/wait.h"

namespace wire {
namespace fake_program_storage_test {
namespace {

using json = nlohmann::json;
using support::FakeProgram;
using support::PlainClient;
using support::waitUntil;

std::string request(int id, const std::string &method, const json &params)
{
    return fake::frame(json{{"id", id}, {"jsonrpc", "2.0"}, {"method", method}, {"params", params}}.dump());
}

std::string resultOf(int id, const json &result) { return json{{"id", id}, {"jsonrpc", "2.0"}, {"result", result}}.dump(); }

const std::string kNoRoom = "no room for another named value: at most " + std::to_string(fake::limits::kNamedValues) +
                            ", their keys " + std::to_string(fake::limits::kNamedValueKeyBytes) + " bytes in all";

std::string noRoom(int id)
{
    return json{{"error", {{"code", -32000}, {"message", kNoRoom}}}, {"id", id}, {"jsonrpc", "2.0"}}.dump();
}

/// One call and the answer it gets: its result, or the refusal for want of room.
struct Call
{
    std::string method;
    json params;
    json result;
    bool refused = false;

    std::string answer(int id) const { return refused ? noRoom(id) : resultOf(id, result); }
};

Call set(const std::string &kind, const std::string &key, const json &value, bool taken = true)
{
    return {"RegisterControl.set" + kind, {{"key", key}, {"value", value}}, 0, !taken};
}

Call get(const std::string &kind, const std::string &key, const json &fallback, const json &answer)
{
    return {"RegisterControl.get" + kind, {{"key", key}, {"default_value", fallback}}, answer};
}

/// A row: calls that fill the store up to one step short of a bound, then the calls at the bound.
struct Row
{
    const char *what;
    std::vector<Call> fill;
    std::vector<Call> edge;
};

std::vector<Row> namedValueRows()
{
    const std::size_t count = fake::limits::kNamedValues, bytes = fake::limits::kNamedValueKeyBytes;
    std::vector<Call> values; // N - 1 values of short keys, of every kind
    for (std::size_t n = 0; n + 1 < count; ++n) {
        const std::string key = "k" + std::to_string(n);
        values.push_back(n % 3 == 0   ? set("Int32", key, static_cast<int>(n))
                         : n % 3 == 1 ? set("Double", key, n * 0.5)
                                      : set("Bool", key, true));
    }
    return {
        {"by count: the last value taken, one more refused",
         values,
         {set("Int32", "last", 7), set("Int32", "one more", 8, false), set("Bool", "last", true, false),
          set("Int32", "last", 9), set("Int32", "k0", -1), get("Int32", "last", 0, 9),
          get("Int32", "one more", 5, 5), get("Int32", "k0", 0, -1)}},
        {"by the bytes of the keys: a key that fills them taken, a byte more refused",
         {set("Double", std::string(bytes - 2, 'a'), 0.5)},
         {set("Double", "b", 1.5), set("Double", "c", 2.5), set("Double", "d", 3.5, false),
          set("Int32", "e", 3, false), set("Double", "c", 4.5), get("Double", "c", 0.0, 4.5),
          get("Double", "d", 0.25, 0.25)}},
        {"a key longer than all the bytes on its own",
         {},
         {set("Int32", std::string(bytes + 1, 'k'), 1, false), set("Int32", std::string(bytes, 'k'), 2),
          set("Bool", "k", false, false)}},
    };
}

/// Sends `calls` at once, with ids from `firstId`, and reads every answer: those that differ.
std::vector<std::string> wrongAnswers(PlainClient &client, const std::vector<Call> &calls, int firstId)
{
    std::string bytes;
    for (std::size_t n = 0; n < calls.size(); ++n)
        bytes += request(firstId + static_cast<int>(n), calls[n].method, calls[n].params);
    if (!client.send(bytes))
        return {"the program closed the connection"};
    std::vector<std::string> wrong;
    for (std::size_t n = 0; n < calls.size(); ++n) {
        const std::string got = client.frame();
        if (got != calls[n].answer(firstId + static_cast<int>(n)))
            wrong.push_back(calls[n].method + " " + calls[n].params.dump().substr(0, 80) + ": " + got.substr(0, 200));
        if (got.empty())
            break;
    }
    return wrong;
}

TEST(FakeProgramStorage, NamedValuesAreTakenUpToTheirBoundsAndRefusedPastThemWithTheProgramAnswering)
{
    for (const auto &row : namedValueRows()) {
        SCOPED_TRACE(row.what);
        FakeProgram program(OVRA_FAKE_CONTROLLER_EXE, {"--robots", "rob1"});
        PlainClient client(program.port("rpc_port"));
        ASSERT_TRUE(client.connected());
        const auto filled = wrongAnswers(client, row.fill, 1);
        ASSERT_TRUE(filled.empty()) << filled.size() << " wrong, the first: " << filled.front();
        for (const auto &wrong : wrongAnswers(client, row.edge, 100000))
            ADD_FAILURE() << wrong;
        PlainClient other(program.port("rpc_port"));
        EXPECT_TRUE(support::versionAnswered(other));
    }
}

// ---- Real-time input topics ----

json inputTopic(const json &chanel, std::size_t segments)
{
    return {{"chanel", chanel},
            {"frequency", 1.0},
            {"segments", std::vector<std::string>(segments, "input_int_registers_0")},
            {"to_server", true},
            {"trigger", 0}};
}

std::string record(const json &value) { return fake::RtdeService::encode(value); }

struct Topic
{
    const char *what;
    json recipe;
    std::string refusal; // the record that answers it; "" when taken
};

std::string refused(const json &chanel, const std::string &why)
{
    json answer = {{"error", why}};
    if (chanel.is_number_integer())
        answer["chanel"] = chanel;
    return json::array({100, answer}).dump();
}

TEST(FakeProgramStorage, InputTopicsAreTakenOnChannels0To99OfAtMost512SegmentsAndRefusedOtherwise)
{
    const std::string channels = "chanel is not an integer from 0 to 99";
    const std::string segments = "more than 512 segments";
    const Topic rows[] = {
        {"channel 0", inputTopic(0, 1), ""},
        {"channel 99", inputTopic(99, 1), ""},
        {"channel 100, the announcements'", inputTopic(100, 1), refused(100, channels)},
        {"channel -1", inputTopic(-1, 1), refused(-1, channels)},
        {"channel 2^31", inputTopic(std::int64_t(1) << 31, 1), refused(std::int64_t(1) << 31, channels)},
        {"channel 2^32 + 5", inputTopic((std::int64_t(1) << 32) + 5, 1), refused((std::int64_t(1) << 32) + 5, channels)},
        {"a channel that is a text", inputTopic("7", 1), refused("7", channels)},
        {"512 segments", inputTopic(42, 512), ""},
        {"513 segments", inputTopic(43, 513), refused(43, segments)},
    };
    FakeProgram program(OVRA_FAKE_CONTROLLER_EXE, {"--robots", "rob1"});
    PlainClient rtde(program.port("rtde_port"));
    ASSERT_TRUE(rtde.greeted());
    PlainClient rpc(program.port("rpc_port"));
    int id = 0, registerValue = 0;
    // The register a record of the topic sets; read once the program has taken every record before.
    const auto registerNow = [&] {
        json marker = inputTopic(0, 1);
        marker["to_server"] = "marker"; // refused, after all that came before it
        EXPECT_TRUE(rtde.send(record(json::array({100, marker}))));
        const std::string markerRefusal = refused(0, "to_server is not a boolean");
        std::vector<std::string> answers;
        while (answers.empty() || answers.back() != markerRefusal) {
            const std::string payload = rtde.frame();
            if (payload.empty())
                return std::make_pair(answers, json());
            answers.push_back(json::from_cbor(payload, true, false).dump());
        }
        answers.pop_back();
        ++id;
        rpc.send(request(id, "RegisterControl.getInt32Input", {{"address", 0}}));
        const json answer = json::parse(rpc.frame(), nullptr, false);
        return std::make_pair(answers, answer.is_object() ? answer.value("result", json()) : json());
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        const int value = ++registerValue * 11;
        ASSERT_TRUE(rtde.send(record(json::array({100, row.recipe})) + record(json::array({row.recipe["chanel"], value}))));
        const auto [answers, now] = registerNow();
        if (row.refusal.empty()) {
            EXPECT_TRUE(answers.empty()) << answers.front();
            EXPECT_EQ(now, value) << "a record of the topic was not applied";
        } else {
            EXPECT_EQ(answers, std::vector<std::string>{row.refusal});
            EXPECT_NE(now, value) << "a record of the refused topic was applied";
        }
        // Published again once taken, the record sets the register anew; else it still does not.
        ASSERT_TRUE(rtde.send(record(json::array({row.recipe["chanel"], value + 1}))));
        EXPECT_EQ(registerNow().second == value + 1, row.refusal.empty());
    }
    PlainClient other(program.port("rpc_port"));
    EXPECT_TRUE(support::versionAnswered(other));
}

// ---- The log file ----

/// One message and what the README says the log grows by for it: at most `perByte` bytes for each
/// of its bytes, and about 30 beside.
struct Logged
{
    const char *what;
    const char *port;
    std::string bytes;   // sent, framed or ended as the service takes them
    std::size_t message; // the bytes of the message among them
    double perByte;
};

TEST(FakeProgramStorage, TheLogGrowsByTheStatedMultipleOfEachMessage)
{
    const std::size_t n = 30000;
    const std::string controls(n, '\x01'), notUtf8(n, '\xff');
    std::string emptyByteStrings = {'\x99', static_cast<char>(n >> 8), static_cast<char>(n & 0xff)};
    emptyByteStrings += std::string(n, '\x40'); // CBOR: an array of n empty byte strings
    const Logged rows[] = {
        {"a JSON-RPC request of control characters", "rpc_port", fake::frame(controls), n, 6},
        {"a JSON-RPC request of bytes that are not UTF-8", "rpc_port", fake::frame(notUtf8), n, 3},
        {"a script of control characters", "script_port", controls + fake::kScriptEnd, n, 6},
        {"a real-time record of empty byte strings", "rtde_port", fake::frame(emptyByteStrings, 0), n + 3, 28},
    };
    const std::string log = support::tempPath("log", ".txt");
    FakeProgram program(OVRA_FAKE_CONTROLLER_EXE, {"--log", log});
    // The log's size once its last line is whole (written with its end), else 0.
    const auto wholeLines = [&log] {
        std::ifstream in(log, std::ios::binary | std::ios::ate);
        const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
        char last = 0;
        if (size > 0)
            in.seekg(size - 1).get(last);
        return last == '\n' ? static_cast<std::size_t>(size) : 0;
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        const std::size_t before = wholeLines();
        PlainClient client(program.port(row.port));
        ASSERT_TRUE(client.send(row.bytes));
        ASSERT_TRUE(waitUntil([&] { return wholeLines() > before + row.message; }));
        const double growth = static_cast<double>(wholeLines() - before);
        EXPECT_LE(growth, row.perByte * row.message + 40);
        EXPECT_GE(growth, 0.9 * row.perByte * row.message) << "the stated multiple is far above";
    }
    std::remove(log.c_str());
}

} // namespace
} // namespace fake_program_storage_test
} // namespace wire
