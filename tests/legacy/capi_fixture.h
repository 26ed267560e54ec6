#pragma once

// A context of the flat functions, logged in to a fake legacy controller that computes kinematics
// and accepts motion commands, with the login's requests, texts and sleeps cleared.

#include <gtest/gtest.h>

#include <cstdint>

#include "fake_controller/legacy_kinematics.h"
#include "fake_controller/legacy_motion.h"
#include "legacy/capi/context_table.h"
#include "legacy_fixture.h"
#include "ovra_sdk/legacy/capi.h"

namespace legacy_test {

/// A handle no context has.
constexpr std::int16_t kUnknownHandle = -1;

struct CapiFixture
{
    explicit CapiFixture(fake::LegacyController::Options options = {}) : controller(std::move(options))
    {
        EXPECT_EQ(rs_create_context(&handle), 0);
        EXPECT_EQ(rs_login(handle, "127.0.0.1", controller.basePort()), 0);
        controller.rpc().clearRequests();
        output.clear();
        time.clear();
    }
    /// Ends the context, unless the test did (`ended`).
    ~CapiFixture()
    {
        const int result = rs_destory_context(handle);
        if (!ended) {
            EXPECT_EQ(result, 0);
        }
    }
    CapiFixture(const CapiFixture &) = delete;
    CapiFixture &operator=(const CapiFixture &) = delete;

    fake::RpcService &rpc() { return controller.rpc(); }
    /// The context behind `handle`, to look at what the functions wrote.
    kest::legacy::capi::Context &context() { return *kest::legacy::capi::findContext(handle); }
    ServiceInterface::Impl &impl() { return context().impl(); }

    kest::ovra_sdk::rtde::ScopedSeams seams{generousRealtimeWaits()};
    OutputCapture output;
    VirtualTime time;
    fake::LegacyController controller;
    fake::LegacyKinematics kinematics{controller};
    fake::LegacyMotionAnswers motion{controller, &kinematics};
    std::int16_t handle = kUnknownHandle;
    bool ended = false; ///< set by a test that ends the context itself
};

} // namespace legacy_test
