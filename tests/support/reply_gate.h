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
#include <string>

#include "fake_controller/rpc_service.h"
#include "support/hold.h"

namespace support {

class ReplyGate
{
public:
    /// Holds the first request of `method` that arrives from now on, for at most `bound`.
    ReplyGate(fake::RpcService &rpc, std::string method,
              std::chrono::milliseconds bound = std::chrono::milliseconds(10000))
        : rpc_(rpc), hold_(bound)
    {
        rpc_.onRequest(
            [hold = hold_.holder(true), method = std::move(method)](const fake::RpcRequest &request) {
                if (request.method == method)
                    hold();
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
        return hold_.waitUntilHeld(timeout);
    }

    /// Lets the held request be answered (and any that arrives later pass).
    void release() { hold_.release(); }

private:
    fake::RpcService &rpc_;
    Hold hold_;
};

} // namespace support
