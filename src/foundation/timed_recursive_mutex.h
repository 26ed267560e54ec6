#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kest {

/// A recursive mutex whose lock can wait with a time limit; usable with std::unique_lock.
///
/// A thread may also wait urgently (try_lock_urgently_for): while it waits, no other thread takes
/// the mutex (its owner may still lock it again), so it gets the mutex as soon as the owner
/// releases it, before any thread that waits without urgency. Its deadline may move on while it
/// waits (try_lock_urgently_until).
///
/// std::recursive_timed_mutex locks through pthread_mutex_clocklock, which ThreadSanitizer does
/// not see; it would then report every unlock as foreign and miss the lock's ordering. This one
/// is built from a plain mutex and a condition variable, which every tool understands.
class TimedRecursiveMutex
{
public:
    void lock()
    {
        std::unique_lock<std::mutex> guard(mutex_);
        const auto self = std::this_thread::get_id();
        released_.wait(guard, [&] { return mayTake(self); });
        take(self);
    }

    bool try_lock()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        const auto self = std::this_thread::get_id();
        if (!mayTake(self))
            return false;
        take(self);
        return true;
    }

    template <class Rep, class Period>
    bool try_lock_for(const std::chrono::duration<Rep, Period> &wait)
    {
        std::unique_lock<std::mutex> guard(mutex_);
        const auto self = std::this_thread::get_id();
        if (!released_.wait_for(guard, wait, [&] { return mayTake(self); }))
            return false;
        take(self);
        return true;
    }

    /// As try_lock_for, ahead of every thread that waits without urgency.
    template <class Rep, class Period>
    bool try_lock_urgently_for(const std::chrono::duration<Rep, Period> &wait)
    {
        const auto until = std::chrono::steady_clock::now() + wait;
        return try_lock_urgently_until([until] { return until; });
    }

    /// Waits urgently (as try_lock_urgently_for) until `deadline()`, a steady-clock time that is
    /// read again whenever the wait reaches it: one that has moved on meanwhile (the owner's work
    /// went on) keeps the thread waiting, ahead of the others all along.
    template <class Deadline>
    bool try_lock_urgently_until(Deadline &&deadline)
    {
        std::unique_lock<std::mutex> guard(mutex_);
        const auto self = std::this_thread::get_id();
        ++urgentWaiters_;
        bool free = false;
        for (auto until = deadline();;) {
            free = released_.wait_until(guard, until, [&] { return isFreeFor(self); });
            const auto later = deadline();
            if (free || later <= until)
                break;
            until = later;
        }
        --urgentWaiters_;
        if (free)
            take(self);
        else
            released_.notify_all(); // the threads that gave way to this one may go on
        return free;
    }

    void unlock()
    {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            if (--depth_ > 0)
                return;
            owner_ = std::thread::id();
        }
        // Urgent and plain waiters wait for different things: each must see the release.
        released_.notify_all();
    }

private:
    bool isFreeFor(std::thread::id self) const { return depth_ == 0 || owner_ == self; }
    /// A thread that waits without urgency gives way to an urgent waiter, unless it owns the mutex.
    bool mayTake(std::thread::id self) const
    {
        return owner_ == self || (depth_ == 0 && urgentWaiters_ == 0);
    }
    void take(std::thread::id self)
    {
        owner_ = self;
        ++depth_;
    }

    std::mutex mutex_;
    std::condition_variable released_;
    std::thread::id owner_;
    int depth_ = 0;
    int urgentWaiters_ = 0;
};

} // namespace kest
