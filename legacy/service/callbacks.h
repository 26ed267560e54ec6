#pragma once

// The real-time callbacks of the legacy service: the two topic handlers that the login subscribes
// (state at 50 Hz, controller messages at 200 Hz) and the conversions they make, which the
// handlers call under callback_mutex on the real-time polling thread; the stores of the
// application's functions and the forwarding of log records.
//
// A callback may call anything of its own service or another: the stores and the end of the
// callbacks take pairs_mutex only, which no handler holds while it calls a function. Each record's
// handler copies the pairs when it starts, so a function stored meanwhile is called from the next
// record on.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "legacy/service/service_impl.h"
#include "ovra_sdk/records.h"

namespace kest {
namespace legacy {

/// Stores `pair` in the callback pair `slot`; a pair without a function keeps the one stored
/// before, and nothing is stored once the callbacks are stopped. Returns 0.
template <class Function>
int storeCallback(ServiceInterface::Impl &d, CallbackPair<Function> ServiceInterface::Impl::*slot,
                  CallbackPair<Function> pair)
{
    if (!pair.function)
        return 0;
    std::lock_guard<std::mutex> lock(d.pairs_mutex);
    if (!d.callbacks_stopped)
        std::swap(d.*slot, pair); // what the pair kept ends outside the lock
    return 0;
}

/// What a log record of the JSON-RPC client is handed to: its legacy level and its text, which
/// lives for the call only.
using LogForwarder = std::function<void(ovra_robot_namespace::LOG_LEVEL level, const char *message)>;

/// Makes `forward` the JSON-RPC client's log handler, unless the callbacks are stopped. Returns 0,
/// or the legacy code of a failure.
int setLogForwarder(ServiceInterface::Impl &d, LogForwarder forward);

/// Stops the callbacks for good: the pairs are cleared, no handler calls a function of the
/// application from now on (one running on another thread may finish), no later store takes
/// effect and the log records go nowhere. Never waits for a handler.
void stopCallbacks(ServiceInterface::Impl &d) noexcept;

/// Whether the calling thread runs a topic handler of a legacy service (it holds that service's
/// callback_mutex), as it does in the application's real-time functions.
bool onTopicHandler();

/// In a forked child, with fork_locks::legacyHandlerThreads held: forgets the threads of the parent
/// that ran a topic handler at the fork. They do not exist in the child, whose new threads may get
/// their ids.
void forgetOtherHandlerThreads() noexcept;

/// The subscriber of the state topic: six JointStatus, the way point and the step number.
ovra_sdk::RtdeClient::Subscriber stateHandler(ServiceInterface::Impl &d);
/// The subscriber of the message topic: one robot event per controller message.
ovra_sdk::RtdeClient::Subscriber messageHandler(ServiceInterface::Impl &d);

/// The nine lists of one state record, in topic order.
struct StateRecord
{
    std::vector<double> actual_q, actual_current, target_q, target_qd, joint_temperatures, actual_TCP_pose,
        actual_qd, actual_joint_voltage, target_current;
};

/// Fills the joint statuses and the way point of a state record. A record with a list of fewer
/// than six values, a value that a float field cannot hold (beyond the float range, NaN or an
/// infinity) or one that an integer field cannot take as the joint status query takes it (NaN, an
/// infinity, a whole number beyond 64 bits once scaled) gives false and writes nothing.
bool convertState(const StateRecord &record, ovra_robot_namespace::JointStatus (&joints)[6],
                  ovra_robot_namespace::wayPoint_S &wayPoint);

/// The legacy event type of a controller message code.
std::int32_t eventTypeOf(int code);

/// The message template of `code` with its "{}" placeholders replaced by `args`, in order; args
/// beyond the last placeholder are dropped, placeholders beyond the last arg stay.
std::string eventContent(int code, const std::vector<std::string> &args);

/// Reads a list of controller messages, skipping each element that is no well-formed message (a
/// member missing or of the wrong type); a value that is no list gives none.
std::vector<common_interface::RobotMsg> popMessages(ovra_sdk::InputParser &parser);

/// The legacy level of a log level of the SDK (0 Critical ... 5 BackTrace).
ovra_robot_namespace::LOG_LEVEL legacyLogLevel(int level);

} // namespace legacy
} // namespace kest
