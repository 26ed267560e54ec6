// The argument checks of the flat move functions (null pointers, counts and ranges), the failures
// they report instead of hiding, and that each passes its arguments as the service takes them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>

#include "capi_motion_fixture.h"
#include "fake_controller/legacy_joints.h"
#include "legacy/capi/records_view.h"

using namespace legacy_test;
using fake::RpcReply;
using kest::legacy::capi::cpp;
using testing::StartsWith;

namespace {

using F = MotionCapiFixture;

// The way point already on the offline track in these tests, with only its first joint angle set
// to 0.7. Comparing it byte for byte afterwards shows that a call neither overwrote nor removed an
// existing entry.
ovra_robot_namespace::wayPoint_S trackPoint()
{
    ovra_robot_namespace::wayPoint_S w{};
    w.joint_angles[0] = 0.7;
    return w;
}

// Four position and three orientation way points, each told apart by its values.
rs_ToolCalibrationWaypoints fullCalibration()
{
    // The position x values go 0.40, 0.41, 0.42, 0.43, so each position sent to the service can be
    // traced back to its index. Four positions and three orientations are the largest counts that
    // the calibration tests accept.
    rs_ToolCalibrationWaypoints p{};
    p.position_count = 4;
    p.orientation_count = 3;
    for (int i = 0; i < 4; ++i)
        p.position_points[i].position = rs_Pos{0.4 + 0.01 * i, 0.1, 0.3};
    // Since turn² + turn² = 0.5 + 0.5 = 1, both turned orientations are unit quaternions, like the
    // identity one before them.
    const double turn = std::sqrt(0.5);
    p.orientation_points[0].orientation = rs_Ori{1.0, 0.0, 0.0, 0.0};
    p.orientation_points[1].orientation = rs_Ori{turn, turn, 0.0, 0.0};
    p.orientation_points[2].orientation = rs_Ori{turn, 0.0, turn, 0.0};
    return p;
}

} // namespace

// Each row passes null in exactly one pointer argument and must return 1002. Afterwards the
// context, the request log, both output streams and every output buffer must be exactly as they
// were before the first row.
TEST(CapiMotionChecks, NullPointersGive1002AndTouchNothing)
{
    F f;
    const auto profile = moveProfile();
    const auto coord = userFrame();
    const auto points = fullCalibration();
    const rs_wayPoint_S origin{};
    const rs_MoveRelative relative{};
    const rs_Pos target{0.3, 0.1, 0.4};
    const rs_ToolInEndDesc tool{};
    const rs_Ori orientation{1.0, 0.0, 0.0, 0.0};
    const double axis[3] = {0.0, 0.0, 1.0};
    // Outputs start as copies of a marked pattern, and the numeric outputs start at 9, so a
    // partial write by a refused call shows up in the byte comparisons at the end.
    const rs_JointVelcAccParam markedLimits = marked<rs_JointVelcAccParam>();
    const rs_wayPoint_S markedWayPoint = marked<rs_wayPoint_S>();
    const rs_ToolInEndDesc markedTool = marked<rs_ToolInEndDesc>();
    auto outLimits = markedLimits;
    auto outWayPoint = markedWayPoint;
    auto outTool = markedTool;
    double out3[3] = {9, 9, 9}, out9[9] = {9, 9, 9, 9, 9, 9, 9, 9, 9};
    int results[2] = {9, 9}, count = 9;
    // The lambdas capture this handle by reference, so every row calls on the same context. A
    // change made by one row would therefore also show in the final state comparison.
    const int h = f.handle;
    // The dynamics-results rows turn a true return into 1002, so those two rows expect that
    // function to return true when its list or count is null.
    const struct
    {
        const char *name;
        std::function<int()> call;
    } rows[] = {
        {"set joint acc", [&] { return rs_set_global_joint_maxacc(h, nullptr); }},
        {"set joint velc", [&] { return rs_set_global_joint_maxvelc(h, nullptr); }},
        {"get joint acc", [&] { return rs_get_global_joint_maxacc(h, nullptr); }},
        {"get joint velc", [&] { return rs_get_global_joint_maxvelc(h, nullptr); }},
        {"get line acc", [&] { return rs_get_global_end_max_line_acc(h, nullptr); }},
        {"get line velc", [&] { return rs_get_global_end_max_line_velc(h, nullptr); }},
        {"get angle acc", [&] { return rs_get_global_end_max_angle_acc(h, nullptr); }},
        {"get angle velc", [&] { return rs_get_global_end_max_angle_velc(h, nullptr); }},
        {"move joint", [&] { return rs_move_joint(h, nullptr, false); }},
        {"move joint ex: profile", [&] { return rs_move_joint_ex(h, nullptr, kJoints, false); }},
        {"move joint ex: angles", [&] { return rs_move_joint_ex(h, &profile, nullptr, false); }},
        {"follow", [&] { return rs_follow_mode_move_joint(h, nullptr); }},
        {"move line", [&] { return rs_move_line(h, nullptr, false); }},
        {"move line ex: profile", [&] { return rs_move_line_ex(h, nullptr, kJoints, false); }},
        {"move line ex: angles", [&] { return rs_move_line_ex(h, &profile, nullptr, false); }},
        {"rotate axis: orientation", [&] { return rs_get_rotateaxis_user_to_Base(h, nullptr, axis, out3); }},
        {"rotate axis: user axis",
         [&] { return rs_get_rotateaxis_user_to_Base(h, &orientation, nullptr, out3); }},
        {"rotate axis: base axis",
         [&] { return rs_get_rotateaxis_user_to_Base(h, &orientation, axis, nullptr); }},
        {"rotate to way point", [&] { return rs_move_rotate_to_waypoint(h, nullptr, false); }},
        {"rotate target: origin",
         [&] { return rs_get_rotate_target_waypiont(h, nullptr, axis, 0.5, &outWayPoint); }},
        {"rotate target: axis",
         [&] { return rs_get_rotate_target_waypiont(h, &origin, nullptr, 0.5, &outWayPoint); }},
        {"rotate target: output",
         [&] { return rs_get_rotate_target_waypiont(h, &origin, axis, 0.5, nullptr); }},
        {"rotate: frame", [&] { return rs_move_rotate(h, nullptr, axis, 0.5, false); }},
        {"rotate: axis", [&] { return rs_move_rotate(h, &coord, nullptr, 0.5, false); }},
        {"add way point", [&] { return rs_add_waypoint(h, nullptr); }},
        {"set user frame", [&] { return rs_set_user_coord(h, nullptr); }},
        {"check user frame", [&] { return rs_check_user_coord(h, nullptr); }},
        {"calibrate: frame", [&] { return rs_user_coord_calibrate(h, nullptr, out3, out9, out3); }},
        {"calibrate: base origin", [&] { return rs_user_coord_calibrate(h, &coord, nullptr, out9, out3); }},
        {"calibrate: rotation", [&] { return rs_user_coord_calibrate(h, &coord, out3, nullptr, out3); }},
        {"calibrate: user origin", [&] { return rs_user_coord_calibrate(h, &coord, out3, out9, nullptr); }},
        {"tool calibration: points", [&] { return rs_tool_calibration(h, nullptr, &outTool); }},
        {"tool calibration: tool", [&] { return rs_tool_calibration(h, &points, nullptr); }},
        {"relative on base", [&] { return rs_set_relative_offset_on_base(h, nullptr); }},
        {"relative on user: offset", [&] { return rs_set_relative_offset_on_user(h, nullptr, &coord); }},
        {"relative on user: frame", [&] { return rs_set_relative_offset_on_user(h, &relative, nullptr); }},
        {"line to: target", [&] { return rs_move_line_to(h, nullptr, &tool, false); }},
        {"line to: tool", [&] { return rs_move_line_to(h, &target, nullptr, false); }},
        {"joint to: target", [&] { return rs_move_joint_to(h, nullptr, &tool, false); }},
        {"joint to: tool", [&] { return rs_move_joint_to(h, &target, nullptr, false); }},
        {"teach frame", [&] { return rs_set_teach_coord(h, nullptr); }},
        {"append sets", [&] { return rs_append_offline_track_waypoint(h, nullptr, 2); }},
        {"append file", [&] { return rs_append_offline_track_file(h, nullptr); }},
        {"dynamics results: list (true)",
         [&] { return rs_get_dynidentify_results(h, nullptr, 2, &count) ? 1002 : 0; }},
        {"dynamics results: count (true)",
         [&] { return rs_get_dynidentify_results(h, results, 2, nullptr) ? 1002 : 0; }},
        {"one servo target (the service would answer -1)",
         [&] { return rs_set_waypoint_to_canbus(h, nullptr); }},
        {"servo targets", [&] { return rs_set_waypoints_to_canbus(h, nullptr, 2); }},
    };
    // The track is given one entry before the snapshot, so a row that cleared the track would
    // change the state as well as a row that appended to it.
    f.impl().offline_track.push_back(trackPoint());
    const std::string before = stateOf(f.context());
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.call(), 1002);
    }
    // This single comparison covers all rows together, because the snapshot was taken once, before
    // the loop.
    EXPECT_EQ(stateOf(f.context()), before);
    EXPECT_EQ(f.rpc().requestCount(), 0u);
    EXPECT_EQ(f.output.out(), "");
    EXPECT_EQ(f.output.err(), "");
    EXPECT_TRUE(sameBytes(outLimits, markedLimits));
    EXPECT_TRUE(sameBytes(outWayPoint, markedWayPoint));
    EXPECT_TRUE(sameBytes(outTool, markedTool));
    EXPECT_EQ(std::vector<double>(out3, out3 + 3), std::vector<double>(3, 9.0));
    EXPECT_EQ(std::vector<double>(out9, out9 + 9), std::vector<double>(9, 9.0));
    EXPECT_EQ(std::vector<int>(results, results + 2), std::vector<int>(2, 9));
    EXPECT_EQ(count, 9);
}

// With null pointers and a count of 0, this function returns 30000 and writes its fixed line to
// standard output instead of reporting 1002. It sends no request to the controller.
TEST(CapiMotionChecks, ArgumentsThatAreNotReadMayBeNull)
{
    F f;
    EXPECT_EQ(rs_startup_excit_traj_track(f.handle, nullptr, nullptr, 0, false), 30000);
    EXPECT_EQ(f.output.out(), "startupOfflineExcitTrajService接口尚未实现！\n");
    EXPECT_EQ(f.rpc().requestCount(), 0u);
}

// Accepted radii lie in (0, 0.05]: 0.05 and 0.001 are stored. Zero, 0.0501, negative values and
// NaN give 1003 and leave the 0.02 already stored. NaN is false under every comparison, so it
// checks that the range test refuses it rather than letting it through.
TEST(CapiMotionChecks, BlendRadiusAboveZeroUpTo005)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float radius;
        int result;
        float stored; // starts at 0.02
    } rows[] = {
        {0.05f, 0, 0.05f},      {0.001f, 0, 0.001f},   {0.0f, 1003, 0.02f},
        {0.0501f, 1003, 0.02f}, {-0.01f, 1003, 0.02f}, {nan, 1003, 0.02f},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.radius);
        F f;
        // A fresh fixture per row with a known 0.02 makes an accepted value visible as a change
        // and a refused one as no change.
        f.impl().blend_radius = 0.02f;
        EXPECT_EQ(rs_set_blend_radius(f.handle, row.radius), row.result);
        EXPECT_EQ(f.impl().blend_radius, row.stored);
        EXPECT_EQ(f.output.out(), "");
    }
}

// Accepted loop counts run from 1 to 1000. UINT_MAX is the top of the unsigned range, a value that
// the int field it would be stored in cannot hold.
TEST(CapiMotionChecks, CircularLoopTimesFrom1To1000)
{
    const struct
    {
        unsigned times;
        int result;
        int stored; // starts at 5
    } rows[] = {{1000, 0, 1000}, {1, 0, 1}, {0, 1003, 5}, {1001, 1003, 5}, {UINT_MAX, 1003, 5}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.times);
        F f;
        // Preset to 5, so each refused row can show that the field is left alone.
        f.impl().circular_loop_times = 5;
        EXPECT_EQ(rs_set_circular_loop_times(f.handle, row.times), row.result);
        EXPECT_EQ(f.impl().circular_loop_times, row.stored);
    }
}

// The row fields are the return code, the number of entries added to the one already on the
// offline track, and the number of requests sent. A negative count or 3001 sets gives 1003 and
// nothing is read. A null list with count 0 is an empty list and gives 0. A null list with a
// positive or negative count gives 1002, so for null lists the null check decides before the range
// check.
TEST(CapiMotionChecks, ListCounts)
{
    const struct
    {
        const char *name;
        std::function<int(F &)> call;
        int result;
        std::size_t appended;
        std::size_t requests;
    } rows[] = {
        {"3001 sets: refused, nothing read",
         [](F &f) { return rs_append_offline_track_waypoint(f.handle, kTwoSets, 3001); }, 1003, 0, 0},
        {"a negative count", [](F &f) { return rs_append_offline_track_waypoint(f.handle, kTwoSets, -1); },
         1003, 0, 0},
        {"no sets", [](F &f) { return rs_append_offline_track_waypoint(f.handle, kTwoSets, 0); }, 0, 0, 0},
        {"one set", [](F &f) { return rs_append_offline_track_waypoint(f.handle, kTwoSets, 1); }, 0, 1, 3},
        {"servo targets: a negative count",
         [](F &f) { return rs_set_waypoints_to_canbus(f.handle, kTwoSets, -2); }, 1003, 0, 0},
        {"servo targets: none", [](F &f) { return rs_set_waypoints_to_canbus(f.handle, kTwoSets, 0); }, 0, 0,
         0},
        // (NULL, 0) is C's empty list: nothing is read.
        {"no sets from null", [](F &f) { return rs_append_offline_track_waypoint(f.handle, nullptr, 0); }, 0,
         0, 0},
        {"servo targets: none from null",
         [](F &f) { return rs_set_waypoints_to_canbus(f.handle, nullptr, 0); }, 0, 0, 0},
        {"sets from null: 1002", [](F &f) { return rs_append_offline_track_waypoint(f.handle, nullptr, 1); },
         1002, 0, 0},
        {"servo targets from null: 1002",
         [](F &f) { return rs_set_waypoints_to_canbus(f.handle, nullptr, 1); }, 1002, 0, 0},
        {"a negative count from null: 1002",
         [](F &f) { return rs_append_offline_track_waypoint(f.handle, nullptr, -1); }, 1002, 0, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        F f;
        // This seeded entry must survive every row unchanged, including the ones that append.
        f.impl().offline_track.push_back(trackPoint());
        EXPECT_EQ(row.call(f), row.result);
        // This is an ASSERT because the appended entry is indexed just below.
        ASSERT_EQ(f.impl().offline_track.size(), 1 + row.appended);
        EXPECT_TRUE(sameBytes(f.impl().offline_track[0], trackPoint()));
        if (row.appended == 1) {
            const auto &added = f.impl().offline_track[1].joint_angles;
            // One appended set must carry the joint angles it was given, kJointList.
            EXPECT_EQ(std::vector<double>(std::begin(added), std::end(added)), kJointList);
        }
        EXPECT_EQ(f.rpc().requestCount(), row.requests);
    }
}

// The track append and the servo send both compute forward kinematics for each of the two sets,
// first to last. When the second one fails, the first set's success must not be kept: nothing is
// appended and no servo request goes out.
TEST(CapiMotionChecks, AFailedForwardKinematicsAppendsAndSendsNothing)
{
    const struct
    {
        const char *name;
        std::function<int(F &)> call;
        std::function<void(F &)> refuse; // the second set's kinematics
        int result;
        const char *err;
    } rows[] = {
        {"offline track, kinematics without a solution",
         [](F &f) { return rs_append_offline_track_waypoint(f.handle, kTwoSets, 2); },
         [](F &f) {
             // An empty pose with code 1 is a kinematics answer that has no solution. It gives
             // 10011 and writes nothing to the error output.
             f.rpc().once(kFk, RpcReply::withResult({json::array(), 1}));
         },
         10011, ""},
        {"offline track, failed remote call",
         [](F &f) { return rs_append_offline_track_waypoint(f.handle, kTwoSets, 2); },
         [](F &f) { f.rpc().once(kFk, RpcReply::withError(-32000, "lost")); }, 10008, "forwardKinematics"},
        {"servo targets, kinematics without a solution",
         [](F &f) { return rs_set_waypoints_to_canbus(f.handle, kTwoSets, 2); },
         [](F &f) {
             f.rpc().once(kFk, RpcReply::withResult({json::array(), 1}));
         },
         10011, ""},
        {"servo targets, failed remote call",
         [](F &f) { return rs_set_waypoints_to_canbus(f.handle, kTwoSets, 2); },
         [](F &f) { f.rpc().once(kFk, RpcReply::withError(-32000, "lost")); }, 10008, "forwardKinematics"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        F f;
        f.impl().offline_track.push_back(trackPoint());
        // The first set's kinematics is answered as usual, the second one refused.
        f.rpc().once(kFk, RpcReply::withResult({kJointList, 0}));
        row.refuse(f);
        EXPECT_EQ(row.call(f), row.result);
        ASSERT_EQ(f.impl().offline_track.size(), 1u);
        EXPECT_TRUE(sameBytes(f.impl().offline_track[0], trackPoint()));
        const auto methods = methodsOf(f.rpc());
        // Exactly two kinematics requests show that processing stopped at the failing set and did
        // not go on to other work.
        EXPECT_EQ(std::count(methods.begin(), methods.end(), kFk), 2);
        EXPECT_THAT(methods, testing::Not(testing::Contains(kServo)));
        // A remote error must be reported on the error output, starting with the method name. The
        // empty text of the no-solution rows puts no demand on that output.
        EXPECT_THAT(f.output.err(), StartsWith(row.err));
    }
}

// A kinematics answer with no solution makes the add give 10001 and leaves the list empty. The
// next add, answered as usual, succeeds, so the failure left no state behind that blocks later
// calls.
TEST(CapiMotionChecks, AddWayPointReportsAFailedKinematics)
{
    F f;
    f.rpc().once(kFk, RpcReply::withResult({json::array(), 1}));
    EXPECT_EQ(rs_add_waypoint(f.handle, kJoints), 10001);
    EXPECT_TRUE(f.impl().global_waypoints.empty());
    EXPECT_EQ(rs_add_waypoint(f.handle, kJoints), 0);
    EXPECT_EQ(f.impl().global_waypoints.size(), 1u);
}

// Counts that are negative or beyond the record's arrays (five positions, four orientations,
// INT_MAX) must give 1003 before any request is sent, and must leave the output tool untouched.
TEST(CapiMotionChecks, ToolCalibrationCountsWithinTheRecord)
{
    const struct
    {
        const char *name;
        int positions, orientations;
        int result;
    } rows[] = {
        {"negative positions", -1, 3, 1003},  {"five positions", 5, 3, 1003},
        {"huge positions", INT_MAX, 3, 1003}, {"negative orientations", 3, -1, 1003},
        {"four orientations", 4, 4, 1003},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        F f;
        auto points = fullCalibration();
        points.position_count = row.positions;
        points.orientation_count = row.orientations;
        const auto untouched = marked<rs_ToolInEndDesc>();
        auto tool = untouched;
        EXPECT_EQ(rs_tool_calibration(f.handle, &points, &tool), row.result);
        EXPECT_TRUE(sameBytes(tool, untouched));
        EXPECT_EQ(f.rpc().requestCount(), 0u);
    }
}

// A row of 4 positions and 3 orientations converts 3 orientations, and a row of 3 and 2 converts
// 2. A row with fewer positions than orientations (2 and 3) gives 10022 and sends nothing.
TEST(CapiMotionChecks, ToolCalibrationTakesTheCountedWayPoints)
{
    // The service pairs the first positions with the orientations and needs as many positions.
    const struct
    {
        int positions, orientations;
        int result;
        int paired; // poses identified; 0: nothing sent
    } rows[] = {{4, 3, 0, 3}, {3, 2, 0, 2}, {2, 3, 10022, 0}};
    for (const auto &row : rows) {
        SCOPED_TRACE(std::to_string(row.positions) + " positions, " + std::to_string(row.orientations));
        F f;
        // A fixed identification answer, so that only the poses sent differ between rows.
        f.rpc().on(kTcpOffsetIdentify, RpcReply::withResult({{0.01, 0.02, 0.15, 0.0, 0.0, 0.0}, 0}));
        auto points = fullCalibration();
        points.position_count = row.positions;
        points.orientation_count = row.orientations;
        rs_ToolInEndDesc tool{};
        EXPECT_EQ(rs_tool_calibration(f.handle, &points, &tool), row.result);
        const auto methods = methodsOf(f.rpc());
        EXPECT_EQ(std::count(methods.begin(), methods.end(), kQuaternionToRpy), row.paired);
        if (row.paired == 0)
            continue;
        // The poses list has six slots. Slots beyond the paired count must be empty arrays, and
        // slot i must start with position i's x value: 0.40, 0.41 and 0.42 for three pairs.
        const auto poses = f.rpc().last(kTcpOffsetIdentify).params.at("poses");
        for (int i = 0; i < 6; ++i) {
            if (i >= row.paired) {
                EXPECT_EQ(poses[i], json::array()) << i;
                continue;
            }
            const auto pose = poses[i].get<std::vector<double>>();
            ASSERT_EQ(pose.size(), 6u);
            EXPECT_EQ(pose[0], points.position_points[i].position.x) << i;
        }
    }
}

// An error answer to the first orientation conversion stops the calibration with 10008. The method
// name starts the error output, and the output tool keeps its marked bytes.
TEST(CapiMotionChecks, AnExceptionOfTheServiceBecomesItsCode)
{
    F f;
    f.rpc().once(kQuaternionToRpy, RpcReply::withError(-32000, "busy"));
    const auto points = fullCalibration();
    const auto untouched = marked<rs_ToolInEndDesc>();
    auto tool = untouched;
    EXPECT_EQ(rs_tool_calibration(f.handle, &points, &tool), 10008);
    EXPECT_THAT(f.output.err(), StartsWith("quaternionToRpy"));
    EXPECT_TRUE(sameBytes(tool, untouched));
}

// Each flat call must send the same requests, in the same order and with the same parameters, as
// the matching call on the service object it wraps. Both calls must return 0, and only the rows
// marked as blocking may end in an execution-id poll.
TEST(CapiMotionChecks, MovesPassTheirArgumentsAsTheServiceTakesThem)
{
    using Service = ServiceInterface;
    using Frame = ovra_robot_namespace::CoordCalibrateByJointAngleAndTool;
    auto profile = moveProfile();
    // A relative move with a 0.02 z offset and frame type 1, so the offset settings are part of
    // what must match.
    profile.relative_move.enabled = true;
    profile.relative_move.position_offset[2] = 0.02f;
    profile.relative_move_coord.frame_type = 1;
    const auto frame = userFrame();
    rs_ToolInEndDesc tool{};
    tool.position = rs_Pos{0.0, 0.01, 0.12};
    tool.orientation.w = 1.0;
    const rs_Pos target{0.35, 0.05, 0.3};
    const double axis[3] = {1.0, 0.0, 0.0};
    rs_wayPoint_S wayPoint{};
    std::copy(std::begin(kOtherJoints), std::end(kOtherJoints), wayPoint.joint_angles);
    const struct
    {
        const char *name;
        std::function<int(F &)> flat;
        std::function<int(Service &)> service;
        // Rows that leave this field out are non-blocking moves.
        bool blocks = false;
    } rows[] = {
        {"blocking joint move", [](F &f) { return rs_move_joint(f.handle, kOtherJoints, true); },
         [&](Service &s) { return s.robotServiceJointMove(cpp(wayPoint), true); }, true},
        {"joint move with an offset in the flange frame",
         [&](F &f) { return rs_move_joint_ex(f.handle, &profile, kOtherJoints, false); },
         [&](Service &s) { return s.robotServiceJointMove(cpp(profile), kOtherJoints, false); }},
        {"line move with an offset",
         [&](F &f) { return rs_move_line_ex(f.handle, &profile, kOtherJoints, false); },
         [&](Service &s) { return s.robotServiceLineMove(cpp(profile), kOtherJoints, false); }},
        {"rotation in a user frame",
         [&](F &f) { return rs_move_rotate(f.handle, &frame, axis, -0.3, false); },
         [&](Service &s) { return s.robotServiceRotateMove(cpp(frame), axis, -0.3, false); }},
        {"rotation to a way point",
         [&](F &f) { return rs_move_rotate_to_waypoint(f.handle, &wayPoint, false); },
         [&](Service &s) { return s.robotServiceRotateMoveToWaypoint(cpp(wayPoint), false); }},
        {"line to a position in the user frame set before",
         [&](F &f) {
             // The flat call reads the user frame stored by this earlier set, while the service
             // row passes the frame directly, so the stored frame must be the one the service
             // receives.
             EXPECT_EQ(rs_set_user_coord(f.handle, &frame), 0);
             return rs_move_line_to(f.handle, &target, &tool, false);
         },
         [&](Service &s) {
             return s.robotMoveLineToTargetPosition(cpp(frame), cpp(target), cpp(tool), false);
         }},
        {"joint move to a position in the user frame set before",
         [&](F &f) {
             EXPECT_EQ(rs_set_user_coord(f.handle, &frame), 0);
             return rs_move_joint_to(f.handle, &target, &tool, true);
         },
         [&](Service &s) {
             return s.robotMoveJointToTargetPosition(cpp(frame), cpp(target), cpp(tool), true);
         },
         true},
        {"line to a position after going back to the base frame",
         [&](F &f) {
             EXPECT_EQ(rs_set_user_coord(f.handle, &frame), 0);
             EXPECT_EQ(rs_set_base_coord(f.handle), 0);
             return rs_move_line_to(f.handle, &target, &tool, false);
         },
         [&](Service &s) {
             // After a return to the base frame, the flat call must send the stored frame with
             // type 0 and zeroed calibration points, which is what this row builds by hand.
             Frame base = cpp(frame);
             base.frame_type = 0;
             std::memset(base.calibration_points, 0, sizeof base.calibration_points);
             return s.robotMoveLineToTargetPosition(base, cpp(target), cpp(tool), false);
         }},
        {"teach about y, positive", [](F &f) { return rs_teach_move_start(f.handle, RS_TEACH_ROT_Y, true); },
         [](Service &s) { return s.robotServiceTeachStart(ovra_robot_namespace::TEACH_ROT_Y, true); }, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Each side runs in its own fixture, so neither sees the other's stored frame or requests.
        std::vector<fake::RpcRequest> flat, service;
        int flatResult, serviceResult;
        {
            F f;
            flatResult = row.flat(f);
            flat = f.rpc().requests();
        }
        {
            F f;
            serviceResult = row.service(f.context().service);
            service = f.rpc().requests();
        }
        // A blocking move polls the execution id for as long as the arm moves: the first poll shows
        // the wait, the number of polls is the simulation's.
        for (auto *requests : {&flat, &service}) {
            const auto wait = std::find_if(requests->begin(), requests->end(),
                                           [](const fake::RpcRequest &r) { return r.method == kExecId; });
            if (wait != requests->end())
                requests->erase(wait + 1, requests->end());
        }
        EXPECT_EQ(flatResult, serviceResult);
        EXPECT_EQ(flatResult, 0);
        ASSERT_FALSE(flat.empty());
        // Checked on the trimmed log: a blocking row must end in its first poll, and a
        // non-blocking row must not poll at all.
        EXPECT_EQ(flat.back().method == kExecId, row.blocks);
        ASSERT_EQ(flat.size(), service.size());
        for (std::size_t i = 0; i < flat.size(); ++i) {
            EXPECT_EQ(flat[i].method, service[i].method) << i;
            EXPECT_EQ(flat[i].params, service[i].params) << i;
        }
    }
}

// The return depends on the track kind together with the number of way points stored: no track and
// spline give 30000, an arc with 2 points and a circle with 4 give 10002, and a line with none
// gives 0. None of these rows sends a request.
TEST(CapiMotionChecks, TrackKindsReachTheService)
{
    const struct
    {
        enum rs_move_track kind;
        std::size_t wayPoints;
        int result;
    } rows[] = {
        {RS_NO_TRACK, 3, 30000},     {RS_TRACK_SPLINE, 0, 30000}, {RS_TRACK_ARC, 2, 10002},
        {RS_TRACK_CIRCLE, 4, 10002}, {RS_TRACK_LINE, 0, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(static_cast<int>(row.kind));
        F f;
        // Fills the global way point list with the given number of copies of the same point.
        f.impl().global_waypoints.assign(row.wayPoints, trackPoint());
        EXPECT_EQ(rs_move_track(f.handle, row.kind, false), row.result);
        EXPECT_EQ(f.rpc().requestCount(), 0u);
    }
}

// Sets every joint's velocity limit of the global profile (degrees per second).
void setJointVelocity(F &f, double degrees)
{
    // ASSERT_EQ returns from this void helper only; the test that called it goes on.
    rs_JointVelcAccParam velocity{};
    std::fill(std::begin(velocity.values), std::end(velocity.values), degrees);
    ASSERT_EQ(rs_set_global_joint_maxvelc(f.handle, &velocity), 0);
}

// rs_move_line_ex to kJoints with moveProfile(), blocking.
int blockingLineMoveEx(F &f)
{
    // The blocking line move shared by the rows of the next test.
    const rs_MoveProfile_t profile = moveProfile();
    return rs_move_line_ex(f.handle, &profile, kJoints, true);
}

// While the links are up, a blocking move returns only once the arm stands: a reading or a query
// that fails, times out or has the wrong shape never ends its wait (nor the search for the joints it
// waits for), nor does a step after the motion that times out, nor a motion command whose answer
// cannot be read. Readings failing for good end it after 2 s with their code.
TEST(CapiMotionChecks, BlockingMovesOutlastFailedReadings)
{
    // An error reply and a reading one value short of the six joints, that is, a failing answer
    // and one with the wrong shape.
    const RpcReply refused = RpcReply::withError(-32000, "busy");
    const RpcReply fiveValues = RpcReply::withResult(std::vector<double>{0, 0, 0, 0, 0});
    const struct
    {
        const char *name;
        std::function<int(F &)> call; // scripts the controller, then moves
        int result;
        bool armStands; // else: the call returns 2 s (of virtual time) after its readings failed
    } rows[] = {
        // The search for the joint target to wait for is the start of the wait.
        {"rs_move_line_ex: the search's first joint reading refused",
         [&](F &f) {
             // The row name says that the first joint reading of the move is the one answered with
             // the error; the other calls go to the simulated controller.
             f.rpc().on(kJointPositions, modelExceptCall(f.controller, kJointPositions, 1, refused));
             return blockingLineMoveEx(f);
         },
         0, true},
        {"rs_move_line_ex: the search's first joint reading answered after the request's time-out",
         [&](F &f) {
             // The row name says that this reading is answered 1.5 s late, beyond the request's
             // time-out.
             f.rpc().on(kJointPositions,
                        modelLateAtCall(f.controller, kJointPositions, 1, std::chrono::milliseconds(1500)));
             return blockingLineMoveEx(f);
         },
         0, true},
        {"rs_move_line_ex: the search's first joint reading of five values",
         [&](F &f) {
             f.rpc().on(kJointPositions, modelExceptCall(f.controller, kJointPositions, 1, fiveValues));
             return blockingLineMoveEx(f);
         },
         0, true},
        {"rs_move_line_ex: a joint reading of the wait refused",
         [&](F &f) {
             // The second reading is the first one made while waiting, after the search for the
             // target.
             f.rpc().on(kJointPositions, modelExceptCall(f.controller, kJointPositions, 2, refused));
             return blockingLineMoveEx(f);
         },
         0, true},
        {"rs_move_line_ex: a joint reading of five values",
         [&](F &f) {
             f.rpc().on(kJointPositions, modelExceptCall(f.controller, kJointPositions, 2, fiveValues));
             return blockingLineMoveEx(f);
         },
         0, true},
        {"rs_move_joint: an execution-id query refused",
         [&](F &f) {
             // Here the second execution-id query is refused, while the motion keeps running in
             // the model.
             f.rpc().on(kExecId, modelExceptCall(f.controller, kExecId, 2, refused));
             return rs_move_joint(f.handle, kJoints, true);
         },
         0, true},
        {"rs_move_joint_ex: the path offset's disable answered after the request's time-out",
         [&](F &f) {
             // The motion takes about 2 s; the disable's answer comes 1.5 s late, after the 1 s
             // time-out of the login's requests.
             rs_MoveProfile_t profile = moveProfile();
             std::fill(std::begin(profile.joint_max_velc), std::end(profile.joint_max_velc), 45.0);
             // The 1.5 s delay goes past the 1 s time-out, so the move reports 10004, but only
             // after the arm stands.
             f.rpc().once(kOffsetDisable, RpcReply::withResult(0).delayed(std::chrono::milliseconds(1500)));
             return rs_move_joint_ex(f.handle, &profile, kJoints, true);
         },
         10004, true},
        {"rs_move_joint: an execution-id query answered after the request's time-out",
         [&](F &f) {
             setJointVelocity(f, 45.0); // a motion of about 2 s, the time-out comes after 1 s
             f.rpc().on(kExecId, modelLateAtCall(f.controller, kExecId, 2, std::chrono::milliseconds(1500)));
             return rs_move_joint(f.handle, kJoints, true);
         },
         0, true},
        {"rs_move_joint: the motion command answered after the request's time-out",
         [&](F &f) {
             setJointVelocity(f, 45.0);
             // The controller takes the motion but answers late, so the call gives 10004 and still
             // waits for the arm.
             f.rpc().on(kMoveJoint,
                        modelLateAtCall(f.controller, kMoveJoint, 1, std::chrono::milliseconds(1500)));
             return rs_move_joint(f.handle, kJoints, true);
         },
         10004, true},
        {"rs_move_joint: the motion command taken, its answer no JSON",
         [&](F &f) {
             setJointVelocity(f, 45.0);
             // The model runs the command, so the arm moves, but the reply is not JSON. The call
             // reports 10008 after the arm stands.
             f.rpc().on(kMoveJoint, [&f](const fake::RpcRequest &request) {
                 f.controller.model().call(kMoveJoint, request.params);
                 return RpcReply::raw("moving?");
             });
             return rs_move_joint(f.handle, kJoints, true);
         },
         10008, true},
        {"rs_move_line_ex: joint readings refused for good",
         [&](F &f) {
             // With the last argument true, the refusal keeps going for good. Per the rows'
             // expectations, the wait then ends after about 2 s with 10008, or with 10010 for
             // readings of the wrong shape.
             f.rpc().on(kJointPositions, modelExceptCall(f.controller, kJointPositions, 2, refused, true));
             return blockingLineMoveEx(f);
         },
         10008, false},
        {"rs_move_line_ex: joint readings of five values for good",
         [&](F &f) {
             f.rpc().on(kJointPositions, modelExceptCall(f.controller, kJointPositions, 2, fiveValues, true));
             return blockingLineMoveEx(f);
         },
         10010, false},
        {"rs_move_joint: execution-id queries refused for good",
         [&](F &f) {
             f.rpc().on(kExecId, modelExceptCall(f.controller, kExecId, 2, refused, true));
             return rs_move_joint(f.handle, kJoints, true);
         },
         10008, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        F f;
        // Joint moves of about half a second at the global limits.
        setJointVelocity(f, 180.0);
        // Virtual time, so the 2 s limit is measured without slowing the test.
        const auto start = f.time.elapsed();
        EXPECT_EQ(row.call(f), row.result);
        const auto waited = f.time.elapsed() - start;
        // Nothing stopped the arm: it stood at its target, or the readings failed.
        EXPECT_THAT(methodsOf(f.rpc()), testing::Not(testing::Contains(kStopJoint)));
        if (row.armStands) {
            expectArmStands(f.controller);
        } else {
            // The upper bound of 2100 ms allows 100 ms beyond the 2 s limit.
            EXPECT_GE(waited, std::chrono::milliseconds(2000));
            EXPECT_LE(waited, std::chrono::milliseconds(2100));
        }
        // The links are still up: the next call works.
        f.controller.model().install(f.rpc());
        rs_wayPoint_S waypoint{};
        EXPECT_EQ(rs_forward_kin(f.handle, kOtherJoints, &waypoint), 0);
    }
}

// A blocking joint move ends with an execution-id poll, and the joints read straight from the
// robot state lie within 1e-9 of the target.
TEST(CapiMotionChecks, BlockingJointMoveEndsWithTheMotion)
{
    F f;
    EXPECT_EQ(rs_move_joint(f.handle, kOtherJoints, true), 0);
    EXPECT_EQ(f.rpc().requests().back().method, kExecId);
    const auto joints = f.impl().robot.get()->getRobotState()->getJointPositions();
    expectNear(joints, kOtherJointList, 1e-9);
}

// What the blocking flat moves with a profile guarantee: once the controller took the motion, they
// return only when the arm stands still, whatever failed after it; and they follow an arm whose
// joints move away from their target before they arrive.
TEST(CapiMotionChecks, BlockingMovesWithAProfileReturnOnceTheArmStandsStill)
{
    // The ends of a 0.5 m vertical line of the tool, whose joints move away from their target for
    // 1.3 s of the 5 s it takes at 0.1 m/s.
    const double lineStart[6] = {0.0, -0.45, 0.3, -0.3, 0.5, 0.2};
    // Only the second and third joints differ from the start to the end of the line.
    const double lineEnd[6] = {0.0, 0.2, 0.25, -0.3, 0.5, 0.2};
    const struct
    {
        const char *name;
        std::function<int(F &, rs_MoveProfile_t &)> call;
        int result;
    } rows[] = {
        {"joint move, the path offset's disable refused after the motion",
         [](F &f, rs_MoveProfile_t &profile) {
             // An answer of 4 to the offset disable, which comes after the motion, gives 10001,
             // and still only once the arm is still.
             f.rpc().once(kOffsetDisable, RpcReply::withResult(4));
             return rs_move_joint_ex(f.handle, &profile, kJoints, true);
         },
         10001},
        {"line move without a joint target to follow: stopped, the arm slowing down for 0.3 s",
         [](F &f, rs_MoveProfile_t &profile) {
             // An inverse kinematics answer with no solution leaves no joint target to wait for.
             // The move is stopped, the scripted stop lets the arm slow down, and the call returns
             // 21104.
             fake::answerInTurn(f.rpc(), kIk, {json::array({json::array(), -1})});
             f.rpc().on(kStopJoint, slowingStop(f.controller));
             return rs_move_line_ex(f.handle, &profile, kJoints, true);
         },
         21104},
        {"line move whose joints first move away from their target",
         [&](F &f, rs_MoveProfile_t &profile) {
             // Joint readings follow the scripted line against virtual time, instead of coming
             // from the model's own motion.
             fake::LegacyJointReadings readings(f.controller, [&f] { return f.time.elapsed(); });
             readings.line(f.kinematics, std::vector<double>(std::begin(lineStart), std::end(lineStart)),
                           std::vector<double>(std::begin(lineEnd), std::end(lineEnd)), 0.1);
             f.rpc().once(kMoveLine, RpcReply::withResult(0)); // accepted, the arm is scripted
             const auto start = f.time.elapsed();
             // The target is the line's end, so the wait must last through the 1.3 s in which the
             // joints move away from it.
             const int r = rs_move_line_ex(f.handle, &profile, lineEnd, true);
             // The window of 4.9 s to 5.1 s around the 5 s line shows that the call neither
             // returned early while the joints moved away nor waited much longer than the motion.
             EXPECT_GE(f.time.elapsed() - start, std::chrono::milliseconds(4900));
             EXPECT_LE(f.time.elapsed() - start, std::chrono::milliseconds(5100));
             return r;
         },
         0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        F f;
        rs_MoveProfile_t profile = moveProfile();
        // The simulated arm moves at 180 degrees a second: a joint move takes about half a second.
        std::fill(std::begin(profile.joint_max_velc), std::end(profile.joint_max_velc), 180.0);
        EXPECT_EQ(row.call(f, profile), row.result);
        expectArmStill(f.controller);
        // A successful move ends on the joint reading that found the arm at rest; the failing rows
        // end on an execution-id query.
        EXPECT_EQ(f.rpc().requests().back().method, row.result == 0 ? kJointPositions : kExecId);
    }
}
