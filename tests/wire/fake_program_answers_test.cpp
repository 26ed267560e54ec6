// What the fake controller program writes back, as a user runs it (a process of its own, over
// real sockets): every answer keeps the bound of what may wait for a client, whatever the scenario
// says of its timing, and a client that shuts its writing side still gets everything it asked for.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "fake_controller/fake_controller.h"
#include "fake_controller/limits.h"
#include "support/fake_program.h"
#include "support/plain_client.h"
#include "support/text_file.h"
#include "support/wait.h"

namespace wire {
namespace fake_program_answers_test {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;
using support::PlainClient;
using support::waitUntil;

/// Whether the program runs with a sanitizer's runtime, which makes it several times slower: the
/// rows that take it the longest send less then, still well past the bound.
constexpr bool kSanitized = OVRA_FAKE_CONTROLLER_SANITIZED;

/// Methods whose answers the scenario times: held back, written in pieces, or both.
const json kScenario = {{"rpc",
                         {{"methods",
                           {{"Test.plain", {{"result", 1}}},
                            {"Test.delayed", {{"result", 1}, {"delay_ms", 20}}},
                            {"Test.pieced", {{"result", 1}, {"piece_bytes", 65536}, {"gap_ms", 1}}},
                            {"Test.delayedPieces",
                             {{"result", 1}, {"delay_ms", 20}, {"piece_bytes", 65536}, {"gap_ms", 1}}}}}}}};

/// The program with the scenario's methods.
class Program
{
public:
    Program()
        : scenario_(kScenario.dump()), program(OVRA_FAKE_CONTROLLER_EXE, {"--scenario", scenario_.path()}),
          rpc(program.port("rpc_port")), script(program.port("script_port"))
    {
    }

    /// How many times the program wrote a notice holding `text` so far.
    std::size_t notices(const std::string &text) const { return program.notices(text); }

    /// Waits until the program has closed every connection, and with it its socket: it has as many
    /// files open as `files`.
    bool closedAll(int files) const
    {
        return waitUntil([&] { return program.openFiles() == files; }, 30s);
    }

private:
    support::TextFile scenario_;

public:
    support::FakeProgram program;
    const int rpc, script;
};

/// A request whose id is `id`, as a client writes it.
std::string request(const std::string &idText, const std::string &method)
{
    return fake::frame(R"({"id":)" + idText + R"(,"jsonrpc":"2.0","method":")" + method + R"(","params":{}})");
}

/// An id whose answer is longer than its request: a text of `textBytes`, then `numbers` numbers
/// written 1E14, which the program writes back as 100000000000000.0 (`echoed`).
struct Id
{
    std::string sent, echoed;
};

Id longerWhenEchoed(std::size_t textBytes, std::size_t numbers)
{
    const std::string text = '"' + std::string(textBytes, 't') + '"';
    Id id{"[" + text, "[" + text};
    for (std::size_t i = 0; i < numbers; ++i) {
        id.sent += ",1E14";
        id.echoed += ",100000000000000.0";
    }
    id.sent += "]";
    id.echoed += "]";
    return id;
}

/// The program's answer, under the id it writes `echoed`, to one of the scenario's methods.
std::string answerTo(const std::string &echoed)
{
    return fake::frame(R"({"id":)" + echoed + R"(,"jsonrpc":"2.0","result":1})");
}

/// `text` as a failure shows it: at most its first 100 bytes.
std::string shortened(const std::string &text) { return text.size() <= 100 ? text : text.substr(0, 100) + "..."; }

/// The scenario's methods, the one both held back and pieced last (not under a sanitizer, where
/// each row takes seconds).
const char *const kMethods[] = {"Test.plain", "Test.delayed", "Test.pieced", "Test.delayedPieces"};
constexpr std::size_t kMethodRows = kSanitized ? 3 : 4;

TEST(FakeProgramAnswers, AnAnswerLongerThanTheBoundIsDroppedWhateverItsTimingAndTheNextIsAnswered)
{
    Program p;
    const Id big = longerWhenEchoed(3000000, 80000); // an answer of 4.44 MB, from 3.4 MB
    const std::size_t bigAnswer = answerTo(big.echoed).size();
    ASSERT_GT(bigAnswer, fake::limits::kQueuedBytes);
    ASSERT_LT(request(big.sent, "Test.delayedPieces").size(), fake::limits::kRequestBytes);
    for (std::size_t row = 0; row < kMethodRows; ++row) {
        const std::string method = kMethods[row];
        SCOPED_TRACE(method);
        PlainClient client(p.rpc);
        ASSERT_TRUE(client.connected());
        ASSERT_TRUE(client.send(request(big.sent, method) + request(R"("next")", method)));
        const std::string first = client.frame(60s);
        EXPECT_EQ(shortened(first), R"({"id":"next","jsonrpc":"2.0","result":1})");
        EXPECT_TRUE(waitUntil([&] {
            return p.notices("rpc: dropped an answer of " + std::to_string(bigAnswer) +
                             " bytes, more than 4194304 bytes may wait for a client") == row + 1;
        },
                              60s))
            << p.program.errors();
    }
}

/// An id under which the program's answer to one of the scenario's methods is `answerBytes` long,
/// framed; its request is a megabyte shorter than the answer, well within the request bound.
Id idForAnswerOf(std::size_t answerBytes)
{
    constexpr std::size_t kNumbers = 80000;
    const std::size_t bare = answerTo(longerWhenEchoed(0, kNumbers).echoed).size();
    return longerWhenEchoed(answerBytes - bare, kNumbers);
}

TEST(FakeProgramAnswers, AnAnswerOfTheBoundIsWrittenWhateverItsTimingAndOneByteMoreIsDropped)
{
    Program p;
    PlainClient client(p.rpc);
    ASSERT_TRUE(client.connected());
    const std::size_t bound = fake::limits::kQueuedBytes;
    for (std::size_t row = 0; row < kMethodRows; ++row) {
        const std::string method = kMethods[row];
        for (const std::size_t size : {bound - 1, bound, bound + 1}) {
            SCOPED_TRACE(method + " answering " + std::to_string(size) + " bytes");
            const Id id = idForAnswerOf(size);
            const std::string answer = answerTo(id.echoed);
            ASSERT_EQ(answer.size(), size);
            const std::string big = request(id.sent, method);
            ASSERT_LT(big.size(), fake::limits::kRequestBytes);
            // The request reaches the program in two reads, split in its header for one size, in
            // its payload for the next and before its last byte for the last.
            const std::size_t split = size < bound ? 3 : size == bound ? big.size() / 2
                                                                       : big.size() - 1;
            const std::string dropped = "rpc: dropped an answer of " + std::to_string(size) + " bytes";
            const std::size_t droppedBefore = p.notices(dropped);
            ASSERT_TRUE(client.send(big.substr(0, split)));
            ASSERT_TRUE(client.takenBy(p.rpc));
            ASSERT_TRUE(client.send(big.substr(split) + request(R"("next")", method)));
            if (size <= bound) {
                EXPECT_TRUE(fake::frame(client.frame(60s)) == answer) << "the answer of the bound's size";
            } else {
                EXPECT_TRUE(waitUntil([&] { return p.notices(dropped) == droppedBefore + 1; }, 60s))
                    << p.program.errors();
            }
            EXPECT_EQ(shortened(client.frame(60s)), R"({"id":"next","jsonrpc":"2.0","result":1})");
        }
    }
}

TEST(FakeProgramAnswers, AnswersOfADelayedMethodWaitWithinTheBoundForClientsThatDoNotRead)
{
    Program p;
    // Answers of about 3.8 MiB: the system's buffers (4 MiB at most) take one, so the third waits.
    const std::string id = '"' + std::string(fake::limits::kQueuedBytes - 200000, 'i') + '"';
    const std::string answer = answerTo(id);
    ASSERT_LT(answer.size(), fake::limits::kQueuedBytes);
    ASSERT_GT(2 * answer.size(), fake::limits::kQueuedBytes);
    const int kClients = kSanitized ? 1 : 3, kRequests = 3;
    std::vector<std::unique_ptr<PlainClient>> clients;
    std::vector<std::thread> writers;
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(std::make_unique<PlainClient>(p.rpc, 64 << 10));
        ASSERT_TRUE(clients.back()->connected());
    }
    for (auto &client : clients)
        writers.emplace_back([&client, &id] {
            for (int i = 0; i < kRequests && client->send(request(id, "Test.delayed")); ++i) {
            }
        });
    // Each is held once what waits for it would pass the bound with its next answer; the program
    // says how much waits then.
    const std::string held = "rpc: not reading a client while ";
    const bool allHeld = waitUntil([&] { return p.notices(held) >= kClients; }, 60s);
    EXPECT_TRUE(allHeld) << p.program.errors();
    const std::string errors = p.program.errors();
    for (auto at = errors.find(held); at != std::string::npos; at = errors.find(held, at + 1)) {
        const std::size_t waiting = std::stoul(errors.substr(at + held.size()));
        EXPECT_LE(waiting, fake::limits::kQueuedBytes) << "bytes waited for a client";
    }
    // The others waited until they fit: a client that reads gets all of them.
    for (auto &client : clients) {
        for (int i = 0; i < kRequests; ++i) {
            const std::string payload = client->frame(60s);
            EXPECT_TRUE(fake::frame(payload) == answer) << "answer " << i << " of " << payload.size() << " bytes";
        }
    }
    for (auto &writer : writers)
        writer.join();
    EXPECT_EQ(p.notices("dropped an answer"), 0u) << p.program.errors();
}

// ---- A client that shuts its writing side ----

/// What a client sends, and every answer it is owed for it.
struct Exchange
{
    std::string sent, answers;
};

/// A script of `count` assignments, and its events.
Exchange assignments(int count)
{
    Exchange a;
    for (int i = 0; i < count; ++i) {
        a.sent += "v = " + std::to_string(i) + "\n";
        a.answers += R"({"event":"updateVariable","name":"v","type":"number","value":)" + std::to_string(i) + "}" +
                     fake::kScriptEnd;
    }
    a.sent += fake::kScriptEnd;
    return a;
}

/// `count` requests with ids of `idBytes` and more each, and their answers.
Exchange requestsWithIds(int count, std::size_t idBytes)
{
    Exchange a;
    for (int i = 0; i < count; ++i) {
        const std::string id = std::to_string(i) + std::string(idBytes, 'x');
        a.sent += request('"' + id + '"', "SystemInfo.getInterfaceVersionCode");
        a.answers += fake::frame(R"({"id":")" + id + R"(","jsonrpc":"2.0","result":22003})");
    }
    return a;
}

/// How a client ends its side of the connection.
enum class Ending
{
    ShutsWrites, // after its requests, and reads to the end
    Resets,      // while answers wait for it, unread
    Closes       // while answers wait for it, unread: the system resets the connection
};

struct Ended
{
    const char *what;
    Ending ending;
    bool script; // else JSON-RPC
    Exchange exchange;
};

/// Runs each row with a client of its own: one that shut its writing side got every answer, then
/// the end of the stream; either way the program closes the connection and its socket.
void expectEachEnded(const std::vector<Ended> &rows)
{
    Program p;
    const int files = p.program.openFiles();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        const int port = row.script ? p.script : p.rpc;
        if (row.ending == Ending::ShutsWrites) {
            PlainClient client(port);
            ASSERT_TRUE(client.connected());
            // Sent from a thread of its own: the program reads on only as the answers are read.
            std::thread writer([&] {
                EXPECT_TRUE(client.send(row.exchange.sent));
                client.shutdownWrites();
            });
            bool ended = false;
            const std::string received = client.readToEnd(60s, ended);
            writer.join();
            EXPECT_TRUE(ended) << "the program did not end the stream";
            EXPECT_EQ(received.size(), row.exchange.answers.size());
            EXPECT_TRUE(received == row.exchange.answers) << "what came is not every answer in order";
        } else {
            const std::string held = std::string(row.script ? "script" : "rpc") + ": not reading a client while";
            const std::size_t heldBefore = p.notices(held);
            PlainClient client(port, 64 << 10);
            ASSERT_TRUE(client.connected());
            ASSERT_TRUE(client.send(row.exchange.sent)); // read whole before its answers are made
            ASSERT_TRUE(waitUntil([&] { return p.notices(held) > heldBefore; }, 60s)) << p.program.errors();
            EXPECT_EQ(p.program.openFiles(), files + 1);
            if (row.ending == Ending::Resets)
                client.reset();
            else
                client.closeSocket();
        }
        EXPECT_TRUE(p.closedAll(files)) << p.program.openFiles() << " files open, " << files << " before";
    }
    PlainClient client(p.rpc);
    ASSERT_TRUE(client.send(request(R"("v")", "SystemInfo.getInterfaceVersionCode")));
    EXPECT_EQ(client.frame(60s), R"({"id":"v","jsonrpc":"2.0","result":22003})");
}

TEST(FakeProgramAnswers, AScriptClientThatShutsItsWritingSideGetsEveryEventAndOneThatLeavesIsFreedAtOnce)
{
    // A script of 1 MB whose events (14 MB) the system's buffers (4 MiB at most) do not hold.
    std::string shortAssignments;
    while (shortAssignments.size() + 4 <= 1000000)
        shortAssignments += "v=1\n";
    const Exchange manyEvents{shortAssignments + fake::kScriptEnd, ""};
    expectEachEnded({
        {"a script of 1,000 assignments", Ending::ShutsWrites, true, assignments(1000)},
        {"a script of 60,000 assignments", Ending::ShutsWrites, true, assignments(60000)},
        {"a reset while events wait", Ending::Resets, true, manyEvents},
        {"a close while events wait", Ending::Closes, true, manyEvents},
    });
}

TEST(FakeProgramAnswers, AJsonRpcClientThatShutsItsWritingSideGetsEveryAnswer)
{
    expectEachEnded({
        {"100 requests with short ids", Ending::ShutsWrites, false, requestsWithIds(100, 10)},
        {"requests with ids of 1 MiB", Ending::ShutsWrites, false, requestsWithIds(kSanitized ? 8 : 40, 1u << 20)},
    });
}

} // namespace
} // namespace fake_program_answers_test
} // namespace wire
