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
    /// Time of the message, as the controller counts it.
    std::uint64_t timestamp = 0;
    /// Severity; a level text the SDK does not know reads as FATAL.
    TraceLevel level = TraceLevel::FATAL;
    int code = 0; ///< selects the message template (Python: pyovra_sdk.errorCode2Str(code))
    /// Where the message comes from.
    std::string source;
    std::vector<std::string> args; ///< fill the template's placeholders, in order
};

/// Arguments of a circular move through `pose_via` to `pose_to`.
struct CircleParameters
{
    /// Pose the circle passes through.
    std::vector<double> pose_via;
    /// Pose the circle ends at.
    std::vector<double> pose_to;
    /// Acceleration.
    double a = 0.0;
    /// Speed.
    double v = 0.0;
    /// Blend radius towards the next move.
    double blend_radius = 0.0;
    /// Duration in seconds; 0 leaves the timing to `a` and `v`.
    double duration = 0.0;
    /// Helix parameter, the controller's.
    double helix = 0.0;
    /// Spiral parameter, the controller's.
    double spiral = 0.0;
    /// Direction parameter, the controller's.
    double direction = 0.0;
    /// Number of loops.
    int loop_times = 0;
};

/// Shape of an enveloping body (no shape has the value 0).
enum class EnvelopingShape : int
{
    /// A cuboid.
    Cube = 1,
    /// A cylinder.
    Column = 2,
    /// A mesh read from an STL file.
    Stl = 3,
};

/// Joints moved by a payload-identification trajectory.
enum class MoveAxisType : int
{
    /// Joints 2 to 6.
    Joint_2_6 = 0,
    /// Joints 3 to 6.
    Joint_3_6 = 1,
    /// Joints 4 to 6.
    Joint_4_6 = 2,
    /// Joints 4, 5 and 6.
    Joint_4_5_6 = 3,
};

/// One enveloping body of a trajectory configuration.
struct Enveloping
{
    /// Shape of the body; a value outside the enumeration goes out as "Cube".
    EnvelopingShape shape = EnvelopingShape::Cube;
    /// Dimensions of the shape, the controller's.
    std::vector<double> ep_args;
    /// Path of the mesh file for EnvelopingShape::Stl, on the controller.
    std::string stl_path;
};

/// Configuration of a payload-identification trajectory.
struct TrajConfig
{
    /// Enveloping bodies the trajectory keeps clear of, in order.
    std::vector<Enveloping> envelopings;
    /// Joints the trajectory moves.
    MoveAxisType move_axis = MoveAxisType::Joint_2_6;
    /// Joint positions the trajectory starts from.
    std::vector<double> init_joint;
    /// Upper joint bounds, one per joint.
    std::vector<double> upper_joint_bound;
    /// Lower joint bounds, one per joint.
    std::vector<double> lower_joint_bound;
    /// Largest joint speeds, one per joint.
    std::vector<double> max_velocity;
    /// Largest joint accelerations, one per joint.
    std::vector<double> max_acceleration;
};

/// One real-time topic: its direction, channel, rate and the names of its fields in order.
struct RtdeRecipe
{
    /// True for records the client publishes, false for records the service sends.
    bool to_server = false;
    /// Channel of the topic (0 to 99 per direction).
    int chanel = 0;
    double frequency = 0.0; ///< hertz
    /// Trigger of the topic, the service's.
    int trigger = 0;
    /// Field names of the topic, in record order.
    std::vector<std::string> segments;
};

} // namespace common_interface
} // namespace kest
