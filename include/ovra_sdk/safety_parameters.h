#pragma once

#include <cstdint>
#include <vector>

namespace kest {
namespace common_interface {

/// One of the two sets of safety limits (normal and reduced). Units are the controller's.
struct SafetyParameterSet
{
    float power = 0.0f;
    float momentum = 0.0f;
    float stop_time = 0.0f;
    float stop_distance = 0.0f;
    float tcp_speed = 0.0f;
    float elbow_speed = 0.0f;
    float tcp_force = 0.0f;
    float elbow_force = 0.0f;
    std::vector<float> qmin;
    std::vector<float> qmax;
    std::vector<float> qdmax;
    std::vector<float> joint_torque;
    float tool_orientation[3] = {};
    float tool_deviation = 0.0f;
    float planes[8][4] = {};
    int restrict_elbow[8] = {};        ///< one per plane
};

/// A plane whose crossing triggers the reduced mode.
struct TriggerPlane
{
    float plane[4] = {};
    int restrict_elbow = 0;
};

/// A cubic safety zone.
struct SafetyCube
{
    float orig[6] = {};
    float size[3] = {};
    int restrict_elbow = 0;
};

/// The complete set of safety limits handed to the controller. Default construction zeroes every
/// field except `tp_3pe_for_handguide`, which is 1. The client neither checks nor derives any
/// field; `crc32` goes out as the caller set it.
struct RobotSafetyParameterRange
{
    std::uint32_t crc32 = 0;
    SafetyParameterSet params[2];
    TriggerPlane trigger_planes[8];
    SafetyCube cubic[10];
    float tools[3][4] = {};
    float tool_inclination = 0.0f;
    float tool_azimuth = 0.0f;
    std::vector<float> safety_home;

    std::uint32_t safety_input_emergency_stop = 0;
    std::uint32_t safety_input_safeguard_stop = 0;
    std::uint32_t safety_input_safeguard_reset = 0;
    std::uint32_t safety_input_auto_safeguard_stop = 0;
    std::uint32_t safety_input_auto_safeguard_reset = 0;
    std::uint32_t safety_input_three_position_switch = 0;
    std::uint32_t safety_input_operational_mode = 0;
    std::uint32_t safety_input_reduced_mode = 0;
    std::uint32_t safety_input_handguide = 0;

    std::uint32_t safety_output_emergency_stop = 0;
    std::uint32_t safety_output_not_emergency_stop = 0;
    std::uint32_t safety_output_robot_moving = 0;
    std::uint32_t safety_output_robot_steady = 0;
    std::uint32_t safety_output_reduced_mode = 0;
    std::uint32_t safety_output_not_reduced_mode = 0;
    std::uint32_t safety_output_safe_home = 0;
    std::uint32_t safety_output_robot_not_stopping = 0;
    std::uint32_t safety_output_safetyguard_stop = 0;

    int tp_3pe_for_handguide = 1;
    int allow_manual_high_speed = 0;
};

} // namespace common_interface
} // namespace kest
