#pragma once

#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "ovra_sdk/enums.h"
#include "ovra_sdk/handle.h"

namespace kest {
namespace jsonrpc_client {
class ForceControlImpl;
} // namespace jsonrpc_client

namespace common_interface {

/// Force control of one robot arm.
///
/// Every method is one remote call, made on the caller's thread; it blocks until the reply
/// arrives or the client's request time-out passes, and throws OvraException on failure.
/// Arguments go to the controller unchanged, lists of any length included. An `int` result is
/// the controller's answer, 0 when it accepted the command; `timeout` arguments are seconds.
class OVRA_SDK_API ForceControl : public Handle<jsonrpc_client::ForceControlImpl>
{
public:
    using Handle::Handle;

    /// Switches force control on.
    int fcEnable();
    /// Switches force control off.
    int fcDisable();
    /// Whether force control is on.
    bool isFcEnabled();
    /// Target `wrench` in the task frame `feature`; `compliance` holds one flag per axis and
    /// `type` is sent as its text ("NONE", "POINT_FORCE", "FRAME_FORCE", "MOTION_FORCE").
    int setTargetForce(const std::vector<double> &feature, const std::vector<bool> &compliance,
                       const std::vector<double> &wrench, const std::vector<double> &limits,
                       TaskFrameType type);
    /// Mass, damping and stiffness of the controlled dynamics, per axis.
    int setDynamicModel(const std::vector<double> &m, const std::vector<double> &d,
                        const std::vector<double> &k);
    /// Mass, damping and stiffness, as setDynamicModel takes them.
    std::tuple<std::vector<double>, std::vector<double>, std::vector<double>> getDynamicModel();

    // Conditions that end a force-controlled motion: armed by setCondActive, met when
    // isCondFullfiled answers true. `outside` makes the condition hold outside the range.

    /// Condition on the force: within `min` to `max`, or outside it with `outside`.
    int setCondForce(const std::vector<double> &min, const std::vector<double> &max, bool outside,
                     double timeout);
    /// Condition on the orientation relative to `frame`, bounded by `max_angle` and `max_rot`.
    int setCondOrient(const std::vector<double> &frame, double max_angle, double max_rot, bool outside,
                      double timeout);
    /// Condition on the plane `plane`.
    int setCondPlane(const std::vector<double> &plane, double timeout);
    /// Condition on the cylinder of `radius` around `axis`.
    int setCondCylinder(const std::vector<double> &axis, double radius, bool outside, double timeout);
    /// Condition on the sphere of `radius` around `center`.
    int setCondSphere(const std::vector<double> &center, double radius, bool outside, double timeout);
    /// Condition on the tool speed: within `min` to `max`, or outside it with `outside`.
    int setCondTcpSpeed(const std::vector<double> &min, const std::vector<double> &max, bool outside,
                        double timeout);
    /// Arms the conditions set before.
    int setCondActive();
    /// Whether an armed condition is met.
    bool isCondFullfiled();

    // Supervisions.

    /// Supervises the force: range `min` to `max`.
    int setSupvForce(const std::vector<double> &min, const std::vector<double> &max);
    /// Supervises the orientation relative to `frame` (`max_angle`, `max_rot`).
    int setSupvOrient(const std::vector<double> &frame, double max_angle, double max_rot, bool outside);
    /// Supervises the position: a box in `frame` (six numbers).
    int setSupvPosBox(const std::vector<double> &frame, const std::array<double, 6> &box);
    /// Supervises the position: a cylinder in `frame` (five numbers).
    int setSupvPosCylinder(const std::vector<double> &frame, const std::array<double, 5> &cylinder);
    /// Supervises the position: a sphere in `frame` (three numbers).
    int setSupvPosSphere(const std::vector<double> &frame, const std::array<double, 3> &sphere);
    /// Supervises the reorientation speed against `speed_limit`.
    int setSupvReoriSpeed(const std::vector<double> &speed_limit, bool outside, double timeout);
    /// Supervises the tool speed against `speed_limit`.
    int setSupvTcpSpeed(const std::vector<double> &speed_limit, bool outside, double timeout);

    // Filtering, speed change, damping and soft float.

    /// Cut-off frequencies in hertz, per axis.
    int setLpFilter(const std::vector<double> &cutoff_freq);
    /// Restores the default low-pass filter.
    int resetLpFilter();
    /// Tunes the speed change: number of levels and the smallest speed ratio.
    int speedChangeTune(int speed_levels, double speed_ratio_min);
    /// Switches speed change on, with reference force `ref_force`.
    int speedChangeEnable(double ref_force);
    /// Switches speed change off.
    int speedChangeDisable();
    /// `ramp_time` in seconds.
    int setDamping(const std::vector<double> &damping, double ramp_time);
    /// Restores the default damping.
    int resetDamping();
    /// Switches soft float on.
    int softFloatEnable();
    /// Switches soft float off.
    int softFloatDisable();
    /// Whether soft float is on.
    bool isSoftFloatEnabled();
};

} // namespace common_interface
} // namespace kest
