#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kest {

/// A recursive mutex whose lock can wait with a time limit; usable with std::unique_lock.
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
        released_.wait(guard, [&] { return depth_ == 0 || owner_ == self; });
        owner_ = self;
        ++depth_;
    }

    bool try_lock()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return take(std::this_thread::get_id());
    }

    template <class Rep, class Period>
    bool try_lock_for(const std::chrono::duration<Rep, Period> &wait)
    {
        std::unique_lock<std::mutex> guard(mutex_);
        const auto self = std::this_thread::get_id();
        if (!released_.wait_for(guard, wait, [&] { return depth_ == 0 || owner_ == self; }))
            return false;
        return take(self);
    }

    void unlock()
    {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            if (--depth_ > 0)
                return;
            owner_ = std::thread::id();
        }
        released_.notify_one();
    }

private:
    bool take(std::thread::id self)
    {
        if (depth_ != 0 && owner_ != self)
            return false;
        owner_ = self;
        ++depth_;
        return true;
    }

    std::mutex mutex_;
    std::condition_variable released_;
    std::thread::id owner_;
    int depth_ = 0;
};

} // namespace kest
