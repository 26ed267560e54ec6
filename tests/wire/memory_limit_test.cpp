// Memory that runs out while a frame is read: the reader has lost its place in the stream, so the
// link is dropped, never left to hand later calls another call's bytes or a false time-out. The
// client runs in a process of its own (memory_limit_program.cpp) whose address space is limited
// while the fake controller here sends a frame larger than what is left.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "fake_controller/rpc_service.h"
#include "fake_controller/rtde_service.h"
#include "support/child_process.h"

namespace wire {
namespace memory_limit_test {
namespace {

using namespace std::chrono_literals;
using fake::RpcReply;
using fake::RpcRequest;

/// A sanitizer's runtime reserves terabytes of address space: no limit can be set under it.
constexpr bool kSanitized = OVRA_MEMORY_LIMIT_SANITIZED;

support::Finished runClient(const std::string &mode, int port)
{
    return support::runProgram(OVRA_MEMORY_LIMIT_PROGRAM, {mode, std::to_string(port)}, 60s);
}

} // namespace

TEST(MemoryLimit, AReplyThatCannotBeBufferedDropsTheLink)
{
    if (kSanitized)
        GTEST_SKIP() << "no address-space limit under a sanitizer";
    fake::RpcService rpc;
    rpc.queueAtMost(64u << 20); // else it drops an answer this large
    std::atomic<int> calls{0};
    rpc.on("rob1.RobotState.getJointPositions", [&](const RpcRequest &request) {
        if (++calls > 1)
            return RpcReply::withResult(nlohmann::json{1, 2, 3, 4, 5, 6});
        // 32 MiB of text: the client's 16 MiB to spare run out while it is read.
        return RpcReply::raw(R"({"id":")" + request.id + R"(","jsonrpc":"2.0","result":")" +
                             std::string(32u << 20, 'x') + R"("})");
    });
    const auto finished = runClient("rpc", rpc.port());
    ASSERT_TRUE(finished.exitedWith(0)) << finished.errors;
    EXPECT_EQ(finished.errors, "large: -1 getJointPositions-std::bad_alloc\n"
                               "next: -1 getJointPositions-RPC client has not connected\n"
                               "connected: no\n"
                               "reconnect: 0 0\n"
                               "after: 1,2,3,4,5,6\n"
                               "again: 1,2,3,4,5,6\n");
}

TEST(MemoryLimit, ARecordThatCannotBeBufferedDropsTheLink)
{
    if (kSanitized)
        GTEST_SKIP() << "no address-space limit under a sanitizer";
    fake::RtdeService rtde(fake::RtdeService::Transport::Tcp);
    std::atomic<bool> finished{false};
    std::thread service([&] {
        if (!rtde.waitForConnections(1, 20s))
            return;
        rtde.sendRecord({5, 1});
        // The client's 1.5 MiB to spare run out while this 4 MiB record is read.
        if (rtde.waitForRecords(1, 20s))
            rtde.sendRaw(std::string("SOF\x01\x00\x3f\xff\xf0", 8) + std::string(0x3ffff0, '\0'));
        while (!finished) {
            rtde.sendRecord({5, 2});
            std::this_thread::sleep_for(50ms);
        }
    });
    const auto client = runClient("rtde", rtde.port());
    finished = true;
    service.join();
    ASSERT_TRUE(client.exitedWith(0)) << client.errors;
    EXPECT_EQ(client.errors, "lost: yes\n"
                             "reconnect: 0 0\n"
                             "after: 2\n");
}

} // namespace memory_limit_test
} // namespace wire
