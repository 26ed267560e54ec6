#pragma once

// A fake controller's JSON-RPC service and a client connected and logged in to it, which the wire
// tables of the remote services run against.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "fake_controller/fake_controller.h"
#include "ovra_sdk/rpc_client.h"
#include "rpc.h"
#include "support/log_recorder.h"
#include "support/wire_table.h"

namespace wire {

using json = nlohmann::json;

// The vocabulary of the wire tables.
using fake::RpcReply;
using support::Conversion;
using support::exactly;
using support::expectConversions;
using support::expectFailure;
using support::expectSent;
using support::FailureRow;
using support::kNothingSent;
using support::Row;
using support::runFailureTable;
using support::runWireTable;

// Arguments the wire tables share: six joint positions and a pose, with the exact JSON texts they
// go out as.
using Vec = std::vector<double>;
using Vecs = std::vector<Vec>;
const Vec kQ{0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
const std::string kQText = "[0.1,0.2,0.3,0.4,0.5,0.6]";
const Vec kPose{0.4, -0.1, 0.3, 3.1, 0.0, 1.5};
const std::string kPoseText = "[0.4,-0.1,0.3,3.1,0.0,1.5]";

/// A client logged in to a fake controller that knows the robots `robots` ("rob1" by default);
/// `robot` is the first of them. The time-out is raised so that loaded machines do not fail tests
/// that are not about it.
struct ConnectedClient
{
    fake::RpcService rpc;
    support::LogRecorder log;
    kest::ovra_sdk::RpcClient client;
    std::shared_ptr<kest::common_interface::RobotInterface> robot;

    explicit ConnectedClient(const fake::ListenAt &at = fake::ListenAt::tcp(),
                             const std::vector<std::string> &robots = {"rob1"})
        : rpc(at)
    {
        rpc.on("getRobotNames", RpcReply::withResult(robots));
        client.setLogHandler(log.handler());
        client.setRequestTimeout(2000);
        EXPECT_EQ(at.path.empty() ? client.connect("127.0.0.1", rpc.port()) : connectLocal(at.path), 0);
        EXPECT_EQ(client.login("user", "password"), 0);
        robot = client.getRobotInterface(robots.front());
        rpc.clearRequests();
    }

private:
    /// An empty host and port 0, as on the controller, with the local socket at `path`.
    int connectLocal(const std::string &path)
    {
        kest::ovra_sdk::detail::setRpcSocketPath(path);
        const int connected = client.connect("", 0);
        kest::ovra_sdk::detail::setRpcSocketPath("/run/kest/rpc.socket");
        return connected;
    }
};

/// The tables of one remote class. Each <class>_wire_test.cpp writes its rows and instantiates
/// ServiceWire with them; the tests that run the tables are in service_wire_test.cpp.
struct ServiceTables
{
    using Rows = std::function<std::vector<Row>(ConnectedClient &)>;
    using FailureRows = std::function<std::vector<FailureRow>(ConnectedClient &)>;

    std::string prefix;   // of the remote names, e.g. "SystemInfo." or "rob1.MotionControl."
    std::size_t methods;  // how many methods the class has
    Rows everyMethod;     // one row per method
    Rows forms;           // further arguments and results of the same methods, if any
    FailureRows failures; // results of the wrong shape, controller errors, refused arguments
};

inline void PrintTo(const ServiceTables &tables, std::ostream *out) { *out << tables.prefix; }

class ServiceWire : public ::testing::TestWithParam<ServiceTables>
{
};

} // namespace wire
