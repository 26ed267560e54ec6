// One client of the fake controller program never starves another, as a user runs it (a process
// of its own, over real sockets): while a hundred clients that do not read have their answers made
// until as much waits for each as may wait, a client that reads is answered in turn with them,
// call after call, not once they are all filled.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "fake_controller/fake_controller.h"
#include "support/addresses.h"
#include "support/fake_exchanges.h"
#include "support/fake_program.h"
#include "support/plain_client.h"
#include "support/text_file.h"
#include "support/wait.h"

namespace wire {
namespace fake_program_fairness_test {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;
using support::PlainClient;
using support::waitUntil;

constexpr int kFlooders = 100;

/// A method whose answers are 64 KiB: a hundred of them are more than may wait for a client and
/// what the system holds for a local socket.
const json kScenario = {{"rpc", {{"methods", {{"Test.large", {{"result", std::string(64 << 10, 'x')}}}}}}}};

TEST(FakeProgramFairness, AReadingClientIsAnsweredInTurnWhileAHundredOthersAreFilled)
{
    const support::TextFile scenario(kScenario.dump());
    const std::string path = support::tempPath("fair", ".sock");
    support::FakeProgram program(OVRA_FAKE_CONTROLLER_EXE, {"--scenario", scenario.path(), "--rpc-socket", path});
    std::string requests;
    for (int i = 0; i < 100; ++i)
        requests += fake::frame(R"({"id":)" + std::to_string(i) + R"(,"jsonrpc":"2.0","method":"Test.large"})");
    std::vector<std::unique_ptr<PlainClient>> flooders;
    for (int n = 0; n < kFlooders; ++n) {
        flooders.push_back(std::make_unique<PlainClient>(path));
        ASSERT_TRUE(flooders.back()->connected());
    }

    // The reader calls on and on, on the same service, from before the flood until it is filled.
    PlainClient reader(path);
    std::atomic<int> answered{0};
    std::atomic<bool> stop{false}, failed{false};
    std::thread calls([&] {
        while (!stop) {
            if (!support::versionAnswered(reader)) {
                failed = true;
                return;
            }
            ++answered;
        }
    });
    ASSERT_TRUE(waitUntil([&] { return answered > 0 || failed; }));
    const int before = answered;
    for (auto &flooder : flooders)
        ASSERT_TRUE(flooder->send(requests)); // taken by the system: the program reads them in turn
    const bool filled =
        waitUntil([&] { return program.notices("rpc: not reading a client") >= kFlooders; }, 60s);
    const int during = answered - before;
    stop = true;
    calls.join();
    ASSERT_TRUE(filled) << program.errors();
    EXPECT_FALSE(failed) << "a call of the reader failed";
    // Made client after client, each filled at once, the answers keep the reader waiting until
    // every other client is filled: it gets an answer or two. In turns of a few answers each, it
    // gets one every turn or two of them, some dozens.
    EXPECT_GE(during, 10) << "calls answered while the others were filled";
}

} // namespace
} // namespace fake_program_fairness_test
} // namespace wire
