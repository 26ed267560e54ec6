#pragma once

// A logged-in legacy service next to a controller that answers the control, status, IO and
// safety operations (fake_controller/legacy_control.h), with the login's requests and texts
// cleared.

#include <functional>
#include <string>
#include <vector>

#include "fake_controller/legacy_control.h"
#include "legacy_fixture.h"

// Set by the sanitizer runtimes when they are linked in (the test code itself is built without
// their flags under AddressSanitizer).
extern "C" void __asan_init() __attribute__((weak));
extern "C" void __tsan_init() __attribute__((weak));

namespace legacy_test {

/// Whether the process runs under a sanitizer: the polls of thousands of remote calls are then
/// left to the normal build.
inline bool underSanitizer() { return __asan_init != nullptr || __tsan_init != nullptr; }

struct ControlFixture
{
    ControlFixture(fake::LegacyControlAnswers::Board board = {},
                   fake::LegacyControlAnswers::Status status = {})
        : answers(f.controller.rpc(), board, status)
    {
        EXPECT_EQ(f.login(), 0);
        rpc().clearRequests();
        f.output.clear();
        f.time.clear();
    }

    fake::RpcService &rpc() { return f.controller.rpc(); }
    ServiceInterface &service() { return f.service; }
    ServiceInterface::Impl &impl() { return f.impl(); }
    /// The methods called since the login.
    std::vector<std::string> calls() { return methodsOf(rpc()); }

    ServiceFixture f;
    fake::LegacyControlAnswers answers;
};

/// One remote call: its method (robot methods with "rob1.") and its exact "params" ("" for none).
struct Call
{
    std::string method;
    std::string params;
};

/// `params` of a Call whose params the test does not pin (computed by a method whose own tests
/// check them).
inline const std::string kAnyParams = "*";

/// Checks that the controller received exactly `expected`, in order, with their params (as JSON
/// values: -0.0 and 0.0 are one number) where they are not kAnyParams.
inline void expectCalls(const fake::RpcService &rpc, const std::vector<Call> &expected)
{
    const auto requests = rpc.requests();
    ASSERT_EQ(requests.size(), expected.size()) << testing::PrintToString(methodsOf(rpc));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(requests[i].method, expected[i].method) << i;
        if (expected[i].params == kAnyParams)
            continue;
        if (expected[i].params.empty())
            EXPECT_FALSE(requests[i].hasParams) << expected[i].method;
        else
            EXPECT_EQ(requests[i].params, json::parse(expected[i].params)) << expected[i].method;
    }
}

/// `method` of the first robot.
inline Call robotCall(const std::string &method, const std::string &params = "")
{
    return Call{robotMethod(method), params};
}

} // namespace legacy_test
