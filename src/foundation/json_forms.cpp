/*
 * Converts the API's enumerations to text and back through one constant table per enumeration, and
 * builds JSON objects for the motion, trajectory and safety records. Three templates walk a table:
 * enumToJson and enumFromJson fall back to the table's first entry, while enumNamed reports
 * whether a text matched at all. Each public overload only binds a type to its table, so
 * supporting a new enumerator means adding a row. Records are written key by key into a fresh
 * object; RobotMsg is the only record read here, with its integers taken through jsonToInteger.
 */
#include "foundation/json_forms.h"

#include <cstddef>
#include <string>

#include "foundation/json_number.h"

namespace kest {
namespace common_interface {

namespace {

// One row of a table. Within a table the row order matters: the first row is the fallback in both
// directions, and on a duplicate value or text the earlier row wins.
template <class E>
struct EnumText
{
    E value;
    const char *text;
};

// The first entry with the value wins; none gives the first entry's text.
template <class E, std::size_t N>
void enumToJson(nlohmann::json &j, E value, const EnumText<E> (&table)[N])
{
    // Starts from the fallback, so a value with no row, such as a cast integer, is still sent as a
    // valid text (the first row's) rather than failing.
    const char *text = table[0].text;
    for (const auto &entry : table) {
        if (entry.value == value) {
            text = entry.text;
            break;
        }
    }
    // Assigning a C string replaces whatever `j` held with a JSON string.
    j = text;
}

// Only a string with exactly an entry's characters names an entry: its value, and true. Anything
// else, numbers and null included, leaves `value` as it is: false.
template <class E, std::size_t N>
bool enumNamed(const nlohmann::json &j, E &value, const EnumText<E> (&table)[N])
{
    if (!j.is_string())
        return false;
    // is_string was checked above, so get_ref cannot throw here; it reads the stored string
    // without copying it.
    const auto &text = j.get_ref<const std::string &>();
    for (const auto &entry : table) {
        // Case-sensitive, whole-string match: "running" or "Running " name no row.
        if (text == entry.text) {
            value = entry.value;
            return true;
        }
    }
    return false;
}

// What names no entry gives the first entry's value.
template <class E, std::size_t N>
void enumFromJson(const nlohmann::json &j, E &value, const EnumText<E> (&table)[N])
{
    // For example, TraceLevel read from 3, null or "info" gives FATAL, because enumNamed fails and
    // FATAL is the first row.
    if (!enumNamed(j, value, table))
        value = table[0].value;
}

using TL = TraceLevel;
// FATAL leads the table, so any unreadable level reads as FATAL.
constexpr EnumText<TL> kTraceLevel[] = {
    {TL::FATAL, "FATAL"}, {TL::ERROR, "ERROR"}, {TL::WARNING, "WARNING"},
    {TL::INFO, "INFO"},   {TL::DEBUG, "DEBUG"},
};

// No entry for Stepping: it is never sent, and reading never yields it.
using RS = RuntimeState;
// Running leads the table, so from_json turns any unknown text into Running; runtimeStateNamed
// exists for callers that must tell the two cases apart.
constexpr EnumText<RS> kRuntimeState[] = {
    {RS::Running, "Running"},   {RS::Retracting, "Retracting"}, {RS::Pausing, "Pausing"},
    {RS::Paused, "Paused"},     {RS::Stopping, "Stopping"},     {RS::Stopped, "Stopped"},
    {RS::Aborting, "Aborting"},
};

using RM = RobotModeType;
// NoController is the fallback for any unrecognised mode text.
constexpr EnumText<RM> kRobotModeType[] = {
    {RM::NoController, "NoController"},
    {RM::Disconnected, "Disconnected"},
    {RM::ConfirmSafety, "ConfirmSafety"},
    {RM::Booting, "Booting"},
    {RM::PowerOff, "PowerOff"},
    {RM::PowerOn, "PowerOn"},
    {RM::Idle, "Idle"},
    {RM::BrakeReleasing, "BrakeReleasing"},
    {RM::BackDrive, "BackDrive"},
    {RM::Running, "Running"},
    {RM::Maintaince, "Maintaince"},
    {RM::Error, "Error"},
};

using SM = SafetyModeType;
// Undefined is the fallback for any unrecognised safety mode text.
constexpr EnumText<SM> kSafetyModeType[] = {
    {SM::Undefined, "Undefined"},
    {SM::Normal, "Normal"},
    {SM::ReducedMode, "ReducedMode"},
    {SM::Recovery, "Recovery"},
    {SM::Violation, "Violation"},
    {SM::ProtectiveStop, "ProtectiveStop"},
    {SM::SafeguardStop, "SafeguardStop"},
    {SM::SystemEmergencyStop, "SystemEmergencyStop"},
    {SM::RobotEmergencyStop, "RobotEmergencyStop"},
    {SM::Fault, "Fault"},
};

using OM = OperationalModeType;
// Used in both directions: Disabled is what an unknown text reads as and what a value with no row
// is sent as.
constexpr EnumText<OM> kOperationalModeType[] = {
    {OM::Disabled, "Disabled"},
    {OM::Automatic, "Automatic"},
    {OM::Manual, "Manual"},
};

using CM = RobotControlModeType;
// Unknown is the fallback for unrecognised control mode texts.
constexpr EnumText<CM> kRobotControlModeType[] = {
    {CM::Unknown, "Unknown"}, {CM::Position, "Position"},   {CM::Speed, "Speed"},
    {CM::Servo, "Servo"},     {CM::Freedrive, "Freedrive"}, {CM::Force, "Force"},
    {CM::Torque, "Torque"},   {CM::Collision, "Collision"},
};

using JM = JointServoModeType;
// As with control modes, Unknown is the fallback.
constexpr EnumText<JM> kJointServoModeType[] = {
    {JM::Unknown, "Unknown"},   {JM::Open, "Open"},         {JM::Current, "Current"},
    {JM::Velocity, "Velocity"}, {JM::Position, "Position"}, {JM::Torque, "Torque"},
};

using JS = JointStateType;
// Poweroff is the fallback, so an unrecognised joint state reads as powered off.
constexpr EnumText<JS> kJointStateType[] = {
    {JS::Poweroff, "Poweroff"}, {JS::Idle, "Idle"},         {JS::Fault, "Fault"},
    {JS::Running, "Running"},   {JS::Bootload, "Bootload"},
};

// 8 and 9 have two names each; the first pair decides what is sent, all four are accepted.
using SO = StandardOutputRunState;
constexpr EnumText<SO> kStandardOutputRunState[] = {
    {SO::None, "None"},
    {SO::Handguiding, "Handguiding"},
    {SO::PowerOn, "PowerOn"},
    {SO::StopLow, "StopLow"},
    {SO::StopHigh, "StopHigh"},
    {SO::RunningHigh, "RunningHigh"},
    {SO::PausedHigh, "PausedHigh"},
    {SO::AtHome, "AtHome"},
    {SO::InternalEmergencyStop, "InternalEmergencyStop"},
    {SO::ExternalEmergencyStop, "ExternalEmergencyStop"},
    {SO::RobotEmergencyStop, "RobotEmergencyStop"},
    {SO::SystemEmergencyStop, "SystemEmergencyStop"},
};

using SI = StandardInputAction;
// Default is the fallback in both directions.
constexpr EnumText<SI> kStandardInputAction[] = {
    {SI::Default, "Default"},
    {SI::Handguide, "Handguide"},
    {SI::PowerOn, "PowerOn"},
    {SI::StartProgram, "StartProgram"},
    {SI::StopProgram, "StopProgram"},
    {SI::PauseProgram, "PauseProgram"},
    {SI::ResumeProgram, "ResumeProgram"},
    {SI::SlowDown1, "SlowDown1"},
    {SI::SlowDown2, "SlowDown2"},
    {SI::SafeStop, "SafeStop"},
    {SI::RunningGuard, "RunningGuard"},
    {SI::PowerOff, "PowerOff"},
    {SI::MoveToFirstPoint, "MoveToFirstPoint"},
    {SI::PopupDismiss, "PopupDismiss"},
    {SI::GoHome, "GoHome"},
};

using TF = TaskFrameType;
// Sent only, so the first row matters only for a value with no row, which is sent as "NONE".
constexpr EnumText<TF> kTaskFrameType[] = {
    {TF::NONE, "NONE"},
    {TF::FRAME_FORCE, "FRAME_FORCE"},
    {TF::POINT_FORCE, "POINT_FORCE"},
    {TF::MOTION_FORCE, "MOTION_FORCE"},
};

using ES = EnvelopingShape;
// A shape with no row is sent as "Cube".
constexpr EnumText<ES> kEnvelopingShape[] = {
    {ES::Cube, "Cube"},
    {ES::Column, "Column"},
    {ES::Stl, "Stl"},
};

using MA = MoveAxisType;
// An axis set with no row is sent as "Joint_2_6".
constexpr EnumText<MA> kMoveAxisType[] = {
    {MA::Joint_2_6, "Joint_2_6"},
    {MA::Joint_3_6, "Joint_3_6"},
    {MA::Joint_4_6, "Joint_4_6"},
    {MA::Joint_4_5_6, "Joint_4_5_6"},
};

} // namespace

// These overloads stand in the enumerations' namespace, so nlohmann-json finds each one by
// argument-dependent lookup whenever such a value is assigned to or read from a json.
void to_json(nlohmann::json &j, const TraceLevel &value) { enumToJson(j, value, kTraceLevel); }
void from_json(const nlohmann::json &j, TraceLevel &value) { enumFromJson(j, value, kTraceLevel); }
void to_json(nlohmann::json &j, const OperationalModeType &value)
{
    enumToJson(j, value, kOperationalModeType);
}
void from_json(const nlohmann::json &j, OperationalModeType &value)
{
    enumFromJson(j, value, kOperationalModeType);
}
void to_json(nlohmann::json &j, const StandardOutputRunState &value)
{
    enumToJson(j, value, kStandardOutputRunState);
}
void from_json(const nlohmann::json &j, StandardOutputRunState &value)
{
    enumFromJson(j, value, kStandardOutputRunState);
}
void to_json(nlohmann::json &j, const StandardInputAction &value)
{
    enumToJson(j, value, kStandardInputAction);
}
void from_json(const nlohmann::json &j, StandardInputAction &value)
{
    enumFromJson(j, value, kStandardInputAction);
}

void from_json(const nlohmann::json &j, RuntimeState &value) { enumFromJson(j, value, kRuntimeState); }
// Returns enumNamed's result directly, leaving `value` untouched on an unknown text, so a caller
// can keep its previous state instead of taking the Running fallback.
bool runtimeStateNamed(const nlohmann::json &j, RuntimeState &value)
{
    return enumNamed(j, value, kRuntimeState);
}
void from_json(const nlohmann::json &j, RobotModeType &value) { enumFromJson(j, value, kRobotModeType); }
void from_json(const nlohmann::json &j, SafetyModeType &value) { enumFromJson(j, value, kSafetyModeType); }
void from_json(const nlohmann::json &j, RobotControlModeType &value)
{
    enumFromJson(j, value, kRobotControlModeType);
}
void from_json(const nlohmann::json &j, JointServoModeType &value)
{
    enumFromJson(j, value, kJointServoModeType);
}
void from_json(const nlohmann::json &j, JointStateType &value) { enumFromJson(j, value, kJointStateType); }

void to_json(nlohmann::json &j, const TaskFrameType &value) { enumToJson(j, value, kTaskFrameType); }
void to_json(nlohmann::json &j, const EnvelopingShape &value) { enumToJson(j, value, kEnvelopingShape); }
void to_json(nlohmann::json &j, const MoveAxisType &value) { enumToJson(j, value, kMoveAxisType); }

void from_json(const nlohmann::json &j, RobotMsg &msg)
{
    // The order of the lookups decides which failure a malformed message reports.
    j.at("level").get_to(msg.level);
    // Read through jsonToInteger rather than get_to, so that 1500.7 becomes 1500 and a negative or
    // non-finite floating-point value throws 406 instead of being cast without a range check.
    msg.timestamp = jsonToInteger<std::uint64_t>(j.at("timestamp"));
    msg.code = jsonToInteger<int>(j.at("code"));
    j.at("source").get_to(msg.source);
    j.at("args").get_to(msg.args);
}

void to_json(nlohmann::json &j, const CircleParameters &params)
{
    // Resetting to an empty object first discards anything `j` already held, so the result has
    // exactly these keys.
    j = nlohmann::json::object();
    j["pose_via"] = params.pose_via;
    j["pose_to"] = params.pose_to;
    j["a"] = params.a;
    j["v"] = params.v;
    j["blend_radius"] = params.blend_radius;
    j["duration"] = params.duration;
    j["helix"] = params.helix;
    j["spiral"] = params.spiral;
    j["direction"] = params.direction;
    j["loop_times"] = params.loop_times;
}

void to_json(nlohmann::json &j, const Enveloping &body)
{
    j = nlohmann::json::object();
    // The shape goes through the EnvelopingShape table, so it travels as text such as "Stl", not
    // as a number.
    j["shape"] = body.shape;
    j["ep_args"] = body.ep_args;
    j["stl_path"] = body.stl_path;
}

void to_json(nlohmann::json &j, const TrajConfig &config)
{
    j = nlohmann::json::object();
    // Seeding an empty array means an empty list is still sent as "envelopings": []; without it, a
    // config with no bodies would leave the key out entirely.
    j["envelopings"] = nlohmann::json::array();
    for (const auto &body : config.envelopings)
        j["envelopings"].push_back(body);
    // Like the shape, the axis set is sent as its table text.
    j["move_axis"] = config.move_axis;
    j["init_joint"] = config.init_joint;
    j["upper_joint_bound"] = config.upper_joint_bound;
    j["lower_joint_bound"] = config.lower_joint_bound;
    j["max_velocity"] = config.max_velocity;
    j["max_acceleration"] = config.max_acceleration;
}

namespace {

// Floats go out as the exact double they hold (0.1f as 0.10000000149011612), through the
// library's own widening; C arrays, nested ones included, become JSON arrays in order.
nlohmann::json parameterSetJson(const SafetyParameterSet &set)
{
    // Each set becomes one object in the "params" array built by the caller.
    nlohmann::json j = nlohmann::json::object();
    j["power"] = set.power;
    j["momentum"] = set.momentum;
    j["stop_time"] = set.stop_time;
    j["stop_distance"] = set.stop_distance;
    j["tcp_speed"] = set.tcp_speed;
    j["elbow_speed"] = set.elbow_speed;
    j["tcp_force"] = set.tcp_force;
    j["elbow_force"] = set.elbow_force;
    j["qmin"] = set.qmin;
    j["qmax"] = set.qmax;
    j["qdmax"] = set.qdmax;
    j["joint_torque"] = set.joint_torque;
    j["tool_orientation"] = set.tool_orientation;
    j["tool_deviation"] = set.tool_deviation;
    // The nested C array becomes an array of arrays, the outer array in the order of its rows.
    j["planes"] = set.planes;
    j["restrict_elbow"] = set.restrict_elbow;
    return j;
}

} // namespace

void to_json(nlohmann::json &j, const RobotSafetyParameterRange &range)
{
    // Each list is built in full before `j` is reset, then moved in, which avoids copying the
    // nested arrays.
    auto params = nlohmann::json::array();
    for (const auto &set : range.params)
        params.push_back(parameterSetJson(set));

    auto triggerPlanes = nlohmann::json::array();
    for (const auto &plane : range.trigger_planes)
        triggerPlanes.push_back({{"plane", plane.plane}, {"restrict_elbow", plane.restrict_elbow}});

    auto cubic = nlohmann::json::array();
    for (const auto &cube : range.cubic)
        cubic.push_back({{"orig", cube.orig}, {"size", cube.size}, {"restrict_elbow", cube.restrict_elbow}});

    // The default nlohmann::json object keeps its keys in a sorted std::map, so dump() prints them
    // alphabetically, not in the order they are assigned below.
    j = nlohmann::json::object();
    j["crc32"] = range.crc32;
    j["params"] = std::move(params);
    j["trigger_planes"] = std::move(triggerPlanes);
    j["cubic"] = std::move(cubic);
    j["tools"] = range.tools;
    j["tool_inclination"] = range.tool_inclination;
    j["tool_azimuth"] = range.tool_azimuth;
    j["safety_home"] = range.safety_home;

    j["safety_input_emergency_stop"] = range.safety_input_emergency_stop;
    j["safety_input_safeguard_stop"] = range.safety_input_safeguard_stop;
    j["safety_input_safeguard_reset"] = range.safety_input_safeguard_reset;
    j["safety_input_auto_safeguard_stop"] = range.safety_input_auto_safeguard_stop;
    j["safety_input_auto_safeguard_reset"] = range.safety_input_auto_safeguard_reset;
    j["safety_input_three_position_switch"] = range.safety_input_three_position_switch;
    j["safety_input_operational_mode"] = range.safety_input_operational_mode;
    j["safety_input_reduced_mode"] = range.safety_input_reduced_mode;
    j["safety_input_handguide"] = range.safety_input_handguide;

    j["safety_output_emergency_stop"] = range.safety_output_emergency_stop;
    j["safety_output_not_emergency_stop"] = range.safety_output_not_emergency_stop;
    j["safety_output_robot_moving"] = range.safety_output_robot_moving;
    j["safety_output_robot_steady"] = range.safety_output_robot_steady;
    j["safety_output_reduced_mode"] = range.safety_output_reduced_mode;
    j["safety_output_not_reduced_mode"] = range.safety_output_not_reduced_mode;
    j["safety_output_safe_home"] = range.safety_output_safe_home;
    j["safety_output_robot_not_stopping"] = range.safety_output_robot_not_stopping;
    j["safety_output_safetyguard_stop"] = range.safety_output_safetyguard_stop;

    j["tp_3pe_for_handguide"] = range.tp_3pe_for_handguide;
    j["allow_manual_high_speed"] = range.allow_manual_high_speed;
}

} // namespace common_interface
} // namespace kest
