// Allocations that fail one at a time during login and remote calls: whichever fails, the caller
// gets OvraException (-1, "<method>-std::bad_alloc") as for any other failure, or the call's own
// outcome, never std::bad_alloc itself. The client runs in a process of its own
// (allocation_failure_program.cpp), whose operator new fails the allocation asked for.

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>

#include "fake_controller/rpc_service.h"
#include "support/child_process.h"

namespace wire {
namespace allocation_failure_test {
namespace {

using namespace std::chrono_literals;
using fake::RpcReply;

/// The counts the program prints for one operation.
struct Counts
{
    long runs = -1, normal = -1, failed = -1, ended = -1, wrong = -1;
};

Counts countsOf(const std::string &output)
{
    Counts c;
    std::istringstream in(output);
    std::string runs, normal, failed, ended, wrong;
    in >> runs >> c.runs >> normal >> c.normal >> failed >> c.failed >> ended >> c.ended >> wrong >> c.wrong;
    return c;
}

const char *const kOperations[] = {"login", "moveJoint", "getKinematicsCompensate", "refused"};

} // namespace

TEST(AllocationFailure, OnlyOvraExceptionReachesTheCaller)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the program runs one thread: nothing for ThreadSanitizer to see, at its cost";
#endif
    fake::RpcService rpc;
    rpc.on("rob1.MotionControl.moveJoint", RpcReply::withResult(0));
    rpc.on("rob1.RobotConfig.getKinematicsCompensate",
           RpcReply::withResult({{"alpha", {0, 1.57, 0, 0, 1.57, -1.57}},
                                 {"a", {0, 0, 0.4, 0.38, 0, 0}},
                                 {"d", {0.12, 0.1, 0, 0, 0.1, 0.09}},
                                 {"theta", {0, 0, 0, 0, 0, 0}}}));
    rpc.on("rob1.RobotConfig.setPayload", RpcReply::withError(-32000, "not now"));
    for (const char *operation : kOperations) {
        SCOPED_TRACE(operation);
        const auto finished =
            support::runProgram(OVRA_ALLOCATION_FAILURE_PROGRAM, {operation, std::to_string(rpc.port())}, 120s);
        ASSERT_TRUE(finished.exitedWith(0)) << finished.output << finished.errors;
        const Counts counts = countsOf(finished.output);
        EXPECT_EQ(counts.wrong, 0) << finished.output;
        EXPECT_GT(counts.failed, 0) << "some allocation's failure fails the call: " << finished.output;
        EXPECT_EQ(counts.normal + counts.failed + counts.ended + counts.wrong, counts.runs) << finished.output;
    }
}

} // namespace allocation_failure_test
} // namespace wire
