/*
 * Exercises RpcClient against fake RPC services reached over TCP or a local socket. The tests
 * cover connect's interface version check and its retries, connect failures and their log records,
 * and how host and port select the endpoint. They also cover login reading robot names and caching
 * robot interfaces, request framing and error texts, and handles that outlive their client. The
 * last group has log or event handlers call, log out of or delete their own client while connect
 * or login is still running. Most tests build their own service and client, while ConnectedClient
 * supplies a connected, logged-in pair with a robot handle.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "rpc.h"
#include "rpc_fixture.h"
#include "support/addresses.h"
#include "support/wait.h"
#include "support/watchdog.h"

using namespace std::chrono_literals;
using fake::RpcReply;
using kest::ovra_sdk::RpcClient;
using support::exactly;
using support::expectFailure;
using support::LogRecorder;
using wire::ConnectedClient;

TEST(RpcClientConnect, InterfaceVersionTable)
{
    // Version codes pack the parts as major*1000000 + minor*1000 + patch, so 22003 logs as 0.22.3
    // and 1022003 as 1.22.3.
    struct Row
    {
        std::vector<RpcReply> answers; // one per version query, in order
        // What connect returns: 0 once the server version passes, -15 when the version is refused
        // or cannot be read.
        int expected;
        // How many version queries the service received. A failed or zero answer is asked again,
        // up to three queries in all.
        std::size_t queries;
        // A refused number closes the link, while answers that cannot be read leave it up, as the
        // "x" row shows.
        bool connectedAfter;
        std::string serverVersion; // "" when no version is logged
    };
    // Accepted rows keep major 0 with minor 22 or later (22003, 22005, 23000). Minor 21 and major
    // 1 are refused after one query. Three zeros use up all three queries and are refused, yet
    // 0.0.0 is still logged.
    const std::vector<Row> rows = {
        {{RpcReply::withResult(22003)}, 0, 1, true, "0.22.3"},
        {{RpcReply::withResult(23000)}, 0, 1, true, "0.23.0"},
        {{RpcReply::withResult(21009)}, -15, 1, false, "0.21.9"},
        {{RpcReply::withResult(1022003)}, -15, 1, false, "1.22.3"},
        {{RpcReply::withResult(0), RpcReply::withResult(0), RpcReply::withResult(0)}, -15, 3, false, "0.0.0"},
        {{RpcReply::withError(-32000, "busy"), RpcReply::withResult(22005)}, 0, 2, true, "0.22.5"},
        {{RpcReply::withError(-32000, "busy"), RpcReply::withResult(21000)}, -15, 2, false, "0.21.0"},
        {{RpcReply::withResult("x"), RpcReply::withResult("x"), RpcReply::withResult("x")}, -15, 3, true, ""},
    };
    for (const auto &row : rows) {
        fake::RpcService rpc;
        // The queued answers are served first, in order. Once they run out, the fallback below
        // answers every further query with an error, so a client that asks more often than the row
        // allows shows up in requestCount.
        for (const auto &answer : row.answers)
            rpc.once("SystemInfo.getInterfaceVersionCode", answer);
        rpc.on("SystemInfo.getInterfaceVersionCode", RpcReply::withError(-32000, "no more"));
        LogRecorder log;
        RpcClient client;
        client.setLogHandler(log.handler());
        client.setRequestTimeout(2000);
        SCOPED_TRACE(row.serverVersion + " expecting " + std::to_string(row.expected));

        EXPECT_EQ(client.connect("127.0.0.1", rpc.port()), row.expected);
        EXPECT_EQ(rpc.requestCount(), row.queries);
        EXPECT_EQ(client.hasConnected(), row.connectedAfter);
        // Connect only checks the version; it never logs in.
        EXPECT_FALSE(client.hasLogined());
        // Both version records are written only when a number came back. The SDK's own version is
        // 0.22.3 in every row, whatever the server reports.
        if (!row.serverVersion.empty()) {
            EXPECT_TRUE(log.has(3, "rpc", 110, "SDK INTERFACE VERSION: 0.22.3"));
            EXPECT_TRUE(log.has(3, "rpc", 111, "SERVER INTERFACE VERSION: " + row.serverVersion));
        }
        // Retries send the same frame as the first query, with no parameters and only the request
        // id changed.
        for (const auto &request : rpc.requests())
            EXPECT_EQ(request.frame, support::expectedFrame(request.id, "SystemInfo.getInterfaceVersionCode", ""));
    }
}

TEST(RpcClientConnect, FailedQueriesAreLoggedAndCheckedAgainOnTheNextConnect)
{
    fake::RpcService rpc;
    // Every version query fails, so connect uses up all three attempts.
    rpc.on("SystemInfo.getInterfaceVersionCode", RpcReply::withError(-32000, "not ready"));
    LogRecorder log;
    RpcClient client;
    client.setLogHandler(log.handler());
    client.setRequestTimeout(2000);

    EXPECT_EQ(client.connect("127.0.0.1", rpc.port()), -15);
    // The record joins the method name and the error text with a dash, and the error text itself
    // starts with the code, which yields the double dash in getInterfaceVersionCode--32000.
    EXPECT_EQ(log.count("SDK getInterfaceVersionCode error: getInterfaceVersionCode--32000: not ready"), 3u);
    EXPECT_TRUE(client.hasConnected()); // the link stays up

    // A second connect must not report success without a passed check.
    rpc.on("SystemInfo.getInterfaceVersionCode", RpcReply::withResult(22003));
    // The reconnect sends one new query instead of trusting the earlier link, and it succeeds now
    // that the service answers 22003.
    EXPECT_EQ(client.connect("127.0.0.1", rpc.port()), 0);
    EXPECT_EQ(rpc.requestCount(), 4u);
    EXPECT_EQ(rpc.connections(), 1u) << "the link up was reused";

    // Connected and checked: no further query.
    EXPECT_EQ(client.connect("127.0.0.1", rpc.port()), 0);
    // Once the client is connected and checked, connect returns 0 without asking the server again.
    EXPECT_EQ(rpc.requestCount(), 4u);
}

TEST(RpcClientConnect, FailuresAndTheirRecords)
{
    LogRecorder log;
    RpcClient client;
    client.setLogHandler(log.handler());

    // A closed port of a reachable host.
    const std::uint16_t closedPort = support::closedPort();
    EXPECT_EQ(client.connect("127.0.0.1", closedPort), -8);
    const std::string target = "127.0.0.1:" + std::to_string(closedPort);
    const auto records = log.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, 1);
    EXPECT_EQ(records[0].line, 106);
    // rfind at position 0 tests only the start of the message, so any text the system adds after
    // the refusal is not pinned.
    EXPECT_EQ(records[0].message.rfind("Connect to " + target + " FAILED: Connection refused", 0), 0u);

    // The second attempt first drops the failed socket.
    EXPECT_EQ(client.connect("127.0.0.1", closedPort), -8);
    // The socket left by the first failed attempt is closed first, which leaves a level 4 record
    // from connector_asio.
    EXPECT_TRUE(log.has(4, "connector_asio", 59, "Disconnect before connect to " + target));

    // An IPv6 text converts but cannot connect on the IPv4 socket; a host name is refused.
    EXPECT_EQ(client.connect("::1", closedPort), -8);
    // A host name is refused by throwing std::system_error, not by returning a code.
    EXPECT_THROW(client.connect("localhost", closedPort), std::system_error);
    // None of the failed attempts leaves the client connected.
    EXPECT_FALSE(client.hasConnected());
}

// Only an empty host with port 0 means the local socket: any other host goes over TCP, port 0
// included, and fails as a connect to port 0 fails. Not even a host that names a socket file in the
// working directory, or a path, is taken as the local socket.
TEST(RpcClientConnect, OnlyAnEmptyHostWithPortZeroMeansTheLocalSocket)
{
    const std::string dir = support::tempPath("cwd", "");
    ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
    const std::string named = dir + "/127.0.0.1";
    // The socket path the client is pointed at for an empty host with port 0.
    const std::string path = support::tempPath("rpc", ".sock");
    {
        fake::RpcService inDir(fake::ListenAt::local(named)); // a socket file named like the host
        fake::RpcService local(fake::ListenAt::local(path));  // the controller's local socket
        fake::RpcService tcp;
        const std::string tcpPort = std::to_string(tcp.port());
        const struct
        {
            std::string host;
            int port;
            std::string result;        // the number, or "throws" (std::system_error)
            std::string record;        // the first record ("" for none)
            fake::RpcService *reached; // the one service that got the link, if any
        } rows[] = {
            {"127.0.0.1", 0, "-8", "Connect to 127.0.0.1:0 FAILED: Connection refused", nullptr},
            {"", 0, "0", "Connect to " + path + ":0", &local},
            {named, 0, "throws", "", nullptr},
            {"127.0.0.1", tcp.port(), "0", "Connect to 127.0.0.1:" + tcpPort, &tcp},
            {"", tcp.port(), "throws", "", nullptr},
        };
        // Points the client's local-socket lookup at this test's service. The default is set back
        // below, before the services are destroyed.
        kest::ovra_sdk::detail::setRpcSocketPath(path);
        char previous[4096];
        ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
        // Restores the previous working directory when the block ends, including when an assertion
        // returns early, so later tests do not run inside the temporary directory.
        const struct BackTo
        {
            const char *dir;
            ~BackTo() { EXPECT_EQ(::chdir(dir), 0); }
        } back{previous};
        ASSERT_EQ(::chdir(dir.c_str()), 0);
        for (const auto &row : rows) {
            SCOPED_TRACE("host \"" + row.host + "\", port " + std::to_string(row.port));
            {
                LogRecorder log;
                // A fresh client for each row, so no earlier link or login carries over.
                RpcClient client;
                client.setLogHandler(log.handler());
                client.setRequestTimeout(2000);
                std::string result;
                try {
                    result = std::to_string(client.connect(row.host, row.port));
                } catch (const std::system_error &) {
                    result = "throws";
                }
                EXPECT_EQ(result, row.result);
                const auto messages = log.messages();
                // Only the first record is compared. An empty text stands for a row that logs
                // nothing, as the rows that throw do.
                EXPECT_EQ(messages.empty() ? std::string() : messages.front(), row.record);
                EXPECT_EQ(client.hasConnected(), row.result == "0");
                if (row.reached) {
                    // A row that connected must also log in and read names, which proves the link
                    // reached a working service. "rob1" is the fake's robot-name answer when none
                    // is set.
                    EXPECT_EQ(client.login("", ""), 0);
                    EXPECT_EQ(client.getRobotNames(), std::vector<std::string>{"rob1"});
                }
            }
            // Counting requests on all three services shows the link went to exactly one endpoint.
            // Clearing them after each row lets the next row start from zero.
            for (auto *service : {&inDir, &local, &tcp}) {
                // the version check and, where connected, the robot names of the login
                EXPECT_EQ(service->requestCount(), service == row.reached ? 2u : 0u)
                    << (service == &inDir ? "the socket file in the working directory" : service->path());
                service->clearRequests();
            }
        }
        kest::ovra_sdk::detail::setRpcSocketPath("/run/kest/rpc.socket");
    }
    ::rmdir(dir.c_str());

    // The default local socket, where no controller runs here.
    RpcClient client;
    // With the default socket path back in place and no service on it, the empty host with port 0
    // fails the same way a refused TCP connect does.
    EXPECT_EQ(client.connect("", 0), -8);
}

TEST(RpcClientLogin, RobotsComeAndGoWithLoginAndLogout)
{
    fake::RpcService rpc;
    rpc.on("getRobotNames", RpcReply::withResult({"left", "right"}));
    RpcClient client;
    client.setRequestTimeout(2000);

    // Before connecting: the fetch fails with the connector's text, code -1.
    expectFailure([&] { client.login("u", "p"); }, -1, exactly("getRobotNames-RPC client has not connected"));
    EXPECT_FALSE(client.hasLogined());

    ASSERT_EQ(client.connect("127.0.0.1", rpc.port()), 0);
    // Being connected is not being logged in: there are no names yet, and every name lookup fails
    // with the same text.
    EXPECT_TRUE(client.getRobotNames().empty());
    expectFailure([&] { client.getRobotInterface("left"); }, -1, exactly("No candidate robot names"));

    EXPECT_EQ(client.login("u", "p"), 0);
    EXPECT_TRUE(client.hasLogined());
    EXPECT_EQ(client.getRobotNames(), (std::vector<std::string>{"left", "right"}));
    // Login sent getRobotNames with no parameters.
    support::expectSent(rpc, "getRobotNames", "");
    const auto left = client.getRobotInterface("left");
    // Interfaces are cached per name, and so are their state handles. Each robot gets its own
    // state object.
    EXPECT_EQ(left, client.getRobotInterface("left"));
    EXPECT_EQ(left->getRobotState(), left->getRobotState());
    EXPECT_NE(left->getRobotState(), client.getRobotInterface("right")->getRobotState());
    // The empty name and an unknown name fail the same way a lookup without login does.
    expectFailure([&] { client.getRobotInterface(""); }, -1, exactly("No candidate robot names"));
    expectFailure([&] { client.getRobotInterface("middle"); }, -1, exactly("No candidate robot names"));

    EXPECT_EQ(client.logout(), 0);
    EXPECT_FALSE(client.hasLogined());
    // Logout clears the names, so lookups fail again.
    EXPECT_TRUE(client.getRobotNames().empty());
    expectFailure([&] { client.getRobotInterface("left"); }, -1, exactly("No candidate robot names"));
    EXPECT_NE(left->getRobotState(), nullptr); // handles kept across a logout still hold their objects
}

TEST(RpcClientLogin, BadRobotNameReplies)
{
    fake::RpcService rpc;
    RpcClient client;
    client.setRequestTimeout(2000);
    ASSERT_EQ(client.connect("127.0.0.1", rpc.port()), 0);

    // The prefix is empty because getRobotNames is sent without a service name. Both rows go
    // through login and throw.
    support::runFailureTable(rpc, "", {
                                          {"getRobotNames", "", RpcReply::withResult("rob1"), [&] { client.login("u", "p"); }, exactly("[json.exception.type_error.302] type must be array, but is string")},
                                          {"getRobotNames", "", RpcReply::withError(-32001, "no robots"), [&] { client.login("u", "p"); }, exactly("-32001: no robots"), -32001},
                                      });
    // Neither failed login stored any names.
    EXPECT_TRUE(client.getRobotNames().empty());
}

// A login whose robot names cannot be read on a link that stays up leaves requests enabled, and
// the names and interfaces of the last login that read them.
TEST(RpcClientLogin, NamesThatCannotBeReadLeaveRequestsEnabled)
{
    const struct
    {
        const char *name;
        RpcReply names;
    } rows[] = {
        {"an error answer", RpcReply::withError(-32001, "no robots")},
        {"a reply of the wrong kind", RpcReply::withResult("rob1")},
        {"no answer in time", RpcReply::silence()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        fake::RpcService rpc;
        // A request unrelated to the names, used after the failed login to show that requests
        // still go out.
        rpc.on("SystemInfo.getControlSystemTime", RpcReply::withResult(5));
        RpcClient client;
        client.setRequestTimeout(2000);
        ASSERT_EQ(client.connect("127.0.0.1", rpc.port()), 0);
        // The first login reads the fake's default name list, rob1.
        ASSERT_EQ(client.login("u", "p"), 0);
        rpc.on("getRobotNames", row.names);
        // A silent reply fails only when the timeout elapses, so for that row the timeout is cut
        // to 200 to keep the run short.
        client.setRequestTimeout(row.names.action == RpcReply::Action::Silence ? 200 : 2000);
        EXPECT_THROW(client.login("u", "p"), kest::common_interface::OvraException);
        // Restored before the checks so they are not cut short by the reduced timeout.
        client.setRequestTimeout(2000);
        // The failed second login kept the state of the first: still logged in, the request below
        // still answered, and rob1 still known.
        EXPECT_TRUE(client.hasLogined());
        EXPECT_EQ(client.getSystemInfo()->getControlSystemTime(), 5);
        EXPECT_EQ(client.getRobotNames(), std::vector<std::string>{"rob1"});
        EXPECT_NE(client.getRobotInterface("rob1"), nullptr);
    }
}

TEST(RpcClientCalls, RequestBytesAndFailureTexts)
{
    ConnectedClient c;
    auto system = c.client.getSystemInfo();
    const auto version = [&] { system->getInterfaceVersionCode(); };
    // One good row: the reply 22003 comes back unchanged as an int.
    support::runWireTable(c.rpc, "SystemInfo.", {
                                                    {"getInterfaceVersionCode", "", 22003, [&] { EXPECT_EQ(system->getInterfaceVersionCode(), 22003); }},
                                                });
    // Worked failures: an error reply with code -32000 surfaces as "-32000: M" with code -32000.
    // An error object with code 3 is rejected as invalid and reported with -32603. A string where
    // a number is due throws the JSON type error. The unparsable reply "}" gives -32700.
    support::runFailureTable(c.rpc, "SystemInfo.", {
                                                       {"getInterfaceVersionCode", "", RpcReply::withError(-32000, "M"), version, exactly("-32000: M"), -32000},
                                                       {"getInterfaceVersionCode", "", RpcReply::withError(3, "M"), version, "-32603: invalid error response", -32603},
                                                       {"getInterfaceVersionCode", "", RpcReply::withResult("22003"), version, exactly("[json.exception.type_error.302] type must be number, but is string")},
                                                       {"getInterfaceVersionCode", "", RpcReply::raw("}"), version, "-32700: invalid JSON response from server: ", -32700},
                                                   });

    // Requests need a login, not just a link: after logout the handle fails with code -1 and the
    // "not logined" text.
    c.client.logout();
    expectFailure(version, -1, exactly("getInterfaceVersionCode-RPC client has not logined"));
}

TEST(RpcClientCalls, AHandleOutlivingItsClientFailsCleanly)
{
    // Declared outside the block so the handles outlive the client and service destroyed at its
    // end.
    std::shared_ptr<kest::common_interface::SystemInfo> system;
    std::shared_ptr<kest::common_interface::RobotInterface> robot;
    {
        ConnectedClient c;
        system = c.client.getSystemInfo();
        robot = c.robot;
    }
    // The handle detects that its client is gone and throws instead of using it.
    expectFailure([&] { system->getInterfaceVersionCode(); }, -1,
                  exactly("getInterfaceVersionCode-RPC client has been destroyed"));
    // Getting a sub-handle from the orphaned robot handle still returns an object.
    EXPECT_NE(robot->getRobotState(), nullptr);

    // A handle without implementation fails the same way instead of crashing.
    kest::common_interface::SystemInfo empty;
    expectFailure([&] { empty.getInterfaceVersionCode(); }, -1, exactly("The handle has no implementation"));
}

TEST(RpcClientCalls, DestroyingAConnectedClientLogsOutAndDisconnects)
{
    fake::RpcService rpc;
    LogRecorder log;
    std::atomic<int> events{0};
    {
        RpcClient client;
        client.setLogHandler(log.handler());
        // Adds 1 for event 1 and 100 for any other event, so a total of 1 means exactly one event
        // 1 and nothing else.
        client.setEventHandler([&](int event) { events += event == 1 ? 1 : 100; });
        client.setRequestTimeout(2000);
        ASSERT_EQ(client.connect("127.0.0.1", rpc.port()), 0);
        client.login("u", "p");
        // The client is logged in, so the destructor below has a login to end.
        EXPECT_TRUE(log.has(3, "connector_asio", 154, "RPC Client login"));
    }
    // Leaving the block ran the destructor, which logged out and then disconnected, each step
    // leaving its own connector_asio record.
    EXPECT_TRUE(log.has(3, "connector_asio", 172, "RPC Client logout"));
    EXPECT_TRUE(log.has(3, "connector_asio", 198, "RPC client disconnected."));
    EXPECT_EQ(events, 1);
}

TEST(RpcClientCalls, NonPositiveTimeoutsAreIgnored)
{
    ConnectedClient c;
    auto system = c.client.getSystemInfo();
    c.client.setRequestTimeout(0);  // ignored
    c.client.setRequestTimeout(-5); // ignored
    // The reply is delayed 100ms and still arrives in time, because both ignored values left the
    // earlier timeout in place.
    c.rpc.once("SystemInfo.getInterfaceVersionCode", RpcReply::withResult(1).delayed(100ms));
    EXPECT_EQ(system->getInterfaceVersionCode(), 1) << "the raised time-out still holds";
}

namespace {

// When a handler of the client acts during login.
struct LoginScene
{
    const char *name;
    RpcReply robotNames;      // the answer to login's "getRobotNames"
    const char *onLog;        // the start of the log record that triggers the handler (null: the event does)
    const char *loginFailure; // what login then throws, code -1 (null: the handler runs in connect)
};

// 3000 bytes push the robot-name reply over 1 KiB. Sent in 1024-byte pieces 50ms apart, it arrives
// in at least three pieces, and the client logs "Read more ..." between them.
const std::string kLongName(3000, 'r');

// Arms the log or event handler of `client` to run `act` once, as `scene` says.
void armHandler(RpcClient &client, const LoginScene &scene, std::function<void()> act)
{
    // Shared by every copy of fire, so the client's copying of its handlers does not reset the
    // flag. The exchange lets act run at most once, even when the trigger record or event recurs.
    auto once = std::make_shared<std::atomic<bool>>(false);
    auto fire = [once, act] {
        if (!once->exchange(true))
            act();
    };
    if (scene.onLog)
        client.setLogHandler([fire, trigger = std::string(scene.onLog)](int, const char *, int, const std::string &m) {
            if (m.compare(0, trigger.size(), trigger) == 0)
                fire();
        });
    else
        client.setEventHandler([fire](int event) {
            // Only event 1 fires the handler; other events pass through.
            if (event == 1)
                fire();
        });
}

} // namespace

// A logout from the client's own handler while login reads the robot names returns, and the login
// fails instead of bringing its robots back.
TEST(RpcClientHandlers, ALogoutFromAHandlerDuringLoginEndsTheLogin)
{
    // Worked scenes: a link closed while the names are read fires event 1, and login then reports
    // a request timeout. A long name reply logs "Read more ...", and the logout between pieces
    // makes login report that it is no longer logged in.
    const LoginScene scenes[] = {
        {"the event handler, on a link lost while the robot names are read", RpcReply::close(), nullptr,
         "getRobotNames-RPC request timeout."},
        {"the log handler, on a robot-name reply over 1 KiB", RpcReply::withResult({"rob1", kLongName}).inPieces(1024, 50ms),
         "Read more ...", "getRobotNames-RPC client has not logined"},
    };
    for (const auto &scene : scenes) {
        SCOPED_TRACE(scene.name);
        fake::RpcService rpc;
        rpc.once("getRobotNames", scene.robotNames);
        RpcClient client;
        client.setRequestTimeout(2000);
        ASSERT_EQ(client.connect("127.0.0.1", rpc.port()), 0);
        // Starts at -100 so the check below proves the handler both ran and got 0 from logout.
        std::atomic<int> loggedOut{-100};
        armHandler(client, scene, [&] { loggedOut = client.logout(); });
        {
            // Fails the test instead of hanging it if login does not return.
            const support::Watchdog watchdog("a login whose handler logs out", 30s);
            expectFailure([&] { client.login("u", "p"); }, -1, exactly(scene.loginFailure));
        }
        EXPECT_EQ(loggedOut, 0);
        EXPECT_FALSE(client.hasLogined());
        // The names the login was reading are not kept after the logout.
        EXPECT_TRUE(client.getRobotNames().empty());
        expectFailure([&] { client.getRobotInterface("rob1"); }, -1, exactly("No candidate robot names"));
    }
}

// Every call docs/threading.md lets a log or event handler make on its own client returns while the
// handler runs inside connect or login, and so does the call that ran the handler.
TEST(RpcClientHandlers, EveryCallAHandlerMayMakeReturnsDuringConnectAndLogin)
{
    const struct
    {
        const char *name;
        std::function<void(RpcClient &)> call;
    } calls[] = {
        {"logout", [](RpcClient &c) { EXPECT_EQ(c.logout(), 0); }},
        {"getRobotNames", [](RpcClient &c) { c.getRobotNames(); }},
        {"getRobotInterface", [](RpcClient &c) { c.getRobotInterface("rob1"); }},
        {"hasConnected", [](RpcClient &c) { c.hasConnected(); }},
        {"hasLogined", [](RpcClient &c) { c.hasLogined(); }},
        {"setEventHandler", [](RpcClient &c) { EXPECT_EQ(c.setEventHandler(nullptr), 0); }},
        {"disconnect", [](RpcClient &c) { EXPECT_EQ(c.disconnect(), 0); }},
        {"a request", [](RpcClient &c) { c.getSystemInfo()->getInterfaceVersionCode(); }},
    };
    // A null loginFailure means the handler fires on the connect record and login is not run. An
    // empty one means it fires during login, whose outcome is not checked.
    const LoginScene scenes[] = {
        {"the log handler, on the connect record", RpcReply::withResult({"rob1"}), "Connect to", nullptr},
        {"the event handler, on a link lost while the robot names are read", RpcReply::close(), nullptr, ""},
        {"the log handler, on a robot-name reply over 1 KiB",
         RpcReply::withResult({"rob1", kLongName}).inPieces(1024, 50ms), "Read more ...", ""},
    };
    // One deadline covers all 24 scene and call pairs, so a call that never returns fails the run
    // instead of hanging it.
    const support::Watchdog watchdog("calls from handlers during connect and login", 120s);
    for (const auto &scene : scenes) {
        for (const auto &call : calls) {
            SCOPED_TRACE(std::string(scene.name) + ": " + call.name);
            fake::RpcService rpc;
            rpc.once("getRobotNames", scene.robotNames);
            RpcClient client;
            client.setRequestTimeout(2000);
            // Set only after the handler's call came back, whether it returned or threw.
            std::atomic<bool> returned{false};
            armHandler(client, scene, [&] {
                try {
                    call.call(client);
                } catch (const kest::common_interface::OvraException &) {
                    // a failure is an answer too: what matters is that the call returned
                }
                returned = true;
            });
            // In the first scene the handler fires inside this call.
            const int connected = client.connect("127.0.0.1", rpc.port());
            if (scene.loginFailure) {
                ASSERT_EQ(connected, 0);
                try {
                    client.login("u", "p");
                } catch (const kest::common_interface::OvraException &) {
                    // the link was lost, or the handler logged out or disconnected
                }
            }
            // The handler ran and its call returned, and reaching this line shows that connect and
            // login returned too.
            EXPECT_TRUE(returned);
        }
    }
}

// The client deleted by its own handler during connect or login: the call touches nothing freed
// and fails.
TEST(RpcClientHandlers, DeletingTheClientFromAHandlerDuringConnectOrLogin)
{
    // The scenes step through connect's records (connect, SDK version, server version) and then
    // login's. A null loginFailure marks the scenes where the deletion happens inside connect.
    const LoginScene scenes[] = {
        {"the log handler, on the connect record", RpcReply::withResult({"rob1"}), "Connect to", nullptr},
        {"the log handler, on the SDK version record", RpcReply::withResult({"rob1"}), "SDK INTERFACE VERSION",
         nullptr},
        {"the log handler, on the server version record", RpcReply::withResult({"rob1"}),
         "SERVER INTERFACE VERSION", nullptr},
        {"the log handler, on the login record", RpcReply::withResult({"rob1"}), "RPC Client login",
         "getRobotNames-RPC client has not connected"},
        {"the event handler, on a link lost while the robot names are read", RpcReply::close(), nullptr,
         "getRobotNames-RPC request timeout."},
        {"the log handler, on \"Read more ...\" while the robot names are read",
         RpcReply::withResult({"rob1", kLongName}).inPieces(1024, 50ms), "Read more ...",
         "getRobotNames-RPC request timeout."},
    };
    for (const auto &scene : scenes) {
        SCOPED_TRACE(scene.name);
        fake::RpcService rpc;
        rpc.once("getRobotNames", scene.robotNames);
        // Created with new so the handler can delete the client while one of its own calls is
        // running.
        auto *client = new RpcClient;
        client->setRequestTimeout(2000);
        std::atomic<bool> deleted{false};
        armHandler(*client, scene, [&] {
            delete client;
            deleted = true;
        });
        const int connected = client->connect("127.0.0.1", rpc.port());
        if (scene.loginFailure) {
            ASSERT_EQ(connected, 0);
            // The deletion happens during login. The failure text depends on where it lands:
            // before the names request, or while the reply is read.
            expectFailure([&] { client->login("u", "p"); }, -1, exactly(scene.loginFailure));
        } else {
            EXPECT_EQ(connected, -15) << "no version check counts once the link is gone";
        }
        ASSERT_TRUE(deleted);
        // Polls until the service sees no connection, because the link may close after the
        // deletion has returned.
        EXPECT_TRUE(support::waitUntil([&] { return rpc.connections() == 0; })) << "the link went with the client";
    }
}

// The log handler may call its own client while a reply is read: both calls get their answers.
TEST(RpcClientHandlers, ALogHandlerMayCallItsClientWhileAReplyIsRead)
{
    ConnectedClient c;
    const std::string longName(3000, 'n');
    // A 3000-byte name sent in 1024-byte pieces 50ms apart, so the client logs "Read more ..."
    // between the pieces.
    c.rpc.once("rob1.RobotConfig.getName", RpcReply::withResult(longName).inPieces(1024, 50ms));
    auto system = c.client.getSystemInfo();
    std::atomic<int> version{0};
    c.client.setLogHandler([&](int, const char *, int, const std::string &message) {
        // The version == 0 test limits the nested call to the first such record.
        if (message == "Read more ..." && version == 0)
            version = system->getInterfaceVersionCode();
    });
    EXPECT_EQ(c.robot->getRobotConfig()->getName(), longName);
    // 22003 is the version the connected fixture's service answers, the same value
    // RequestBytesAndFailureTexts reads.
    EXPECT_EQ(version, 22003);
}
