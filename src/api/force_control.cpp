/*
 * Each ForceControl member forwards its call to the method of the same name on impl(), passing the
 * same arguments in the same order and returning that method's result unchanged. No state is kept
 * and no argument is checked or converted here. Parameter and return types come from the
 * declarations in the header included first.
 */
#include "ovra_sdk/force_control.h"

#include "remote/force_control_impl.h"

namespace kest {
namespace common_interface {

// The int result passes through as impl() gives it; nothing here interprets it.
int ForceControl::fcEnable() { return impl().fcEnable(); }
int ForceControl::fcDisable() { return impl().fcDisable(); }
bool ForceControl::isFcEnabled() { return impl().isFcEnabled(); }
// The vectors go through as they are: their lengths are neither compared with each other nor
// checked against any size here.
int ForceControl::setTargetForce(const std::vector<double> &feature, const std::vector<bool> &compliance, const std::vector<double> &wrench, const std::vector<double> &limits, TaskFrameType type) { return impl().setTargetForce(feature, compliance, wrench, limits, type); }
int ForceControl::setDynamicModel(const std::vector<double> &m, const std::vector<double> &d, const std::vector<double> &k) { return impl().setDynamicModel(m, d, k); }
// All three vectors come back together in one tuple, in the order impl() fills it. setDynamicModel
// takes the same three as m, d and k.
std::tuple<std::vector<double>, std::vector<double>, std::vector<double>> ForceControl::getDynamicModel() { return impl().getDynamicModel(); }
// min, max, outside and timeout pass straight on. The relation between min and max is not checked
// here.
int ForceControl::setCondForce(const std::vector<double> &min, const std::vector<double> &max, bool outside, double timeout) { return impl().setCondForce(min, max, outside, timeout); }
int ForceControl::setCondOrient(const std::vector<double> &frame, double max_angle, double max_rot, bool outside, double timeout) { return impl().setCondOrient(frame, max_angle, max_rot, outside, timeout); }
int ForceControl::setCondPlane(const std::vector<double> &plane, double timeout) { return impl().setCondPlane(plane, timeout); }
int ForceControl::setCondCylinder(const std::vector<double> &axis, double radius, bool outside, double timeout) { return impl().setCondCylinder(axis, radius, outside, timeout); }
int ForceControl::setCondSphere(const std::vector<double> &center, double radius, bool outside, double timeout) { return impl().setCondSphere(center, radius, outside, timeout); }
int ForceControl::setCondTcpSpeed(const std::vector<double> &min, const std::vector<double> &max, bool outside, double timeout) { return impl().setCondTcpSpeed(min, max, outside, timeout); }
int ForceControl::setCondActive() { return impl().setCondActive(); }
// The bool comes straight from impl(), with no caching, so each call asks again.
bool ForceControl::isCondFullfiled() { return impl().isCondFullfiled(); }
int ForceControl::setSupvForce(const std::vector<double> &min, const std::vector<double> &max) { return impl().setSupvForce(min, max); }
int ForceControl::setSupvOrient(const std::vector<double> &frame, double max_angle, double max_rot, bool outside) { return impl().setSupvOrient(frame, max_angle, max_rot, outside); }
// The box is a std::array<double, 6>, so a box of any other length is refused at compile time.
// frame is a vector whose length nothing here checks.
int ForceControl::setSupvPosBox(const std::vector<double> &frame, const std::array<double, 6> &box) { return impl().setSupvPosBox(frame, box); }
// The cylinder is a fixed std::array<double, 5>, so its length is enforced by the type. frame is
// passed on unchecked.
int ForceControl::setSupvPosCylinder(const std::vector<double> &frame, const std::array<double, 5> &cylinder) { return impl().setSupvPosCylinder(frame, cylinder); }
// The sphere is a fixed std::array<double, 3>, so its length is enforced by the type. frame is
// passed on unchecked.
int ForceControl::setSupvPosSphere(const std::vector<double> &frame, const std::array<double, 3> &sphere) { return impl().setSupvPosSphere(frame, sphere); }
int ForceControl::setSupvReoriSpeed(const std::vector<double> &speed_limit, bool outside, double timeout) { return impl().setSupvReoriSpeed(speed_limit, outside, timeout); }
int ForceControl::setSupvTcpSpeed(const std::vector<double> &speed_limit, bool outside, double timeout) { return impl().setSupvTcpSpeed(speed_limit, outside, timeout); }
int ForceControl::setLpFilter(const std::vector<double> &cutoff_freq) { return impl().setLpFilter(cutoff_freq); }
int ForceControl::resetLpFilter() { return impl().resetLpFilter(); }
// Both values pass through without any range check at this layer.
int ForceControl::speedChangeTune(int speed_levels, double speed_ratio_min) { return impl().speedChangeTune(speed_levels, speed_ratio_min); }
int ForceControl::speedChangeEnable(double ref_force) { return impl().speedChangeEnable(ref_force); }
int ForceControl::speedChangeDisable() { return impl().speedChangeDisable(); }
int ForceControl::setDamping(const std::vector<double> &damping, double ramp_time) { return impl().setDamping(damping, ramp_time); }
int ForceControl::resetDamping() { return impl().resetDamping(); }
int ForceControl::softFloatEnable() { return impl().softFloatEnable(); }
int ForceControl::softFloatDisable() { return impl().softFloatDisable(); }
bool ForceControl::isSoftFloatEnabled() { return impl().isSoftFloatEnabled(); }

} // namespace common_interface
} // namespace kest
