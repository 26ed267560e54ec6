#pragma once

// The tables that check the remote methods of a class on the wire: one row per call with the
// exact request it must send, the reply the fake gives and what the call makes of it.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fake_controller/rpc_service.h"
#include "support/failure.h"

namespace support {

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

/// `params` of a row whose call fails before anything is sent.
inline const std::string kNothingSent = "(nothing sent)";

/// A call that succeeds: the request it must send, the result it gets and what it makes of it.
struct Row
{
    std::string method;         // last part of the remote name
    std::string params;         // the exact "params" JSON text; "" when none may be sent
    nlohmann::json reply;       // the "result" the fake answers with
    std::function<void()> call; // makes the call and checks its result
};

/// A call that fails: the request it must send, the reply that fails it (a result of the wrong
/// shape or an error) and the OvraException it throws. Its text starts with the bare method name
/// and "-", which the table puts in front of `text`.
struct FailureRow
{
    std::string method;         // last part of the remote name
    std::string params;         // as in Row, or kNothingSent
    fake::RpcReply reply;       // unused when nothing is sent
    std::function<void()> call; // makes the call
    FailureText text;           // after "<method>-"
    int code = -1;              // a result the call cannot convert fails with -1
};

/// Runs every row against `rpc`: answers `prefix + method` with the row's reply, makes the call,
/// and checks that exactly one request went out with exactly the expected bytes.
inline void runWireTable(fake::RpcService &rpc, const std::string &prefix, const std::vector<Row> &rows)
{
    for (const auto &row : rows) {
        SCOPED_TRACE(prefix + row.method + " answered with " + row.reply.dump());
        rpc.clearRequests();
        rpc.once(prefix + row.method, fake::RpcReply::withResult(row.reply));
        row.call();
        ASSERT_EQ(rpc.requestCount(), 1u);
        expectSent(rpc, prefix + row.method, row.params);
    }
}

/// Runs every failing row against `rpc`: the reply goes out once, the call throws the row's code and
/// text, and the request went out as expected (or nothing did).
inline void runFailureTable(fake::RpcService &rpc, const std::string &prefix,
                            const std::vector<FailureRow> &rows)
{
    for (const auto &row : rows) {
        SCOPED_TRACE(prefix + row.method + " failing with " + row.text.text);
        rpc.clearRequests();
        const bool sends = row.params != kNothingSent;
        if (sends)
            rpc.once(prefix + row.method, row.reply);
        FailureText text = row.text;
        text.text = row.method + "-" + text.text;
        expectFailure(row.call, row.code, text);
        ASSERT_EQ(rpc.requestCount(), sends ? 1u : 0u);
        if (sends)
            expectSent(rpc, prefix + row.method, row.params);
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

/// One reply to a method and what the call makes of it: `value`, or, when `failure` is not
/// empty, a failure (code -1) whose text starts with the bare method name, "-" and `failure`.
template <class T>
struct Conversion
{
    nlohmann::json reply;
    T value;
    std::string failure;
};

/// Answers the remote method `remote` (e.g. "rob1.IoControl.getEncTickCount") with each row's
/// reply in turn and checks what `call` makes of it.
template <class T, class Call>
void expectConversions(fake::RpcService &rpc, const std::string &remote, Call call,
                       const std::vector<Conversion<T>> &rows)
{
    const auto bare = remote.substr(remote.rfind('.') + 1);
    for (const auto &row : rows) {
        SCOPED_TRACE(remote + " answered with " + row.reply.dump());
        rpc.once(remote, fake::RpcReply::withResult(row.reply));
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

} // namespace support
