#pragma once

#include <cstdint>
#include <vector>

namespace kest {
namespace common_interface {

/// One of the two sets of safety limits (normal and reduced). Units are the controller's.
struct SafetyParameterSet
{
    /// Power limit.
    float power = 0.0f;
    /// Momentum limit.
    float momentum = 0.0f;
    /// Stopping time limit.
    float stop_time = 0.0f;
    /// Stopping distance limit.
    float stop_distance = 0.0f;
    /// Speed limit of the tool centre point.
    float tcp_speed = 0.0f;
    /// Speed limit of the elbow.
    float elbow_speed = 0.0f;
    /// Force limit of the tool centre point.
    float tcp_force = 0.0f;
    /// Force limit of the elbow.
    float elbow_force = 0.0f;
    /// Lower joint position limits, one per joint.
    std::vector<float> qmin;
    /// Upper joint position limits, one per joint.
    std::vector<float> qmax;
    /// Joint speed limits, one per joint.
    std::vector<float> qdmax;
    /// Joint torque limits, one per joint.
    std::vector<float> joint_torque;
    /// Reference orientation of the tool.
    float tool_orientation[3] = {};
    /// Allowed deviation from the tool orientation.
    float tool_deviation = 0.0f;
    /// Eight safety planes, four numbers each.
    float planes[8][4] = {};
    int restrict_elbow[8] = {}; ///< one per plane
};

/// A plane whose crossing triggers the reduced mode.
struct TriggerPlane
{
    /// The plane, four numbers.
    float plane[4] = {};
    /// Elbow restriction of the plane (the controller's code).
    int restrict_elbow = 0;
};

/// A cubic safety zone.
struct SafetyCube
{
    /// Origin pose of the cube.
    float orig[6] = {};
    /// Edge lengths of the cube.
    float size[3] = {};
    /// Elbow restriction of the zone (the controller's code).
    int restrict_elbow = 0;
};

/// The complete set of safety limits handed to the controller. Default construction zeroes every
/// field except `tp_3pe_for_handguide`, which is 1. The client neither checks nor derives any
/// field; `crc32` goes out as the caller set it.
struct RobotSafetyParameterRange
{
    /// Checksum, sent as the caller set it.
    std::uint32_t crc32 = 0;
    /// The two limit sets, normal and reduced.
    SafetyParameterSet params[2];
    /// Planes that trigger the reduced mode.
    TriggerPlane trigger_planes[8];
    /// Cubic safety zones.
    SafetyCube cubic[10];
    /// Three tools, four numbers each.
    float tools[3][4] = {};
    /// Tool inclination.
    float tool_inclination = 0.0f;
    /// Tool azimuth.
    float tool_azimuth = 0.0f;
    /// Joint positions of the safe home position.
    std::vector<float> safety_home;

    /// Safety inputs assigned to emergency stop.
    std::uint32_t safety_input_emergency_stop = 0;
    /// Safety inputs assigned to safeguard stop.
    std::uint32_t safety_input_safeguard_stop = 0;
    /// Safety inputs assigned to safeguard reset.
    std::uint32_t safety_input_safeguard_reset = 0;
    /// Safety inputs assigned to the automatic-mode safeguard stop.
    std::uint32_t safety_input_auto_safeguard_stop = 0;
    /// Safety inputs assigned to the automatic-mode safeguard reset.
    std::uint32_t safety_input_auto_safeguard_reset = 0;
    /// Safety inputs assigned to the three-position switch.
    std::uint32_t safety_input_three_position_switch = 0;
    /// Safety inputs assigned to the operational mode.
    std::uint32_t safety_input_operational_mode = 0;
    /// Safety inputs assigned to the reduced mode.
    std::uint32_t safety_input_reduced_mode = 0;
    /// Safety inputs assigned to hand-guiding.
    std::uint32_t safety_input_handguide = 0;

    /// Safety outputs reporting emergency stop.
    std::uint32_t safety_output_emergency_stop = 0;
    /// Safety outputs reporting no emergency stop.
    std::uint32_t safety_output_not_emergency_stop = 0;
    /// Safety outputs reporting that the robot moves.
    std::uint32_t safety_output_robot_moving = 0;
    /// Safety outputs reporting that the robot stands still.
    std::uint32_t safety_output_robot_steady = 0;
    /// Safety outputs reporting the reduced mode.
    std::uint32_t safety_output_reduced_mode = 0;
    /// Safety outputs reporting the normal mode.
    std::uint32_t safety_output_not_reduced_mode = 0;
    /// Safety outputs reporting the safe home position.
    std::uint32_t safety_output_safe_home = 0;
    /// Safety outputs reporting that the robot is not stopping.
    std::uint32_t safety_output_robot_not_stopping = 0;
    /// Safety outputs reporting safeguard stop.
    std::uint32_t safety_output_safetyguard_stop = 0;

    /// Whether the three-position switch serves hand-guiding (default 1).
    int tp_3pe_for_handguide = 1;
    /// Whether high speed is allowed in manual mode.
    int allow_manual_high_speed = 0;
};

} // namespace common_interface
} // namespace kest
