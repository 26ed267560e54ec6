#pragma once

// The one clock and sleep of the legacy layer: every sleep, poll and deadline of a legacy
// operation goes through now() and sleepFor(), so that tests can run the hand-shake, the start-up
// and the arrival waits in virtual time. Applications never change it.

#include <chrono>
#include <functional>

namespace kest {
namespace legacy {

using Clock = std::chrono::steady_clock;

struct TimeSeam
{
    std::function<Clock::time_point()> now;               ///< empty: the steady clock
    std::function<void(std::chrono::milliseconds)> sleep; ///< empty: this_thread::sleep_for
};

/// The time of the installed seam.
Clock::time_point now();
/// Sleeps through the installed seam.
void sleepFor(std::chrono::milliseconds duration);

/// Installs `seam` and returns the seam it replaces.
TimeSeam setTimeSeam(TimeSeam seam);

} // namespace legacy
} // namespace kest
