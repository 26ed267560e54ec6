/*
 * Builds, for parameterized tests, a script client of either transport talking to a fake script
 * service, and collects what the client reports. ScriptTransportCase holds one transport's mode
 * number and the log texts that differ between transports; kScriptTcp and kScriptUds are the two
 * parameters, and transportName names tests after them. ScriptObserver installs log, event,
 * variable-update and error2 handlers on a client and stores what they deliver. ScriptWire's SetUp
 * resets the seams, starts the service, then creates the client and attaches the observer.
 * TearDown destroys the client before the service and resets the seams last.
 */
#pragma once

// A script client of either transport on the fake script service, with its records, events and
// handler calls collected for assertions.

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "fake_controller/script_service.h"
#include "ovra_sdk/script_client.h"
#include "script/script_seams.h"
#include "support/addresses.h"
#include "support/collected.h"
#include "support/log_recorder.h"
#include "support/wait.h"

namespace wire {

using namespace std::chrono_literals;
using json = nlohmann::json;
using kest::ovra_sdk::ScriptClient;
using kest::ovra_sdk::ScriptWriter;
using support::LogRecorder;
using support::waitUntil;

/// The texts each transport logs where they differ.
struct ScriptTransportCase
{
    const char *name;
    // Passed to the ScriptClient constructor; ScriptWire treats 1 as the local-socket transport
    // and anything else as TCP.
    int mode;
    // The source-file field that log counts filter on, so records from other files are not
    // counted.
    const char *file;
    const char *alreadyConnected;
    const char *connectFailed; // prefix
    const char *login;
    const char *loginTimeout; // prefix
    const char *logout;
    const char *recvFailed;     // prefix
    const char *fileUnreadable; // sendFile's, prefix
    // sendString, sendFile, send
    const char *notConnected[3];
    const char *notLogined[3];
    const char *writeFailed[3]; // prefixes
};

// Tests compare these texts as exact messages or prefixes of the client's records, so each must
// match what the client logs word for word.
inline const ScriptTransportCase kScriptTcp = {
    "Tcp",
    0,
    "connector_script_tcp",
    "SCRIPT client already connected",
    "SCRIPT client connected FAILED: ",
    "Script Client login",
    "RTDE client login TIMEOUT: ",
    "Script Tcp Client logout",
    "Script Tcp client recv package failed: ",
    "SCRIPT Tcp client send FAILED: cannot read ",
    {"SCRIPT Tcp client send FAILED: not connected", "SCRIPT Tcp client send FAILED: not connected",
     "SCRIPT Tcp client send FAILED: not connected"},
    {"SCRIPT Tcp client send FAILED: not logined", "SCRIPT Tcp client send FAILED: not logined",
     "SCRIPT client send FAILED: not logined"},
    {"SCRIPT Tcp client write FAILED: ", "SCRIPT Tcp client write FAILED: ", "SCRIPT Tcp client write FAILED: "},
};

// The connectFailed text names a fixed socket path, while ScriptWire points the client at a fresh
// temporary path through setScriptSocketPath.
inline const ScriptTransportCase kScriptUds = {
    "Uds",
    1,
    "connector_script_uds",
    "RTDE client already connected",
    "Connect to /run/kest/script.socket FAILED: ",
    "Script Uds Client login",
    "Script Uds client login TIMEOUT: ",
    "Script Uds Client logout",
    "Script Uds client recv package failed: ",
    "SCRIPT client send FAILED: cannot read ",
    {"SCRIPT Uds client send FAILED: not connected", "SCRIPT client send FAILED: not connected",
     "SCRIPT Uds client send FAILED: not connected"},
    {"SCRIPT Uds client send FAILED: not logined", "SCRIPT client send FAILED: not logined",
     "SCRIPT Uds client send FAILED: not logined"},
    {"SCRIPT Uds client write FAILED: ", "SCRIPT client write FAILED: ", "SCRIPT Uds client write FAILED: "},
};

/// Records, events and handler calls, safe to fill from the polling thread.
struct ScriptObserver
{
    LogRecorder log;
    // Handlers add to this from the client's polling thread while the test thread reads it.
    support::Collected<std::string> calls; // "update(name|value)", "error(data)", "error2(data|traceback)"
    support::Collected<int> events;

    // Every lambda captures this, so the observer must outlive the last handler call the client
    // makes; error2's data and traceback are joined with '|'.
    void attach(kest::ovra_sdk::ScriptClient &client)
    {
        client.setLogHandler(log.handler());
        client.setEventHandler([this](int event) { events.add(event); });
        client.subscribeVariableUpdate([this](const std::string &name, const std::string &value) {
            add("update(" + name + "|" + value + ")");
        });
        client.subscribeScriptError2([this](const std::string &data, const std::string &traceback) {
            add("error2(" + data + "|" + traceback + ")");
        });
    }

    void add(const std::string &call) { calls.add(call); }
    std::vector<std::string> callList() const { return calls.values(); }
    std::size_t callCount() const { return calls.size(); }
    std::vector<int> eventList() const { return events.values(); }
    /// Records whose message starts with `prefix` (and, when given, of this level and file).
    std::size_t count(const std::string &prefix, int level = -1, const std::string &file = std::string()) const
    {
        return log.countStartingWith(prefix, level, file);
    }
    std::vector<std::string> messages() const { return log.messages(); }
    // Loops call this between cases so that counts and lists cover only the current case.
    void clear()
    {
        log.clear();
        calls.clear();
        events.clear();
    }
};

/// A fake script service and a client of the transport under test, not yet connected.
class ScriptWire : public ::testing::TestWithParam<const ScriptTransportCase *>
{
protected:
    void SetUp() override
    {
        // Resetting first keeps a socket path, cap or wait set by an earlier test from reaching
        // this one.
        kest::ovra_sdk::detail::resetScriptSeams();
        startService();
        // The client is created after startService, so in local mode the socket path seam already
        // names this service's socket.
        client = std::make_unique<kest::ovra_sdk::ScriptClient>(t().mode);
        observer.attach(*client);
    }

    void TearDown() override
    {
        // The client goes first, so its logout and disconnect on destruction reach a live service;
        // the seams are reset only after both are gone.
        client.reset();
        service.reset();
        kest::ovra_sdk::detail::resetScriptSeams();
    }

    const ScriptTransportCase &t() const { return *GetParam(); }
    bool local() const { return t().mode == 1; }

    void startService()
    {
        // The old service is destroyed before a new one starts; local mode gets a new temporary
        // socket path on each call.
        service.reset();
        if (local()) {
            const std::string path = support::tempPath("script", ".sock");
            service = std::make_unique<fake::ScriptService>(fake::ListenAt::local(path));
            kest::ovra_sdk::detail::setScriptSocketPath(path);
        } else {
            service = std::make_unique<fake::ScriptService>(fake::ListenAt::tcp());
        }
    }

    int connect(kest::ovra_sdk::ScriptClient &c)
    {
        // In local mode the path set by startService decides the target; TCP connects to the port
        // the fake service reports.
        return local() ? c.connect("ignored", 1) : c.connect("127.0.0.1", service->port());
    }
    int connect() { return connect(*client); }

    /// Connects and logs in; the service has accepted the link when this returns.
    void connectAndLogin()
    {
        // A snapshot of the accept count, so the wait below is for this link: with 2 earlier
        // accepts it waits for 3.
        const auto accepted = service->accepted();
        // A failed ASSERT returns only from this helper; the calling test keeps running.
        ASSERT_EQ(connect(), 0);
        ASSERT_EQ(client->login("user", "password"), 0);
        ASSERT_TRUE(service->waitForAccepted(accepted + 1, 5000ms));
    }

    // Members are destroyed in reverse order: client, then observer, then service, so the observer
    // outlives every handler call.
    std::unique_ptr<fake::ScriptService> service;
    ScriptObserver observer;
    std::unique_ptr<kest::ovra_sdk::ScriptClient> client;
};

// Yields "Tcp" or "Uds" as the suffix of each instantiated test's name.
inline std::string transportName(const ::testing::TestParamInfo<const ScriptTransportCase *> &info)
{
    return info.param->name;
}

} // namespace wire
