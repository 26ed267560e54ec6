/*
 * Force-control requests for one robot: each member is one remote call that sends its arguments as
 * named entries and reads the reply as its return type. ForceControlImpl gets its transport from
 * RemoteService, and ForceControl1 joins it to the ForceControl interface through ServiceObject.
 * No member keeps state or checks its arguments, and the client itself enforces no order of calls.
 */
#pragma once

#include "jsonrpc/remote_call.h"
#include "ovra_sdk/force_control.h"
#include "remote/service_object.h"

namespace kest {
namespace jsonrpc_client {

// std::vector<bool> goes out as an array of true/false and std::array as an array of all its
// numbers, both by the JSON library's own conversions; TaskFrameType as its text.
class ForceControlImpl : public RemoteService
{
public:
    using RemoteService::RemoteService;
    using Vec = std::vector<double>;
    using TaskFrameType = common_interface::TaskFrameType;

    // Takes no arguments, so the request carries no parameter entries. The int reply is passed
    // back unchanged; the client gives it no meaning.
    int fcEnable() { return call<int>("fcEnable"); }
    int fcDisable() { return call<int>("fcDisable"); }
    bool isFcEnabled() { return call<bool>("isFcEnabled"); }
    // The controller reads each entry by its key string, not by the C++ parameter name. Renaming a
    // parameter is harmless, but changing a key changes the request. The four vectors go out at
    // whatever length they have, because nothing here checks a length.
    int setTargetForce(const Vec &feature, const std::vector<bool> &compliance, const Vec &wrench, const Vec &limits, TaskFrameType type) { return call<int>("setTargetForce", {{"feature", feature}, {"compliance", compliance}, {"wrench", wrench}, {"limits", limits}, {"type", type}}); }
    int setDynamicModel(const Vec &m, const Vec &d, const Vec &k) { return call<int>("setDynamicModel", {{"m", m}, {"d", d}, {"k", k}}); }
    // Returns one tuple of three vectors, the reading side of setDynamicModel's m, d and k.
    std::tuple<Vec, Vec, Vec> getDynamicModel() { return call<std::tuple<Vec, Vec, Vec>>("getDynamicModel"); }
    // timeout is sent as a plain number. No unit, default or range check is applied on this side.
    int setCondForce(const Vec &min, const Vec &max, bool outside, double timeout) { return call<int>("setCondForce", {{"min", min}, {"max", max}, {"outside", outside}, {"timeout", timeout}}); }
    int setCondOrient(const Vec &frame, double max_angle, double max_rot, bool outside, double timeout) { return call<int>("setCondOrient", {{"frame", frame}, {"max_angle", max_angle}, {"max_rot", max_rot}, {"outside", outside}, {"timeout", timeout}}); }
    int setCondPlane(const Vec &plane, double timeout) { return call<int>("setCondPlane", {{"plane", plane}, {"timeout", timeout}}); }
    int setCondCylinder(const Vec &axis, double radius, bool outside, double timeout) { return call<int>("setCondCylinder", {{"axis", axis}, {"radius", radius}, {"outside", outside}, {"timeout", timeout}}); }
    int setCondSphere(const Vec &center, double radius, bool outside, double timeout) { return call<int>("setCondSphere", {{"center", center}, {"radius", radius}, {"outside", outside}, {"timeout", timeout}}); }
    int setCondTcpSpeed(const Vec &min, const Vec &max, bool outside, double timeout) { return call<int>("setCondTcpSpeed", {{"min", min}, {"max", max}, {"outside", outside}, {"timeout", timeout}}); }
    int setCondActive() { return call<int>("setCondActive"); }
    // The request text must equal the remote method's name character for character, so it stays
    // exactly as written.
    bool isCondFullfiled() { return call<bool>("isCondFullfiled"); }
    int setSupvForce(const Vec &min, const Vec &max) { return call<int>("setSupvForce", {{"min", min}, {"max", max}}); }
    int setSupvOrient(const Vec &frame, double max_angle, double max_rot, bool outside) { return call<int>("setSupvOrient", {{"frame", frame}, {"max_angle", max_angle}, {"max_rot", max_rot}, {"outside", outside}}); }
    // box is a fixed six-element array, so the compiler rejects a wrong count. frame is a vector
    // and has no such guard.
    int setSupvPosBox(const Vec &frame, const std::array<double, 6> &box) { return call<int>("setSupvPosBox", {{"frame", frame}, {"box", box}}); }
    // Same shape as setSupvPosBox, with a five-element array. A sixth number cannot be passed.
    int setSupvPosCylinder(const Vec &frame, const std::array<double, 5> &cylinder) { return call<int>("setSupvPosCylinder", {{"frame", frame}, {"cylinder", cylinder}}); }
    // The three-element array is the only size this member accepts.
    int setSupvPosSphere(const Vec &frame, const std::array<double, 3> &sphere) { return call<int>("setSupvPosSphere", {{"frame", frame}, {"sphere", sphere}}); }
    int setSupvReoriSpeed(const Vec &speed_limit, bool outside, double timeout) { return call<int>("setSupvReoriSpeed", {{"speed_limit", speed_limit}, {"outside", outside}, {"timeout", timeout}}); }
    int setSupvTcpSpeed(const Vec &speed_limit, bool outside, double timeout) { return call<int>("setSupvTcpSpeed", {{"speed_limit", speed_limit}, {"outside", outside}, {"timeout", timeout}}); }
    int setLpFilter(const Vec &cutoff_freq) { return call<int>("setLpFilter", {{"cutoff_freq", cutoff_freq}}); }
    int resetLpFilter() { return call<int>("resetLpFilter"); }
    // The two values travel as separate entries: for example, 4 and 0.25 go out as speed_levels 4
    // and speed_ratio_min 0.25.
    int speedChangeTune(int speed_levels, double speed_ratio_min) { return call<int>("speedChangeTune", {{"speed_levels", speed_levels}, {"speed_ratio_min", speed_ratio_min}}); }
    int speedChangeEnable(double ref_force) { return call<int>("speedChangeEnable", {{"ref_force", ref_force}}); }
    int speedChangeDisable() { return call<int>("speedChangeDisable"); }
    // ramp_time is the only scalar. damping may be a vector of any length.
    int setDamping(const Vec &damping, double ramp_time) { return call<int>("setDamping", {{"damping", damping}, {"ramp_time", ramp_time}}); }
    int resetDamping() { return call<int>("resetDamping"); }
    int softFloatEnable() { return call<int>("softFloatEnable"); }
    int softFloatDisable() { return call<int>("softFloatDisable"); }
    // The reply is read as bool and returned without being cached, so every check costs one
    // request.
    bool isSoftFloatEnabled() { return call<bool>("isSoftFloatEnabled"); }
};

using ForceControl1 = ServiceObject<common_interface::ForceControl, ForceControlImpl>;

} // namespace jsonrpc_client
} // namespace kest
