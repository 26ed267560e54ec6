#pragma once

// A fake real-time service and a client on one of the three transports, with the seams set so
// that waits are short where a test is about them and generous everywhere else (machines running
// the sanitizers are slow).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "fake_controller/rtde_service.h"
#include "ovra_sdk/rtde_client.h"
#include "rpc_fixture.h"
#include "rtde/rtde_seams.h"
#include "support/addresses.h"
#include "support/collected.h"
#include "support/hex.h"
#include "support/log_recorder.h"
#include "support/wait.h"

namespace wire {

using support::hexOf;
using support::LogRecorder;
using support::waitUntil;

enum class Mode
{
    Tcp,
    Local,
    Udp
};

inline const char *modeName(Mode mode)
{
    return mode == Mode::Tcp ? "Tcp" : mode == Mode::Local ? "Local"
                                                           : "Udp";
}

inline std::string modeParamName(const ::testing::TestParamInfo<Mode> &info) { return modeName(info.param); }

inline const char *logFile(Mode mode)
{
    return mode == Mode::Tcp ? "connector_rtde_tcp" : mode == Mode::Local ? "connector_rtde_uds"
                                                                          : "connector_rtde_udp";
}

inline int clientMode(Mode mode) { return mode == Mode::Tcp ? 0 : mode == Mode::Local ? 1
                                                                                      : 7; }

inline fake::RtdeService::Transport serviceTransport(Mode mode)
{
    return mode == Mode::Tcp     ? fake::RtdeService::Transport::Tcp
           : mode == Mode::Local ? fake::RtdeService::Transport::Local
                                 : fake::RtdeService::Transport::Udp;
}

/// Waits generous enough for loaded machines; tests that are about a period shorten it.
inline kest::ovra_sdk::rtde::Periods testPeriods()
{
    kest::ovra_sdk::rtde::Periods periods;
    periods.loginWait = std::chrono::milliseconds(10000);
    periods.connectWait = std::chrono::milliseconds(10000);
    periods.greetingWait = std::chrono::milliseconds(10000);
    periods.sendWait = std::chrono::milliseconds(5000);
    return periods;
}

/// One record with exactly this message: its level and file are checked too.
inline void expectLogged(const LogRecorder &log, int level, Mode mode, const std::string &message)
{
    EXPECT_GE(log.count(message, level, logFile(mode)), 1u) << "no record [" << level << "] " << logFile(mode) << ": " << message;
}

// Sequence numbers seen by a subscriber, safe to read while it runs.
using Seen = support::Collected<std::int64_t>;

/// Waits for a stream of `count` records numbered from 0 and checks that they arrived in order: all
/// of them on the stream transports, all but `udpLoss` over UDP, which may drop datagrams.
inline void expectWholeStream(const Seen &seen, Mode mode, std::size_t count, std::size_t udpLoss)
{
    const std::size_t expected = mode == Mode::Udp ? count - udpLoss : count;
    EXPECT_TRUE(waitUntil([&] { return seen.size() >= expected; }, std::chrono::milliseconds(20000))) << seen.size();
    const auto values = seen.values();
    for (std::size_t i = 1; i < values.size(); ++i)
        ASSERT_GT(values[i], values[i - 1]) << "record " << i << " out of order";
    if (mode != Mode::Udp) {
        ASSERT_EQ(values.size(), count);
        EXPECT_EQ(values.back(), static_cast<std::int64_t>(count) - 1);
    }
}

struct RtdeSetup
{
    const Mode mode;
    const std::string path = support::tempPath("rtde", ".sock");
    kest::ovra_sdk::rtde::ScopedSeams seams;
    fake::RtdeService service;
    LogRecorder log;
    kest::ovra_sdk::RtdeClient client;

    explicit RtdeSetup(Mode chosen, const kest::ovra_sdk::rtde::Periods &periods = testPeriods())
        : mode(chosen), seams(periods, path), service(serviceTransport(chosen), 0, path), client(clientMode(chosen))
    {
        client.setLogHandler(log.handler());
    }

    int connect() { return client.connect("127.0.0.1", service.port()); }
    void connectAndLogin()
    {
        ASSERT_EQ(connect(), 0);
        ASSERT_EQ(client.login("user", "password"), 0);
    }
    const char *file() const { return logFile(mode); }
};

} // namespace wire
