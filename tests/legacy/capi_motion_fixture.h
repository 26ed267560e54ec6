#pragma once

// A context of the flat functions with its global move profile initialised, and what the tests of
// the profile, move, teach, offline-track and Tcp2Canbus functions share: joint angles, records,
// a request check that leaves computed poses aside, and a snapshot of what the functions write.

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "capi_fixture.h"
#include "kinematics_fixture.h"
#include "legacy_control_fixture.h"
#include "moves_fixture.h"

namespace legacy_test {

struct MotionCapiFixture : CapiFixture
{
    MotionCapiFixture()
    {
        EXPECT_EQ(rs_init_global_move_profile(handle), 0);
        rpc().clearRequests();
    }
};

inline const double kJoints[6] = {0.1, -0.4, 0.8, -0.3, 0.5, 0.2};
inline const double kOtherJoints[6] = {0.2, -0.3, 0.7, -0.2, 0.4, 0.1};
inline const std::vector<double> kJointList(std::begin(kJoints), std::end(kJoints));
inline const std::vector<double> kOtherJointList(std::begin(kOtherJoints), std::end(kOtherJoints));
/// The two sets of six angles above, as a list of records.
inline const rs_JointParam kTwoSets[2] = {{{0.1, -0.4, 0.8, -0.3, 0.5, 0.2}},
                                          {{0.2, -0.3, 0.7, -0.2, 0.4, 0.1}}};
inline const std::string kServo = "rob1.MotionControl.servoJoint";

/// The forward kinematics of `angles` as the service asks for it: the kinematics, the tool offset
/// and the conversion of the orientation.
inline std::vector<Call> fkCalls(const std::vector<double> &angles)
{
    return {{kFk, R"({"q":)" + listText(angles) + "}"}, {kTcpOffset, ""}, {kRpyToQuaternion, kAnyParams}};
}

/// A user frame (type 2) of three distinct arm poses, taken with a tool.
inline rs_CoordCalibrateByJointAngleAndTool userFrame()
{
    rs_CoordCalibrateByJointAngleAndTool coord{};
    coord.frame_type = 2;
    coord.calibration_method = 1;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 6; ++j)
            coord.calibration_points[i][j] = 0.1 * i + 0.05 * j;
    coord.tool.position = rs_Pos{0.0, 0.0, 0.1};
    coord.tool.orientation.w = 1.0;
    return coord;
}

/// A move profile unlike the global one.
inline rs_MoveProfile_t moveProfile()
{
    rs_MoveProfile_t p{};
    for (int i = 0; i < 6; ++i) {
        p.joint_max_acc[i] = 1.5 + i;
        p.joint_max_velc[i] = 0.5 + i;
    }
    p.end_max_line_acc = 0.75;
    p.end_max_line_velc = 0.25;
    p.relative_move.orientation_offset.w = 1.0;
    p.blend_radius = 0.01;
    p.tool.orientation.w = 1.0;
    return p;
}

/// Everything the functions of these tests write into a context, as bytes, to see that a refused
/// call changed nothing.
inline std::string stateOf(kest::legacy::capi::Context &c)
{
    std::string bytes;
    // The value of a member: an atomic's or a guarded one's, as a plain value.
    const auto add = [&](const auto &member) {
        const auto value = plainValue(member);
        bytes.append(reinterpret_cast<const char *>(&value), sizeof value);
    };
    auto &d = c.impl();
    add(d.joint_max_acc);
    add(d.joint_max_velc);
    add(d.end_max_line_acc);
    add(d.end_max_line_velc);
    add(d.end_max_angle_acc);
    add(d.end_max_angle_velc);
    add(d.blend_radius);
    add(d.circular_loop_times);
    add(d.track_playback_cycle);
    const ovra_robot_namespace::MoveRelative relative = d.relative_move; // its fields: no padding
    add(relative.enabled);
    for (const float offset : relative.position_offset)
        add(offset);
    add(relative.orientation_offset);
    add(d.relative_move_coord);
    add(d.arrival_ahead_mode);
    add(d.arrival_ahead_distance);
    add(d.arrival_ahead_time);
    add(d.arrival_ahead_blend_distance);
    add(d.teach_coord);
    add(d.teach_state);
    add(d.joint_range_min);
    add(d.joint_range_max);
    add(d.profile_tool);
    add(d.offline_track_running);
    add(d.tcp2canbus_mode);
    {
        std::lock_guard<std::mutex> lock(d.waypoint_mutex);
        for (const auto &w : d.global_waypoints)
            add(w);
        add(d.global_waypoints.size());
    }
    {
        std::lock_guard<std::mutex> lock(d.offline_track_mutex);
        for (const auto &w : d.offline_track)
            add(w);
        add(d.offline_track.size());
    }
    add(c.user_coord.get().frame);
    add(c.user_coord.get().valid);
    return bytes;
}

} // namespace legacy_test
