// A legacy login at the process's limits: its real-time socket cannot be made when descriptors
// run out. That is a real-time link that cannot be opened, -1 as when nothing listens; the
// JSON-RPC link it opened first stays logged in. The client runs in a process of its own
// (descriptor_limit_program.cpp), whose descriptors it uses up; it logs in once with descriptors
// to spare first, to count them.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "fake_controller/legacy_controller.h"
#include "support/child_process.h"

namespace legacy_test {
namespace login_limits_test {

using namespace std::chrono_literals;

/// A sanitizer's runtime opens descriptors of its own for its checks (it probes memory through a
/// pipe): without any left, it reports faults that are none.
constexpr bool kSanitized = OVRA_DESCRIPTOR_LIMIT_SANITIZED;

TEST(LegacyLoginLimits, NoDescriptorForTheRealTimeSocket)
{
    if (kSanitized)
        GTEST_SKIP() << "no descriptor limit under a sanitizer";
    fake::LegacyController controller;
    const auto finished =
        support::runProgram(OVRA_DESCRIPTOR_LIMIT_PROGRAM, {std::to_string(controller.basePort())}, 60s);
    ASSERT_TRUE(finished.exitedWith(0)) << finished.output << finished.errors;
    EXPECT_EQ(finished.output, "Set message topic fail!\nlogin -1 status 1\n");
    // The system's text of the socket that could not be made, among the clients' records.
    EXPECT_NE(finished.errors.find("\nopen: Too many open files\n"), std::string::npos) << finished.errors;
}

} // namespace login_limits_test
} // namespace legacy_test
