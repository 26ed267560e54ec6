#include "legacy/service/time_seam.h"

#include <memory>
#include <mutex>
#include <thread>

#include "foundation/fork_locks.h"

namespace kest {
namespace legacy {

namespace {
std::mutex &seamMutex = kest::fork_locks::legacyTime;
// Never destroyed: a legacy wait on another thread sleeps through it while exit handlers run.
TimeSeam &installed()
{
    static TimeSeam *const seam = new TimeSeam;
    return *seam;
}

// A copy, so that a test may replace the seam while another thread sleeps in it.
TimeSeam current()
{
    std::lock_guard<std::mutex> lock(seamMutex);
    return installed();
}
} // namespace

Clock::time_point now()
{
    const TimeSeam seam = current();
    return seam.now ? seam.now() : Clock::now();
}

void sleepFor(std::chrono::milliseconds duration)
{
    const TimeSeam seam = current();
    if (seam.sleep)
        seam.sleep(duration);
    else
        std::this_thread::sleep_for(duration);
}

TimeSeam setTimeSeam(TimeSeam seam)
{
    std::lock_guard<std::mutex> lock(seamMutex);
    TimeSeam previous = std::move(installed());
    installed() = std::move(seam);
    return previous;
}

} // namespace legacy
} // namespace kest
