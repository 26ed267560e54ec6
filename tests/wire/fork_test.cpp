// A process forks while its clients are logged in and busy (fork_program.cpp): its real-time
// subscriber is inside its call at the fork, its script client waits for events. In the child the
// inherited clients answer as clients without a link and send nothing, whichever way the child
// ends (destroying them, disconnecting them, exit() with them in static storage, _exit()); the
// child's end waits for no thread of the parent; the child's own clients work; and the parent's
// links go on: requests, records, publishes, scripts and events.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "fake_controller/rpc_service.h"
#include "fake_controller/rtde_service.h"
#include "fake_controller/script_service.h"
#include "support/child_process.h"

namespace wire {
namespace fork_test {
namespace {

using namespace std::chrono_literals;
using fake::RpcReply;

struct Ending
{
    const char *name;
    const char *childEnds; // what the child prints before it ends
};

std::string endingName(const ::testing::TestParamInfo<Ending> &info)
{
    return info.param.name[0] == '_' ? std::string("underscore") + (info.param.name + 1) : info.param.name;
}

class ForkedChild : public ::testing::TestWithParam<Ending>
{
};

TEST_P(ForkedChild, NeverActsOnTheParentsLinks)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer cannot follow threads started in a child forked from a process "
                    "with threads: it finds their ids taken by the parent's";
#endif
    fake::RpcService rpc;
    rpc.on("SystemInfo.getControlSoftwareVersionCode", RpcReply::withResult(7));
    rpc.on("SystemInfo.getControlSoftwareBuildDate", RpcReply::withResult("2024"));
    fake::RtdeService rtde(fake::RtdeService::Transport::Tcp);
    rtde.setAutoStream(true);
    fake::ScriptService script;
    script.answerAssignments();

    const auto finished = support::runProgram(
        OVRA_FORK_PROGRAM,
        {GetParam().name, std::to_string(rpc.port()), std::to_string(rtde.port()), std::to_string(script.port())},
        60s);
    ASSERT_TRUE(finished.exitedWith(0)) << "status " << finished.status << "\n"
                                        << finished.output << finished.errors;
    EXPECT_EQ(finished.output,
              "parent clients: 0 0 0 0 0 0 0\n"
              "child inherited rpc: connected 0 logined 0 names 0 request "
              "getControlSoftwareVersionCode-RPC client has not connected\n"
              "child inherited rtde: connected 0 logined 0 version -1 topic -1 publish -1\n"
              "child inherited script: connected 0 logined 0 send -1\n"
              "child own clients: 0 0 0 0 0 0 0\n"
              "child own rpc: 4\n"
              "child own rtde: records 1\n"
              "child own script: send 0 event 1\n" +
                  std::string(GetParam().childEnds) +
                  "child ends\n"
                  "parent: child exited 0\n"
                  "parent rpc: logined 1 request 7\n"
                  "parent rtde: connected 1 logined 1 records 1 publish 0\n"
                  "parent script: connected 1 send 0 event 1\n");
    EXPECT_EQ(finished.errors, "");

    // Nothing of the inherited clients' calls reached the services.
    std::size_t versionRequests = 0;
    for (const auto &request : rpc.requests())
        versionRequests += request.method == "SystemInfo.getControlSoftwareVersionCode" ? 1 : 0;
    EXPECT_EQ(versionRequests, 1u); // the parent's after the child ended
    std::string published;
    for (const auto &record : rtde.records())
        published += record.channel == 100 ? "" : record.value.dump() + ";"; // announcements apart
    EXPECT_EQ(published, "[1,2.0];");
    std::string scripts;
    for (const auto &text : script.scripts())
        scripts += text + ";";
    EXPECT_EQ(scripts.find("inherited"), std::string::npos) << scripts;
    EXPECT_NE(scripts.find("child = 1;"), std::string::npos) << scripts;
    EXPECT_NE(scripts.find("parent = 1;"), std::string::npos) << scripts;
}

INSTANTIATE_TEST_SUITE_P(Endings, ForkedChild,
                         ::testing::Values(Ending{"destroy", ""},
                                           Ending{"disconnect", "child logout 0 0 0 disconnect 0 0 0\n"},
                                           Ending{"exit", ""}, Ending{"_exit", ""}),
                         endingName);

} // namespace
} // namespace fork_test
} // namespace wire
