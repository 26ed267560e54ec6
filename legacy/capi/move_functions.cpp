// The flat functions of the moves, the stops, teach mode, the offline track and Tcp2Canbus.

#include <algorithm>
#include <vector>

#include "legacy/capi/context_table.h"
#include "legacy/capi/function_helpers.h"
#include "legacy/capi/records_view.h"
#include "legacy/service/sent_motions.h"
#include "ovra_sdk/legacy/capi.h"

using namespace kest::legacy::capi;
using namespace ovra_robot_namespace;

namespace {

// The upper bound rs_append_offline_track_waypoint accepts for one call. A larger count gives
// kOutOfRange before any kinematics runs, so a longer track must be appended in several calls of
// at most this many sets.
constexpr int kMaxOfflineTrackSets = 3000;

// The way point of six joint angles, the rest zero.
wayPoint_S wayPointOf(const double *jointAngles)
{
    // Reads exactly six doubles from the caller's array. The braces zero every other field before
    // the copy fills joint_angles.
    wayPoint_S wayPoint{};
    std::copy(jointAngles, jointAngles + 6, wayPoint.joint_angles);
    return wayPoint;
}

// Makes the way points of `count` sets of joint angles with their forward kinematics and hands
// them to `use`: its result, or the first non-zero result of the kinematics, or 10021 when
// `stopped()` holds before a set is converted. The kinematics and what `use` sends reach the arm
// of one login.
template <class Stopped, class Use>
int withWayPointsOf(Context &c, const rs_JointParam *jointAngles, int count, Stopped &&stopped, Use &&use)
{
    // The conversion loop and the call to `use` run inside the one callable given to holdingRobot,
    // and its int result is what this function returns.
    return kest::legacy::holdingRobot(c.impl().robot, [&] {
        std::vector<wayPoint_S> wayPoints;
        for (int i = 0; i < count; ++i) {
            // Checked before each set is converted, so a stop that comes after the last conversion
            // does not prevent `use`. With count 0 the loop never runs, `use` gets an empty
            // vector, and a null jointAngles is never read.
            if (stopped())
                return static_cast<int>(ERR_MOTION_INTERRUPTED);
            wayPoint_S wayPoint{};
            // Forward kinematics fills the rest of wayPoint from six angles. A failure ends the
            // loop and `use` is never called, so no partial list goes out. For example, a failure
            // at set 3 of 5 sends nothing.
            const int r = c.service.robotServiceRobotFk(jointAngles[i].joint_angles, 6, wayPoint);
            if (r != 0)
                return r;
            wayPoints.push_back(wayPoint);
        }
        // Reached only when all `count` sets converted without a stop.
        return use(wayPoints);
    });
}

} // namespace

extern "C" {

int rs_move_joint(int16_t handle, const double joint_angles[6], bool is_block)
{
    // A null array gives kNoContext before onContext runs, so no context is touched.
    if (anyNull(joint_angles))
        return kNoContext;
    return onContext(handle, [&](Context &c) {
        // The plain form sends a full way point built from the angles with every other field zero.
        // The _ex form passes the raw array with the caller's profile instead.
        return c.service.robotServiceJointMove(wayPointOf(joint_angles), is_block);
    });
}

int rs_move_joint_ex(int16_t handle, const rs_MoveProfile_t *profile, const double joint_angles[6],
                     bool is_block)
{
    if (anyNull(profile, joint_angles))
        return kNoContext;
    return onContext(handle, [&](Context &c) {
        // cpp() copies the caller's profile into its C++ record by bytes. The angles go through as
        // the caller's own pointer.
        return c.service.robotServiceJointMove(cpp(*profile), joint_angles, is_block);
    });
}

int rs_follow_mode_move_joint(int16_t handle, const double joint_angles[6])
{
    if (anyNull(joint_angles))
        return kNoContext;
    // Unlike rs_move_joint, this takes no blocking flag.
    return onContext(handle,
                     [&](Context &c) { return c.service.robotServiceFollowModeJointMove(joint_angles); });
}

int rs_move_line(int16_t handle, const double joint_angles[6], bool is_block)
{
    if (anyNull(joint_angles))
        return kNoContext;
    return onContext(handle, [&](Context &c) {
        return c.service.robotServiceLineMove(wayPointOf(joint_angles), is_block);
    });
}

int rs_move_line_ex(int16_t handle, const rs_MoveProfile_t *profile, const double joint_angles[6],
                    bool is_block)
{
    if (anyNull(profile, joint_angles))
        return kNoContext;
    return onContext(handle, [&](Context &c) {
        return c.service.robotServiceLineMove(cpp(*profile), joint_angles, is_block);
    });
}

int rs_get_rotateaxis_user_to_Base(int16_t handle, const rs_Ori *orientation, const double user_axis[3],
                                   double base_axis[3])
{
    // All three pointers are checked, including base_axis, which the service writes directly
    // rather than through out().
    if (anyNull(orientation, user_axis, base_axis))
        return kNoContext;
    return onContext(handle, [&](Context &c) {
        return c.service.robotServiceGetRotateAxisUserToBase(cpp(*orientation), user_axis, base_axis);
    });
}

int rs_move_rotate_to_waypoint(int16_t handle, const rs_wayPoint_S *waypoint, bool is_block)
{
    if (anyNull(waypoint))
        return kNoContext;
    return onContext(handle, [&](Context &c) {
        // The caller's way point is copied by cpp(). The service never sees the C record itself.
        return c.service.robotServiceRotateMoveToWaypoint(cpp(*waypoint), is_block);
    });
}

int rs_get_rotate_target_waypiont(int16_t handle, const rs_wayPoint_S *origin, const double rotate_axis[3],
                                  double rotate_angle, rs_wayPoint_S *target)
{
    if (anyNull(origin, rotate_axis, target))
        return kNoContext;
    return onContext(handle, [&](Context &c) {
        // out(*target) hands the service a C++ copy of the caller's record, which is written back
        // after the call returns. Fields the service leaves alone keep the caller's values.
        return c.service.robotServiceGetRotateTargetWaypiont(cpp(*origin), rotate_axis, rotate_angle,
                                                             out(*target));
    });
}

int rs_move_rotate(int16_t handle, const rs_CoordCalibrateByJointAngleAndTool *coord,
                   const double rotate_axis[3], double rotate_angle, bool is_block)
{
    if (anyNull(coord, rotate_axis))
        return kNoContext;
    return onContext(handle, [&](Context &c) {
        return c.service.robotServiceRotateMove(cpp(*coord), rotate_axis, rotate_angle, is_block);
    });
}

int rs_move_track(int16_t handle, enum rs_move_track sub_move_mode, bool is_block)
{
    return onContext(handle, [&](Context &c) {
        // The C enum reaches the service by static_cast, as the same integer value.
        return c.service.robotServiceTrackMove(static_cast<move_track>(sub_move_mode), is_block);
    });
}

int rs_move_line_to(int16_t handle, const rs_Pos *target, const rs_ToolInEndDesc *tool, bool is_block)
{
    if (anyNull(target, tool))
        return kNoContext;
    return onContext(handle, [&](Context &c) {
        // The target is taken in the user frame last stored by rs_set_user_coord. After
        // rs_set_base_coord, that frame has frame_type 0 and all calibration points zero.
        return c.service.robotMoveLineToTargetPosition(c.user_coord.get().frame, cpp(*target), cpp(*tool),
                                                       is_block);
    });
}

int rs_move_joint_to(int16_t handle, const rs_Pos *target, const rs_ToolInEndDesc *tool, bool is_block)
{
    if (anyNull(target, tool))
        return kNoContext;
    return onContext(handle, [&](Context &c) {
        return c.service.robotMoveJointToTargetPosition(c.user_coord.get().frame, cpp(*target), cpp(*tool),
                                                        is_block);
    });
}

int rs_move_stop(int16_t handle)
{
    return onContext(handle, [](Context &c) { return c.service.robotMoveStop(); });
}

int rs_move_fast_stop(int16_t handle)
{
    return onContext(handle, [](Context &c) { return c.service.robotMoveFastStop(); });
}

int rs_move_pause(int16_t handle)
{
    // Pause and continue go through the one move-control call and differ only in the command
    // passed.
    return onContext(handle,
                     [](Context &c) { return c.service.rootServiceRobotMoveControl(ROBOT_MOVE_PAUSE); });
}

int rs_move_continue(int16_t handle)
{
    return onContext(handle,
                     [](Context &c) { return c.service.rootServiceRobotMoveControl(ROBOT_MOVE_CONTINUE); });
}

int rs_set_teach_coord(int16_t handle, const rs_CoordCalibrateByJointAngleAndTool *coord)
{
    if (anyNull(coord))
        return kNoContext;
    return onContext(handle, [&](Context &c) {
        // Only stored in the context's impl. Nothing is sent to the arm here, and the result is 0
        // whenever the handle is found.
        c.impl().teach_coord = cpp(*coord);
        return 0;
    });
}

int rs_teach_move_start(int16_t handle, rs_teach_mode mode, bool direction)
{
    return onContext(handle, [&](Context &c) {
        // The C teach mode is cast to the service's teach_mode by value. `direction` passes
        // through unchanged.
        return c.service.robotServiceTeachStart(static_cast<teach_mode>(mode), direction);
    });
}

int rs_teach_move_stop(int16_t handle)
{
    return onContext(handle, [](Context &c) { return c.service.robotServiceTeachStop(); });
}

int rs_clear_offline_track(int16_t handle)
{
    return onContext(handle, [](Context &c) { return c.service.robotServiceOfflineTrackWaypointClear(); });
}

int rs_append_offline_track_waypoint(int16_t handle, const rs_JointParam *joint_angles, int count)
{
    if (anyNull(joint_angles) && count != 0) // (NULL, 0) is an empty list
        return kNoContext;
    return onContext(handle, [&](Context &c) {
        // Checked inside the context, so an unknown handle is reported before a bad count. For
        // example, count 3001 gives kOutOfRange, and count 0 sends an empty list.
        if (count < 0 || count > kMaxOfflineTrackSets)
            return int(kOutOfRange);
        return withWayPointsOf(
            c, joint_angles, count, [] { return false; },
            [&](const std::vector<wayPoint_S> &wayPoints) {
                return c.service.robotServiceOfflineTrackWaypointAppend(wayPoints);
            });
    });
}

int rs_append_offline_track_file(int16_t handle, const char *file_name)
{
    if (anyNull(file_name))
        return kNoContext;
    // The file name is passed as the caller's pointer after the null check.
    return onContext(handle,
                     [&](Context &c) { return c.service.robotServiceOfflineTrackWaypointAppend(file_name); });
}

int rs_startup_offline_track(int16_t handle)
{
    // Always passes true to the startup call.
    return onContext(handle, [](Context &c) { return c.service.robotServiceOfflineTrackMoveStartup(true); });
}

int rs_stop_offline_track(int16_t handle)
{
    return onContext(handle, [](Context &c) { return c.service.robotServiceOfflineTrackMoveStop(); });
}

int rs_startup_excit_traj_track(int16_t handle, const char *traj_file, const rs_Robot_Dyn_identify_traj *traj,
                                int index, bool dir)
{
    return onContext(handle, [&](Context &c) {
        // traj is optional: null sends a value-initialized record. traj_file and index go through
        // without checks.
        return c.service.startupOfflineExcitTrajService(
            traj_file, traj ? cpp(*traj) : Robot_Dyn_identify_traj{}, index, dir);
    });
}

int rs_set_track_playback_cycle(int16_t handle, double cycle)
{
    return onContext(handle, [&](Context &c) {
        // Only stored in the context's impl. No service call is made here.
        c.impl().track_playback_cycle = cycle;
        return 0;
    });
}

bool rs_get_dynidentify_results(int16_t handle, int *results, int capacity, int *count)
{
    // A null results or count returns true without looking up the handle.
    if (anyNull(results, count))
        return true;
    return failedOnContext(handle, [&](Context &c) {
        // A negative capacity is refused. Zero is allowed: it copies nothing and still sets *count
        // to 0.
        if (capacity < 0)
            return int(kOutOfRange);
        std::vector<int> values;
        const int r = c.service.getDynIdentifyResultsService(values);
        if (r != 0)
            return r;
        // Values beyond capacity are dropped, and *count reports only what was copied. For
        // example, 8 values with capacity 5 copy the first 5 and set *count to 5.
        const auto kept = std::min(values.size(), static_cast<std::size_t>(capacity));
        std::copy(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(kept), results);
        *count = static_cast<int>(kept);
        return 0;
    });
}

int rs_enter_tcp2canbus_mode(int16_t handle)
{
    return onContext(handle, [](Context &c) {
        // Only a flag in the context's impl. Entering and leaving send nothing to the arm.
        c.impl().tcp2canbus_mode = true;
        return 0;
    });
}

int rs_leave_tcp2canbus_mode(int16_t handle)
{
    return onContext(handle, [](Context &c) {
        c.impl().tcp2canbus_mode = false;
        return 0;
    });
}

int rs_set_waypoint_to_canbus(int16_t handle, const double joint_angles[6])
{
    if (anyNull(joint_angles))
        return kNoContext;
    // The single-point overload takes the raw angles. The list overload below takes converted way
    // points.
    return onContext(handle,
                     [&](Context &c) { return c.service.robotServiceSetRobotPosData2Canbus(joint_angles); });
}

int rs_set_waypoints_to_canbus(int16_t handle, const rs_JointParam *joint_angles, int count)
{
    if (anyNull(joint_angles) && count != 0) // (NULL, 0) is an empty list
        return kNoContext;
    return onContext(handle, [&](Context &c) {
        // Only negative counts are refused here. There is no upper bound like
        // kMaxOfflineTrackSets.
        if (count < 0)
            return int(kOutOfRange);
        // The list begins with the conversion of its sets: a stop made from then on ends it.
        const kest::legacy::MotionCall call(c.impl());
        // `call` is a local of this lambda, so it outlives withWayPointsOf and every stopped()
        // check it makes.
        return withWayPointsOf(
            c, joint_angles, count, [&] { return call.stopped(); },
            [&](const std::vector<wayPoint_S> &wayPoints) {
                return c.service.robotServiceSetRobotPosData2Canbus(wayPoints);
            });
    });
}

} // extern "C"
