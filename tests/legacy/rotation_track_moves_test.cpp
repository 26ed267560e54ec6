// The rotation about an axis through the tool-centre point and the track moves.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "moves_fixture.h"

using namespace legacy_test;
using namespace ovra_robot_namespace;
using fake::RpcReply;
using testing::Contains;
using testing::Not;

namespace {

// Method names of the spline and arc requests. The tests look for these exact strings in the
// recorded calls, so a changed name would make the "nothing sent" checks pass without proving
// anything.
const std::string kSpline = "rob1.MotionControl.moveSpline";
const std::string kCircle = "rob1.MotionControl.moveCircle";

// Builds a way point at (x, y, z) with quaternion {1, 0, 0, 0}, which the circle checks expect as
// roll, pitch and yaw 0, 0, 0. Joint angles depend only on x: at x 0.3 they are 0.3, 0.4, …, 0.8,
// so every way point in these tests carries the same joints.
wayPoint_S at(double x, double y, double z)
{
    wayPoint_S w{};
    w.position = Pos{x, y, z};
    w.orientation = Ori{1.0, 0.0, 0.0, 0.0};
    for (int i = 0; i < 6; ++i)
        w.joint_angles[i] = x + 0.1 * i;
    return w;
}

void setList(MovesFixture &f, const std::vector<wayPoint_S> &list)
{
    // Clearing first makes the list replace whatever the service held rather than add to it.
    f.service.robotServiceClearGlobalWayPointVector();
    for (const auto &w : list)
        f.service.robotServiceAddGlobalWayPoint(w);
}

// The arm stands at the first way point: its inverse kinematics answers the current joints.
void atStart(MovesFixture &f)
{
    // One inverse-kinematics answer equal to the current joints makes the start check find the arm
    // already there. Clearing afterwards keeps the setup's requests out of the call lists the
    // tests compare.
    f.rpc().once(kIk, RpcReply::withResult({f.robot().getRobotState()->getJointPositions(), 0}));
    f.rpc().clearRequests();
}

// The start's joint target is found, but the joints then read are five.
void currentJointsOfFive(MovesFixture &f)
{
    // The inverse-kinematics answer and the first joint read both give six values, so the start
    // check passes. The second read returns only the first five, which the table expects to end
    // every track kind with 10010 before any motion request.
    const auto six = f.robot().getRobotState()->getJointPositions();
    f.rpc().once(kIk, RpcReply::withResult({six, 0}));
    f.rpc().once(kJointPositions, RpcReply::withResult(six));
    f.rpc().once(kJointPositions, RpcReply::withResult(std::vector<double>(six.begin(), six.begin() + 5)));
}

// The methods of the requests from the first of `method` on.
std::vector<std::string> callsFrom(MovesFixture &f, const std::string &method)
{
    const auto methods = f.calls();
    // std::find yields end() when `method` was never requested, so the result is then empty, not
    // the whole list.
    return std::vector<std::string>(std::find(methods.begin(), methods.end(), method), methods.end());
}

} // namespace

TEST(LegacyTrackMove, KindsCountsAndStartCheck)
{
    // Three points in the plane x = 0.3 that are not on one line, so they fix a circle.
    const std::vector<wayPoint_S> three = {at(0.3, 0.0, 0.2), at(0.3, 0.1, 0.3), at(0.3, 0.2, 0.2)};
    // Each row names a track kind by its raw number, a way-point list, a setup run after the list
    // is stored, and the code the call must return.
    const struct
    {
        const char *name;
        int kind;
        std::vector<wayPoint_S> list;
        std::function<void(MovesFixture &)> setup;
        int result;
    } rows[] = {
        {"kind 5", 5, three, [](MovesFixture &) {}, 30000},
        {"empty spline", 10, {}, [](MovesFixture &) {}, 30000},
        {"arc of two", 11, {three[0], three[1]}, [](MovesFixture &) {}, 10002},
        {"circle of four", 12, {three[0], three[1], three[2], three[0]}, [](MovesFixture &) {}, 10002},
        {"circle through points on one line",
         12,
         {at(0.3, 0, 0.2), at(0.3, 0.1, 0.2), at(0.3, 0.2, 0.2)},
         atStart,
         10002},
        {"arm away from the start", 11, three,
         [](MovesFixture &f) {
             // The answer is off by 0.001 in the first joint only, and that gap is enough for
             // 21007.
             auto q = f.robot().getRobotState()->getJointPositions();
             q[0] += 0.001;
             f.rpc().once(kIk, RpcReply::withResult({q, 0}));
         },
         21007},
        {"no joint target for the start: no exit", 10, three,
         [](MovesFixture &f) {
             // The inverse-kinematics answer carries no joints and the code -1, so no joint target
             // exists for the start.
             fake::answerInTurn(f.rpc(), kIk, {json::array({json::array(), -1})});
         },
         21104},
        {"current joints of another count than the start's: spline", 10, three, currentJointsOfFive, 10010},
        {"current joints of another count than the start's: arc", 11, three, currentJointsOfFive, 10010},
        {"current joints of another count than the start's: circle", 12, three, currentJointsOfFive, 10010},
    };
    // A new fixture per row keeps one row's queued answers and recorded calls from reaching the
    // next.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        MovesFixture f;
        setList(f, row.list);
        row.setup(f);
        // Each row runs blocking, and none may reach a motion request, which the three checks
        // after it confirm.
        EXPECT_EQ(f.service.robotServiceTrackMove(static_cast<move_track>(row.kind), true), row.result);
        EXPECT_THAT(f.calls(), Not(Contains(kSpline)));
        EXPECT_THAT(f.calls(), Not(Contains(kCircle)));
        EXPECT_THAT(f.calls(), Not(Contains(kMoveLine)));
        // try_lock succeeds only if the track released the way-point mutex on its early return.
        // The unlock leaves the mutex as it was found.
        EXPECT_TRUE(f.d().waypoint_mutex.try_lock());
        f.d().waypoint_mutex.unlock();
    }
}

TEST(LegacyTrackMove, LinesPassOverARefusalAndReturnIt)
{
    MovesFixture f;
    setList(f, {at(0.3, 0, 0.2), at(0.3, 0.1, 0.2), at(0.3, 0.2, 0.2)});
    // The three lines are answered 0, 6 and 7. The result 6 shows the first refusal is the one
    // returned, and the count of 3 below shows a refused line does not stop the rest.
    f.rpc().once(kMoveLine, RpcReply::withResult(0));
    f.rpc().once(kMoveLine, RpcReply::withResult(6));
    f.rpc().once(kMoveLine, RpcReply::withResult(7));
    EXPECT_EQ(f.service.robotServiceTrackMove(TRACK_LINE, false), 6);
    const auto requests = f.rpc().requests();
    int lines = 0;
    for (const auto &request : requests)
        if (request.method == kMoveLine) {
            // Every line is sent with blend radius 0, and its y is 0.1 times its index, so the
            // lines follow the list in order.
            EXPECT_EQ(request.params["blend_radius"], 0.0);
            EXPECT_EQ(request.params["pose"][1].get<double>(), 0.1 * lines);
            ++lines;
        }
    EXPECT_EQ(lines, 3);
}

TEST(LegacyTrackMove, LinesEndAtAFailedWait)
{
    const std::vector<std::string> wait(6, kExecId); // four polls for a motion to start, two to end
    // Joins the expected request sequences of the parts into one list.
    const auto lines = [&](std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (const auto &part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    // Each line first converts the way point's quaternion, then sends the move.
    const std::vector<std::string> line = {kQuaternionToRpy, kMoveLine};
    const struct
    {
        const char *name;
        std::function<void(MovesFixture &)> setup;
        // The exact sequence of methods requested; a refused line is followed by no wait.
        std::vector<std::string> calls;
        int result;
    } rows[] = {
        {"every wait ends: every line", [](MovesFixture &) {}, lines({line, wait, line, wait, line, wait}),
         0},
        {"a refused line is passed over, the others waited for",
         [](MovesFixture &f) {
             f.rpc().once(kMoveLine, RpcReply::withResult(0));
             f.rpc().once(kMoveLine, RpcReply::withResult(6));
         },
         lines({line, wait, line, line, wait}), 6},
        {"a controller message in the first wait: its -1, no second line",
         [](MovesFixture &f) {
             // On the first sleep of the first wait, the controller sends message 10021. The hook
             // holds until the service has recorded the interruption as -1, so the wait ends after
             // its two polls.
             f.time.onSleep = [&f](std::size_t index) {
                 if (index != 0)
                     return;
                 ASSERT_TRUE(sendControllerMessage(f.controller, 10021));
                 ASSERT_TRUE(
                     support::waitUntil([&f] { return f.d().interrupted == -1; }, std::chrono::seconds(10)));
             };
         },
         lines({line, {kExecId, kExecId}}), -1},
        {"the link lost in the second wait: no third line",
         [](MovesFixture &f) {
             // The six queued -1 answers serve the first wait's six polls. The next poll, the
             // second wait's first, finds the link closed, so the track returns 10004 at once.
             for (int i = 0; i < 6; ++i)
                 f.rpc().once(kExecId, RpcReply::withResult(-1));
             f.rpc().on(kExecId, RpcReply::close());
         },
         lines({line, wait, line, {kExecId}}), 10004},
        {"the wait's query refused once: read again, every line",
         [](MovesFixture &f) { f.rpc().once(kExecId, RpcReply::withError(-32000, "busy")); },
         lines({line, {kExecId}, wait, line, wait, line, wait}), 0},
        {"the wait's query refused for 2 s: no second line",
         [](MovesFixture &f) { f.rpc().on(kExecId, RpcReply::withError(-32000, "busy")); },
         lines({line, std::vector<std::string>(41, kExecId)}), 10008},
    };
    // The outcome follows from the answers alone: a refused query is read again, a refusal lasting
    // 2 s gives 10008 after 41 queries, and a closed link gives 10004.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        MovesFixture f;
        setList(f, {at(0.3, 0, 0.2), at(0.3, 0.1, 0.2), at(0.3, 0.2, 0.2)});
        f.rpc().on(kMoveLine, RpcReply::withResult(0)); // accepted; the execution ids say how it runs
        fake::answerInTurn(f.rpc(), kExecId, {-1});
        // Drops the setup's requests so each row's call list starts with the first line.
        f.rpc().clearRequests();
        row.setup(f);
        EXPECT_EQ(f.service.robotServiceTrackMove(TRACK_LINE, true), row.result);
        // The hook captures this row's fixture by reference; clearing it stops any further sleep
        // from running it.
        f.time.onSleep = nullptr;
        EXPECT_EQ(f.calls(), row.calls);
        EXPECT_TRUE(f.d().waypoint_mutex.try_lock());
        f.d().waypoint_mutex.unlock();
    }
}

TEST(LegacyTrackMove, CircleSendsNothingAfterARefusedArc)
{
    const struct
    {
        const char *name;
        std::function<void(MovesFixture &)> setup;
        std::vector<std::string> calls; // from the first arc on
        int result;
    } rows[] = {
        {"first arc refused: no closing arc, no wait",
         [](MovesFixture &f) { f.rpc().once(kCircle, RpcReply::withResult(3)); },
         {kCircle},
         3},
        {"first arc failed: no closing arc",
         [](MovesFixture &f) { f.rpc().once(kCircle, RpcReply::withError(-32000, "busy")); },
         {kCircle},
         10008},
        {"closing arc refused: the wait for the first one's end, then the refusal",
         [](MovesFixture &f) {
             // The first arc is accepted and the closing arc refused with 4. The track still waits
             // for the first arc's end, six execution-id polls, before returning the refusal.
             f.rpc().once(kCircle, RpcReply::withResult(0));
             f.rpc().once(kCircle, RpcReply::withResult(4));
             fake::answerInTurn(f.rpc(), kExecId, {-1});
         },
         {kCircle, kCircle, kExecId, kExecId, kExecId, kExecId, kExecId, kExecId},
         4},
        {"both arcs accepted: the wait",
         [](MovesFixture &f) { fake::answerInTurn(f.rpc(), kExecId, {-1}); },
         {kCircle, kCircle, kExecId, kExecId, kExecId, kExecId, kExecId, kExecId},
         0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        MovesFixture f;
        setList(f, {at(0.3, 0.0, 0.2), at(0.3, 0.1, 0.3), at(0.3, 0.2, 0.2)});
        // The start answer lets every row reach the first arc.
        atStart(f);
        row.setup(f);
        EXPECT_EQ(f.service.robotServiceTrackMove(TRACK_CIRCLE, true), row.result);
        EXPECT_EQ(callsFrom(f, kCircle), row.calls);
        // The first arc's index is the total count less the length of the suffix that starts at
        // it. Whatever the outcome, that arc ends at the third way point with roll, pitch and yaw
        // 0.
        expectNear(f.rpc()
                       .requests()[f.calls().size() - callsFrom(f, kCircle).size()]
                       .params["end_pose"]
                       .get<std::vector<double>>(),
                   {0.3, 0.2, 0.2, 0, 0, 0}, 1e-9);
        EXPECT_TRUE(f.d().waypoint_mutex.try_lock());
        f.d().waypoint_mutex.unlock();
    }
}

// Once the controller took a part of a spline or circle, a blocking track returns only when the
// arm stands still, whatever failed after it; only a lost link returns at once.
TEST(LegacyTrackMove, ReturnsOnceTheArmStandsStillAfterALaterFailure)
{
    const std::vector<wayPoint_S> three = {at(0.3, 0.0, 0.2), at(0.3, 0.1, 0.3), at(0.3, 0.2, 0.2)};
    // Joint positions the fake arm moves toward once the first part is accepted.
    const std::vector<double> ahead = {0.3, 0.4, 0.5, 0.6, 0.7, 0.8};
    // The first call of `method` is accepted and sets the arm moving for 0.4 s; later ones get `later`.
    const auto movingThen = [&](const std::string &method, fake::RpcReply later) {
        return [&, method, later](MovesFixture &f) {
            fake::LegacyController &controller = f.controller;
            f.rpc().on(method, [&controller, ahead, later,
                                calls = std::make_shared<int>(0)](const fake::RpcRequest &) {
                if ((*calls)++ > 0)
                    return later;
                setArmMoving(controller, ahead, 0.4);
                return RpcReply::withResult(0);
            });
        };
    };
    const struct
    {
        const char *name;
        int kind;
        std::function<void(MovesFixture &)> setup;
        int result;
        bool waited;
    } rows[] = {
        {"spline: the second segment refused", TRACK_SPLINE, movingThen(kSpline, RpcReply::withResult(3)), 3,
         true},
        {"spline: the closing call refused", TRACK_SPLINE,
         [&](MovesFixture &f) {
             // The four spline calls are answered 0, 0, 0 and 5, so only the fourth, closing call
             // is refused.
             f.rpc().on(kSpline, movingInTurn(f.controller, {0, 0, 0, 5}, ahead, 0.4));
         },
         5, true},
        {"spline: the second way point's pose unreadable", TRACK_SPLINE,
         [&](MovesFixture &f) {
             movingThen(kSpline, RpcReply::withResult(0))(f);
             // The first quaternion conversion gives three angles and the second only one. The
             // second way point's pose cannot be read, and the track ends with 10010 after the
             // first segment set the arm moving.
             f.rpc().once(kQuaternionToRpy, RpcReply::withResult({0.0, 0.0, 0.0}));
             f.rpc().once(kQuaternionToRpy, RpcReply::withResult({0.0}));
         },
         10010, true},
        {"spline: the second segment failing", TRACK_SPLINE,
         movingThen(kSpline, RpcReply::withError(-32000, "busy")), 10008, true},
        {"circle: the closing arc refused", TRACK_CIRCLE, movingThen(kCircle, RpcReply::withResult(4)), 4,
         true},
        {"circle: the closing arc failing", TRACK_CIRCLE,
         movingThen(kCircle, RpcReply::withError(-32000, "busy")), 10008, true},
        {"circle: the link lost at the closing arc", TRACK_CIRCLE, movingThen(kCircle, RpcReply::close()),
         10004, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        MovesFixture f;
        setList(f, three);
        atStart(f);
        row.setup(f);
        EXPECT_EQ(f.service.robotServiceTrackMove(static_cast<move_track>(row.kind), true), row.result);
        // Confirms the arm had stopped by the time the blocking call returned.
        if (row.waited)
            expectArmStill(f.controller);
        const auto methods = f.calls();
        // The execution-id query is how the track waits: rows that waited must show it, and the
        // lost-link row must not.
        EXPECT_EQ(std::count(methods.begin(), methods.end(), kExecId) > 0, row.waited);
        EXPECT_TRUE(f.d().waypoint_mutex.try_lock());
        f.d().waypoint_mutex.unlock();
    }
}

TEST(LegacyTrackMove, SplineAndCircle)
{
    MovesFixture f;
    const std::vector<wayPoint_S> three = {at(0.3, 0.0, 0.2), at(0.3, 0.1, 0.3), at(0.3, 0.2, 0.2)};
    setList(f, three);
    atStart(f);
    EXPECT_EQ(f.service.robotServiceTrackMove(TRACK_SPLINE, false), 0);
    std::vector<json> qs;
    for (const auto &request : f.rpc().requests())
        if (request.method == kSpline)
            qs.push_back(request.params["q"]);
    // A three-point spline is sent as four calls. The first carries the first way point's joints
    // and the last an empty joint list.
    ASSERT_EQ(qs.size(), 4u);
    EXPECT_EQ(qs[0],
              json(std::vector<double>(std::begin(three[0].joint_angles), std::end(three[0].joint_angles))));
    EXPECT_EQ(qs[3], json::array());
    // Even without blocking, the spline writes its end line to the fixture's output.
    EXPECT_EQ(f.output.out(), "end spline \n");

    // Queues a new start answer and clears the spline's requests, so only the circle's arcs are
    // found below.
    atStart(f);
    EXPECT_EQ(f.service.robotServiceTrackMove(TRACK_CIRCLE, false), 0);
    std::vector<fake::RpcRequest> circles;
    for (const auto &request : f.rpc().requests())
        if (request.method == kCircle)
            circles.push_back(request);
    ASSERT_EQ(circles.size(), 2u);
    expectNear(circles[0].params["end_pose"].get<std::vector<double>>(), {0.3, 0.2, 0.2, 0, 0, 0}, 1e-9);
    // The three points lie on a circle with centre y 0.1, z 0.2 and radius 0.1. The second arc
    // runs through 2·centre − second point = (0.3, 0.1, 0.1), the point opposite the second way
    // point, and closes at the first.
    expectNear(circles[1].params["via_pose"].get<std::vector<double>>(), {0.3, 0.1, 0.1, 0, 0, 0}, 1e-9);
    expectNear(circles[1].params["end_pose"].get<std::vector<double>>(), {0.3, 0.0, 0.2, 0, 0, 0}, 1e-9);
}

TEST(LegacyRotateMove, BadAxesAndAnglesChangeNothing)
{
    // The NaN lies in the axis's y; the good axis is z, paired with a NaN angle.
    const double zero[3] = {0, 0, 0}, nan[3] = {0, kNaN, 1}, good[3] = {0, 0, 1};
    const struct
    {
        const char *name;
        const double *axis;
        double angle;
    } rows[] = {
        {"zero axis", zero, 0.5}, {"NaN axis", nan, 0.5}, {"NaN angle", good, kNaN}, {"null", nullptr, 0.5}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        MovesFixture f;
        // The request asks for frame 1, yet the check below finds the stored relative-move frame
        // still 0, so a rejected call stores nothing.
        CoordCalibrateByJointAngleAndTool coord{};
        coord.frame_type = 1;
        EXPECT_EQ(f.service.robotServiceRotateMove(coord, row.axis, row.angle, true), 10002);
        EXPECT_EQ(f.d().relative_move_coord.get().frame_type, 0);
        // The input is rejected before any request.
        EXPECT_TRUE(f.calls().empty());
    }
    MovesFixture f;
    CoordCalibrateByJointAngleAndTool spot{};
    spot.frame_type = 2; // points on one spot: no user frame
    // 10015 with no line sent: the frame is refused before any motion.
    EXPECT_EQ(f.service.robotServiceRotateMove(spot, good, 0.5, true), 10015);
    EXPECT_THAT(f.calls(), Not(Contains(kMoveLine)));
}

TEST(LegacyRotateMove, TurnsAboutTheNormalisedAxisKeepingTheToolCentrePoint)
{
    // Any length of the axis, also one whose squares overflow or underflow, gives its direction.
    for (const double length : {2.0, 1e200, 1e-200}) {
        SCOPED_TRACE(length);
        MovesFixture f;
        const double axis[3] = {0, 0, length};
        // The current pose is read first; clearing afterwards leaves only the rotation's requests.
        const auto tcp = f.robot().getRobotState()->getTcpPose();
        f.rpc().clearRequests();
        EXPECT_EQ(
            f.service.robotServiceRotateMove(CoordCalibrateByJointAngleAndTool{}, axis, M_PI / 2, false), 0);
        const auto trans = f.rpc().last(kPoseTrans).params;
        // A quarter turn about z for every length: the transform gets rotation 0, 0, π/2 and the
        // current tool pose, and the line's target keeps the tool-centre point within 1e-12.
        expectNear(trans["pose_from"].get<std::vector<double>>(), {0, 0, 0, 0, 0, M_PI / 2}, 1e-6);
        expectNear(trans["pose_from_to"].get<std::vector<double>>(), tcp, 1e-12);
        const auto pose = f.rpc().last(kMoveLine).params["pose"].get<std::vector<double>>();
        expectNear({pose[0], pose[1], pose[2]}, {tcp[0], tcp[1], tcp[2]}, 1e-12);
    }
}

TEST(LegacyRotateMove, AxisAndTargetWayPoint)
{
    MovesFixture f;
    const double axis[3] = {0.1, -0.2, 0.3};
    double out[3] = {7, 7, 7};
    // The unit quaternion leaves the axis as given.
    EXPECT_EQ(f.service.robotServiceGetRotateAxisUserToBase(Ori{1, 0, 0, 0}, axis, out), 0);
    expectNear({out[0], out[1], out[2]}, {0.1, -0.2, 0.3}, 1e-15);
    // A quaternion of length 2 gives the same result, so it is normalised before use.
    EXPECT_EQ(f.service.robotServiceGetRotateAxisUserToBase(Ori{2, 0, 0, 0}, axis, out), 0);
    expectNear({out[0], out[1], out[2]}, {0.1, -0.2, 0.3}, 1e-15);
    // A half turn about z, with w first, maps (x, y, z) to (−x, −y, z): (0.1, −0.2, 0.3) becomes
    // (−0.1, 0.2, 0.3).
    EXPECT_EQ(f.service.robotServiceGetRotateAxisUserToBase(Ori{0, 0, 0, 1}, axis, out), 0);
    expectNear({out[0], out[1], out[2]}, {-0.1, 0.2, 0.3}, 1e-15);
    double untouched[3] = {7, 7, 7};
    // The zero quaternion gives 10002, and the output keeps its 7s.
    EXPECT_EQ(f.service.robotServiceGetRotateAxisUserToBase(Ori{0, 0, 0, 0}, axis, untouched), 10002);
    EXPECT_EQ(untouched[0], 7.0);

    const double z[3] = {0, 0, 1};
    wayPoint_S target{};
    // The target way point is computed without any request, and its position keeps the source's y.
    EXPECT_EQ(f.service.robotServiceGetRotateTargetWaypiont(at(0.3, 0.1, 0.2), z, 0.5, target), 0);
    EXPECT_EQ(target.orientation.w, 0.5);
    EXPECT_EQ(target.orientation.z, 1.0);
    EXPECT_EQ(target.position.y, 0.1);
    EXPECT_TRUE(f.calls().empty());
}
