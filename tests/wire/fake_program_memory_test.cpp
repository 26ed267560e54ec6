// The fake controller program's memory under clients whose answers wait, as a user runs it (a
// process of its own, over real sockets, its resident memory read from /proc): a client that
// leaves frees at once what waited for it, answers held back or written in pieces included, and
// one that does not read makes the program hold no more for it than the README states.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "fake_controller/fake_controller.h"
#include "fake_controller/limits.h"
#include "support/addresses.h"
#include "support/fake_program.h"
#include "support/plain_client.h"
#include "support/text_file.h"
#include "support/wait.h"

namespace wire {
namespace fake_program_memory_test {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;
using support::PlainClient;
using support::waitUntil;

/// Whether the program runs with a sanitizer's runtime, whose allocator keeps its own books: its
/// memory is not measured then, and the rows run twice each, for what the sanitizer sees.
constexpr bool kSanitized = OVRA_FAKE_CONTROLLER_SANITIZED;

constexpr std::uint64_t kDayMs = 24 * 3600 * 1000;

/// What a client that does not read may make the program hold, as the README states it.
constexpr double kPerClientMiB = 8;

/// Methods whose answers wait: held back a moment or a day, or written a byte a day.
const json kScenario = {{"rpc",
                         {{"methods",
                           {{"Test.plain", {{"result", 1}}},
                            {"Test.soon", {{"result", 1}, {"delay_ms", 50}}},
                            {"Test.dayLate", {{"result", 1}, {"delay_ms", kDayMs}}},
                            {"Test.trickle",
                             {{"result", std::string(64 << 10, 'p')}, {"piece_bytes", 1}, {"gap_ms", kDayMs}}}}}}}};

/// `count` requests of `method`, with the ids 0, 1, ...
std::string requests(const std::string &method, int count)
{
    std::string bytes;
    for (int i = 0; i < count; ++i)
        bytes += fake::frame(R"({"id":)" + std::to_string(i) + R"(,"jsonrpc":"2.0","method":")" + method + R"("})");
    return bytes;
}

bool endsWith(const std::string &text, const std::string &end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

/// The program with the scenario's methods, also on a local socket.
class Program
{
public:
    Program()
        : scenario_(kScenario.dump()), socketPath(support::tempPath("memory", ".socket")),
          program(OVRA_FAKE_CONTROLLER_EXE, {"--scenario", scenario_.path(), "--rpc-socket", socketPath}),
          rpc(program.port("rpc_port"))
    {
    }

    /// Has a client make more calls than the program keeps in its history, and read their
    /// answers: what it keeps of what it receives no longer grows.
    void fillHistory()
    {
        PlainClient client(rpc);
        const int calls = 20000; // more than 1,000 requests and 1 MiB
        ASSERT_TRUE(client.send(requests("Test.plain", calls)));
        const std::string last = fake::frame(R"({"id":)" + std::to_string(calls - 1) + R"(,"jsonrpc":"2.0","result":1})");
        EXPECT_TRUE(endsWith(client.readUntil([&](const std::string &bytes) { return endsWith(bytes, last); }, 60s), last));
    }

private:
    support::TextFile scenario_;

public:
    const std::string socketPath;
    support::FakeProgram program;
    const int rpc;
};

// ---- A client that leaves ----

/// A client that makes the program hold answers for it and leaves; false when a step failed.
struct Leaving
{
    const char *what;
    std::function<bool(Program &)> client;
};

std::vector<Leaving> leavingClients()
{
    constexpr int kHeldBack = 5000; // far within the bound, whatever an answer held back costs
    constexpr int kPieced = 16;     // 1 MiB of answers
    return {
        {"answers held back a day, then a reset",
         [](Program &p) {
             PlainClient client(p.rpc);
             const bool sent = client.send(requests("Test.dayLate", kHeldBack)) && client.takenBy(p.rpc);
             client.reset();
             return sent;
         }},
        {"answers held back a day, then a close with an answer unread",
         [](Program &p) {
             PlainClient client(p.rpc);
             const bool sent = client.send(requests("Test.plain", 1)) && client.unreadArrived() &&
                               client.send(requests("Test.dayLate", kHeldBack)) && client.takenBy(p.rpc);
             client.closeSocket(); // with bytes unread: the system resets the connection
             return sent;
         }},
        {"answers held back a day behind one held back 50 ms, then a close with nothing unread",
         [](Program &p) {
             PlainClient client(p.rpc);
             const bool sent = client.send(requests("Test.soon", 1) + requests("Test.dayLate", kHeldBack)) &&
                               client.takenBy(p.rpc);
             client.closeSocket(); // seen as a shut writing side: the first answer due finds it gone
             return sent;
         }},
        {"answers written a byte a day, then a reset after the first byte",
         [](Program &p) {
             PlainClient client(p.rpc);
             const bool sent = client.send(requests("Test.trickle", kPieced)) && client.takenBy(p.rpc) &&
                               client.readUntil([](const std::string &bytes) { return !bytes.empty(); }) == "S";
             client.reset();
             return sent;
         }},
        {"answers held back a day, then a close of the local socket",
         [](Program &p) {
             PlainClient client(p.socketPath);
             const bool sent = client.connected() && client.send(requests("Test.dayLate", kHeldBack)) && client.taken();
             client.closeSocket(); // nothing unread: an orderly close, which a local socket tells apart
             return sent;
         }},
    };
}

/// Twenty clients of `row` in turn, one after the other has gone: the program grows by no more
/// than a few MiB from the first to the last, for what each held is freed as it leaves, not a day
/// later.
void expectFreedAtOnce(const Leaving &row)
{
    constexpr double kFewMiB = 4;
    const int clients = kSanitized ? 2 : 20;
    Program p;
    const int files = p.program.openFiles();
    double first = 0;
    for (int i = 0; i < clients; ++i) {
        SCOPED_TRACE("client " + std::to_string(i + 1));
        ASSERT_TRUE(row.client(p));
        ASSERT_TRUE(waitUntil([&] { return p.program.openFiles() == files; }, 10s))
            << "the program kept the connection: " << p.program.openFiles() << " files open, " << files << " before";
        const double resident = p.program.residentMiB();
        if (i == 0)
            first = resident;
        if (!kSanitized) {
            ASSERT_LT(resident - first, kFewMiB) << "MiB more than after the first client";
        }
    }
    PlainClient client(p.rpc);
    ASSERT_TRUE(client.send(requests("Test.plain", 1)));
    EXPECT_EQ(client.frame(), R"({"id":0,"jsonrpc":"2.0","result":1})");
}

TEST(FakeProgramMemory, AClientThatLeavesFreesWhatWaitedForItAtOnceAnswersHeldBackOrInPiecesIncluded)
{
    for (const auto &row : leavingClients()) {
        SCOPED_TRACE(row.what);
        expectFreedAtOnce(row);
    }
}

// ---- A client that does not read ----

struct NotReading
{
    const char *what;
    std::string flood; // written over and over
};

TEST(FakeProgramMemory, ClientsThatDoNotReadMakeTheProgramHoldAtMostTheStatedFigureEach)
{
    if (kSanitized)
        GTEST_SKIP() << "its memory is not measured under a sanitizer";
    const NotReading rows[] = {
        {"answers held back a day", requests("Test.dayLate", 1000)},
        {"answers written a byte a day", requests("Test.trickle", 10)},
    };
    constexpr int kClients = 2;
    const std::string held = "rpc: not reading a client while ";
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        Program p;
        p.fillHistory();
        const double before = p.program.residentMiB();
        std::vector<std::unique_ptr<PlainClient>> clients;
        std::vector<std::thread> writers;
        for (int i = 0; i < kClients; ++i) {
            clients.push_back(std::make_unique<PlainClient>(p.rpc, 64 << 10));
            ASSERT_TRUE(clients.back()->connected());
        }
        for (auto &client : clients)
            writers.emplace_back([&client, &row] {
                for (int i = 0; i < 200 && client->send(row.flood); ++i) {
                }
            });
        // Each is held once what waits for it fills the bound.
        EXPECT_TRUE(waitUntil([&] { return p.program.notices(held) >= kClients; }, 60s)) << p.program.errors();
        const double growth = p.program.residentMiB() - before;
        for (auto &client : clients)
            client->shutdown();
        for (auto &writer : writers)
            writer.join();
        EXPECT_LT(growth, kClients * kPerClientMiB) << "MiB more, from " << before;
    }
}

// ---- What clients took goes back ----

using Clients = std::vector<std::unique_ptr<PlainClient>>;

/// Clients that make the program take memory: `bytes` sent by each, all of it taken once `taken`
/// holds (`told`: the program's notices of clients it does not read, before they came).
struct Burst
{
    const char *what;
    const char *port;
    std::string bytes;
    std::function<bool(Program &, const Clients &, std::size_t told)> taken;
};

TEST(FakeProgramMemory, WhatABurstOfClientsTookGoesBackToTheSystemOnceTheyLeave)
{
    if (kSanitized)
        GTEST_SKIP() << "its memory is not measured under a sanitizer";
    constexpr std::size_t kClients = 12;
    std::string script; // 12 MB of events, more than may wait for a client
    while (script.size() < (800u << 10))
        script += "x=1\n";
    std::string unfinished = fake::frameHeader(fake::limits::kRequestBytes);
    unfinished += std::string(fake::limits::kRequestBytes - 1, 'x');
    const Burst bursts[] = {
        {"script events that are not read", "script_port", script + fake::kScriptEnd,
         [](Program &p, const Clients &, std::size_t told) {
             return p.program.notices("script: not reading a client") >= told + kClients;
         }},
        {"unfinished requests of 4 MiB", "rpc_port", unfinished,
         [](Program &p, const Clients &clients, std::size_t) {
             return std::all_of(clients.begin(), clients.end(), [&](const auto &c) { return c->takenBy(p.rpc); });
         }},
    };
    Program p;
    const double start = p.program.residentMiB();
    // The program keeps the latest of what it received (some MiB for each service) and no more.
    constexpr double kKept = 32;
    for (int wave = 1; wave <= 2; ++wave) {
        for (const auto &burst : bursts) {
            SCOPED_TRACE("wave " + std::to_string(wave) + ": " + burst.what);
            const std::size_t told = p.program.notices("script: not reading a client");
            Clients clients;
            for (std::size_t n = 0; n < kClients; ++n) {
                clients.push_back(std::make_unique<PlainClient>(p.program.port(burst.port), 64 << 10));
                ASSERT_TRUE(clients.back()->send(burst.bytes));
            }
            // Generous: with every core busy and other tests beside it, a fill takes tens of seconds.
            ASSERT_TRUE(waitUntil([&] { return burst.taken(p, clients, told); }, 90s)) << p.program.errors();
            const double held = p.program.residentMiB();
            for (auto &client : clients)
                client->reset();
            EXPECT_TRUE(waitUntil([&] { return p.program.residentMiB() < start + kKept; }, 60s))
                << p.program.residentMiB() << " MiB held once they left, " << held << " MiB while they were there, "
                << start << " MiB at the start";
        }
    }
}

} // namespace
} // namespace fake_program_memory_test
} // namespace wire
