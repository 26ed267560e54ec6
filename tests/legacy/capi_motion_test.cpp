// The flat functions of the move profile, the moves, teach mode, the offline track and Tcp2Canbus:
// each on a live context against the fake controller, and each with a handle no context has.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "capi_motion_fixture.h"
#include "legacy/capi/records_view.h"
#include "support/text_file.h"

using namespace legacy_test;
using fake::RpcReply;
using kest::legacy::capi::cpp;

namespace {

using F = MotionCapiFixture;

// A pose that some rows make the fake answer once for forward kinematics, so the line-move request
// built from it can be matched exactly.
const std::vector<double> kPose = {0.3, -0.1, 0.4, 3.0, 0.1, 0.2};
// Method names of the fake controller, matched against the requests each flat function sends.
const std::string kFollow = "rob1.MotionControl.followJoint";
const std::string kSpeedJoint = "rob1.MotionControl.speedJoint";
// A prefix: the offline-track rows append "Free", "Alloc", "Append", "Eval" and "Valid" to it to
// get the full method names.
const std::string kPathBuffer = "rob1.MotionControl.pathBuffer";

// The exact JSON text of a joint-move request for angles q. Blend radius and duration are always
// 0.0 here. a and v are written with json's own dump, so their digits match what the function
// sends. For example, rs_move_joint with the global limits of 25 expects radians(25.0) for both.
std::string moveJointParams(const std::vector<double> &q, double a, double v)
{
    return R"({"q":)" + listText(q) + R"(,"a":)" + json(a).dump() + R"(,"v":)" + json(v).dump() +
           R"(,"blend_radius":0.0,"duration":0.0})";
}

// Like moveJointParams, but the target is a "pose" of six values. rs_move_line after init expects
// a = v = 3.0, the end-line limits used unconverted.
std::string moveLineParams(const std::vector<double> &pose, double a, double v)
{
    return R"({"pose":)" + listText(pose) + R"(,"a":)" + json(a).dump() + R"(,"v":)" + json(v).dump() +
           R"(,"blend_radius":0.0,"duration":0.0})";
}

// A servo request for angles q. Every other field is fixed: a and v are 0.2; t, lookahead_time and
// gain are 0.0.
std::string servoParams(const std::vector<double> &q)
{
    return R"({"q":)" + listText(q) + R"(,"a":0.2,"v":0.2,"t":0.0,"lookahead_time":0.0,"gain":0.0})";
}

// Copies count doubles from first into a vector, so that EXPECT_EQ compares and prints whole
// arrays.
std::vector<double> values(const double *first, std::size_t count) { return {first, first + count}; }

// Six limits that rise by one from first. jointLimits(10.0) gives 10, 11, 12, 13, 14, 15, so each
// joint's value can be told apart.
rs_JointVelcAccParam jointLimits(double first)
{
    rs_JointVelcAccParam p{};
    for (int i = 0; i < 6; ++i)
        p.values[i] = first + i;
    return p;
}

// A way point at a fixed position with the identity orientation (w first) and the given six joint
// angles.
rs_wayPoint_S wayPointAt(const double (&joints)[6])
{
    rs_wayPoint_S w{};
    w.position = rs_Pos{0.1, 0.2, 0.3};
    w.orientation = rs_Ori{1.0, 0.0, 0.0, 0.0};
    std::copy(std::begin(joints), std::end(joints), w.joint_angles);
    return w;
}

// An enabled offset of 0.01 along x and -0.02 along z, with y left at zero and the identity
// orientation.
rs_MoveRelative relativeOffset()
{
    rs_MoveRelative m{};
    m.enabled = true;
    m.position_offset[0] = 0.01f;
    m.position_offset[2] = -0.02f;
    m.orientation_offset = rs_Ori{1.0, 0.0, 0.0, 0.0};
    return m;
}

// Three position and three orientation way points of a tool calibration.
rs_ToolCalibrationWaypoints calibrationPoints()
{
    rs_ToolCalibrationWaypoints p{};
    p.position_count = 3;
    p.orientation_count = 3;
    p.orientation_method = 1;
    // Four position points are filled though only three are counted, so the check can see that the
    // point past position_count is not sent.
    for (int i = 0; i < 4; ++i)
        p.position_points[i].position = rs_Pos{0.4 + 0.01 * i, 0.1, 0.3 - 0.01 * i};
    // sqrt(0.5) is the cosine and sine of 45 degrees. The second and third orientations, in (w, x,
    // y, z) order, are therefore quarter turns about x and about y.
    const double turn = std::sqrt(0.5);
    p.orientation_points[0].orientation = rs_Ori{1.0, 0.0, 0.0, 0.0};
    p.orientation_points[1].orientation = rs_Ori{turn, turn, 0.0, 0.0};
    p.orientation_points[2].orientation = rs_Ori{turn, 0.0, turn, 0.0};
    return p;
}

// The way point the service makes of six joint angles, for comparison.
rs_wayPoint_S fkOf(F &f, const double *joints)
{
    // The context's own service turns the angles into a way point. That call also sends a
    // forward-kinematics request to the fake, but it runs only inside a row's check, after the
    // requests were compared.
    ovra_robot_namespace::wayPoint_S w{};
    EXPECT_EQ(f.context().service.robotServiceRobotFk(joints, 6, w), 0);
    rs_wayPoint_S c;
    // Copies the service's record byte for byte into the flat type, so it can be compared with
    // sameBytes against what the function under test stored.
    std::memcpy(&c, &w, sizeof c);
    return c;
}

} // namespace

// Each row runs on a fresh fixture. Setup prepares the context or queues a reply, then the call's
// result, requests, output and resulting state are compared.
TEST(CapiMotion, EachFunctionOnALiveContext)
{
    // A temporary file holding one line of six comma-separated angles. It must outlive the table,
    // because the "append a file" row captures it by reference.
    const support::TextFile trackFile("0.1,0.2,0.3,0.4,0.5,0.6\n");
    // The setup for rows that need nothing beyond the fixture's initialised profile.
    const auto none = [](F &) {};
    struct Row
    {
        const char *name;
        std::function<void(F &)> setup;
        std::function<int(F &)> call; // also checks what it wrote to its outputs
        // The value the call must return: 0, a service code such as 10018, or a reply the fake was
        // told to give.
        int result;
        // The requests the fake must have seen, in order. The list is compared only after setup's
        // own requests were cleared.
        std::vector<Call> calls;
        std::function<void(F &)> check = {}; // what the context holds afterwards
        std::string out = {};                // the standard output stream
    };
    // Rows run in table order, but each has its own fixture, so no row depends on another.
    const Row rows[] = {
        // Global move profile.
        {"init: the start values again",
         [](F &f) {
             // Values unlike the start values, plus two way points, so that init visibly puts
             // everything back and empties the way points.
             f.impl().joint_max_acc = {7.0, 25, 25, 25, 25, 25};
             f.impl().end_max_line_velc = 0.5;
             f.impl().blend_radius = 0.02f;
             f.impl().global_waypoints.resize(2);
         },
         [](F &f) { return rs_init_global_move_profile(f.handle); },
         0,
         {},
         [](F &f) {
             // After init, each joint limit is 25, both end-line limits are 3.0, the blend radius
             // is 0 and no way points remain.
             EXPECT_EQ(values(f.impl().joint_max_acc.get().data(), 6), std::vector<double>(6, 25.0));
             EXPECT_EQ(values(f.impl().joint_max_velc.get().data(), 6), std::vector<double>(6, 25.0));
             EXPECT_EQ(f.impl().end_max_line_acc, 3.0);
             EXPECT_EQ(f.impl().end_max_line_velc, 3.0);
             EXPECT_EQ(f.impl().blend_radius, 0.0f);
             EXPECT_TRUE(f.impl().global_waypoints.empty());
         }},
        {"set joint accelerations",
         none,
         [](F &f) {
             // The six values are stored as given, with no unit conversion: 10 to 15 come back
             // unchanged.
             const auto limits = jointLimits(10.0);
             return rs_set_global_joint_maxacc(f.handle, &limits);
         },
         0,
         {},
         [](F &f) {
             EXPECT_EQ(values(f.impl().joint_max_acc.get().data(), 6), (std::vector<double>{10, 11, 12, 13, 14, 15}));
         }},
        {"set joint velocities refused by the service: its code and notice",
         none,
         [](F &f) {
             // One value of 181, above the 180°/s the notice names, makes the service refuse with
             // 10018 and print that notice. All six velocities stay at 25, so a refused set
             // changes no joint, not even the valid ones.
             auto limits = jointLimits(1.0);
             limits.values[5] = 181.0;
             return rs_set_global_joint_maxvelc(f.handle, &limits);
         },
         10018,
         {},
         [](F &f) { EXPECT_EQ(values(f.impl().joint_max_velc.get().data(), 6), std::vector<double>(6, 25.0)); },
         "moveMaxVelc is greater than 180°/s!\n"},
        {"get joint accelerations",
         [](F &f) { f.impl().joint_max_acc = {25, 25, 25, 4.5, 25, 25}; },
         [](F &f) {
             // The record starts marked, so the comparison shows that all six values were written
             // from the context.
             auto out = marked<rs_JointVelcAccParam>();
             const int r = rs_get_global_joint_maxacc(f.handle, &out);
             EXPECT_EQ(values(out.values, 6), (std::vector<double>{25, 25, 25, 4.5, 25, 25}));
             return r;
         },
         0,
         {}},
        {"get joint velocities",
         [](F &f) { f.impl().joint_max_velc = {1.25, 25, 25, 25, 25, 25}; },
         [](F &f) {
             auto out = marked<rs_JointVelcAccParam>();
             const int r = rs_get_global_joint_maxvelc(f.handle, &out);
             EXPECT_EQ(values(out.values, 6), (std::vector<double>{1.25, 25, 25, 25, 25, 25}));
             return r;
         },
         0,
         {}},
        {"set end-line acceleration",
         none,
         [](F &f) { return rs_set_global_end_max_line_acc(f.handle, 1.5); },
         0,
         {},
         [](F &f) { EXPECT_EQ(f.impl().end_max_line_acc, 1.5); }},
        {"set end-line velocity refused by the service",
         none,
         [](F &f) { return rs_set_global_end_max_line_velc(f.handle, 2.5); },
         10018,
         {},
         [](F &f) { EXPECT_EQ(f.impl().end_max_line_velc, 3.0); },
         "moveMaxVelc is greater than 2m/s!\n"},
        {"get end-line acceleration",
         [](F &f) { f.impl().end_max_line_acc = 0.7; },
         [](F &f) {
             // -1 can never come from the context here, so a call that left out unwritten would
             // fail the comparison.
             double out = -1.0;
             const int r = rs_get_global_end_max_line_acc(f.handle, &out);
             EXPECT_EQ(out, 0.7);
             return r;
         },
         0,
         {}},
        {"get end-line velocity",
         [](F &f) { f.impl().end_max_line_velc = 0.8; },
         [](F &f) {
             double out = -1.0;
             const int r = rs_get_global_end_max_line_velc(f.handle, &out);
             EXPECT_EQ(out, 0.8);
             return r;
         },
         0,
         {}},
        {"set end-angle acceleration",
         none,
         [](F &f) { return rs_set_global_end_max_angle_acc(f.handle, 0.4); },
         0,
         {},
         [](F &f) { EXPECT_EQ(f.impl().end_max_angle_acc, 0.4); }},
        {"set end-angle velocity",
         none,
         [](F &f) { return rs_set_global_end_max_angle_velc(f.handle, 0.6); },
         0,
         {},
         [](F &f) { EXPECT_EQ(f.impl().end_max_angle_velc, 0.6); }},
        {"get end-angle acceleration",
         [](F &f) { f.impl().end_max_angle_acc = 0.3; },
         [](F &f) {
             double out = -1.0;
             const int r = rs_get_global_end_max_angle_acc(f.handle, &out);
             EXPECT_EQ(out, 0.3);
             return r;
         },
         0,
         {}},
        {"get end-angle velocity",
         [](F &f) { f.impl().end_max_angle_velc = 0.9; },
         [](F &f) {
             double out = -1.0;
             const int r = rs_get_global_end_max_angle_velc(f.handle, &out);
             EXPECT_EQ(out, 0.9);
             return r;
         },
         0,
         {}},
        {"joint motion range: minimum and maximum of each joint",
         none,
         [](F &f) {
             // The arguments come as a minimum and maximum for each joint in turn. The last
             // maximum, 6.5, is not the negated minimum, so a mix-up of pairs would show.
             return rs_set_robot_joint_motion_range(f.handle, -1.0, 1.0, -2.0, 2.0, -3.0, 3.0, -4.0, 4.0, -5.0,
                                                    5.0, -6.0, 6.5);
         },
         0,
         {},
         [](F &f) {
             EXPECT_EQ(f.impl().joint_range_min.get(), (std::array<double, 6>{-1, -2, -3, -4, -5, -6}));
             EXPECT_EQ(f.impl().joint_range_max.get(), (std::array<double, 6>{1, 2, 3, 4, 5, 6.5}));
         }},
        // Moves.
        {"joint move to the angles with the global limits in radians",
         none,
         [](F &f) { return rs_move_joint(f.handle, kJoints, false); },
         0,
         {{kMoveJoint, moveJointParams(kJointList, radians(25.0), radians(25.0))}}},
        {"joint move with a profile: its limits, blend radius and path offset",
         none,
         [](F &f) {
             // The profile's joint limits start at 1.5 and 0.5. The request carries them in
             // radians, and the call also copies them into the context's global limits. The
             // expected order shows the path offset enabled and set before the joint move and
             // disabled after it.
             const auto profile = moveProfile();
             return rs_move_joint_ex(f.handle, &profile, kJoints, false);
         },
         0,
         {{kFk, kAnyParams},
          {kFk, kAnyParams},
          {kFk, kAnyParams},
          {kFk, R"({"q":)" + listText(kJointList) + "}"},
          {kOffsetEnable, ""},
          {kOffsetSet, kAnyParams},
          {kJointPositions, ""},
          {kIk, kAnyParams},
          {kMoveJoint, kAnyParams},
          {kOffsetDisable, ""}},
         [](F &f) {
             // The last joint-move request's parameters, read as JSON, checked field by field
             // because the whole text isn't fixed.
             const auto sent = f.rpc().last(kMoveJoint).params;
             EXPECT_EQ(sent["a"], radians(1.5));
             EXPECT_EQ(sent["v"], radians(0.5));
             // The float 0.01f widened to double, not the double 0.01, because the profile's blend
             // radius is a float.
             EXPECT_EQ(sent["blend_radius"].get<double>(), static_cast<double>(0.01f));
             EXPECT_EQ(values(f.impl().joint_max_acc.get().data(), 6),
                       (std::vector<double>{1.5, 2.5, 3.5, 4.5, 5.5, 6.5}));
         }},
        {"follow mode: the controller's result",
         [](F &f) { f.rpc().once(kFollow, RpcReply::withResult(7)); },
         [](F &f) { return rs_follow_mode_move_joint(f.handle, kJoints); },
         7,
         {{kFollow, R"({"q":)" + listText(kJointList) + "}"}}},
        {"line move to the pose of the angles",
         [](F &f) { f.rpc().once(kFk, RpcReply::withResult({kPose, 0})); },
         [](F &f) { return rs_move_line(f.handle, kJoints, false); },
         0,
         {{kFk, R"({"q":)" + listText(kJointList) + "}"}, {kMoveLine, moveLineParams(kPose, 3.0, 3.0)}}},
        {"line move with a profile: its line limits",
         none,
         [](F &f) {
             // The profile's end-line limits, 0.75 and 0.25, are sent as a and v and replace the
             // context's global end-line acceleration.
             const auto profile = moveProfile();
             return rs_move_line_ex(f.handle, &profile, kJoints, false);
         },
         0,
         {{kFk, kAnyParams},
          {kFk, kAnyParams},
          {kFk, kAnyParams},
          {kFk, R"({"q":)" + listText(kJointList) + "}"},
          {kMoveLine, kAnyParams}},
         [](F &f) {
             const auto sent = f.rpc().last(kMoveLine).params;
             EXPECT_EQ(sent["a"], 0.75);
             EXPECT_EQ(sent["v"], 0.25);
             EXPECT_EQ(f.impl().end_max_line_acc, 0.75);
         }},
        {"axis turned a quarter about z",
         none,
         [](F &f) {
             // A quaternion (w, x, y, z) with w = z = sqrt(0.5) is a quarter turn about z. It
             // takes the user x axis (1, 0, 0) to the base y axis (0, 1, 0). base starts at 9s, so
             // an unwritten output would show.
             const rs_Ori quarter{std::sqrt(0.5), 0.0, 0.0, std::sqrt(0.5)};
             const double user[3] = {1.0, 0.0, 0.0};
             double base[3] = {9.0, 9.0, 9.0};
             const int r = rs_get_rotateaxis_user_to_Base(f.handle, &quarter, user, base);
             expectNear(values(base, 3), {0.0, 1.0, 0.0}, 1e-12);
             return r;
         },
         0,
         {}},
        {"rotate move to a way point: a line move to its angles",
         [](F &f) { f.rpc().once(kFk, RpcReply::withResult({kPose, 0})); },
         [](F &f) {
             // The line target comes from the forward kinematics of the way point's joint angles
             // (kOtherJoints), not from its stored position.
             const auto w = wayPointAt(kOtherJoints);
             return rs_move_rotate_to_waypoint(f.handle, &w, false);
         },
         0,
         {{kFk, R"({"q":)" + listText(kOtherJointList) + "}"}, {kMoveLine, moveLineParams(kPose, 3.0, 3.0)}}},
        {"rotate target: the origin with the angle and axis as its orientation",
         none,
         [](F &f) {
             // The target keeps the origin's position and joint angles. Its orientation holds the
             // angle in w and the axis in x, y, z as given: angle 0.5 about z gives (0.5, 0, 0,
             // 1).
             const auto origin = wayPointAt(kJoints);
             const double axis[3] = {0.0, 0.0, 1.0};
             auto target = marked<rs_wayPoint_S>();
             const int r = rs_get_rotate_target_waypiont(f.handle, &origin, axis, 0.5, &target);
             EXPECT_TRUE(sameBytes(target.position, origin.position));
             EXPECT_EQ(values(target.joint_angles, 6), kJointList);
             EXPECT_EQ((std::vector<double>{target.orientation.w, target.orientation.x, target.orientation.y,
                                            target.orientation.z}),
                       (std::vector<double>{0.5, 0.0, 0.0, 1.0}));
             return r;
         },
         0,
         {}},
        {"rotate move about z by 0.5 in the base frame",
         none,
         [](F &f) {
             // A zero-initialised frame with the identity tool, which is frame type 0, so the
             // rotation is about the base axes.
             rs_CoordCalibrateByJointAngleAndTool base{};
             base.tool.orientation.w = 1.0;
             const double axis[3] = {0.0, 0.0, 1.0};
             return rs_move_rotate(f.handle, &base, axis, 0.5, false);
         },
         0,
         {{kTcpPose, ""}, {kPoseTrans, kAnyParams}, {kMoveLine, kAnyParams}},
         [](F &f) {
             // The rotation handed to the pose transform has no translation and, for the z axis,
             // 0.5 as its last of six values, within 1e-6.
             const auto rotation = f.rpc().last(kPoseTrans).params["pose_from"].get<std::vector<double>>();
             expectNear(rotation, {0, 0, 0, 0, 0, 0.5}, 1e-6);
         }},
        {"remove all way points",
         [](F &f) { f.impl().global_waypoints.resize(2); },
         [](F &f) { return rs_remove_all_waypoint(f.handle); },
         0,
         {},
         [](F &f) { EXPECT_TRUE(f.impl().global_waypoints.empty()); }},
        {"add a way point: the forward kinematics of the angles",
         none,
         [](F &f) { return rs_add_waypoint(f.handle, kJoints); },
         0,
         {{kFk, R"({"q":)" + listText(kJointList) + "}"}},
         [](F &f) {
             // Adding sends one forward-kinematics request. The stored position must match the
             // fake's own kinematics of the same angles within 1e-12, and the angles are kept as
             // given.
             ASSERT_EQ(f.impl().global_waypoints.size(), 1u);
             const auto &w = f.impl().global_waypoints[0];
             const auto pose = f.kinematics.forward(kJointList);
             expectNear(valuesOf(w.position), {pose[0], pose[1], pose[2]}, 1e-12);
             EXPECT_EQ(values(w.joint_angles, 6), kJointList);
         }},
        {"blend radius",
         none,
         [](F &f) { return rs_set_blend_radius(f.handle, 0.02f); },
         0,
         {},
         [](F &f) { EXPECT_EQ(f.impl().blend_radius, 0.02f); }},
        {"circular loop times",
         none,
         [](F &f) { return rs_set_circular_loop_times(f.handle, 7); },
         0,
         {},
         [](F &f) { EXPECT_EQ(f.impl().circular_loop_times, 7); }},
        // Frames and tools.
        {"set the user frame",
         none,
         [](F &f) {
             // The frame is stored byte for byte and marked valid.
             const auto coord = userFrame();
             return rs_set_user_coord(f.handle, &coord);
         },
         0,
         {},
         [](F &f) {
             EXPECT_TRUE(sameBytes(f.context().user_coord.get().frame, userFrame()));
             EXPECT_TRUE(f.context().user_coord.get().valid);
         }},
        {"back to the base frame: type and points cleared, the tool kept",
         [](F &f) {
             // A user frame is set first, so switching to the base frame has something to clear.
             const auto coord = userFrame();
             ASSERT_EQ(rs_set_user_coord(f.handle, &coord), 0);
         },
         [](F &f) { return rs_set_base_coord(f.handle); },
         0,
         {},
         [](F &f) {
             // After the switch, the frame type is 0 and the calibration points are zero. The tool
             // and calibration method stay as they were, and the frame is no longer valid.
             auto expected = userFrame();
             expected.frame_type = 0;
             std::memset(expected.calibration_points, 0, sizeof expected.calibration_points);
             EXPECT_TRUE(sameBytes(f.context().user_coord.get().frame, expected));
             EXPECT_FALSE(f.context().user_coord.get().valid);
         }},
        {"check a user frame: the kinematics of its three points",
         none,
         [](F &f) {
             // One forward-kinematics request goes out per calibration point, each point i holding
             // 0.1*i + 0.05*j. Point 1 is therefore 0.1, 0.15, 0.2, ..., with the float rounding
             // the JSON dump shows.
             const auto coord = userFrame();
             return rs_check_user_coord(f.handle, &coord);
         },
         0,
         {{kFk, R"({"q":[0.0,0.05,0.1,0.15000000000000002,0.2,0.25]})"},
          {kFk, R"({"q":[0.1,0.15000000000000002,0.2,0.25,0.30000000000000004,0.35]})"},
          {kFk, R"({"q":[0.2,0.25,0.30000000000000004,0.35000000000000003,0.4,0.45]})"}}},
        {"calibrate a user frame turned a quarter about z",
         [](F &f) { answerPoints(f.rpc(), kTurned); },
         [](F &f) {
             // Method 0 with a zero tool, while the fake answers the three points set up for a
             // quarter turn about z. The outputs start at 9, so each must be written.
             auto coord = userFrame();
             coord.calibration_method = 0;
             coord.tool.position = rs_Pos{0.0, 0.0, 0.0};
             double baseInUser[3] = {9, 9, 9}, rotation[9] = {}, userInBase[3] = {9, 9, 9};
             const int r = rs_user_coord_calibrate(f.handle, &coord, baseInUser, rotation, userInBase);
             expectNear(values(userInBase, 3), {0.1, 0.2, 0.3}, 1e-12);
             // The base origin in user coordinates is minus the rotation, read row by row, applied
             // to the user origin. Rows (0,1,0), (-1,0,0), (0,0,1) take (0.1, 0.2, 0.3) to (0.2,
             // -0.1, 0.3), and negating that gives (-0.2, 0.1, -0.3).
             expectNear(values(baseInUser, 3), {-0.2, 0.1, -0.3}, 1e-12);
             expectNear(values(rotation, 9), {0, 1, 0, -1, 0, 0, 0, 0, 1}, 1e-6);
             return r;
         },
         0,
         {{kFk, kAnyParams}, {kFk, kAnyParams}, {kFk, kAnyParams}}},
        {"tool calibration from the counted way points of each list",
         [](F &f) {
             // The identification answers six values: a tool position of 0.01, 0.02, 0.15, then
             // roll, pitch and yaw of 0, 0 and 0.5.
             f.rpc().once(kTcpOffsetIdentify, RpcReply::withResult({{0.01, 0.02, 0.15, 0.0, 0.0, 0.5}, 0}));
         },
         [](F &f) {
             const auto points = calibrationPoints();
             auto tool = marked<rs_ToolInEndDesc>();
             const int r = rs_tool_calibration(f.handle, &points, &tool);
             EXPECT_EQ(values(&tool.position.x, 3), (std::vector<double>{0.01, 0.02, 0.15}));
             // The tool orientation must equal the fake's quaternion of roll, pitch and yaw (0, 0,
             // 0.5). The function gets it through the rpy-to-quaternion request that ends the
             // expected list.
             const auto q = fake::LegacyKinematics::quaternionOf({0.0, 0.0, 0.5});
             EXPECT_EQ(values(&tool.orientation.w, 4), q);
             return r;
         },
         0,
         {{kQuaternionToRpy, R"({"quant":[1.0,0.0,0.0,0.0]})"},
          {kQuaternionToRpy, kAnyParams},
          {kQuaternionToRpy, kAnyParams},
          {kTcpOffsetIdentify, kAnyParams},
          {kRpyToQuaternion, R"({"rpy":[0.0,0.0,0.5]})"}},
         [](F &f) {
             const auto points = calibrationPoints();
             // Six poses are sent, three per counted list. The first three carry the position
             // points' x, y and z. Index 3, the first orientation pose, is an empty array, so the
             // fourth, uncounted position point is never sent.
             const auto poses = f.rpc().last(kTcpOffsetIdentify).params.at("poses");
             ASSERT_EQ(poses.size(), 6u);
             for (int i = 0; i < 3; ++i) {
                 const auto &p = points.position_points[i].position;
                 const auto pose = poses[i].get<std::vector<double>>();
                 ASSERT_EQ(pose.size(), 6u);
                 EXPECT_EQ((std::vector<double>{pose[0], pose[1], pose[2]}), (std::vector<double>{p.x, p.y, p.z}));
             }
             EXPECT_EQ(poses[3], json::array());
             const double turn = std::sqrt(0.5);
             // The second request converts the second orientation point, sent in the (w, x, y, z)
             // order it was built with.
             EXPECT_EQ(f.rpc().requests()[1].params.at("quant"), json({turn, turn, 0.0, 0.0}));
         }},
        {"relative offset in the base frame",
         none,
         [](F &f) {
             // The offset is stored as given.
             const auto relative = relativeOffset();
             return rs_set_relative_offset_on_base(f.handle, &relative);
         },
         0,
         {},
         [](F &f) { EXPECT_TRUE(sameOffset(f.impl().relative_move.get(), relativeOffset())); }},
        {"relative offset in a user frame",
         none,
         [](F &f) {
             // The offset is stored, and the user frame is kept beside it in relative_move_coord.
             const auto relative = relativeOffset();
             const auto coord = userFrame();
             return rs_set_relative_offset_on_user(f.handle, &relative, &coord);
         },
         0,
         {},
         [](F &f) {
             EXPECT_TRUE(sameOffset(f.impl().relative_move.get(), relativeOffset()));
             EXPECT_TRUE(sameBytes(f.impl().relative_move_coord, userFrame()));
         }},
        // Arrival ahead.
        {"no arrival ahead",
         [](F &f) { f.impl().arrival_ahead_mode = 1; },
         [](F &f) { return rs_set_no_arrival_ahead(f.handle); },
         0,
         {},
         [](F &f) { EXPECT_EQ(f.impl().arrival_ahead_mode, 0); }},
        {"arrival ahead by distance: the distance and the mode",
         none,
         [](F &f) { return rs_set_arrival_ahead_distance(f.handle, 0.02); },
         0,
         {},
         [](F &f) {
             // Setting a distance also switches the mode from 0 to 1.
             EXPECT_EQ(f.impl().arrival_ahead_distance, 0.02);
             EXPECT_EQ(f.impl().arrival_ahead_mode, 1);
         }},
        {"arrival-ahead time: the mode stays",
         none,
         [](F &f) { return rs_set_arrival_ahead_time(f.handle, 0.3); },
         0,
         {},
         [](F &f) {
             // A time alone leaves the mode at the fixture's 0, and the blend row below leaves its
             // preset 1. Only the distance and "no arrival" rows change the mode.
             EXPECT_EQ(f.impl().arrival_ahead_time, 0.3);
             EXPECT_EQ(f.impl().arrival_ahead_mode, 0);
         }},
        {"arrival-ahead blend distance: the mode stays",
         [](F &f) { f.impl().arrival_ahead_mode = 1; },
         [](F &f) { return rs_set_arrival_ahead_blend(f.handle, 0.04); },
         0,
         {},
         [](F &f) {
             EXPECT_EQ(f.impl().arrival_ahead_blend_distance, 0.04);
             EXPECT_EQ(f.impl().arrival_ahead_mode, 1);
         }},
        // Track and target moves.
        {"track of lines through the global way points",
         [](F &f) {
             // One global way point whose position is moved to (0.3, 0, 0.2). The line pose sent
             // must carry that stored position, not the forward kinematics of its angles.
             auto w = wayPointAt(kJoints);
             w.position = rs_Pos{0.3, 0.0, 0.2};
             f.impl().global_waypoints.push_back(cpp(w));
         },
         [](F &f) { return rs_move_track(f.handle, RS_TRACK_LINE, false); },
         0,
         {{kQuaternionToRpy, R"({"quant":[1.0,0.0,0.0,0.0]})"}, {kMoveLine, kAnyParams}},
         [](F &f) {
             const auto pose = f.rpc().last(kMoveLine).params["pose"].get<std::vector<double>>();
             EXPECT_EQ((std::vector<double>{pose[0], pose[1], pose[2]}), (std::vector<double>{0.3, 0.0, 0.2}));
         }},
        {"line to a position in the context's frame",
         none,
         [](F &f) {
             // The target's x, y and z reach the inverse kinematics unchanged, within 1e-12, in
             // the frame the fixture leaves. Before that the function reads the TCP pose, the
             // joint positions and the tool offset, and afterwards it runs forward kinematics
             // before the line move.
             const rs_Pos target{0.3, 0.1, 0.4};
             rs_ToolInEndDesc tool{};
             tool.orientation.w = 1.0;
             return rs_move_line_to(f.handle, &target, &tool, false);
         },
         0,
         {{kTcpPose, ""},
          {kJointPositions, ""},
          {kRpyToQuaternion, kAnyParams},
          {kTcpOffset, ""},
          {kIk, kAnyParams},
          {kFk, kAnyParams},
          {kMoveLine, kAnyParams}},
         [](F &f) {
             const auto pose = f.rpc().last(kIk).params["pose"].get<std::vector<double>>();
             expectNear({pose[0], pose[1], pose[2]}, {0.3, 0.1, 0.4}, 1e-12);
         }},
        {"joint move to a position in the context's frame",
         none,
         [](F &f) {
             // The same path as the line row up to the inverse kinematics, with no forward
             // kinematics after it, ending in a joint move.
             const rs_Pos target{0.3, 0.1, 0.4};
             rs_ToolInEndDesc tool{};
             tool.orientation.w = 1.0;
             return rs_move_joint_to(f.handle, &target, &tool, false);
         },
         0,
         {{kTcpPose, ""},
          {kJointPositions, ""},
          {kRpyToQuaternion, kAnyParams},
          {kTcpOffset, ""},
          {kIk, kAnyParams},
          {kMoveJoint, kAnyParams}},
         [](F &f) {
             const auto pose = f.rpc().last(kIk).params["pose"].get<std::vector<double>>();
             expectNear({pose[0], pose[1], pose[2]}, {0.3, 0.1, 0.4}, 1e-12);
         }},
        // Stops.
        {"stop a running program",
         [](F &f) {
             // With the program reported as running, the status is read first, then stop is sent.
             // Stop's reply of 4 becomes the result.
             f.motion.setRuntimeState("Running");
             f.rpc().once("RuntimeMachine.stop", RpcReply::withResult(4));
         },
         [](F &f) { return rs_move_stop(f.handle); },
         4,
         {{"RuntimeMachine.getStatus", ""}, {"RuntimeMachine.stop", ""}}},
        {"fast stop of a running program",
         [](F &f) {
             // The fast stop takes the same path, but it sends abort, whose 5 is returned.
             f.motion.setRuntimeState("Running");
             f.rpc().once("RuntimeMachine.abort", RpcReply::withResult(5));
         },
         [](F &f) { return rs_move_fast_stop(f.handle); },
         5,
         {{"RuntimeMachine.getStatus", ""}, {"RuntimeMachine.abort", ""}}},
        {"pause",
         [](F &f) { f.rpc().once("RuntimeMachine.pause", RpcReply::withResult(6)); },
         [](F &f) { return rs_move_pause(f.handle); },
         6,
         {{"RuntimeMachine.pause", ""}}},
        {"continue",
         [](F &f) { f.rpc().once("RuntimeMachine.resume", RpcReply::withResult(8)); },
         [](F &f) { return rs_move_continue(f.handle); },
         8,
         {{"RuntimeMachine.resume", ""}}},
        // Teach mode.
        {"teach frame",
         none,
         [](F &f) {
             // The frame is stored byte for byte as the teach frame.
             const auto coord = userFrame();
             return rs_set_teach_coord(f.handle, &coord);
         },
         0,
         {},
         [](F &f) { EXPECT_TRUE(sameBytes(f.impl().teach_coord, userFrame())); }},
        {"teach joint 3 in the negative direction",
         none,
         [](F &f) { return rs_teach_move_start(f.handle, RS_TEACH_JOINT3, false); },
         0,
         {{kSpeedJoint, R"({"qd":[0.0,0.0,)" + json(-radians(25.0)).dump() + R"(,0.0,0.0,0.0],"a":1.0,"t":100.0})"}}},
        {"teach stop",
         [](F &f) { f.rpc().once(kStopJoint, RpcReply::withResult(3)); },
         [](F &f) { return rs_teach_move_stop(f.handle); },
         3,
         {{kStopJoint, R"({"acc":1.0})"}}},
        // Offline track.
        {"clear the offline track: the freeing's result",
         [](F &f) {
             // The two records must be gone even though the freeing returns 6, so the track is
             // emptied whatever the controller answers.
             f.impl().offline_track.resize(2);
             f.rpc().once(kPathBuffer + "Free", RpcReply::withResult(6));
         },
         [](F &f) { return rs_clear_offline_track(f.handle); },
         6,
         {{kPathBuffer + "Free", R"({"name":"rec"})"}},
         [](F &f) { EXPECT_TRUE(f.impl().offline_track.empty()); }},
        {"append sets of joint angles with their kinematics",
         none,
         [](F &f) { return rs_append_offline_track_waypoint(f.handle, kTwoSets, 2); },
         0,
         [] {
             // Each set's three requests come together, the first set's before the second's.
             auto calls = fkCalls(kJointList);
             const auto second = fkCalls(kOtherJointList);
             calls.insert(calls.end(), second.begin(), second.end());
             return calls;
         }(),
         [](F &f) {
             // Each stored record must match, byte for byte, the service's own way point for the
             // same angles.
             ASSERT_EQ(f.impl().offline_track.size(), 2u);
             EXPECT_TRUE(sameBytes(f.impl().offline_track[0], fkOf(f, kJoints)));
             EXPECT_TRUE(sameBytes(f.impl().offline_track[1], fkOf(f, kOtherJoints)));
         }},
        {"append a file",
         none,
         [&](F &f) { return rs_append_offline_track_file(f.handle, trackFile.path()); },
         0,
         {},
         [](F &f) {
             // The file's single line becomes one record with its six angles, and no request is
             // sent.
             ASSERT_EQ(f.impl().offline_track.size(), 1u);
             EXPECT_EQ(values(f.impl().offline_track[0].joint_angles, 6),
                       (std::vector<double>{0.1, 0.2, 0.3, 0.4, 0.5, 0.6}));
         }},
        {"start the offline track: loaded and played",
         [](F &f) {
             // One record and a stopped track. The call then allocates a buffer of size 1, appends
             // the record's angles, evaluates, validates and plays, in that order, and marks the
             // track running.
             auto w = wayPointAt(kJoints);
             f.impl().offline_track.push_back(cpp(w));
             f.impl().offline_track_running = false;
         },
         [](F &f) { return rs_startup_offline_track(f.handle); },
         0,
         {{kPathBuffer + "Alloc", R"({"name":"rec","type":2,"size":1})"},
          {kPathBuffer + "Append", R"({"name":"rec","waypoints":[)" + listText(kJointList) + "]}"},
          {kPathBuffer + "Eval", R"({"name":"rec","a":[],"v":[],"t":0.005})"},
          {kPathBuffer + "Valid", R"({"name":"rec"})"},
          {"rob1.MotionControl.movePathBuffer", R"({"name":"rec"})"}},
         [](F &f) { EXPECT_TRUE(f.impl().offline_track_running); }},
        {"stop the offline track: the stop's result",
         [](F &f) { f.rpc().once(kStopJoint, RpcReply::withResult(5)); },
         [](F &f) { return rs_stop_offline_track(f.handle); },
         5,
         {{"RuntimeMachine.getStatus", ""}, {kStopJoint, R"({"acc":1.0})"}},
         [](F &f) { EXPECT_FALSE(f.impl().offline_track_running); }},
        {"excitation trajectory: not implemented, with its notice",
         none,
         [](F &f) {
             // Returns 30000 and prints its notice, with no request.
             const rs_Robot_Dyn_identify_traj traj{};
             return rs_startup_excit_traj_track(f.handle, "traj.txt", &traj, 1, true);
         },
         30000,
         {},
         {},
         "startupOfflineExcitTrajService接口尚未实现！\n"},
        {"track playback cycle",
         none,
         [](F &f) { return rs_set_track_playback_cycle(f.handle, 0.008); },
         0,
         {},
         [](F &f) { EXPECT_EQ(f.impl().track_playback_cycle, 0.008); }},
        {"dynamics identification results: not implemented, true (1), nothing written",
         none,
         [](F &f) {
             // Outputs preset to 7 must stay 7. The function returns a bool, and true is mapped to
             // 1 for the row's result.
             int results[4] = {7, 7, 7, 7}, count = 7;
             const bool failed = rs_get_dynidentify_results(f.handle, results, 4, &count);
             EXPECT_EQ(std::vector<int>(results, results + 4), std::vector<int>(4, 7));
             EXPECT_EQ(count, 7);
             return failed ? 1 : 0;
         },
         1,
         {},
         {},
         "getDynIdentifyResultsService接口尚未实现！\n"},
        // Tcp2Canbus.
        {"enter Tcp2Canbus",
         [](F &f) { f.impl().tcp2canbus_mode = false; },
         [](F &f) { return rs_enter_tcp2canbus_mode(f.handle); },
         0,
         {},
         [](F &f) { EXPECT_TRUE(f.impl().tcp2canbus_mode); }},
        {"leave Tcp2Canbus",
         none,
         [](F &f) { return rs_leave_tcp2canbus_mode(f.handle); },
         0,
         {},
         [](F &f) { EXPECT_FALSE(f.impl().tcp2canbus_mode); }},
        {"one servo target: the controller's result",
         [](F &f) { f.rpc().once(kServo, RpcReply::withResult(8)); },
         [](F &f) { return rs_set_waypoint_to_canbus(f.handle, kJoints); },
         8,
         {{kServo, servoParams(kJointList)}}},
        {"servo targets of sets of joint angles",
         none,
         [](F &f) { return rs_set_waypoints_to_canbus(f.handle, kTwoSets, 2); },
         0,
         [] {
             // Forward kinematics runs for every set first, then one servo request per set in the
             // same order.
             auto calls = fkCalls(kJointList);
             const auto second = fkCalls(kOtherJointList);
             calls.insert(calls.end(), second.begin(), second.end());
             calls.push_back({kServo, servoParams(kJointList)});
             calls.push_back({kServo, servoParams(kOtherJointList)});
             return calls;
         }()},
    };
    // A fresh fixture per row. Clearing requests and output after setup means only the call itself
    // is judged. The check runs last, so the requests it sends itself (fkOf) don't affect the
    // comparison.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        F f;
        row.setup(f);
        f.rpc().clearRequests();
        f.output.clear();
        EXPECT_EQ(row.call(f), row.result);
        expectCalls(f.rpc(), row.calls);
        EXPECT_EQ(f.output.out(), row.out);
        EXPECT_EQ(f.output.err(), "");
        if (row.check)
            row.check(f);
    }
}

// One context and a handle it doesn't have. Every function must return 1002 without touching the
// context, the controller, the output streams or its own outputs.
TEST(CapiMotion, EachFunctionRefusesAnUnknownHandle)
{
    F f;
    // Valid inputs, so that a refusal can come only from the handle.
    const auto profile = moveProfile();
    const auto coord = userFrame();
    const auto relative = relativeOffset();
    const auto points = calibrationPoints();
    const auto origin = wayPointAt(kJoints);
    const auto limits = jointLimits(1.0);
    const rs_Pos target{0.3, 0.1, 0.4};
    const rs_ToolInEndDesc tool{};
    const rs_Ori orientation{1.0, 0.0, 0.0, 0.0};
    const rs_Robot_Dyn_identify_traj traj{};
    const double axis[3] = {0.0, 0.0, 1.0};
    // Untouched copies of the marked outputs, kept for the byte comparison at the end.
    const rs_JointVelcAccParam markedLimits = marked<rs_JointVelcAccParam>();
    const rs_wayPoint_S markedWayPoint = marked<rs_wayPoint_S>();
    const rs_ToolInEndDesc markedTool = marked<rs_ToolInEndDesc>();
    auto outLimits = markedLimits;
    auto outWayPoint = markedWayPoint;
    auto outTool = markedTool;
    // Outputs preset to 9, which the calls must leave as they are.
    double outValue = 9.0;
    double outAxis[3] = {9.0, 9.0, 9.0}, outRotation[9] = {9, 9, 9, 9, 9, 9, 9, 9, 9};
    int results[2] = {9, 9}, count = 9;
    using H = std::int16_t;
    const struct
    {
        const char *name;
        std::function<int(H)> call;
    } rows[] = {
        {"init profile", [](H h) { return rs_init_global_move_profile(h); }},
        {"set joint acc", [&](H h) { return rs_set_global_joint_maxacc(h, &limits); }},
        {"set joint velc", [&](H h) { return rs_set_global_joint_maxvelc(h, &limits); }},
        {"get joint acc", [&](H h) { return rs_get_global_joint_maxacc(h, &outLimits); }},
        {"get joint velc", [&](H h) { return rs_get_global_joint_maxvelc(h, &outLimits); }},
        {"set line acc", [](H h) { return rs_set_global_end_max_line_acc(h, 1.0); }},
        {"set line velc", [](H h) { return rs_set_global_end_max_line_velc(h, 1.0); }},
        {"get line acc", [&](H h) { return rs_get_global_end_max_line_acc(h, &outValue); }},
        {"get line velc", [&](H h) { return rs_get_global_end_max_line_velc(h, &outValue); }},
        {"set angle acc", [](H h) { return rs_set_global_end_max_angle_acc(h, 1.0); }},
        {"set angle velc", [](H h) { return rs_set_global_end_max_angle_velc(h, 1.0); }},
        {"get angle acc", [&](H h) { return rs_get_global_end_max_angle_acc(h, &outValue); }},
        {"get angle velc", [&](H h) { return rs_get_global_end_max_angle_velc(h, &outValue); }},
        {"joint motion range",
         [](H h) { return rs_set_robot_joint_motion_range(h, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1); }},
        {"move joint", [](H h) { return rs_move_joint(h, kJoints, true); }},
        {"move joint ex", [&](H h) { return rs_move_joint_ex(h, &profile, kJoints, true); }},
        {"follow", [](H h) { return rs_follow_mode_move_joint(h, kJoints); }},
        {"move line", [](H h) { return rs_move_line(h, kJoints, true); }},
        {"move line ex", [&](H h) { return rs_move_line_ex(h, &profile, kJoints, true); }},
        {"rotate axis", [&](H h) { return rs_get_rotateaxis_user_to_Base(h, &orientation, axis, outAxis); }},
        {"rotate to way point", [&](H h) { return rs_move_rotate_to_waypoint(h, &origin, true); }},
        {"rotate target",
         [&](H h) { return rs_get_rotate_target_waypiont(h, &origin, axis, 0.5, &outWayPoint); }},
        {"rotate", [&](H h) { return rs_move_rotate(h, &coord, axis, 0.5, true); }},
        {"remove way points", [](H h) { return rs_remove_all_waypoint(h); }},
        {"add way point", [](H h) { return rs_add_waypoint(h, kJoints); }},
        {"blend radius in range", [](H h) { return rs_set_blend_radius(h, 0.05f); }},
        {"blend radius 0", [](H h) { return rs_set_blend_radius(h, 0.0f); }},
        {"blend radius 0.0501", [](H h) { return rs_set_blend_radius(h, 0.0501f); }},
        {"loop times in range", [](H h) { return rs_set_circular_loop_times(h, 10); }},
        {"loop times 0", [](H h) { return rs_set_circular_loop_times(h, 0); }},
        {"set user frame", [&](H h) { return rs_set_user_coord(h, &coord); }},
        {"set base frame", [](H h) { return rs_set_base_coord(h); }},
        {"check user frame", [&](H h) { return rs_check_user_coord(h, &coord); }},
        {"calibrate user frame",
         [&](H h) { return rs_user_coord_calibrate(h, &coord, outAxis, outRotation, outAxis); }},
        {"tool calibration", [&](H h) { return rs_tool_calibration(h, &points, &outTool); }},
        {"relative offset on base", [&](H h) { return rs_set_relative_offset_on_base(h, &relative); }},
        {"relative offset on user",
         [&](H h) { return rs_set_relative_offset_on_user(h, &relative, &coord); }},
        {"no arrival ahead", [](H h) { return rs_set_no_arrival_ahead(h); }},
        {"arrival distance", [](H h) { return rs_set_arrival_ahead_distance(h, 0.1); }},
        {"arrival time", [](H h) { return rs_set_arrival_ahead_time(h, 0.1); }},
        {"arrival blend", [](H h) { return rs_set_arrival_ahead_blend(h, 0.1); }},
        {"track", [](H h) { return rs_move_track(h, RS_TRACK_LINE, true); }},
        {"line to", [&](H h) { return rs_move_line_to(h, &target, &tool, true); }},
        {"joint to", [&](H h) { return rs_move_joint_to(h, &target, &tool, true); }},
        {"stop", [](H h) { return rs_move_stop(h); }},
        {"fast stop", [](H h) { return rs_move_fast_stop(h); }},
        {"pause", [](H h) { return rs_move_pause(h); }},
        {"continue", [](H h) { return rs_move_continue(h); }},
        {"teach frame", [&](H h) { return rs_set_teach_coord(h, &coord); }},
        {"teach start", [](H h) { return rs_teach_move_start(h, RS_TEACH_JOINT1, true); }},
        {"teach stop", [](H h) { return rs_teach_move_stop(h); }},
        {"clear offline track", [](H h) { return rs_clear_offline_track(h); }},
        {"append sets", [](H h) { return rs_append_offline_track_waypoint(h, kTwoSets, 2); }},
        {"append 3001 sets", [](H h) { return rs_append_offline_track_waypoint(h, kTwoSets, 3001); }},
        {"append no sets from null", [](H h) { return rs_append_offline_track_waypoint(h, nullptr, 0); }},
        {"append file", [](H h) { return rs_append_offline_track_file(h, "/nonexistent/ovra/track.txt"); }},
        {"start offline track", [](H h) { return rs_startup_offline_track(h); }},
        {"stop offline track", [](H h) { return rs_stop_offline_track(h); }},
        {"excitation trajectory",
         [&](H h) { return rs_startup_excit_traj_track(h, "traj.txt", &traj, 0, true); }},
        {"playback cycle", [](H h) { return rs_set_track_playback_cycle(h, 0.1); }},
        {"dynamics identification: true",
         [&](H h) { return rs_get_dynidentify_results(h, results, 2, &count) ? 1002 : 0; }},
        {"enter Tcp2Canbus", [](H h) { return rs_enter_tcp2canbus_mode(h); }},
        {"leave Tcp2Canbus", [](H h) { return rs_leave_tcp2canbus_mode(h); }},
        {"one servo target", [](H h) { return rs_set_waypoint_to_canbus(h, kJoints); }},
        {"servo targets", [](H h) { return rs_set_waypoints_to_canbus(h, kTwoSets, 2); }},
        {"no servo targets from null", [](H h) { return rs_set_waypoints_to_canbus(h, nullptr, 0); }},
    };
    f.impl().tcp2canbus_mode = false; // so that entering would show
    // A byte snapshot of everything these functions could write, taken before any call.
    const std::string before = stateOf(f.context());
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Rows with unusual arguments must still return 1002: 3001 sets, null with count 0, a
        // blend radius of 0.0501, zero loop times, a missing file. The handle is therefore judged
        // before any argument. The dynamics row maps its true to 1002 for the same check.
        EXPECT_EQ(row.call(kUnknownHandle), 1002);
    }
    // No refused call changed any stored value. Entering Tcp2Canbus would show because the flag
    // was cleared first.
    EXPECT_EQ(stateOf(f.context()), before);
    // None of the calls reached the fake controller.
    EXPECT_EQ(f.rpc().requestCount(), 0u);
    EXPECT_EQ(f.output.out(), "");
    EXPECT_EQ(f.output.err(), "");
    // The calibration row passes outAxis for two outputs, so these checks cover every output any
    // row was given.
    EXPECT_TRUE(sameBytes(outLimits, markedLimits));
    EXPECT_TRUE(sameBytes(outWayPoint, markedWayPoint));
    EXPECT_TRUE(sameBytes(outTool, markedTool));
    EXPECT_EQ(outValue, 9.0);
    EXPECT_EQ(values(outAxis, 3), std::vector<double>(3, 9.0));
    EXPECT_EQ(values(outRotation, 9), std::vector<double>(9, 9.0));
    EXPECT_EQ(std::vector<int>(results, results + 2), std::vector<int>(2, 9));
    EXPECT_EQ(count, 9);
}
