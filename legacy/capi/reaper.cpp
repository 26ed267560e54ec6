#include "legacy/capi/reaper.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

#include "legacy/capi/context_table.h"
#include "legacy/service/callbacks.h"

namespace kest {
namespace legacy {
namespace capi {

namespace {

class Reaper
{
public:
    Reaper *older = nullptr; // a reaper forgotten at a fork before this one's

    void take(std::unique_ptr<Context> context) noexcept
    {
        try {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_ || !started()) {
                abandoned_.push_back(std::move(context));
                return;
            }
            queue_.push_back(std::move(context));
            ++queued_;
        } catch (...) {
            (void)context.release(); // left alive: see reap()
            return;
        }
        changed_.notify_all();
    }

    void waitIdle()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        const std::uint64_t target = queued_;
        changed_.wait(lock, [&] { return done_ >= target || stopping_; });
    }

    /// Ends the thread at process exit or library unload: a destruction under way is waited for
    /// (except by an exit called in a callback), the contexts still queued are left alive, as the
    /// table's are.
    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_)
                return;
            stopping_ = true;
        }
        changed_.notify_all();
        if (!thread_.joinable())
            return;
        // exit() called in a callback: the destruction under way may be joining this very thread.
        if (onTopicHandler())
            thread_.detach();
        else
            thread_.join();
    }

private:
    // Under mutex_. The thread starts with the first context queued.
    bool started()
    {
        if (thread_.joinable())
            return true;
        thread_ = std::thread([this] { run(); });
        stopOnExit();
        return true;
    }

    void run()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (stopping_) {
                for (auto &context : queue_)
                    abandoned_.push_back(std::move(context));
                queue_.clear();
                return;
            }
            std::unique_ptr<Context> context = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            context.reset(); // joins the context's polling thread, logs out, disconnects
            lock.lock();
            ++done_;
            changed_.notify_all();
        }
    }

    // A static made after the thread starts is destroyed before the statics the destruction of a
    // context uses, which were made earlier.
    void stopOnExit();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::unique_ptr<Context>> queue_;
    std::deque<std::unique_ptr<Context>> abandoned_; // kept reachable, never destroyed
    std::uint64_t queued_ = 0;
    std::uint64_t done_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

// This process's reaper, made on first use and never destroyed (see stopOnExit()). A forked child
// forgets its parent's, whose thread does not exist there, and makes its own.
std::atomic<Reaper *> current{nullptr};
// The reapers forgotten at forks, the last first: never used again, kept reachable with what
// they hold. Written only in a forked child, which has one thread then.
Reaper *forgotten = nullptr;

Reaper &reaper()
{
    Reaper *existing = current.load(std::memory_order_acquire);
    if (existing)
        return *existing;
    std::unique_ptr<Reaper> made(new Reaper);
    if (current.compare_exchange_strong(existing, made.get(), std::memory_order_acq_rel))
        return *made.release();
    return *existing; // another thread made it first
}

struct StopAtExit
{
    ~StopAtExit()
    {
        if (Reaper *r = current.load(std::memory_order_acquire))
            r->stop();
    }
};

void Reaper::stopOnExit() { static StopAtExit stop; }

} // namespace

void reap(std::unique_ptr<Context> context) noexcept
{
    try {
        reaper().take(std::move(context));
    } catch (...) {
        (void)context.release();
    }
}

void waitForReaper() { reaper().waitIdle(); }

void forgetReaperAfterFork() noexcept
{
    if (Reaper *r = current.exchange(nullptr, std::memory_order_acq_rel)) {
        r->older = forgotten;
        forgotten = r;
    }
}

} // namespace capi
} // namespace legacy
} // namespace kest
