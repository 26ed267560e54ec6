// While connect checks the interface version, only the check's own request goes out before login.
// Every other request, of another thread or of a handler that runs during the check, is refused
// as at any other moment when the client is not logged in, and never reaches the controller; a
// login meanwhile fails as before login and leaves the client logged out. The check counts only
// for the link it ran on: a handler that moves the client to another controller during the check
// gets that controller no credit, for this connect or a later one.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fake_controller/rpc_service.h"
#include "ovra_sdk/ovra_exception.h"
#include "ovra_sdk/robot_interface.h"
#include "ovra_sdk/robot_state.h"
#include "ovra_sdk/rpc_client.h"
#include "ovra_sdk/system_info.h"
#include "support/collected.h"
#include "support/reply_gate.h"
#include "support/wait.h"
#include "support/watchdog.h"

namespace wire {
namespace rpc_version_check_test {
namespace {

using namespace std::chrono_literals;
using fake::RpcReply;
using kest::common_interface::OvraException;
using kest::ovra_sdk::RpcClient;

const char *const kVersionMethod = "SystemInfo.getInterfaceVersionCode";

/// A request on a handle taken from the client, named as its failure text names it.
struct Request
{
    std::string method;
    std::function<void()> call;
};

/// How a request ended: "answered", or the code and text of its failure.
std::string outcome(const Request &request)
{
    try {
        request.call();
        return "answered";
    } catch (const OvraException &e) {
        return std::to_string(e.code()) + " " + e.what();
    }
}

/// The client before its connect.
enum class History
{
    NeverLoggedIn,
    LoggedOutAndDisconnected // its robot's handle kept from the login
};

/// Who makes requests while connect checks the version.
enum class Asker
{
    AnotherThread,             // while the fake holds the version answer
    AnotherThreadBetweenTries, // while the log handler of a failed try's record waits for it
    ReadMoreHandler,           // the log handler on "Read more ..." of a version answer over 1 KiB
    FailedTryHandler           // the log handler on the record of a version try that failed
};

/// The version the controller answers once the check's request is let through.
const struct
{
    const char *name;
    int code;
} kVersions[] = {
    {"a version that fits", 22003},
    {"a version that does not fit", 1000000},
};

const struct
{
    const char *name;
    History history;
} kHistories[] = {
    {"never logged in", History::NeverLoggedIn},
    {"logged out and disconnected", History::LoggedOutAndDisconnected},
};

const struct
{
    const char *name;
    Asker asker;
} kAskers[] = {
    {"another thread while the version answer is held", Asker::AnotherThread},
    {"another thread between two version tries", Asker::AnotherThreadBetweenTries},
    {"the log handler while the version answer is read", Asker::ReadMoreHandler},
    {"the log handler on a failed version try", Asker::FailedTryHandler},
};

/// A frame of another request's reply, long enough that the version answer behind it is read in
/// several reads.
std::string longForeignReply()
{
    return R"({"id":"elsewhere","jsonrpc":"2.0","result":")" + std::string(3000, 'x') + "\"}";
}

void expectOnlyTheCheckGoesOut(int version, History history, Asker asker)
{
    const bool fits = version == 22003;
    fake::RpcService rpc;
    rpc.on("SystemInfo.getControlSystemTime", RpcReply::withResult(5));
    rpc.on("rob1.RobotState.getJointPositions", RpcReply::withResult({0, 0, 0, 0, 0, 0}));
    RpcClient client;
    client.setLogHandler([](int, const char *, int, const std::string &) {});
    client.setRequestTimeout(5000);

    const auto system = client.getSystemInfo();
    std::vector<Request> requests = {
        {"getInterfaceVersionCode", [system] { system->getInterfaceVersionCode(); }},
        {"getControlSystemTime", [system] { system->getControlSystemTime(); }},
        {"getRobotNames", [&client] { client.login("user", "password"); }},
    };
    if (history == History::LoggedOutAndDisconnected) {
        ASSERT_EQ(client.connect("127.0.0.1", rpc.port()), 0);
        ASSERT_EQ(client.login("user", "password"), 0);
        const auto state = client.getRobotInterface("rob1")->getRobotState();
        requests.push_back({"getJointPositions", [state] { state->getJointPositions(); }});
        ASSERT_EQ(client.logout(), 0);
        ASSERT_EQ(client.disconnect(), 0);
        rpc.clearRequests();
    }

    support::Collected<std::string> outcomes;
    const std::function<void()> askAll = [&] {
        for (const auto &request : requests)
            outcomes.add(outcome(request));
    };
    rpc.on(kVersionMethod, RpcReply::withResult(version));
    std::vector<std::string> versionChecks{kVersionMethod};
    std::unique_ptr<support::ReplyGate> gate;
    std::string trigger; // the start of the record that makes the log handler ask
    std::function<void()> onTrigger = askAll;
    switch (asker) {
    case Asker::AnotherThread:
        gate = std::make_unique<support::ReplyGate>(rpc, kVersionMethod);
        break;
    case Asker::AnotherThreadBetweenTries:
        onTrigger = [&askAll] { std::thread(askAll).join(); };
        [[fallthrough]];
    case Asker::FailedTryHandler:
        rpc.once(kVersionMethod, RpcReply::withError(-32000, "not ready"));
        versionChecks.push_back(kVersionMethod);
        trigger = "SDK getInterfaceVersionCode error";
        break;
    case Asker::ReadMoreHandler:
        rpc.once(kVersionMethod, RpcReply::withResult(version).after(longForeignReply()).inPieces(1024, 20ms));
        trigger = "Read more ...";
        break;
    }
    if (!trigger.empty()) {
        auto asked = std::make_shared<std::atomic<bool>>(false);
        client.setLogHandler([onTrigger, asked, trigger](int, const char *, int, const std::string &message) {
            if (message.compare(0, trigger.size(), trigger) == 0 && !asked->exchange(true))
                onTrigger();
        });
    }

    std::atomic<int> connected{-100};
    std::thread connecting([&] { connected = client.connect("127.0.0.1", rpc.port()); });
    if (gate) {
        EXPECT_TRUE(gate->waitUntilHeld());
        askAll(); // on this thread, while the check waits for its answer
        gate->release();
    }
    connecting.join();

    EXPECT_EQ(connected, fits ? 0 : -15) << "the check itself went out";
    std::vector<std::string> refusals;
    for (const auto &request : requests)
        refusals.push_back("-1 " + request.method + "-RPC client has not logined");
    EXPECT_EQ(outcomes.values(), refusals);
    std::vector<std::string> received;
    for (const auto &request : rpc.requests())
        received.push_back(request.method);
    EXPECT_EQ(received, versionChecks) << "nothing but the check reached the controller";
    EXPECT_FALSE(client.hasLogined());
    if (!fits)
        return; // the link is closed

    client.setLogHandler([](int, const char *, int, const std::string &) {});
    ASSERT_EQ(client.login("user", "password"), 0);
    for (const auto &request : requests)
        EXPECT_EQ(outcome(request), "answered") << "after login: " << request.method;
}

/// When the log handler moves the client to the other controller during the check of the first.
const struct
{
    const char *name;
    const char *record; // the start of the record that makes it move
    bool firstTryFails; // the first controller's first answer is an error
} kMoments[] = {
    {"once the first controller's version is in", "SERVER INTERFACE VERSION", false},
    {"after a failed try on the first controller", "SDK getInterfaceVersionCode error", true},
};

/// The controller the client is moved to.
const struct
{
    const char *name;
    RpcReply versionAnswer;
    int tries; // version requests one connect makes there
} kOthers[] = {
    {"a silent controller", RpcReply::silence(), 3},
    {"a controller whose version does not fit", RpcReply::withResult(1000000), 1},
};

std::vector<std::string> methodsReceived(const fake::RpcService &rpc)
{
    std::vector<std::string> methods;
    for (const auto &request : rpc.requests())
        methods.push_back(request.method);
    return methods;
}

} // namespace

TEST(RpcVersionCheck, ALinkThatAHandlerMovesElsewhereGetsNoCredit)
{
    const support::Watchdog watchdog("a link moved during the version check", 120s);
    for (const auto &moment : kMoments)
        for (const auto &other : kOthers) {
            SCOPED_TRACE(std::string(moment.name) + ", " + other.name);
            fake::RpcService first;
            if (moment.firstTryFails)
                first.once(kVersionMethod, RpcReply::withError(-32000, "not ready"));
            fake::RpcService second;
            second.on(kVersionMethod, other.versionAnswer);

            RpcClient client;
            client.setRequestTimeout(5000); // the first controller answers at once
            auto moved = std::make_shared<std::atomic<bool>>(false);
            const std::string trigger = moment.record;
            const int secondPort = second.port();
            client.setLogHandler([&client, moved, trigger, secondPort](int, const char *, int,
                                                                       const std::string &message) {
                if (message.compare(0, trigger.size(), trigger) != 0 || moved->exchange(true))
                    return;
                client.setRequestTimeout(150); // the second controller's silence ends soon
                client.disconnect();
                client.connect("127.0.0.1", secondPort);
            });

            EXPECT_EQ(client.connect("127.0.0.1", first.port()), -15) << "the link checked is gone";
            EXPECT_TRUE(*moved);
            EXPECT_EQ(client.connect("127.0.0.1", second.port()), -15) << "the link up gets its own check";
            EXPECT_FALSE(client.hasLogined());

            // Once the controllers have seen the links end, they have every request sent on them.
            client.disconnect();
            ASSERT_TRUE(support::waitUntil([&] { return first.connections() + second.connections() == 0; }));
            EXPECT_EQ(methodsReceived(first), std::vector<std::string>{kVersionMethod})
                << "the check's one try before the move";
            EXPECT_EQ(methodsReceived(second), std::vector<std::string>(2 * other.tries, kVersionMethod))
                << "only the checks of the two connects made there";
        }
}

TEST(RpcVersionCheck, OnlyTheCheckItselfGoesOutBeforeLogin)
{
    const support::Watchdog watchdog("requests during the version check", 120s);
    for (const auto &version : kVersions)
        for (const auto &history : kHistories)
            for (const auto &asking : kAskers) {
                SCOPED_TRACE(std::string(version.name) + ", " + history.name + ", " + asking.name);
                expectOnlyTheCheckGoesOut(version.code, history.history, asking.asker);
            }
}

} // namespace rpc_version_check_test
} // namespace wire
