/*
 * Keeps the test seams, the periods and the local socket path, as process-wide values behind one
 * mutex taken from the fork locks. Each getter returns a copy under that mutex, and each setter
 * replaces the value under it.
 */
#include "rtde/rtde_seams.h"

#include <mutex>

#include "foundation/fork_locks.h"

namespace kest {
namespace ovra_sdk {
namespace rtde {

namespace {
std::mutex &seamMutex = kest::fork_locks::rtdeSeams;
Periods currentPeriods;
std::string &currentPath()
{
    // Never destroyed: a connect on another thread may read it while exit handlers run.
    static std::string &path = *new std::string(kLocalSocketPath);
    return path;
}
} // namespace

Periods periods()
{
    std::lock_guard<std::mutex> lock(seamMutex);
    return currentPeriods;
}

void setPeriods(const Periods &value)
{
    std::lock_guard<std::mutex> lock(seamMutex);
    currentPeriods = value;
}

std::string localSocketPath()
{
    std::lock_guard<std::mutex> lock(seamMutex);
    return currentPath();
}

void setLocalSocketPath(const std::string &path)
{
    std::lock_guard<std::mutex> lock(seamMutex);
    currentPath() = path;
}

// Reads the previous values before setting the new ones. The destructor writes them back, so
// nested scopes restore in reverse order.
ScopedSeams::ScopedSeams(const Periods &value, const std::string &path)
    : periods_(periods()), path_(localSocketPath())
{
    setPeriods(value);
    setLocalSocketPath(path);
}

ScopedSeams::~ScopedSeams()
{
    setPeriods(periods_);
    setLocalSocketPath(path_);
}

} // namespace rtde
} // namespace ovra_sdk
} // namespace kest
