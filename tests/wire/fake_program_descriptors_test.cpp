// The fake controller program at its descriptor limit, as a user runs it (a process of its own,
// its limit lowered the way `prlimit` does): a flood of clients that takes every descriptor makes
// its accepts fail, and no listener, TCP or local socket, of any service, stops for good: once the
// flood leaves, the clients that waited and new ones are served. Each listener says so once per
// episode.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fake_controller/legacy_controller.h"
#include "support/addresses.h"
#include "support/fake_exchanges.h"
#include "support/fake_program.h"
#include "support/plain_client.h"
#include "support/wait.h"

namespace wire {
namespace fake_program_descriptors_test {
namespace {

using namespace std::chrono_literals;
using support::PlainClient;
using support::waitUntil;

/// Descriptors left to the program beside those it holds when idle, and clients in a flood: far
/// more than it can take.
constexpr rlim_t kHeadroom = 6;
constexpr int kFlood = 40;

/// One listener: where it is, the name its notices carry and what a served client gets.
struct Endpoint
{
    const char *what;
    const char *service; // as its notices name it
    int port = 0;        // or
    std::string path;    // a local socket
    std::function<bool(PlainClient &)> exchange;

    std::unique_ptr<PlainClient> client() const
    {
        return path.empty() ? std::make_unique<PlainClient>(port) : std::make_unique<PlainClient>(path);
    }
    std::string where() const { return path.empty() ? "port " + std::to_string(port) : "'" + path + "'"; }
    /// The notice of an episode, and of its end.
    std::string failed() const { return std::string(service) + ": cannot accept a client on " + where() + ": "; }
    std::string again() const { return std::string(service) + ": accepting clients on " + where() + " again"; }
};

/// The program with every listener it can have: JSON-RPC, real-time and script on TCP and on local
/// sockets, and the legacy ports.
class Program
{
public:
    Program()
        : rpcPath_(support::tempPath("fd-rpc", ".sock")), rtdePath_(support::tempPath("fd-rtde", ".sock")),
          scriptPath_(support::tempPath("fd-script", ".sock")),
          program(OVRA_FAKE_CONTROLLER_EXE, {"--legacy-port", "0", "--rpc-socket", rpcPath_, "--rtde-socket",
                                             rtdePath_, "--script-socket", scriptPath_})
    {
        const auto greeted = [](PlainClient &c) { return c.greeted(); };
        const int legacy = program.port("legacy_port");
        endpoints = {
            {"JSON-RPC", "rpc", program.port("rpc_port"), {}, support::versionAnswered},
            {"JSON-RPC local socket", "rpc", 0, rpcPath_, support::versionAnswered},
            {"real-time", "rtde", program.port("rtde_port"), {}, greeted},
            {"real-time local socket", "rtde", 0, rtdePath_, greeted},
            {"script", "script", program.port("script_port"), {}, support::assignmentAnswered},
            {"script local socket", "script", 0, scriptPath_, support::assignmentAnswered},
            {"legacy JSON-RPC", "rpc", legacy + fake::LegacyController::kRpcOffset, {}, support::versionAnswered},
            {"legacy real-time", "rtde", legacy + fake::LegacyController::kRtdeOffset, {}, greeted},
        };
        idleFiles = program.openFiles();
        ::prlimit(program.pid(), RLIMIT_NOFILE, nullptr, &limit_);
        const rlimit lowered{idleFiles + kHeadroom, limit_.rlim_max};
        EXPECT_EQ(::prlimit(program.pid(), RLIMIT_NOFILE, &lowered, nullptr), 0);
    }
    ~Program()
    {
        ::prlimit(program.pid(), RLIMIT_NOFILE, &limit_, nullptr); // what it may need to end
    }
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

private:
    const std::string rpcPath_, rtdePath_, scriptPath_;
    rlimit limit_{};

public:
    support::FakeProgram program;
    std::vector<Endpoint> endpoints;
    int idleFiles = 0;
};

TEST(FakeProgramDescriptors, NoListenerStopsAtTheLimitAndClientsAreServedOnceDescriptorsAreFree)
{
    Program p;
    const std::size_t count = p.endpoints.size();
    // Each row floods one listener and asks another while the first is at the limit: every
    // listener goes through two episodes, one of each kind.
    for (std::size_t row = 0; row < count; ++row) {
        const Endpoint &flooded = p.endpoints[row];
        const Endpoint &asked = p.endpoints[(row + 1) % count];
        SCOPED_TRACE(std::string(flooded.what) + " flooded, " + asked.what + " asked meanwhile");
        const std::size_t floodedEpisodes = p.program.notices(flooded.failed());
        const std::size_t askedEpisodes = p.program.notices(asked.failed());

        std::vector<std::unique_ptr<PlainClient>> flood;
        for (int n = 0; n < kFlood; ++n) {
            flood.push_back(flooded.client()); // taken by the system, waiting for the program
            ASSERT_TRUE(flood.back()->connected());
        }
        ASSERT_TRUE(waitUntil([&] { return p.program.notices(flooded.failed()) > floodedEpisodes; }))
            << p.program.errors();
        const auto waiting = asked.client();
        ASSERT_TRUE(waiting->connected());
        ASSERT_TRUE(waitUntil([&] { return p.program.notices(asked.failed()) > askedEpisodes; }))
            << p.program.errors();

        flood.clear(); // the flood leaves
        EXPECT_TRUE(asked.exchange(*waiting)) << "the client that waited was not served";
        EXPECT_TRUE(flooded.exchange(*flooded.client())) << "a new client of the flooded listener was not served";
        EXPECT_TRUE(waitUntil([&] {
            return p.program.notices(flooded.again()) == floodedEpisodes + 1 &&
                   p.program.notices(asked.again()) == askedEpisodes + 1;
        })) << p.program.errors();
        // Said once per episode, however often it tried again meanwhile.
        EXPECT_EQ(p.program.notices(flooded.failed()), floodedEpisodes + 1) << p.program.errors();
        EXPECT_EQ(p.program.notices(asked.failed()), askedEpisodes + 1) << p.program.errors();
        waiting->closeSocket();
        // Every client of the row gone, the program holds as many descriptors as before it.
        EXPECT_TRUE(waitUntil([&] { return p.program.openFiles() == p.idleFiles; }))
            << p.program.openFiles() << " files open, " << p.idleFiles << " when idle";
    }
    for (const auto &endpoint : p.endpoints) {
        SCOPED_TRACE(endpoint.what);
        const auto client = endpoint.client();
        EXPECT_TRUE(endpoint.exchange(*client));
        EXPECT_EQ(p.program.notices(endpoint.failed()), 2u);
    }
    EXPECT_TRUE(p.program.running());
}

} // namespace
} // namespace fake_program_descriptors_test
} // namespace wire
