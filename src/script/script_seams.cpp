/*
 * Holds process-wide settings of the script channel, which each reader fetches at the moment it
 * needs them. The path is a string and is guarded by a mutex; the numeric settings are kept as raw
 * counts in atomics and turned back into durations or sizes on each read. resetScriptSeams writes
 * the compiled-in constants back through the same setters.
 */
#include "script/script_seams.h"

#include <atomic>
#include <cstdint>
#include <mutex>

#include "foundation/fork_locks.h"

namespace kest {
namespace ovra_sdk {
namespace detail {

namespace {
constexpr const char *kSocketPath = "/run/kest/script.socket";
constexpr std::chrono::microseconds kLoginWait{1000000};
constexpr std::chrono::milliseconds kSendWait{10000};
constexpr std::size_t kPendingCap = std::size_t(16) << 20;

std::mutex &pathMutex = kest::fork_locks::scriptSocketPath;
// Only touched while `pathMutex` is held. scriptSocketPath returns a copy under that lock, so
// callers never read the string while a setter changes it.
std::string &socketPath()
{
    // Never destroyed: a connect on another thread may read it while exit handlers run.
    static std::string &path = *new std::string(kSocketPath);
    return path;
}
std::atomic<std::int64_t> loginWaitUs{kLoginWait.count()};
std::atomic<std::int64_t> sendWaitMs{kSendWait.count()};
std::atomic<std::size_t> pendingCap{kPendingCap};
} // namespace

std::string scriptSocketPath()
{
    std::lock_guard<std::mutex> lock(pathMutex);
    return socketPath();
}

void setScriptSocketPath(const std::string &path)
{
    std::lock_guard<std::mutex> lock(pathMutex);
    socketPath() = path;
}

std::chrono::microseconds scriptLoginWait() { return std::chrono::microseconds(loginWaitUs.load()); }
void setScriptLoginWait(std::chrono::microseconds wait) { loginWaitUs = wait.count(); }

std::chrono::milliseconds scriptSendWait() { return std::chrono::milliseconds(sendWaitMs.load()); }
void setScriptSendWait(std::chrono::milliseconds wait) { sendWaitMs = wait.count(); }

std::size_t scriptPendingCap() { return pendingCap.load(); }
void setScriptPendingCap(std::size_t bytes) { pendingCap = bytes; }

// Goes through the setters, so the path is restored under its lock, the same way any other change
// is.
void resetScriptSeams()
{
    setScriptSocketPath(kSocketPath);
    setScriptLoginWait(kLoginWait);
    setScriptSendWait(kSendWait);
    setScriptPendingCap(kPendingCap);
}

} // namespace detail
} // namespace ovra_sdk
} // namespace kest
