#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ovra_sdk/enums.h"

namespace kest {
namespace common_interface {

/// One message of the controller, as `Trace::peek` and the real-time message lists deliver it.
struct RobotMsg
{
    std::uint64_t timestamp = 0;
    TraceLevel level = TraceLevel::FATAL;
    int code = 0;                      ///< selects the message template (see errorCode2Str)
    std::string source;
    std::vector<std::string> args;     ///< fill the template's placeholders, in order
};

/// Arguments of a circular move through `pose_via` to `pose_to`.
struct CircleParameters
{
    std::vector<double> pose_via;
    std::vector<double> pose_to;
    double a = 0.0;
    double v = 0.0;
    double blend_radius = 0.0;
    double duration = 0.0;
    double helix = 0.0;
    double spiral = 0.0;
    double direction = 0.0;
    int loop_times = 0;
};

/// Shape of an enveloping body (no shape has the value 0).
enum class EnvelopingShape : int
{
    Cube = 1,
    Column = 2,
    Stl = 3,
};

/// Joints moved by a payload-identification trajectory.
enum class MoveAxisType : int
{
    Joint_2_6 = 0,
    Joint_3_6 = 1,
    Joint_4_6 = 2,
    Joint_4_5_6 = 3,
};

/// One enveloping body of a trajectory configuration.
struct Enveloping
{
    EnvelopingShape shape = EnvelopingShape::Cube;
    std::vector<double> ep_args;
    std::string stl_path;
};

/// Configuration of a payload-identification trajectory.
struct TrajConfig
{
    std::vector<Enveloping> envelopings;
    MoveAxisType move_axis = MoveAxisType::Joint_2_6;
    std::vector<double> init_joint;
    std::vector<double> upper_joint_bound;
    std::vector<double> lower_joint_bound;
    std::vector<double> max_velocity;
    std::vector<double> max_acceleration;
};

/// One real-time topic: its direction, channel, rate and the names of its fields in order.
struct RtdeRecipe
{
    bool to_server = false;
    int chanel = 0;
    double frequency = 0.0;            ///< hertz
    int trigger = 0;
    std::vector<std::string> segments;
};

} // namespace common_interface
} // namespace kest
