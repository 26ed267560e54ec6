#pragma once

// Holds the fake's answer to a request of one method until the test releases it, so that what the
// test does meanwhile happens while the caller waits for that answer, however the threads are
// scheduled. The request is held on the fake's I/O thread (its request observer): the rest of that
// service waits with it, so do nothing meanwhile that needs another answer from it.
//
//     support::ReplyGate gate(f.rpc(), "rob1.RobotAlgorithm.forwardKinematics");
//     std::thread caller([&] { result = call(); });
//     ASSERT_TRUE(gate.waitUntilHeld());
//     ...                                 // while the call waits for its answer
//     gate.release();

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "fake_controller/rpc_service.h"

namespace support {

class ReplyGate
{
public:
    /// Holds the first request of `method` that arrives from now on, for at most `bound`.
    ReplyGate(fake::RpcService &rpc, std::string method,
              std::chrono::milliseconds bound = std::chrono::milliseconds(10000))
        : rpc_(rpc), state_(std::make_shared<State>())
    {
        rpc_.onRequest([state = state_, method = std::move(method), bound](const fake::RpcRequest &request) {
            if (request.method != method)
                return;
            std::unique_lock<std::mutex> lock(state->mutex);
            if (state->held)
                return; // the first one only
            state->held = true;
            state->changed.notify_all();
            state->changed.wait_for(lock, bound, [&] { return state->released; });
        });
    }
    ~ReplyGate()
    {
        release();
        rpc_.onRequest(nullptr);
    }
    ReplyGate(const ReplyGate &) = delete;
    ReplyGate &operator=(const ReplyGate &) = delete;

    /// Waits until the request is held (true) or `timeout` passes (false).
    bool waitUntilHeld(std::chrono::milliseconds timeout = std::chrono::milliseconds(10000))
    {
        std::unique_lock<std::mutex> lock(state_->mutex);
        return state_->changed.wait_for(lock, timeout, [&] { return state_->held; });
    }

    /// Lets the held request be answered (and any that arrives later pass).
    void release()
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
    fake::RpcService &rpc_;
    std::shared_ptr<State> state_;
};

} // namespace support
