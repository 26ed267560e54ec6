#pragma once

// A fake real-time service and a client on one of the three transports, with the seams set so
// that waits are short where a test is about them and generous everywhere else (machines running
// the sanitizers are slow).

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fake_controller/rtde_service.h"
#include "ovra_sdk/rtde_client.h"
#include "rpc_fixture.h"
#include "rtde/rtde_seams.h"

namespace wire {

enum class Mode { Tcp, Local, Udp };

inline const char *modeName(Mode mode)
{
    return mode == Mode::Tcp ? "Tcp" : mode == Mode::Local ? "Local" : "Udp";
}

inline const char *logFile(Mode mode)
{
    return mode == Mode::Tcp ? "connector_rtde_tcp" : mode == Mode::Local ? "connector_rtde_uds" : "connector_rtde_udp";
}

inline int clientMode(Mode mode) { return mode == Mode::Tcp ? 0 : mode == Mode::Local ? 1 : 7; }

inline fake::RtdeService::Transport serviceTransport(Mode mode)
{
    return mode == Mode::Tcp     ? fake::RtdeService::Transport::Tcp
           : mode == Mode::Local ? fake::RtdeService::Transport::Local
                                 : fake::RtdeService::Transport::Udp;
}

inline std::string freshSocketPath()
{
    static std::atomic<int> counter{0};
    return "/tmp/ovra_rtde_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + ".sock";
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

/// Polls `condition` every few milliseconds until it holds or `timeout` passes.
inline bool eventually(const std::function<bool()> &condition,
                       std::chrono::milliseconds timeout = std::chrono::milliseconds(10000))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

/// Records whose message starts with `prefix`.
inline std::vector<LogRecorder::Record> logged(const LogRecorder &log, const std::string &prefix)
{
    std::lock_guard<std::mutex> lock(log.mutex);
    std::vector<LogRecorder::Record> found;
    for (const auto &record : log.records)
        if (record.message.compare(0, prefix.size(), prefix) == 0)
            found.push_back(record);
    return found;
}

/// One record with exactly this message: its level and file are checked too.
inline void expectLogged(const LogRecorder &log, int level, Mode mode, const std::string &message)
{
    const auto found = logged(log, message);
    bool exact = false;
    for (const auto &record : found)
        exact = exact || (record.message == message && record.level == level && record.file == logFile(mode));
    EXPECT_TRUE(exact) << "no record [" << level << "] " << logFile(mode) << ": " << message;
}

// Sequence numbers seen by a subscriber, safe to read while it runs.
struct Seen
{
    std::mutex mutex;
    std::vector<std::int64_t> values;
    void add(std::int64_t v)
    {
        std::lock_guard<std::mutex> lock(mutex);
        values.push_back(v);
    }
    std::size_t size()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return values.size();
    }
    std::vector<std::int64_t> copy()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return values;
    }
};

inline bool strictlyIncreasing(const std::vector<std::int64_t> &values)
{
    for (std::size_t i = 1; i < values.size(); ++i)
        if (values[i] <= values[i - 1])
            return false;
    return true;
}

struct RtdeSetup
{
    const Mode mode;
    const std::string path = freshSocketPath();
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

/// Lower-case hexadecimal of `bytes`, one blank apart.
inline std::string hexOf(const std::string &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : bytes) {
        if (!text.empty())
            text += ' ';
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

} // namespace wire
