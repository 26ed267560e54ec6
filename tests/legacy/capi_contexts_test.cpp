// The context table of the flat functions: capacity, handles, the end of contexts while calls and
// callbacks run, threads, the login credential, a process that exits with contexts open and one that
// forks.

#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <limits>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "capi_fixture.h"
#include "fake_controller/legacy_control.h"
#include "foundation/fork_locks.h"
#include "legacy/capi/reaper.h"
#include "support/child_process.h"

using namespace legacy_test;
using kest::legacy::capi::Context;

namespace {

/// Creates contexts and ends whatever is left of them.
struct Contexts
{
    ~Contexts() { rs_uninitialize(); }

    std::int16_t create()
    {
        std::int16_t handle = kUnknownHandle;
        EXPECT_EQ(rs_create_context(&handle), 0);
        return handle;
    }
};

bool isLive(std::int16_t handle)
{
    bool status = false;
    return rs_get_socket_status(handle, &status) == 0 && status;
}

TEST(CapiContexts, ALoggedInContextAnswersAndAnUnknownHandleIsRefused)
{
    CapiFixture f;
    bool connected = false;
    EXPECT_EQ(rs_get_login_status(f.handle, &connected), 0);
    EXPECT_TRUE(connected);
    connected = false;
    EXPECT_EQ(rs_get_login_status(kUnknownHandle, &connected), 1002);
    EXPECT_FALSE(connected);
    EXPECT_EQ(rs_get_login_status(f.handle, nullptr), 1002);
}

TEST(CapiContexts, UnknownHandlesAndNullPointers)
{
    CapiFixture f;
    struct Row
    {
        const char *what;
        std::function<int()> call;
        int expected;
    };
    const std::vector<Row> rows = {
        {"create with a null handle pointer", [] { return rs_create_context(nullptr); }, 1002},
        {"destroy an unknown handle", [] { return rs_destory_context(kUnknownHandle); }, 1002},
        {"login with an unknown handle",
         [&] { return rs_login(kUnknownHandle, "127.0.0.1", f.controller.basePort()); }, 1002},
        {"login with a null host", [&] { return rs_login(f.handle, nullptr, f.controller.basePort()); },
         1002},
        {"logout with an unknown handle", [] { return rs_logout(kUnknownHandle); }, 1002},
        {"a null credential", [] { return rs_set_login_credential(nullptr); }, 1002},
        {"an empty credential", [] { return rs_set_login_credential(""); }, 1002},
        {"initialize", [] { return rs_initialize(); }, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.call(), row.expected);
    }
    EXPECT_TRUE(f.rpc().requests().empty()) << "nothing reached the controller";
    bool connected = false;
    EXPECT_EQ(rs_get_login_status(f.handle, &connected), 0);
    EXPECT_TRUE(connected) << "the refused calls left the context logged in";
}

TEST(CapiContexts, TableOfThirtyTwoAndHandlesNeverGivenOutAgain)
{
    Contexts contexts;
    std::vector<std::int16_t> handles;
    for (int i = 0; i < 32; ++i)
        handles.push_back(contexts.create());
    for (std::size_t i = 1; i < handles.size(); ++i)
        EXPECT_EQ(handles[i], static_cast<std::int16_t>(handles[i - 1] + 1));

    std::int16_t refused = 555;
    EXPECT_EQ(rs_create_context(&refused), 1001);
    EXPECT_EQ(refused, 555) << "the handle is untouched when the table is full";

    EXPECT_EQ(rs_destory_context(handles[5]), 0);
    EXPECT_EQ(rs_destory_context(handles[5]), 1002);
    EXPECT_FALSE(isLive(handles[5]));
    EXPECT_TRUE(isLive(handles[6])) << "later entries stay";

    const std::int16_t next = contexts.create();
    EXPECT_EQ(next, static_cast<std::int16_t>(handles.back() + 1))
        << "the ended handle is not given out again";
    EXPECT_EQ(rs_create_context(&refused), 1001);

    EXPECT_EQ(rs_uninitialize(), 0);
    for (std::int16_t handle : handles)
        EXPECT_FALSE(isLive(handle)) << handle;
    EXPECT_FALSE(isLive(next));
    EXPECT_EQ(contexts.create(), static_cast<std::int16_t>(next + 1)) << "the counter is not reset";
}

TEST(CapiContexts, WrappedCounterSkipsLiveHandles)
{
    Contexts contexts;
    kest::legacy::capi::setNextHandle(0);
    const std::int16_t first = contexts.create();
    const std::int16_t second = contexts.create();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    kest::legacy::capi::setNextHandle(0xfffe);
    EXPECT_EQ(contexts.create(), -2);
    EXPECT_EQ(contexts.create(), -1);
    // The counter wraps to 0 and 1, both live: the next free value follows them.
    EXPECT_EQ(contexts.create(), 2);
    EXPECT_EQ(rs_destory_context(first), 0);
    kest::legacy::capi::setNextHandle(0);
    EXPECT_EQ(contexts.create(), 0) << "an ended handle is given out again once the counter reaches it";
    EXPECT_EQ(contexts.create(), 3);
}

TEST(CapiContexts, LoginCredentialNeverReachesTheWireOrAText)
{
    // The controller's services take no credentials: the setting is passed to the login, and
    // neither the default nor a changed value may appear in a request or a text.
    struct Row
    {
        const char *credential; // nullptr: the default
        const char *text;
    };
    for (const Row &row : {Row{nullptr, "KVTQ7R"}, Row{"QX4ZPW", "QX4ZPW"}}) {
        SCOPED_TRACE(row.text);
        if (row.credential) {
            ASSERT_EQ(rs_set_login_credential(row.credential), 0);
        }
        fake::LegacyController controller;
        kest::ovra_sdk::rtde::ScopedSeams seams{generousRealtimeWaits()};
        OutputCapture output;
        std::int16_t handle = kUnknownHandle;
        ASSERT_EQ(rs_create_context(&handle), 0);
        std::string logs;
        ASSERT_EQ(
            rs_setcallback_robot_loginfo(
                handle,
                [](rs_LOG_LEVEL, const char *text, void *arg) { *static_cast<std::string *>(arg) += text; },
                &logs),
            0);
        EXPECT_EQ(rs_login(handle, "127.0.0.1", controller.basePort()), 0);
        EXPECT_EQ(rs_logout(handle), 0);
        EXPECT_EQ(rs_destory_context(handle), 0);
        EXPECT_FALSE(controller.rpc().requests().empty());
        EXPECT_EQ(controller.rpc().received().find(row.text), std::string::npos);
        EXPECT_EQ(controller.rtde().received().find(row.text), std::string::npos);
        EXPECT_EQ((output.out() + output.err() + logs).find(row.text), std::string::npos);
    }
    EXPECT_EQ(rs_set_login_credential("KVTQ7R"), 0);
}

// A login to another controller, logged in or logged out, ends the open links and reads from the
// new one; one where nothing listens fails.
TEST(CapiContexts, LoginToAnotherController)
{
    CapiFixture f;
    fake::LegacyController::Options armB;
    armB.robots = {"arm_b"};
    fake::LegacyController second(armB);
    for (const bool logOutFirst : {false, true}) {
        SCOPED_TRACE(logOutFirst ? "after a logout" : "while logged in");
        ASSERT_EQ(rs_login(f.handle, "127.0.0.1", f.controller.basePort()), 0);
        if (logOutFirst) {
            ASSERT_EQ(rs_logout(f.handle), 0);
        }
        ASSERT_EQ(rs_login(f.handle, "127.0.0.1", second.basePort()), 0);
        EXPECT_TRUE(support::waitUntil([&] { return f.controller.rpc().connections() == 0; }));
        EXPECT_TRUE(support::waitUntil([&] { return f.controller.rtde().connections() == 0; }));
        f.rpc().clearRequests();
        second.rpc().clearRequests();
        bool exist = false;
        EXPECT_EQ(rs_is_have_real_robot(f.handle, &exist), 0);
        ASSERT_EQ(second.rpc().requests().size(), 1u);
        EXPECT_EQ(second.rpc().requests()[0].method, "arm_b.RobotState.getRobotModeType");
        EXPECT_TRUE(f.rpc().requests().empty());
    }

    fake::LegacyController gone;
    const int port = gone.basePort();
    gone.closeRpc();
    gone.closeRtde();
    EXPECT_EQ(rs_login(f.handle, "127.0.0.1", port), -1);
    bool connected = true;
    EXPECT_EQ(rs_get_login_status(f.handle, &connected), 0);
    EXPECT_FALSE(connected);
    EXPECT_TRUE(support::waitUntil([&] { return second.rpc().connections() == 0; }));
}

// A login to another controller while a call of the context still runs on the first (here in the
// wait after a track's first line) is refused with nothing changed: the call's remaining lines would
// reach the other arm. So it is after a login again to the first controller meanwhile, which keeps
// the links and the robot the call holds. Once the call has returned, the login goes ahead.
TEST(CapiContexts, LoginToAnotherControllerWhileACallRunsOnTheFirstIsRefused)
{
    const struct
    {
        const char *what;
        bool againToTheFirst; ///< a login to the first controller comes first
    } rows[] = {{"a login elsewhere", false}, {"a login to the same controller, then elsewhere", true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        CapiFixture f;
        fake::LegacyController second; // its robot has the first one's name
        fake::LegacyKinematics secondKinematics(second);
        fake::LegacyMotionAnswers secondMotion(second, &secondKinematics);
        const double lines[2][6] = {{0.1, -0.4, 0.8, -0.3, 0.5, 0.2}, {0.2, -0.3, 0.7, -0.2, 0.4, 0.1}};
        for (const auto &angles : lines)
            ASSERT_EQ(rs_add_waypoint(f.handle, angles), 0);
        constexpr int kNotTried = -12345;
        int again = kNotTried, login = kNotTried;
        f.time.onSleep = [&](std::size_t) {
            if (login != kNotTried)
                return;
            if (row.againToTheFirst)
                again = rs_login(f.handle, "127.0.0.1", f.controller.basePort());
            login = rs_login(f.handle, "127.0.0.1", second.basePort());
        };
        EXPECT_EQ(rs_move_track(f.handle, RS_TRACK_LINE, true), 0);
        f.time.onSleep = nullptr;
        EXPECT_EQ(again, row.againToTheFirst ? 0 : kNotTried);
        EXPECT_EQ(login, 10003);
        const auto moveLines = [](const fake::RpcService &rpc) {
            const auto methods = methodsOf(rpc);
            return std::count(methods.begin(), methods.end(), "rob1.MotionControl.moveLine");
        };
        EXPECT_EQ(moveLines(f.rpc()), 2);
        EXPECT_EQ(moveLines(second.rpc()), 0);
        EXPECT_EQ(second.rpc().connections(), 0u);
        bool connected = false;
        EXPECT_EQ(rs_get_login_status(f.handle, &connected), 0);
        EXPECT_TRUE(connected);
        if (row.againToTheFirst)
            continue; // what follows the call is the same in both rows (and the simulated arm is slow)

        ASSERT_EQ(rs_login(f.handle, "127.0.0.1", second.basePort()), 0);
        EXPECT_EQ(rs_move_track(f.handle, RS_TRACK_LINE, true), 0);
        EXPECT_EQ(second.rpc().connections(), 1u);
        EXPECT_EQ(moveLines(second.rpc()), 2);
        EXPECT_EQ(moveLines(f.rpc()), 2) << "nothing more reaches the first arm";
    }
}

TEST(CapiContexts, BasePortsWhoseLinksAreNoTcpPortsGive1003)
{
    CapiFixture f;
    for (const int port :
         {std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), -1, 65526, 70000}) {
        SCOPED_TRACE(port);
        EXPECT_EQ(rs_login(f.handle, "127.0.0.1", port), 1003);
        EXPECT_EQ(rs_login(kUnknownHandle, "127.0.0.1", port), 1002);
    }
    EXPECT_TRUE(f.rpc().requests().empty());
    EXPECT_EQ(f.controller.rpc().connections(), 1u) << "the open links stay";
    bool connected = false;
    EXPECT_EQ(rs_get_login_status(f.handle, &connected), 0);
    EXPECT_TRUE(connected);
}

// A call on a context keeps it while another thread ends it; the reaper frees it afterwards.
TEST(CapiContexts, EndWhileACallRunsFreesTheContextAfterTheCall)
{
    CapiFixture f;
    std::int16_t handle = kUnknownHandle;
    ASSERT_EQ(rs_create_context(&handle), 0);
    ASSERT_EQ(rs_login(handle, "127.0.0.1", f.controller.basePort()), 0);
    std::weak_ptr<Context> watched = kest::legacy::capi::findContext(handle);
    std::atomic<int> records{0};
    ASSERT_EQ(rs_setcallback_realtime_joint_status(
                  handle,
                  [](const rs_JointStatus *, int, void *arg) { ++*static_cast<std::atomic<int> *>(arg); },
                  &records),
              0);
    ASSERT_TRUE(support::waitUntil([&] { return records.load() >= 2; }));
    std::atomic<int> logs{0};
    ASSERT_EQ(rs_setcallback_robot_loginfo(
                  handle,
                  [](rs_LOG_LEVEL, const char *, void *arg) { ++*static_cast<std::atomic<int> *>(arg); },
                  &logs),
              0);
    std::atomic<bool> inside{false}, ended{false};
    bool connectedAfterEnd = false;
    int result = -1;
    std::thread call([&] {
        result = kest::legacy::capi::onContext(handle, [&](Context &c) {
            inside = true;
            support::waitUntil([&] { return ended.load(); });
            c.service.robotServiceGetConnectStatus(connectedAfterEnd);
            c.impl().circular_loop_times = 7; // still alive
            return 0;
        });
    });
    ASSERT_TRUE(support::waitUntil([&] { return inside.load(); }));
    EXPECT_EQ(rs_destory_context(handle), 0) << "the end does not wait for the call";
    EXPECT_FALSE(watched.expired());
    bool status = false;
    EXPECT_EQ(rs_get_socket_status(handle, &status), 1002) << "the handle is gone at once";
    // The context lives on for the call, but its callbacks end with rs_destory_context.
    const int recordsAtEnd = records.load();
    const int logsAtEnd = logs.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // several record periods
    EXPECT_EQ(records.load(), recordsAtEnd);
    ended = true;
    call.join();
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(connectedAfterEnd)
        << "a call outliving the end of its context reaches the controller no more";
    kest::legacy::capi::waitForReaper();
    EXPECT_TRUE(watched.expired()) << "freed once the call returned";
    EXPECT_EQ(logs.load(), logsAtEnd) << "its logout and disconnection reach no log function";
}

// A callback ends its own context: the last holder lets go on the context's own polling thread,
// which cannot destroy it (that joins the thread): the reaper does.
TEST(CapiContexts, LastHolderOnTheContextsOwnPollingThread)
{
    CapiFixture f;
    struct Box
    {
        std::int16_t handle = kUnknownHandle;
        std::atomic<int> result{-1};
        std::atomic<std::thread::id> thread{};
        std::atomic<std::thread::id> destroyer{};
    } box;
    ASSERT_EQ(rs_create_context(&box.handle), 0);
    ASSERT_EQ(rs_login(box.handle, "127.0.0.1", f.controller.basePort()), 0);
    std::weak_ptr<Context> watched = kest::legacy::capi::findContext(box.handle);
    // The destruction closes the JSON-RPC link: its event tells on which thread that ran.
    watched.lock()->impl().rpc->setEventHandler([&box](int) { box.destroyer = std::this_thread::get_id(); });
    ASSERT_EQ(rs_setcallback_realtime_joint_status(
                  box.handle,
                  [](const rs_JointStatus *, int, void *arg) {
                      Box &b = *static_cast<Box *>(arg);
                      b.thread = std::this_thread::get_id();
                      b.result = rs_destory_context(b.handle);
                  },
                  &box),
              0);
    ASSERT_TRUE(support::waitUntil([&] { return box.result.load() != -1; }));
    EXPECT_EQ(box.result.load(), 0);
    kest::legacy::capi::waitForReaper();
    EXPECT_TRUE(watched.expired());
    EXPECT_NE(box.destroyer.load(), std::thread::id()) << "the destruction disconnected";
    EXPECT_NE(box.destroyer.load(), box.thread.load()) << "not destroyed on its own polling thread";
    EXPECT_NE(box.destroyer.load(), std::this_thread::get_id());
    EXPECT_EQ(rs_destory_context(box.handle), 1002);
    bool connected = false;
    EXPECT_EQ(rs_get_login_status(f.handle, &connected), 0);
    EXPECT_TRUE(connected) << "the other context is unaffected";
}

TEST(CapiContexts, EightThreadsCreateUseAndEndContexts)
{
    CapiFixture f;
    constexpr int kThreads = 8;
    constexpr int kRounds = 3;
    std::mutex mutex;
    std::set<std::int16_t> given;
    std::atomic<int> failures{0};
    auto check = [&](bool ok) {
        if (!ok)
            ++failures;
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int round = 0; round < kRounds; ++round) {
                std::int16_t handle = kUnknownHandle;
                check(rs_create_context(&handle) == 0);
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    check(given.insert(handle).second);
                }
                check(rs_login(handle, "127.0.0.1", f.controller.basePort()) == 0);
                bool connected = false, socket = false;
                check(rs_get_login_status(handle, &connected) == 0 && connected);
                check(rs_get_socket_status(handle, &socket) == 0 && socket);
                check(rs_setcallback_realtime_joint_status(
                          handle, [](const rs_JointStatus *, int, void *) {}, nullptr) == 0);
                check(rs_enable_push_realtime_joint_status(handle, true) == 0);
                check(rs_get_robot_safety_status(handle) == 30000);
                check(!rs_enter_reduce_mode(handle));
                // Calls on the fixture's context run meanwhile.
                check(rs_get_login_status(f.handle, &connected) == 0 && connected);
                check(rs_destory_context(handle) == 0);
                check(rs_destory_context(handle) == 1002);
            }
        });
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(given.size(), static_cast<std::size_t>(kThreads * kRounds)) << "no handle given out twice";
    bool connected = false;
    EXPECT_EQ(rs_get_login_status(f.handle, &connected), 0);
    EXPECT_TRUE(connected);
}

// The C test program leaves a logged-in context with its callbacks running when it returns from
// main: the process must end cleanly without rs_uninitialize.
TEST(CapiContexts, ProcessExitsCleanlyWithContextsOpen)
{
    fake::LegacyController controller;
    fake::LegacyControlAnswers control(controller.rpc());
    fake::LegacyKinematics kinematics(controller);
    fake::LegacyMotionAnswers motion(controller, &kinematics);
    const auto finished = support::runProgram(
        OVRA_CAPI_C_PROGRAM, {"127.0.0.1", std::to_string(controller.basePort())}, std::chrono::seconds(60));
    ASSERT_TRUE(finished.ended);
    EXPECT_TRUE(finished.exitedWith(0)) << "status " << finished.status << "\n" << finished.errors;
}

// A program exits while one of its threads is inside the library: its exit handler waits for the
// thread, which goes on after the library's exit handlers ran (capi_exit_program.c). Under the
// sanitizers, any static the thread still uses and that is gone by then is reported. Or a callback
// ends its own context and exits: the exit must not wait for the end, which waits for the callback.
TEST(CapiContexts, ExitWhileAThreadIsInsideTheLibrary)
{
    for (const char *scenario : {"login", "move", "callback", "end-and-exit"}) {
        SCOPED_TRACE(scenario);
        fake::LegacyController controller;
        fake::LegacyKinematics kinematics(controller);
        fake::LegacyMotionAnswers motion(controller, &kinematics);
        // A login waits for the robot names: the program exits meanwhile.
        controller.rpc().on("getRobotNames",
                            fake::RpcReply::withResult({"rob1"}).delayed(std::chrono::milliseconds(600)));
        // The program exits once the request that shows its thread inside the library is here: the
        // robot names of its second login, or the move.
        std::atomic<pid_t> program{0};
        std::atomic<int> names{0};
        const std::string awaited = std::string(scenario) == "login"  ? "getRobotNames"
                                    : std::string(scenario) == "move" ? "rob1.MotionControl.moveJoint"
                                                                      : "";
        controller.rpc().onRequest([&](const fake::RpcRequest &request) {
            if (awaited.empty() || request.method != awaited)
                return;
            if ((awaited != "getRobotNames" || ++names == 2) && program.load() > 0)
                ::kill(program.load(), SIGUSR1);
        });
        const auto finished = support::runProgram(
            OVRA_CAPI_EXIT_PROGRAM, {scenario, "127.0.0.1", std::to_string(controller.basePort())},
            std::chrono::seconds(60), [&](pid_t pid) { program = pid; });
        controller.rpc().onRequest(nullptr);
        ASSERT_TRUE(finished.ended);
        EXPECT_TRUE(finished.exitedWith(0)) << "status " << finished.status << "\n" << finished.errors;
        EXPECT_EQ(finished.errors.find("did not finish"), std::string::npos) << finished.errors;
        EXPECT_EQ(finished.errors.find("no go"), std::string::npos) << finished.errors;
        if (std::string(scenario) == "login" || std::string(scenario) == "move") {
            EXPECT_NE(finished.errors.find(std::string(scenario) + " during exit: 0"), std::string::npos)
                << finished.errors;
        }
    }
}

// A program forks while its contexts are open and busy (capi_fork_program.c): a logged-in one with
// its callback running and a thread calling on it, one never logged in. The children have none of
// their threads. The parent's context goes on working.
void runForkProgram(const char *scenario)
{
    fake::LegacyController controller;
    fake::LegacyKinematics kinematics(controller);
    fake::LegacyMotionAnswers motion(controller, &kinematics);
    const auto finished = support::runProgram(OVRA_CAPI_FORK_PROGRAM,
                                              {scenario, "127.0.0.1", std::to_string(controller.basePort())},
                                              std::chrono::seconds(110));
    ASSERT_TRUE(finished.ended);
    EXPECT_TRUE(finished.exitedWith(0)) << "status " << finished.status << "\n" << finished.errors;
    EXPECT_EQ(finished.errors.find("capi_fork_program:"), std::string::npos) << finished.errors;
}

// In each child a context of its own logs in, calls, receives records, ends and uninitialises.
TEST(CapiContexts, AForkedChildsOwnContextsWork)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer cannot follow threads started in a child forked from a process "
                    "with threads: it finds their ids taken by the parent's";
#endif
    runForkProgram("own");
}

// In each child the parent's handles are unknown (1002), and ending them or uninitialising touches
// nothing of the parent's.
TEST(CapiContexts, AForkedChildFindsNoneOfTheParentsContexts) { runForkProgram("parent"); }

// Set on the forking thread as a fork begins, just before the library's fork handlers run: handlers
// installed later run earlier, and the library installs its own when it is loaded.
std::atomic<bool> forkBegun{false};
void noteForkBegins() { forkBegun = true; }

// A process forks while another of its threads holds a library-wide lock (a seam, the request-id
// generator, a list of the legacy layer): the fork waits for it, so the child finds it free.
TEST(CapiContexts, ForkWhileALibraryWideLockIsHeld)
{
    static const bool noted = ::pthread_atfork(noteForkBegins, nullptr, nullptr) == 0;
    ASSERT_TRUE(noted);
    const struct
    {
        const char *name;
        std::mutex &lock;
    } rows[] = {{"real-time seams", kest::fork_locks::rtdeSeams},
                {"request ids", kest::fork_locks::requestIds},
                {"JSON-RPC socket path", kest::fork_locks::rpcSocketPath},
                {"script socket path", kest::fork_locks::scriptSocketPath},
                {"legacy output", kest::fork_locks::legacyOutput},
                {"legacy time", kest::fork_locks::legacyTime},
                {"legacy handler threads", kest::fork_locks::legacyHandlerThreads},
                {"login credential", kest::fork_locks::legacyLoginCredential}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        std::atomic<bool> held{false};
        std::atomic<bool> forked{false};
        std::atomic<bool> begunWhileHeld{false};
        forkBegun = false;
        std::thread holder([&] {
            // Nothing here allocates once the fork may have begun: ThreadSanitizer holds its
            // allocator's lock across the fork handlers.
            {
                std::lock_guard<std::mutex> lock(row.lock);
                held = true;
                const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (!forkBegun && std::chrono::steady_clock::now() < bound)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                begunWhileHeld = forkBegun.load();
                // A fork that does not wait for the lock is done well within this; one that waits
                // goes on when it is let go.
                const auto done = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
                while (!forked && std::chrono::steady_clock::now() < done)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // Running until after the fork: ThreadSanitizer takes a thread that ended unjoined
            // before it for a leak of the child.
            while (!forked)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        while (!held)
            std::this_thread::yield();
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(row.lock.try_lock() ? 0 : 1);
        forked = true;
        holder.join();
        EXPECT_TRUE(begunWhileHeld) << "the fork did not begin within 10 s";
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
}

} // namespace
