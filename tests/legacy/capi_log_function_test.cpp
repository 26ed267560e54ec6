// The application's log function calls its own context while the library reads a reply over 1 KiB
// ("Read more ..."): its call goes out behind that reply, and both calls get their answers.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "capi_motion_fixture.h"
#include "support/thread_state.h"

using namespace legacy_test;
using fake::RpcReply;
using fake::RpcRequest;

namespace {

const std::string kGetStatus = "RuntimeMachine.getStatus";
const std::string kWorkMode = "rob1.RobotManage.isSimulationEnabled";

/// The reply to `request` with `result`, padded with blanks to over 3 KB.
RpcReply padded(const RpcRequest &request, const nlohmann::json &result)
{
    std::string text =
        nlohmann::json{{"id", request.object.at("id")}, {"jsonrpc", "2.0"}, {"result", result}}.dump();
    text.insert(text.size() - 1, std::string(3000, ' '));
    return RpcReply::raw(text);
}

/// A log function that, once and on the thread of the call it logs for, reads the work mode of
/// its own context when the library logs a reply arriving in parts.
struct WorkModeReader
{
    std::int16_t handle = kUnknownHandle;
    std::atomic<pid_t> caller{0};
    std::atomic<bool> called{false};
    std::atomic<int> result{-2};
    static void onLog(rs_LOG_LEVEL, const char *message, void *arg)
    {
        auto &self = *static_cast<WorkModeReader *>(arg);
        if (std::string(message) != "Read more ..." || self.caller != support::threadId() ||
            self.called.exchange(true))
            return;
        rs_RobotWorkMode mode{};
        self.result = rs_get_work_mode(self.handle, &mode);
    }
};

struct Scene
{
    const char *name;
    std::function<void(MotionCapiFixture &)> padReply; // installs the padded answer
    std::function<int(std::int16_t)> call;
    std::string paddedMethod; // the log function's request comes right behind it
    std::string sent;         // what the call sends once it has its answer
    std::string notSent;      // what only a failed reading would send ("": nothing)
};

TEST(CapiLogFunction, MayCallItsOwnContextWhileAReplyIsRead)
{
    const Scene scenes[] = {
        {"rs_move_line, its target's kinematics padded",
         [](MotionCapiFixture &f) {
             f.rpc().on(kFk, [&f](const RpcRequest &request) {
                 const auto q = request.params.at("q").get<std::vector<double>>();
                 return padded(request, {f.kinematics.forward(q), 0});
             });
         },
         [](std::int16_t handle) { return rs_move_line(handle, kJoints, false); }, kFk,
         "rob1.MotionControl.moveLine", ""},
        {"rs_move_stop, its state reading padded",
         [](MotionCapiFixture &f) {
             f.rpc().on(kGetStatus, [](const RpcRequest &request) { return padded(request, "Stopped"); });
         },
         [](std::int16_t handle) { return rs_move_stop(handle); }, kGetStatus, "rob1.MotionControl.stopJoint",
         "RuntimeMachine.stop"},
    };
    for (const auto &scene : scenes) {
        SCOPED_TRACE(scene.name);
        MotionCapiFixture f;
        WorkModeReader log;
        log.handle = f.handle;
        log.caller = support::threadId();
        ASSERT_EQ(rs_setcallback_robot_loginfo(f.handle, WorkModeReader::onLog, &log), 0);
        scene.padReply(f);
        f.rpc().on(kWorkMode, RpcReply::withResult(false));
        f.rpc().clearRequests();

        EXPECT_EQ(scene.call(f.handle), 0);
        EXPECT_EQ(log.result.load(), 0) << "the log function's own call";
        const auto methods = methodsOf(f.rpc());
        const auto padded = std::find(methods.begin(), methods.end(), scene.paddedMethod);
        ASSERT_TRUE(padded != methods.end() && padded + 1 != methods.end())
            << testing::PrintToString(methods);
        EXPECT_EQ(padded[1], kWorkMode);
        EXPECT_EQ(std::count(methods.begin(), methods.end(), scene.sent), 1)
            << testing::PrintToString(methods);
        EXPECT_EQ(std::count(methods.begin(), methods.end(), scene.notSent), 0)
            << testing::PrintToString(methods);
        EXPECT_EQ(f.output.out() + f.output.err(), "") << "no failure text";
    }
}

} // namespace
