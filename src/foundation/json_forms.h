#pragma once

// JSON forms of the API's enumerations and records. They stand in the records' namespace so that
// nlohmann-json finds them by argument-dependent lookup: `json j = record;`, `j.get<RobotMsg>()`,
// `j.get<std::vector<JointStateType>>()` work directly.
//
// Enumerations travel as texts from a fixed table per enumeration. Both lookups take the first
// matching entry and fall back to the table's first entry without an error (so the order of each
// table matters). nlohmann's NLOHMANN_JSON_SERIALIZE_ENUM has these semantics but always defines
// both directions, and most enumerations cross the link one way only; a conversion that must not
// exist is declared deleted below instead, so that a stray use fails to compile rather than
// silently falling back to the first entry or to the library's integer form.

#include <nlohmann/json.hpp>

#include "ovra_sdk/enums.h"
#include "ovra_sdk/records.h"
#include "ovra_sdk/safety_parameters.h"

namespace kest {
namespace common_interface {

// Both directions.
void to_json(nlohmann::json &j, const TraceLevel &value);
void from_json(const nlohmann::json &j, TraceLevel &value);
void to_json(nlohmann::json &j, const OperationalModeType &value);
void from_json(const nlohmann::json &j, OperationalModeType &value);
void to_json(nlohmann::json &j, const StandardOutputRunState &value);
void from_json(const nlohmann::json &j, StandardOutputRunState &value);
void to_json(nlohmann::json &j, const StandardInputAction &value);
void from_json(const nlohmann::json &j, StandardInputAction &value);

// Received only.
void from_json(const nlohmann::json &j, RuntimeState &value);
void from_json(const nlohmann::json &j, RobotModeType &value);
void from_json(const nlohmann::json &j, SafetyModeType &value);
void from_json(const nlohmann::json &j, RobotControlModeType &value);
void from_json(const nlohmann::json &j, JointServoModeType &value);
void from_json(const nlohmann::json &j, JointStateType &value);
void to_json(nlohmann::json &j, const RuntimeState &value) = delete;
void to_json(nlohmann::json &j, const RobotModeType &value) = delete;
void to_json(nlohmann::json &j, const SafetyModeType &value) = delete;
void to_json(nlohmann::json &j, const RobotControlModeType &value) = delete;
void to_json(nlohmann::json &j, const JointServoModeType &value) = delete;
void to_json(nlohmann::json &j, const JointStateType &value) = delete;
/// Whether `j` names a runtime state exactly (from_json reads anything else as Running): the state
/// goes to `value`; otherwise `value` is left as it is.
bool runtimeStateNamed(const nlohmann::json &j, RuntimeState &value);

// Sent only.
void to_json(nlohmann::json &j, const TaskFrameType &value);
void to_json(nlohmann::json &j, const EnvelopingShape &value);
void to_json(nlohmann::json &j, const MoveAxisType &value);
void from_json(const nlohmann::json &j, TaskFrameType &value) = delete;
void from_json(const nlohmann::json &j, EnvelopingShape &value) = delete;
void from_json(const nlohmann::json &j, MoveAxisType &value) = delete;

// Never cross the link.
void to_json(nlohmann::json &j, const SafetyInputAction &value) = delete;
void from_json(const nlohmann::json &j, SafetyInputAction &value) = delete;
void to_json(nlohmann::json &j, const SafetyOutputRunState &value) = delete;
void from_json(const nlohmann::json &j, SafetyOutputRunState &value) = delete;
void to_json(nlohmann::json &j, const ForceControlState &value) = delete;
void from_json(const nlohmann::json &j, ForceControlState &value) = delete;
void to_json(nlohmann::json &j, const RefFrameType &value) = delete;
void from_json(const nlohmann::json &j, RefFrameType &value) = delete;

/// Reads "level", "timestamp", "code", "source" and "args", in this order, each through `at`: the
/// first missing key throws out_of_range 403, a wrong kind type_error 302, a non-object
/// type_error 304, a floating-point timestamp or code out of range out_of_range 406
/// (see jsonToInteger). Fields read before a failure stay changed. Other keys are ignored.
void from_json(const nlohmann::json &j, RobotMsg &msg);

/// Objects keyed by field name; no conversion back.
void to_json(nlohmann::json &j, const CircleParameters &params);
void to_json(nlohmann::json &j, const Enveloping &body);
void to_json(nlohmann::json &j, const TrajConfig &config);
void to_json(nlohmann::json &j, const RobotSafetyParameterRange &range);

} // namespace common_interface
} // namespace kest
