// The global move profile, the way-point list and the wait for the end of a motion.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "legacy_fixture.h"

using namespace legacy_test;
using namespace ovra_robot_namespace;
using fake::RpcReply;
using testing::StartsWith;

namespace {

// Copies the listed values into the first entries of a zero-initialised parameter, so any joint
// the list does not reach stays 0.
JointVelcAccParam limits(std::initializer_list<double> values)
{
    JointVelcAccParam p{};
    std::copy(values.begin(), values.end(), p.values);
    return p;
}

// Compares the whole way point byte for byte, padding included; each way point compared here
// starts from value-initialisation, so every field takes part in the check.
bool sameBytes(const wayPoint_S &a, const wayPoint_S &b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

// --- Profile -------------------------------------------------------------------------------------

TEST(LegacyMoveProfile, InitialisationSetsTheDefaults)
{
    // Each field below is first given a value other than its default, so the assertions can tell
    // which fields the initialisation resets and which it leaves alone.
    ServiceFixture f;
    auto &d = f.impl();
    d.relative_move.update([](MoveRelative &relative) { relative.enabled = true; });
    d.relative_move_coord.update([](CoordCalibrateByJointAngleAndTool &coord) {
        coord.frame_type = 2;
        coord.calibration_method = 4;
    });
    d.blend_radius = 0.02f;
    d.circular_loop_times = 5;
    d.end_max_angle_acc = 0.5;
    d.jerk_ratio = 0.25;
    d.profile_tool.update([](ToolInEndDesc &tool) { tool.position.x = 1.0; });
    // One stored way point makes it visible that the initialisation also empties the list.
    wayPoint_S point{};
    f.service.robotServiceAddGlobalWayPoint(point);

    // The initialisation reports 0, and every joint limit then reads 25 and both end-line limits
    // read 3.
    EXPECT_EQ(f.service.robotServiceInitGlobalMoveProfile(), 0);
    JointVelcAccParam acc, velc;
    f.service.robotServiceGetGlobalMoveJointMaxAcc(acc);
    f.service.robotServiceGetGlobalMoveJointMaxVelc(velc);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(acc.values[i], 25.0);
        EXPECT_EQ(velc.values[i], 25.0);
    }
    double value = 0;
    f.service.robotServiceGetGlobalMoveEndMaxLineAcc(value);
    EXPECT_EQ(value, 3.0);
    f.service.robotServiceGetGlobalMoveEndMaxLineVelc(value);
    EXPECT_EQ(value, 3.0);
    f.service.robotServiceGetGlobalMoveEndMaxAngleAcc(value);
    EXPECT_EQ(value, 0.5) << "unchanged";
    f.service.robotServiceGetJerkAccRatio(value);
    EXPECT_EQ(value, 0.25) << "unchanged";
    // The blend radius and the circular loop count both go back to 0.
    EXPECT_EQ(f.service.robotServiceGetGlobalBlendRadius(), 0.0f);
    EXPECT_EQ(f.service.robotServiceGetGlobalCircularLoopTimes(), 0);
    // Sized to 3 beforehand: the getter leaves it empty, so it replaces the caller's contents
    // rather than appending to them.
    std::vector<wayPoint_S> points(3);
    f.service.robotServiceGetGlobalWayPointVector(points);
    EXPECT_TRUE(points.empty());
    // Copies are taken out of the guarded fields before their members are checked.
    const MoveRelative relative = d.relative_move;
    const CoordCalibrateByJointAngleAndTool coord = d.relative_move_coord;
    const ToolInEndDesc tool = d.profile_tool;
    EXPECT_FALSE(relative.enabled);
    EXPECT_EQ(relative.position_offset[0], 0.0f);
    // The orientation offset is reset to the identity quaternion, w = 1 with the other parts 0.
    EXPECT_EQ(relative.orientation_offset.w, 1.0);
    EXPECT_EQ(relative.orientation_offset.z, 0.0);
    EXPECT_EQ(coord.frame_type, 0);
    EXPECT_EQ(coord.calibration_method, 4) << "only the frame type is reset";
    EXPECT_EQ(tool.position.x, 0.0);
    EXPECT_EQ(tool.orientation.w, 1.0);

    // The default end-line limit lies above what its setter accepts.
    EXPECT_EQ(f.service.robotServiceSetGlobalMoveEndMaxLineAcc(3.0), 10018);
    // The refusal leaves its text on standard output.
    EXPECT_EQ(f.output.out(), "moveMaxAcc is greater than 2m/s2!\n");
}

// Each row names a setter, the guarded member it writes, the six values, the expected code and the
// expected text. Accepted magnitudes reach 180 (180 and -180 both pass), while 180.5, -180.1 and
// NaN are refused with 10018.
TEST(LegacyMoveProfile, JointLimitSettersAcceptOrRefuseWithTheirTexts)
{
    using Setter = int (ServiceInterface::*)(const JointVelcAccParam &);
    using Member = kest::legacy::Guarded<std::array<double, 6>> ServiceInterface::Impl::*;
    // Member pointers let one loop drive both setters and read back whichever member the row
    // names.
    const Setter acc = &ServiceInterface::robotServiceSetGlobalMoveJointMaxAcc;
    const Setter velc = &ServiceInterface::robotServiceSetGlobalMoveJointMaxVelc;
    const Member accMember = &ServiceInterface::Impl::joint_max_acc;
    const Member velcMember = &ServiceInterface::Impl::joint_max_velc;
    const char *const accText = "moveMaxAcc is greater than 180°/s2!\n";
    const char *const velcText = "moveMaxVelc is greater than 180°/s!\n";
    const struct
    {
        Setter set;
        Member member;
        JointVelcAccParam values;
        int result;
        const char *out;
    } rows[] = {
        {acc, accMember, limits({10, 10, 180.5, 10, 10, 10}), 10018, accText},
        {acc, accMember, limits({180, 180, 180, 180, 180, 180}), 0, ""},
        {acc, accMember, limits({-180, 1, 2, 3, 4, 5}), 0, ""},
        {acc, accMember, limits({1, 1, 1, 1, 1, kNaN}), 10018, accText},
        {velc, velcMember, limits({1, 1, 1, 1, 1, -180.1}), 10018, velcText},
        {velc, velcMember, limits({90, 90, 90, 90, 90, 90}), 0, ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.values.values[0] << " ... " << row.values.values[5]);
        // A fresh fixture for each row starts every limit at the initialised 25, which is the
        // value a refused row must leave behind.
        ServiceFixture f;
        f.service.robotServiceInitGlobalMoveProfile();
        EXPECT_EQ((f.service.*row.set)(row.values), row.result);
        EXPECT_EQ(f.output.out(), row.out);
        // A refused row leaves all six joints at 25, including the ones whose values were in
        // range. For example, {10, 10, 180.5, ...} stores no 10 at all.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ((f.impl().*row.member).get()[i], row.result == 0 ? row.values.values[i] : 25.0) << i;
    }
}

// For the end limits, 2 in magnitude is the edge (2.0 and -2.0 pass, 2.01 and -3.0 fail, NaN
// fails). The angular acceleration and velocity limits are refused with the same texts as the line
// limits.
TEST(LegacyMoveProfile, EndLimitSettersAcceptOrRefuseWithTheirTexts)
{
    using Setter = int (ServiceInterface::*)(double);
    using Member = std::atomic<double> ServiceInterface::Impl::*;
    using Impl = ServiceInterface::Impl;
    const char *const accText = "moveMaxAcc is greater than 2m/s2!\n";
    const char *const velcText = "moveMaxVelc is greater than 2m/s!\n";
    const struct
    {
        Setter set;
        Member member;
        double value;
        int result;
        const char *out;
    } rows[] = {
        {&ServiceInterface::robotServiceSetGlobalMoveEndMaxLineAcc, &Impl::end_max_line_acc, 2.0, 0, ""},
        {&ServiceInterface::robotServiceSetGlobalMoveEndMaxLineAcc, &Impl::end_max_line_acc, -2.0, 0, ""},
        {&ServiceInterface::robotServiceSetGlobalMoveEndMaxLineAcc, &Impl::end_max_line_acc, 2.01, 10018,
         accText},
        {&ServiceInterface::robotServiceSetGlobalMoveEndMaxLineAcc, &Impl::end_max_line_acc, kNaN, 10018,
         accText},
        {&ServiceInterface::robotServiceSetGlobalMoveEndMaxLineVelc, &Impl::end_max_line_velc, 1.5, 0, ""},
        {&ServiceInterface::robotServiceSetGlobalMoveEndMaxLineVelc, &Impl::end_max_line_velc, -3.0, 10018,
         velcText},
        {&ServiceInterface::robotServiceSetGlobalMoveEndMaxAngleAcc, &Impl::end_max_angle_acc, 0.1, 0, ""},
        {&ServiceInterface::robotServiceSetGlobalMoveEndMaxAngleAcc, &Impl::end_max_angle_acc, 2.5, 10018,
         accText},
        {&ServiceInterface::robotServiceSetGlobalMoveEndMaxAngleVelc, &Impl::end_max_angle_velc, -2.0, 0, ""},
        {&ServiceInterface::robotServiceSetGlobalMoveEndMaxAngleVelc, &Impl::end_max_angle_velc, 2.5, 10018,
         velcText},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.value);
        ServiceFixture f;
        f.service.robotServiceInitGlobalMoveProfile();
        // The member's value just after the initialisation, which a refused row must leave
        // unchanged.
        const double before = f.impl().*row.member;
        EXPECT_EQ((f.service.*row.set)(row.value), row.result);
        EXPECT_EQ(f.output.out(), row.out);
        EXPECT_EQ(f.impl().*row.member, row.result == 0 ? row.value : before);
    }
}

// Radii from 0 to 0.05 are accepted. Anything negative, anything above 0.05 and NaN are refused
// with 10018.
TEST(LegacyMoveProfile, BlendRadiusFromZeroToFiveCentimetres)
{
    const struct
    {
        float radius;
        int result;
    } rows[] = {{0.0f, 0}, {0.05f, 0}, {0.025f, 0}, {-0.01f, 10018}, {0.06f, 10018}, {std::nanf(""), 10018}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.radius);
        ServiceFixture f;
        // Set before the call, so a refused row can be seen to keep 0.01.
        f.impl().blend_radius = 0.01f;
        EXPECT_EQ(f.service.robotServiceSetGlobalBlendRadius(row.radius), row.result);
        EXPECT_EQ(f.output.out(), row.result == 0 ? "" : "Blend Radius is out of range!\n");
        EXPECT_EQ(f.service.robotServiceGetGlobalBlendRadius(), row.result == 0 ? row.radius : 0.01f);
    }
}

// These setters print nothing (checked at the end), and their values read back exactly as given.
TEST(LegacyMoveProfile, StoredValuesReadBack)
{
    ServiceFixture f;
    auto &d = f.impl();
    // A negative jerk ratio is accepted and stored as it is.
    EXPECT_EQ(f.service.robotServiceSetJerkAccRatio(-7.5), 0);
    double ratio = 0;
    f.service.robotServiceGetJerkAccRatio(ratio);
    EXPECT_EQ(ratio, -7.5);
    EXPECT_EQ(f.service.robotServiceSetTrackPlaybackCycle(0.004), 0);
    EXPECT_EQ(f.service.robotServiceGetTrackPlaybackCycle(), 0.004);
    f.service.robotServiceSetGlobalCircularLoopTimes(5000);
    EXPECT_EQ(f.service.robotServiceGetGlobalCircularLoopTimes(), 5000);

    // The distance form sets the mode to 1 as well as storing the distance.
    EXPECT_EQ(f.service.robotServiceSetArrivalAheadDistanceMode(0.03), 0);
    EXPECT_EQ(d.arrival_ahead_mode, 1);
    EXPECT_EQ(d.arrival_ahead_distance, 0.03);
    // After the no-arrival call, the time and blend-distance setters store their values while the
    // mode reads 0.
    EXPECT_EQ(f.service.robotServiceSetNoArrivalAhead(), 0);
    EXPECT_EQ(f.service.robotServiceSetArrivalAheadTimeMode(0.2), 0);
    EXPECT_EQ(f.service.robotServiceSetArrivalAheadBlendDistanceMode(0.01), 0);
    EXPECT_EQ(d.arrival_ahead_mode, 0) << "time and blend distance leave the mode";
    EXPECT_EQ(d.arrival_ahead_time, 0.2);
    EXPECT_EQ(d.arrival_ahead_blend_distance, 0.01);

    CoordCalibrateByJointAngleAndTool coord{};
    coord.frame_type = 2;
    coord.calibration_method = 6;
    coord.calibration_points[2][5] = 1.25;
    MoveRelative relative{};
    relative.enabled = true;
    relative.position_offset[1] = 0.5f;
    // The two-argument form stores both the relative move and its coordinate system, calibration
    // points included.
    EXPECT_EQ(f.service.robotServiceSetMoveRelativeParam(relative, coord), 0);
    EXPECT_TRUE(d.relative_move.get().enabled);
    EXPECT_EQ(d.relative_move_coord.get().calibration_points[2][5], 1.25);
    // The one-argument form keeps the new offsets but puts the coordinate system's frame type back
    // to 0.
    EXPECT_EQ(f.service.robotServiceSetMoveRelativeParam(relative), 0);
    EXPECT_EQ(d.relative_move_coord.get().frame_type, 0) << "the one-argument form is in the base frame";
    EXPECT_EQ(d.relative_move.get().position_offset[1], 0.5f);

    // The teach coordinate system is stored byte for byte as given.
    EXPECT_EQ(f.service.robotServiceSetTeachCoordinateSystem(coord), 0);
    const CoordCalibrateByJointAngleAndTool teach = d.teach_coord;
    EXPECT_EQ(std::memcmp(&teach, &coord, sizeof coord), 0);
    EXPECT_EQ(f.output.out(), "");
}

// The stored list keeps adding order, and the getter replaces the caller's five pre-sized entries
// with exactly the two stored points.
TEST(LegacyMoveProfile, WayPointList)
{
    ServiceFixture f;
    wayPoint_S a{}, b{};
    a.position.x = 1.0;
    b.joint_angles[3] = -2.0;
    EXPECT_EQ(f.service.robotServiceAddGlobalWayPoint(a), 0);
    EXPECT_EQ(f.service.robotServiceAddGlobalWayPoint(b), 0);
    std::vector<wayPoint_S> points(5);
    f.service.robotServiceGetGlobalWayPointVector(points);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_TRUE(sameBytes(points[0], a));
    EXPECT_TRUE(sameBytes(points[1], b));
    f.service.robotServiceClearGlobalWayPointVector();
    f.service.robotServiceGetGlobalWayPointVector(points);
    EXPECT_TRUE(points.empty());
}

// --- Add by joint angles -------------------------------------------------------------------------

TEST(LegacyWayPointByJointAngles, AppendsTheForwardKinematicsPose)
{
    // The kinematics request goes to the controller, so the service must be logged in first.
    ServiceFixture f;
    ASSERT_EQ(f.login(), 0);
    // A reply of seven values with code 0: the first three are the position and the next three are
    // roll, pitch and yaw; the seventh does not stop the point from being added.
    f.controller.rpc().once(robotMethod("RobotAlgorithm.forwardKinematics"),
                            RpcReply::withResult({{0.5, -0.25, 0.75, 0.1, 0.2, 0.3, 99.0}, 0}));
    const double angles[6] = {0.0, -0.5, 1.5, 0.25, 1.0, -1.0};
    EXPECT_EQ(f.service.robotServiceAddGlobalWayPoint(angles), 0);
    // The joint angles go out unchanged under "q".
    expectSent(f.controller.rpc(), robotMethod("RobotAlgorithm.forwardKinematics"),
               R"({"q":[0.0,-0.5,1.5,0.25,1.0,-1.0]})");
    std::vector<wayPoint_S> points;
    f.service.robotServiceGetGlobalWayPointVector(points);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].position.x, 0.5);
    EXPECT_EQ(points[0].position.y, -0.25);
    EXPECT_EQ(points[0].position.z, 0.75);
    // The roll, pitch and yaw are turned into the point's quaternion with the service's own
    // conversion, so the two must match bit for bit.
    Ori expected;
    ServiceInterface::RPYToQuaternion({0.1, 0.2, 0.3}, expected);
    EXPECT_EQ(std::memcmp(&points[0].orientation, &expected, sizeof expected), 0);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(points[0].joint_angles[i], angles[i]);
}

// Each failure leaves the list holding only the point added before the loop. A non-zero kinematics
// code or a pose of fewer than six values gives 10001, a controller error gives 10008 and its
// text, and a reply that does not convert gives 10004.
TEST(LegacyWayPointByJointAngles, FailuresAddNothing)
{
    const struct
    {
        const char *name;
        RpcReply reply;
        int result;
        const char *err;
    } rows[] = {
        {"kinematics code 3", RpcReply::withResult({{0.5, 0, 0, 0, 0, 0}, 3}), 10001, ""},
        {"pose of five values", RpcReply::withResult({{0.5, 0, 0, 0, 0}, 0}), 10001, ""},
        {"controller error", RpcReply::withError(-32000, "no"), 10008, "forwardKinematics--32000: no\n"},
        {"answer that does not convert", RpcReply::withResult("pose"), 10004, "forwardKinematics-"},
    };
    ServiceFixture f;
    ASSERT_EQ(f.login(), 0);
    // A point added beforehand shows that a failed call neither removes nor appends anything.
    wayPoint_S existing{};
    existing.position.z = 9.0;
    f.service.robotServiceAddGlobalWayPoint(existing);
    const double angles[6] = {0, 0, 0, 0, 0, 0};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The fixture is shared by all rows, so each row clears the texts left by the one before.
        f.output.clear();
        f.controller.rpc().once(robotMethod("RobotAlgorithm.forwardKinematics"), row.reply);
        EXPECT_EQ(f.service.robotServiceAddGlobalWayPoint(angles), row.result);
        EXPECT_THAT(f.output.err(), StartsWith(row.err));
        std::vector<wayPoint_S> points;
        f.service.robotServiceGetGlobalWayPointVector(points);
        ASSERT_EQ(points.size(), 1u);
        EXPECT_TRUE(sameBytes(points[0], existing));
    }
    // A null angle array is refused with 10002.
    EXPECT_EQ(f.service.robotServiceAddGlobalWayPoint(static_cast<const double *>(nullptr)), 10002);
}

// --- Wait for arrival ------------------------------------------------------------------------------

// The execution ids the controller answers in turn, and what the wait makes of them. A query that
// fails says nothing of the motion: it is never read as "no motion" (-1), and the wait reads again;
// only queries failing without a break for 2 s end it, with their code.
TEST(LegacyWaitArrive, ExecutionIdAnswers)
{
    // Each helper builds one answer to the execution-id query: an id, a refusal from the
    // controller, or a text where a number is expected.
    const auto id = [](int value) { return RpcReply::withResult(value); };
    const RpcReply refused = RpcReply::withError(-32000, "busy");
    const RpcReply malformed = RpcReply::withResult("seven");
    const struct
    {
        const char *name;
        std::vector<RpcReply> answers; // in turn; the last holds
        int result;
        // Counted in sleeps of 50 ms. For example, 2 s of refusals gives 40 sleeps, with one more
        // query than sleeps (41).
        std::size_t sleeps;
        std::size_t queries;
        std::string err;
    } rows[] = {
        {"no motion ever starts", {id(-1)}, 0, 4, 6, ""},
        {"running at once, then done", {id(7), id(7), id(7), id(7), id(-1)}, 0, 2, 5, ""},
        {"starts at the second poll, then the next motion",
         {id(-1), id(5), id(5), id(5), id(6)},
         0,
         2,
         5,
         ""},
        {"starts at the fourth poll", {id(-1), id(-1), id(-1), id(8), id(8), id(-1)}, 0, 3, 6, ""},
        {"ends between the two first end-phase reads", {id(3), id(3), id(-1)}, 0, 0, 3, ""},
        {"refused in the start phase, then running, then done",
         {refused, id(7), id(7), id(7), id(-1)},
         0,
         2,
         5,
         ""},
        {"refused in the end phase, then done", {id(7), id(7), refused, id(7), id(-1)}, 0, 2, 5, ""},
        {"unreadable, then done", {id(7), malformed, id(-1)}, 0, 1, 4, ""},
        {"refused for good: its code after 2 s", {refused}, 10008, 40, 41, "getExecId--32000: busy\n"},
        {"refused for good while the motion runs",
         {id(7), id(7), refused},
         10008,
         40,
         43,
         "getExecId--32000: busy\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ServiceFixture f;
        ASSERT_EQ(f.login(), 0);
        auto &rpc = f.controller.rpc();
        const std::string method = robotMethod("MotionControl.getExecId");
        // Every answer but the last is served once, in order; the last one then answers every
        // further query.
        for (std::size_t i = 0; i + 1 < row.answers.size(); ++i)
            rpc.once(method, row.answers[i]);
        rpc.on(method, row.answers.back());
        // The login's own requests are dropped, so only the wait's queries are counted.
        rpc.clearRequests();
        EXPECT_EQ(f.service.waitarrive(), row.result);
        EXPECT_EQ(f.time.sleeps(), sleepsOf(row.sleeps, 50));
        EXPECT_EQ(rpc.requestCount(), row.queries);
        // Each query is sent without parameters.
        expectSent(rpc, method, "");
        EXPECT_EQ(f.output.out(), "");
        EXPECT_EQ(f.output.err(), row.err);
    }
}

TEST(LegacyWaitArrive, ControllerMessageInTheStartPhaseEndsTheWait)
{
    Received<int> events; // outlives the service, whose threads call it
    ServiceFixture f(quietRealtime());
    // The callback records the code of each controller event in the list passed as its argument.
    f.service.robotServiceRegisterRobotEventInfoCallback(
        [](const RobotEventInfo *event, void *arg) {
            static_cast<Received<int> *>(arg)->add(event->event_code);
        },
        &events);
    ASSERT_EQ(f.login(), 0);
    // The execution id never changes, so only the message can end this wait early.
    f.controller.rpc().on(robotMethod("MotionControl.getExecId"), RpcReply::withResult(-1));
    f.impl().interrupted = -1; // a message before the wait does not count: the wait clears it
    // During the first sleep a message arrives.
    f.time.onSleep = [&](std::size_t index) {
        if (index != 0)
            return;
        sendControllerMessage(f.controller, 10021);
        events.waitFor(1);
    };
    // The wait returns -1 after a single sleep, where a quiet wait with no motion takes four (see
    // the first row of the table above).
    EXPECT_EQ(f.service.waitarrive(), -1);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(f.time.sleeps(), sleepsOf(1, 50));
}

TEST(LegacyWaitArrive, LostLinkInTheEndPhaseIsReported)
{
    ServiceFixture f;
    ASSERT_EQ(f.login(), 0);
    auto &rpc = f.controller.rpc();
    const std::string method = robotMethod("MotionControl.getExecId");
    rpc.once(method, RpcReply::withResult(4));
    rpc.once(method, RpcReply::withResult(4));
    rpc.once(method, RpcReply::withResult(4));
    // The fourth query finds the connection closed. Unlike a refusal, which is retried for 2 s,
    // this ends the wait at once with 10004.
    rpc.on(method, RpcReply::close());
    EXPECT_EQ(f.service.waitarrive(), 10004);
    EXPECT_THAT(f.output.err(), StartsWith("getExecId-"));
    EXPECT_EQ(f.time.sleeps(), sleepsOf(1, 50));
}

TEST(LegacyWaitArrive, SimulatedMotionEnds)
{
    // A move of the simulated robot runs for at least 50 ms of real time; the wait polls in
    // virtual time, so let each poll wait a little for real.
    ServiceFixture f;
    ASSERT_EQ(f.login(), 0);
    // Each virtual sleep also waits 5 ms of real time, so the simulated move has real time in
    // which to end.
    f.time.onSleep = [](std::size_t) { std::this_thread::sleep_for(std::chrono::milliseconds(5)); };
    auto motion = f.impl().robot.get()->getMotionControl();
    // The move is started through the robot interface of the login, not through the service, so
    // the wait is the only service call under test.
    ASSERT_EQ(motion->moveJoint({0.0, -0.2, 1.7, 0.4, 1.5, 0.1}, 1.0, 1.0, 0.0, 0.0), 0);
    EXPECT_EQ(f.service.waitarrive(), 0);
    EXPECT_EQ(motion->getExecId(), -1) << "the motion has ended";
}
