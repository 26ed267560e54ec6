#pragma once

// Host code in a wait of the SDK: the Python module's wait check runs signal handlers inside the
// SDK's waits, and such a handler may use the client whose call waits. A test plays the handler's
// part with this wait check, which runs its code once, at the first check on the test's thread
// after arm() (or after the `skip` checks before it), and never cuts a wait short.
//
//     const support::HostCode host;
//     support::HostCode::arm([&] { client.disconnect(); });
//     ... // the call whose wait runs it

#include <atomic>
#include <functional>
#include <thread>
#include <utility>

#include "foundation/deadline_io.h"

namespace support {

class HostCode
{
public:
    HostCode() = default;
    HostCode(const HostCode &) = delete;
    HostCode &operator=(const HostCode &) = delete;
    ~HostCode()
    {
        kest::io::setWaitCheck(nullptr);
        on() = std::thread::id();
    }

    /// Runs `code` at the next check on the calling thread, once `skip` checks have passed it by
    /// (a long script's preparation asks the check too, before its write waits).
    static void arm(std::function<void()> code, int skip = 0)
    {
        act() = std::move(code);
        skipped() = skip;
        on() = std::this_thread::get_id();
        kest::io::setWaitCheck(&check);
    }

private:
    static std::function<void()> &act()
    {
        static std::function<void()> code;
        return code;
    }
    static std::atomic<std::thread::id> &on()
    {
        static std::atomic<std::thread::id> thread;
        return thread;
    }
    static int &skipped()
    {
        static int count = 0; // the armed thread's alone
        return count;
    }
    static bool check()
    {
        if (on().load() != std::this_thread::get_id())
            return false;
        if (skipped() > 0) {
            --skipped();
            return false;
        }
        on() = std::thread::id();
        act()();
        return false;
    }
};

} // namespace support
