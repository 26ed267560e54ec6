#pragma once

// The real-time callbacks of the legacy service: the two topic handlers that the login subscribes
// (state at 50 Hz, controller messages at 200 Hz) and the conversions they make, which the
// handlers call under callback_mutex on the real-time polling thread.

#include <cstdint>
#include <string>
#include <vector>

#include "legacy/service/service_impl.h"
#include "ovra_sdk/records.h"

namespace kest {
namespace legacy {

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
/// than six values gives false and writes nothing.
bool convertState(const StateRecord &record, ovra_robot_namespace::JointStatus (&joints)[6],
                  ovra_robot_namespace::wayPoint_S &wayPoint);

/// `value` truncated toward zero; NaN and values outside the int32 range give 0.
std::int32_t truncatedInt32(double value);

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
