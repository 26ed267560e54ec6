#pragma once

// A fake controller's JSON-RPC service and a client connected and logged in to it, plus the
// tables and failure checks the wire tests of the remote services share.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "fake_controller/fake_controller.h"
#include "ovra_sdk/ovra_exception.h"
#include "ovra_sdk/rpc_client.h"

namespace wire {

using json = nlohmann::json;

/// Collects log records for assertions.
struct LogRecorder
{
    struct Record
    {
        int level;
        std::string file;
        int line;
        std::string message;
    };
    mutable std::mutex mutex;
    std::vector<Record> records;

    kest::LogHandler handler()
    {
        return [this](int level, const char *file, int line, const std::string &message) {
            std::lock_guard<std::mutex> lock(mutex);
            records.push_back({level, file, line, message});
        };
    }
    std::size_t count(const std::string &message) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::size_t n = 0;
        for (const auto &r : records)
            n += r.message == message ? 1 : 0;
        return n;
    }
    bool has(int level, const std::string &file, int line, const std::string &message) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto &r : records)
            if (r.level == level && r.file == file && r.line == line && r.message == message)
                return true;
        return false;
    }
};

/// The exact request frame the client must have sent for `method` with `params` ("" for none).
inline std::string expectedFrame(const std::string &id, const std::string &method, const std::string &params)
{
    std::string text = R"({"id":")" + id + R"(","jsonrpc":"2.0","method":")" + method + "\"";
    if (!params.empty())
        text += ",\"params\":" + params;
    return fake::frame(text + "}");
}

/// Checks the last request of `method` byte for byte.
inline void expectSent(const fake::RpcService &rpc, const std::string &method, const std::string &params)
{
    const auto request = rpc.last(method);
    EXPECT_EQ(request.frame, expectedFrame(request.id, method, params)) << method;
}

/// A client logged in to a fake controller that knows the robot "rob1"; the time-out is raised
/// so that loaded machines do not fail tests that are not about it.
struct ConnectedClient
{
    fake::RpcService rpc;
    LogRecorder log;
    kest::ovra_sdk::RpcClient client;
    std::shared_ptr<kest::common_interface::RobotInterface> robot;

    explicit ConnectedClient(const fake::ListenAt &at = fake::ListenAt::tcp()) : rpc(at)
    {
        client.setLogHandler(log.handler());
        client.setRequestTimeout(2000);
        const int connected = at.path.empty() ? client.connect("127.0.0.1", rpc.port()) : client.connect(at.path, 0);
        EXPECT_EQ(connected, 0);
        client.login("user", "password");
        robot = client.getRobotInterface("rob1");
        rpc.clearRequests();
    }
};

/// One row of a wire table: the call, the request it must send, and the reply it gets.
struct Row
{
    std::string method;         // last part of the remote name
    std::string params;         // the exact "params" JSON text; "" when none may be sent
    json reply;                 // the "result" the fake answers with
    std::function<void()> call; // makes the call and checks its result
};

/// Runs every row against the client's fake: answers `prefix + method` with the row's reply,
/// makes the call, and checks that exactly one request went out with exactly the expected bytes.
inline void runWireTable(ConnectedClient &c, const std::string &prefix, const std::vector<Row> &rows)
{
    for (const auto &row : rows) {
        SCOPED_TRACE(prefix + row.method);
        c.rpc.clearRequests();
        c.rpc.once(prefix + row.method, fake::RpcReply::withResult(row.reply));
        row.call();
        ASSERT_EQ(c.rpc.requestCount(), 1u);
        expectSent(c.rpc, prefix + row.method, row.params);
    }
}

/// Checks a table meant to hold every method of a class: `count` rows, no method named twice.
inline void expectOneRowPerMethod(const std::vector<Row> &rows, std::size_t count)
{
    std::set<std::string> names;
    for (const auto &row : rows)
        names.insert(row.method);
    EXPECT_EQ(rows.size(), count) << "one row per method";
    EXPECT_EQ(names.size(), rows.size()) << "a method has two rows";
}

/// Calls `fn` and returns the OvraException it throws; a call that throws none is a failure.
template <class Fn>
kest::common_interface::OvraException thrown(Fn fn)
{
    try {
        fn();
    } catch (const kest::common_interface::OvraException &e) {
        return e;
    }
    ADD_FAILURE() << "no OvraException";
    return kest::common_interface::OvraException(0, "");
}

/// Checks that `fn` throws OvraException with exactly `code` and a text starting with
/// `textPrefix`. The call is made once: gmock's Throws() matcher calls it a second time to explain
/// a mismatch, which against a fake's one-shot replies reports some other failure.
template <class Fn>
void expectFailure(Fn fn, int code, const std::string &textPrefix)
{
    try {
        fn();
        ADD_FAILURE() << "no OvraException, expected " << textPrefix;
    } catch (const kest::common_interface::OvraException &e) {
        EXPECT_EQ(e.code(), code) << e.what();
        EXPECT_THAT(e.what(), testing::StartsWith(textPrefix));
    }
}

/// One reply to a method and what the call makes of it: `value`, or, when `failure` is not
/// empty, a failure (code -1) whose text starts with the bare method name, "-" and `failure`.
template <class T>
struct Conversion
{
    json reply;
    T value;
    std::string failure;
};

/// Answers the remote method `remote` (e.g. "rob1.IoControl.getEncTickCount") with each row's
/// reply in turn and checks what `call` makes of it.
template <class T, class Call>
void expectConversions(ConnectedClient &c, const std::string &remote, Call call, const std::vector<Conversion<T>> &rows)
{
    const auto bare = remote.substr(remote.rfind('.') + 1);
    for (const auto &row : rows) {
        SCOPED_TRACE(remote + " answered with " + row.reply.dump());
        c.rpc.once(remote, fake::RpcReply::withResult(row.reply));
        if (!row.failure.empty()) {
            expectFailure(call, -1, bare + "-" + row.failure);
        } else {
            try {
                EXPECT_EQ(call(), row.value);
            } catch (const kest::common_interface::OvraException &e) {
                ADD_FAILURE() << "unexpected OvraException: " << e.what();
            }
        }
    }
}

} // namespace wire
