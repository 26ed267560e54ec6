// The flat functions of the global move profile, the way-point list, the user frame, the tool
// calibration, the relative offset and the arrival ahead.

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

#include "legacy/capi/context_table.h"
#include "legacy/capi/function_helpers.h"
#include "legacy/capi/records_view.h"
#include "legacy/service/value_groups.h"
#include "ovra_sdk/legacy/capi.h"

using namespace kest::legacy::capi;
using namespace ovra_robot_namespace;

namespace {

// The upper end of the blend radius range, which is closed here and open at zero. So 0.05f passes
// and 0.0f does not.
constexpr float kBlendRadiusBound = 0.05f;
// The largest count rs_set_circular_loop_times accepts. Zero is refused too.
constexpr unsigned kMaxCircularLoops = 1000;

} // namespace

extern "C" {

int rs_init_global_move_profile(int16_t handle)
{
    return onContext(handle, [](Context &c) {
        // The service call's result is discarded, so this returns 0 whenever the handle is found.
        c.service.robotServiceInitGlobalMoveProfile();
        return 0;
    });
}

int rs_set_global_joint_maxacc(int16_t handle, const rs_JointVelcAccParam *max_acc)
{
    if (anyNull(max_acc))
        return kNoContext;
    return onContext(
        handle, [&](Context &c) { return c.service.robotServiceSetGlobalMoveJointMaxAcc(cpp(*max_acc)); });
}

int rs_set_global_joint_maxvelc(int16_t handle, const rs_JointVelcAccParam *max_velc)
{
    if (anyNull(max_velc))
        return kNoContext;
    return onContext(
        handle, [&](Context &c) { return c.service.robotServiceSetGlobalMoveJointMaxVelc(cpp(*max_velc)); });
}

int rs_get_global_joint_maxacc(int16_t handle, rs_JointVelcAccParam *max_acc)
{
    if (anyNull(max_acc))
        return kNoContext;
    return onContext(handle, [&](Context &c) {
        // The getter copies joint_max_acc from the context's impl instead of asking the service.
        // All six values are written into the caller's record.
        const std::array<double, 6> kept = c.impl().joint_max_acc;
        std::copy(kept.begin(), kept.end(), max_acc->values);
        return 0;
    });
}

int rs_get_global_joint_maxvelc(int16_t handle, rs_JointVelcAccParam *max_velc)
{
    if (anyNull(max_velc))
        return kNoContext;
    return onContext(handle, [&](Context &c) {
        // Like the acceleration getter, this reads the six kept values from impl rather than from
        // a service call.
        const std::array<double, 6> kept = c.impl().joint_max_velc;
        std::copy(kept.begin(), kept.end(), max_velc->values);
        return 0;
    });
}

int rs_set_global_end_max_line_acc(int16_t handle, double max_acc)
{
    return onContext(handle,
                     [&](Context &c) { return c.service.robotServiceSetGlobalMoveEndMaxLineAcc(max_acc); });
}

int rs_set_global_end_max_line_velc(int16_t handle, double max_velc)
{
    return onContext(handle,
                     [&](Context &c) { return c.service.robotServiceSetGlobalMoveEndMaxLineVelc(max_velc); });
}

int rs_get_global_end_max_line_acc(int16_t handle, double *max_acc)
{
    // Like the joint getters, this reads a value kept in the context's impl, named by member
    // pointer, with no service call.
    return readKept(handle, max_acc, &ServiceInterface::Impl::end_max_line_acc);
}

int rs_get_global_end_max_line_velc(int16_t handle, double *max_velc)
{
    return readKept(handle, max_velc, &ServiceInterface::Impl::end_max_line_velc);
}

int rs_set_global_end_max_angle_acc(int16_t handle, double max_acc)
{
    return onContext(handle,
                     [&](Context &c) { return c.service.robotServiceSetGlobalMoveEndMaxAngleAcc(max_acc); });
}

int rs_set_global_end_max_angle_velc(int16_t handle, double max_velc)
{
    return onContext(
        handle, [&](Context &c) { return c.service.robotServiceSetGlobalMoveEndMaxAngleVelc(max_velc); });
}

int rs_get_global_end_max_angle_acc(int16_t handle, double *max_acc)
{
    return readKept(handle, max_acc, &ServiceInterface::Impl::end_max_angle_acc);
}

int rs_get_global_end_max_angle_velc(int16_t handle, double *max_velc)
{
    return readKept(handle, max_velc, &ServiceInterface::Impl::end_max_angle_velc);
}

int rs_set_robot_joint_motion_range(int16_t handle, double joint1_min, double joint1_max, double joint2_min,
                                    double joint2_max, double joint3_min, double joint3_max,
                                    double joint4_min, double joint4_max, double joint5_min,
                                    double joint5_max, double joint6_min, double joint6_max)
{
    return onContext(handle, [&](Context &c) {
        // The twelve arguments are regrouped into a row of minimums and a row of maximums, each in
        // joint order 1 to 6.
        kest::legacy::setJointRanges(
            c.impl(), {{joint1_min, joint2_min, joint3_min, joint4_min, joint5_min, joint6_min},
                       {joint1_max, joint2_max, joint3_max, joint4_max, joint5_max, joint6_max}});
        // Always 0 once the handle is found. Nothing from setJointRanges is passed back.
        return 0;
    });
}

int rs_remove_all_waypoint(int16_t handle)
{
    return onContext(handle, [](Context &c) {
        // The service result is discarded, so clearing reports 0 whenever the handle is found.
        c.service.robotServiceClearGlobalWayPointVector();
        return 0;
    });
}

int rs_add_waypoint(int16_t handle, const double joint_angles[6])
{
    if (anyNull(joint_angles))
        return kNoContext;
    // Each call adds one point of six angles to the list that rs_remove_all_waypoint clears.
    return onContext(handle,
                     [&](Context &c) { return c.service.robotServiceAddGlobalWayPoint(joint_angles); });
}

int rs_set_blend_radius(int16_t handle, float radius)
{
    return onContext(handle, [&](Context &c) {
        // Written as a negated conjunction so that NaN fails both comparisons and is refused. For
        // example, 0.02 passes, while 0.0 and 0.06 give kOutOfRange.
        if (!(radius > 0.0f && radius <= kBlendRadiusBound))
            return int(kOutOfRange);
        return c.service.robotServiceSetGlobalBlendRadius(radius);
    });
}

int rs_set_circular_loop_times(int16_t handle, unsigned int times)
{
    return onContext(handle, [&](Context &c) {
        // times is unsigned, so a negative int passed from C arrives as a large value and fails
        // the upper check. The accepted 1 to 1000 fits int32 for the cast below.
        if (times < 1 || times > kMaxCircularLoops)
            return int(kOutOfRange);
        c.impl().circular_loop_times = static_cast<std::int32_t>(times);
        return 0;
    });
}

int rs_set_user_coord(int16_t handle, const rs_CoordCalibrateByJointAngleAndTool *coord)
{
    if (anyNull(coord))
        return kNoContext;
    return onContext(handle, [&](Context &c) {
        // Replaces the whole stored user frame and marks it valid. rs_move_line_to and
        // rs_move_joint_to read its frame.
        c.user_coord = UserCoord{cpp(*coord), true};
        return 0;
    });
}

int rs_set_base_coord(int16_t handle)
{
    return onContext(handle, [](Context &c) {
        // Edits the stored frame in place rather than replacing it. Moves that read
        // c.user_coord.get().frame afterwards get frame_type 0 and zeroed calibration points.
        c.user_coord.update([](UserCoord &user) {
            user.frame.frame_type = 0;
            for (auto &point : user.frame.calibration_points)
                std::fill(std::begin(point), std::end(point), 0.0);
            user.valid = false;
        });
        return 0;
    });
}

int rs_check_user_coord(int16_t handle, const rs_CoordCalibrateByJointAngleAndTool *coord)
{
    if (anyNull(coord))
        return kNoContext;
    return onContext(handle,
                     [&](Context &c) { return c.service.robotServiceCheckUserCoordinate(cpp(*coord)); });
}

int rs_user_coord_calibrate(int16_t handle, const rs_CoordCalibrateByJointAngleAndTool *coord,
                            double base_origin_in_user[3], double base_rotation_in_user[9],
                            double user_origin_in_base[3])
{
    // All four pointers are checked. The three output arrays are written by the service directly,
    // not through out().
    if (anyNull(coord, base_origin_in_user, base_rotation_in_user, user_origin_in_base))
        return kNoContext;
    return onContext(handle, [&](Context &c) {
        return c.service.robotServiceUserCoordinateCalibration(cpp(*coord), base_origin_in_user,
                                                               base_rotation_in_user, user_origin_in_base);
    });
}

int rs_tool_calibration(int16_t handle, const rs_ToolCalibrationWaypoints *points, rs_ToolInEndDesc *tool)
{
    if (anyNull(points, tool))
        return kNoContext;
    return onContext(handle, [&](Context &c) {
        const ToolCalibrationWaypoints &p = cpp(*points);
        // Both counts are checked against the sizes of the record's fixed arrays before the
        // vectors are built. A count of -1, or one above the array length, gives kOutOfRange and
        // nothing is read.
        if (p.position_count < 0 || p.position_count > int(std::size(p.position_points)) ||
            p.orientation_count < 0 || p.orientation_count > int(std::size(p.orientation_points)))
            return int(kOutOfRange);
        // Only the first position_count points are copied. A count of 0 gives an empty vector.
        const std::vector<wayPoint_S> positions(p.position_points, p.position_points + p.position_count);
        const std::vector<wayPoint_S> orientations(p.orientation_points,
                                                   p.orientation_points + p.orientation_count);
        return c.service.robotServiceToolCalibration(
            positions, orientations, static_cast<ToolKinematicsOriCalibrateMathod>(p.orientation_method),
            out(*tool));
    });
}

int rs_set_relative_offset_on_base(int16_t handle, const rs_MoveRelative *relative)
{
    if (anyNull(relative))
        return kNoContext;
    return onContext(handle,
                     [&](Context &c) { return c.service.robotServiceSetMoveRelativeParam(cpp(*relative)); });
}

int rs_set_relative_offset_on_user(int16_t handle, const rs_MoveRelative *relative,
                                   const rs_CoordCalibrateByJointAngleAndTool *coord)
{
    if (anyNull(relative, coord))
        return kNoContext;
    return onContext(handle, [&](Context &c) {
        // Both records are copied by cpp() before the call. The base form above passes only the
        // offset.
        return c.service.robotServiceSetMoveRelativeParam(cpp(*relative), cpp(*coord));
    });
}

int rs_set_no_arrival_ahead(int16_t handle)
{
    return onContext(handle, [](Context &c) {
        // Clears only the mode. The distance, time and blend distance stay as stored.
        c.impl().arrival_ahead_mode = 0;
        return 0;
    });
}

int rs_set_arrival_ahead_distance(int16_t handle, double distance)
{
    return onContext(handle, [&](Context &c) {
        // The distance and the mode are set together. The time and blend setters below leave the
        // mode as it is, so they alone never switch arrival ahead on.
        c.impl().arrival_ahead_distance = distance;
        c.impl().arrival_ahead_mode = 1;
        return 0;
    });
}

int rs_set_arrival_ahead_time(int16_t handle, double time)
{
    return onContext(handle, [&](Context &c) {
        // Only stored. It does not change arrival_ahead_mode.
        c.impl().arrival_ahead_time = time;
        return 0;
    });
}

int rs_set_arrival_ahead_blend(int16_t handle, double distance)
{
    return onContext(handle, [&](Context &c) {
        // Only stored, like the time. It is kept apart from arrival_ahead_distance.
        c.impl().arrival_ahead_blend_distance = distance;
        return 0;
    });
}

} // extern "C"
