#pragma once

// Holds a thread (a polling thread in a callback, the fake's I/O thread in an observer) until the
// test lets it go, so that what the test does meanwhile happens while that thread waits, however
// the threads are scheduled. Every wait is bounded.
//
//     support::Hold hold;
//     client.subscribe(0, [h = hold.holder()](InputParser &) { h(); });
//     ASSERT_TRUE(hold.waitUntilHeld());
//     ...                                 // while the subscriber is held
//     hold.release();

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace support {

class Hold
{
public:
    /// A held thread waits at most `bound`.
    explicit Hold(std::chrono::milliseconds bound = std::chrono::milliseconds(10000)) : bound_(bound) {}
    /// Lets the held thread go. The callables of holder() keep what they wait on.
    ~Hold() { release(); }
    Hold(const Hold &) = delete;
    Hold &operator=(const Hold &) = delete;

    /// The callable that holds its caller: it tells the test that it is held, then waits until
    /// release (once released, it passes at once). With `firstOnly`, it holds its first caller
    /// only and lets every later one pass.
    std::function<void()> holder(bool firstOnly = false) const
    {
        return [state = state_, bound = bound_, firstOnly] {
            std::unique_lock<std::mutex> lock(state->mutex);
            if (firstOnly && state->held)
                return;
            state->held = true;
            state->changed.notify_all();
            state->changed.wait_for(lock, bound, [&] { return state->released; });
        };
    }

    /// Waits until a thread is held (true) or `timeout` passes (false).
    bool waitUntilHeld(std::chrono::milliseconds timeout = std::chrono::milliseconds(10000)) const
    {
        std::unique_lock<std::mutex> lock(state_->mutex);
        return state_->changed.wait_for(lock, timeout, [&] { return state_->held; });
    }

    /// Lets the held thread go, and any that comes later pass.
    void release() const
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->released = true;
        state_->changed.notify_all();
    }

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool held = false;
        bool released = false;
    };
    const std::chrono::milliseconds bound_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace support
