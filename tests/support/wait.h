#pragma once

// Waiting for what another thread, a polling thread or the fake controller does.

#include <chrono>
#include <functional>
#include <thread>

namespace support {

/// Polls `condition` every few milliseconds until it holds (true) or `timeout` passes (false).
/// The default is generous: machines running the sanitizers are slow, and a test that passes
/// waits only as long as its condition takes.
inline bool waitUntil(const std::function<bool()> &condition,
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

} // namespace support
