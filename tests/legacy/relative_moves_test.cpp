// Moves by a relative offset through the controller's path offset, and moves to a target
// position keeping the current orientation.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "moves_fixture.h"

using namespace legacy_test;
using namespace ovra_robot_namespace;
using fake::RpcReply;
using testing::StartsWith;

namespace {

// The pose the fake returns for the TCP query at the start of every row. Because the controller
// applies the offset, it is also the unchanged target of the line move and of the inverse
// kinematics request.
const std::vector<double> kCurrent = {0.3, -0.1, 0.4, 3.0, 0.1, 0.2};
// Joint positions returned for the joint-positions query; the IK request must send them as qnear.
const std::vector<double> kNear = {0.1, -0.4, 0.8, -0.3, 0.5, 0.2};
// The IK solution; the joint move must send it as q.
const std::vector<double> kSolution = {0.11, -0.41, 0.79, -0.31, 0.52, 0.21};

// Builds an offset with only a position part and an identity orientation.
MoveRelative offsetOf(float x, float y, float z)
{
    MoveRelative m{};
    m.enabled = false; // not read by these moves
    m.position_offset[0] = x;
    m.position_offset[1] = y;
    m.position_offset[2] = z;
    m.orientation_offset = Ori{1.0, 0.0, 0.0, 0.0};
    return m;
}

std::string list(const std::vector<double> &values) { return listText(values); }

// The requests from the fourth on (the first three compute the user frame of the calibration
// points), as calls.
void expectCallsAfterFrame(const fake::RpcService &rpc, const std::vector<Call> &expected)
{
    const auto requests = rpc.requests();
    // Exactly three frame requests come before the expected calls. On a count mismatch, all method
    // names are printed to help find the extra or missing call.
    ASSERT_EQ(requests.size(), expected.size() + 3) << testing::PrintToString(methodsOf(rpc));
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(requests[i].method, kFk);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto &request = requests[i + 3];
        EXPECT_EQ(request.method, expected[i].method) << i;
        // An empty params string in an expected call means the request must carry no params at
        // all.
        if (expected[i].params.empty())
            EXPECT_FALSE(request.hasParams) << expected[i].method;
        else
            EXPECT_EQ(request.params, json::parse(expected[i].params)) << expected[i].method;
    }
}

} // namespace

TEST(LegacyRelativeMoves, CallsInOrderAndThePathOffsetDisabledOnEveryPath)
{
    using Setup = std::function<void(MovesFixture &)>;
    const CoordCalibrateByJointAngleAndTool coord{}; // equal points: no user frame, the plain offset
    const MoveRelative relative = offsetOf(0.01f, -0.02f, 0.03f);
    // Built from the same float literals as the MoveRelative fields, so the expected doubles carry
    // the same float rounding. For example, 0.01f is not exactly 0.01.
    const std::vector<double> offset = {0.01f, -0.02f, 0.03f, 0.0, 0.0, 0.0};
    const Call tcp{kTcpPose, ""}, enable{kOffsetEnable, ""}, disable{kOffsetDisable, ""};
    // The path offset is set with type 1, and its six values are the position offset followed by
    // three zeros.
    const Call set{kOffsetSet, R"({"offset":)" + list(offset) + R"(,"type":1})"};
    const Call line{kMoveLine, R"({"pose":)" + list(kCurrent) +
                                   R"(,"a":3.0,"v":3.0,"blend_radius":0.0,"duration":0.0})"};
    const Call positions{kJointPositions, ""};
    // The IK request pairs the current joint positions as qnear with the unchanged current pose as
    // the target.
    const Call ik{kIk, R"({"qnear":)" + list(kNear) + R"(,"pose":)" + list(kCurrent) + "}"};
    // The joint limits of the profile are degrees per second (squared); the controller takes radians.
    const std::string limits =
        R"(,"a":)" + json(radians(25.0)).dump() + R"(,"v":)" + json(radians(25.0)).dump();
    const Call joint{kMoveJoint,
                     R"({"q":)" + list(kSolution) + limits + R"(,"blend_radius":0.0,"duration":0.0})"};
    const Call execId{kExecId, ""};
    const auto lineMove = [&](ServiceInterface &s, bool block) {
        return s.robotMoveLineToTargetPositionByRelative(coord, relative, block);
    };
    const auto jointMove = [&](ServiceInterface &s, bool block) {
        return s.robotMoveJointToTargetPositionByRelative(coord, relative, block);
    };
    // Returns a setup that answers the named method once with a plain nonzero result, that is, a
    // refusal rather than an RPC error.
    const auto refuse = [](const std::string &method, int code) {
        return [method, code](MovesFixture &f) { f.rpc().once(method, RpcReply::withResult(code)); };
    };
    // The rows fix these rules. Once enable succeeds, disable is always sent. A refused line gives
    // 10019, and any other refusal gives 10001. An RPC error (-32000) gives 10008, and a closed
    // link gives 10004 at once with no wait. A blocking move shows its wait as six exec-id
    // requests, while a non-blocking move has none.
    const struct
    {
        const char *name;
        std::function<int(ServiceInterface &, bool)> call;
        bool block;
        Setup setup;
        std::vector<Call> calls;
        int result;
    } rows[] = {
        {"line accepted", lineMove, false, [](MovesFixture &) {}, {tcp, enable, set, line, disable}, 0},
        {"line refused: 10019, disabled",
         lineMove,
         false,
         refuse(kMoveLine, 3),
         {tcp, enable, set, line, disable},
         10019},
        {"enable refused: 10001, nothing more",
         lineMove,
         false,
         refuse(kOffsetEnable, 2),
         {tcp, enable},
         10001},
        {"set refused: 10001, disabled",
         lineMove,
         false,
         refuse(kOffsetSet, 2),
         {tcp, enable, set, disable},
         10001},
        {"disable refused: 10001",
         lineMove,
         false,
         refuse(kOffsetDisable, 2),
         {tcp, enable, set, line, disable},
         10001},
        {"line blocking: waits for the motion's end, no inverse kinematics",
         lineMove,
         true,
         [](MovesFixture &f) { fake::answerInTurn(f.rpc(), kExecId, {-1}); },
         {tcp, enable, set, line, disable, execId, execId, execId, execId, execId, execId},
         0},
        {"enable refused, blocking: still waits",
         lineMove,
         true,
         [](MovesFixture &f) {
             // The enable is refused, yet the blocking call still waits before returning 10001;
             // compare the row with the enable error below, which returns at once.
             f.rpc().once(kOffsetEnable, RpcReply::withResult(2));
             fake::answerInTurn(f.rpc(), kExecId, {-1});
         },
         {tcp, enable, execId, execId, execId, execId, execId, execId},
         10001},
        {"disable failing after the line, blocking: the wait for its end, then the code",
         lineMove,
         true,
         [](MovesFixture &f) {
             // The disable fails with an RPC error after the line was sent. The wait still
             // happens, and only then is 10008 returned.
             f.rpc().once(kOffsetDisable, RpcReply::withError(-32000, "busy"));
             fake::answerInTurn(f.rpc(), kExecId, {-1});
         },
         {tcp, enable, set, line, disable, execId, execId, execId, execId, execId, execId},
         10008},
        {"link lost at the disable, blocking: its code at once",
         lineMove,
         true,
         [](MovesFixture &f) { f.rpc().once(kOffsetDisable, RpcReply::close()); },
         {tcp, enable, set, line, disable},
         10004},
        {"enable failing, blocking: its code, no motion to wait for",
         lineMove,
         true,
         [](MovesFixture &f) { f.rpc().once(kOffsetEnable, RpcReply::withError(-32000, "busy")); },
         {tcp, enable},
         10008},
        {"joint accepted",
         jointMove,
         false,
         [](MovesFixture &f) {
             f.rpc().once(kJointPositions, RpcReply::withResult(kNear));
             // The IK reply holds the solution and a code. With a full six-value solution the move
             // proceeds; a later row shows that a positive code still moves.
             f.rpc().once(kIk, RpcReply::withResult({kSolution, 0}));
         },
         {tcp, enable, set, positions, ik, joint, disable},
         0},
        {"joint without a solution: 21104, no motion, disabled",
         jointMove,
         false,
         [](MovesFixture &f) {
             f.rpc().once(kJointPositions, RpcReply::withResult(kNear));
             // An empty solution with code -1 gives 21104. No joint move is sent, but the offset
             // is still disabled.
             f.rpc().once(kIk, RpcReply::withResult({json::array(), -1}));
         },
         {tcp, enable, set, positions, ik, disable},
         21104},
        {"joint with a short solution: 10010, no motion, disabled",
         jointMove,
         false,
         [](MovesFixture &f) {
             f.rpc().once(kJointPositions, RpcReply::withResult(kNear));
             // Five values instead of six give 10010, not 21104.
             f.rpc().once(kIk, RpcReply::withResult({{0.1, 0.2, 0.3, 0.4, 0.5}, 0}));
         },
         {tcp, enable, set, positions, ik, disable},
         10010},
        {"joint without a solution, blocking: no motion, the wait finds none running",
         jointMove,
         true,
         [](MovesFixture &f) {
             f.rpc().once(kJointPositions, RpcReply::withResult(kNear));
             // An empty solution with code -3 also gives 21104. Being blocking, the call still
             // waits, and the wait finds nothing running.
             f.rpc().once(kIk, RpcReply::withResult({json::array(), -3}));
             fake::answerInTurn(f.rpc(), kExecId, {-1});
         },
         {tcp, enable, set, positions, ik, disable, execId, execId, execId, execId, execId, execId},
         21104},
        {"joint with a solution and a positive code: moved",
         jointMove,
         false,
         [](MovesFixture &f) {
             f.rpc().once(kJointPositions, RpcReply::withResult(kNear));
             f.rpc().once(kIk, RpcReply::withResult({kSolution, 2}));
         },
         {tcp, enable, set, positions, ik, joint, disable},
         0},
        {"joint blocking: waits for the motion's end",
         jointMove,
         true,
         [](MovesFixture &f) {
             f.rpc().once(kJointPositions, RpcReply::withResult(kNear));
             f.rpc().once(kIk, RpcReply::withResult({kSolution, 0}));
             f.rpc().once(kMoveJoint, RpcReply::withResult(0));
             fake::answerInTurn(f.rpc(), kExecId, {-1});
         },
         {tcp, enable, set, positions, ik, joint, disable, execId, execId, execId, execId, execId, execId},
         0},
        {"failed motion command: disabled, its code",
         jointMove,
         false,
         [](MovesFixture &f) {
             f.rpc().once(kJointPositions, RpcReply::withResult(kNear));
             f.rpc().once(kIk, RpcReply::withResult({kSolution, 0}));
             // The joint command fails with an RPC error. The offset is still disabled and the
             // result is 10008.
             f.rpc().once(kMoveJoint, RpcReply::withError(-32000, "busy"));
         },
         {tcp, enable, set, positions, ik, joint, disable},
         10008},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        MovesFixture f;
        // Every row starts from a fresh fixture whose first TCP query returns kCurrent. The row's
        // setup then adds its own once-replies, which cannot leak into the next row.
        f.rpc().once(kTcpPose, RpcReply::withResult(kCurrent));
        row.setup(f);
        EXPECT_EQ(row.call(f.service, row.block), row.result);
        expectCallsAfterFrame(f.rpc(), row.calls);
    }
}

// Once the controller took the motion, a blocking relative move returns only when the arm stands
// still, also when the path offset's disable after it fails.
TEST(LegacyRelativeMoves, BlockingMovesReturnOnceTheArmStandsStill)
{
    const CoordCalibrateByJointAngleAndTool coord{};
    const MoveRelative relative = offsetOf(0.01f, -0.02f, 0.03f);
    const std::vector<double> ahead = {0.1, -0.3, 1.5, 0.4, 1.5, 0.1};
    const struct
    {
        const char *name;
        std::string command;
        fake::RpcReply disable;
        int result;
    } rows[] = {
        {"line, disable refused", kMoveLine, RpcReply::withResult(2), 10001},
        {"line, disable failing", kMoveLine, RpcReply::withError(-32000, "busy"), 10008},
        {"joint, disable refused", kMoveJoint, RpcReply::withResult(2), 10001},
        {"joint, disable failing", kMoveJoint, RpcReply::withError(-32000, "busy"), 10008},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        MovesFixture f;
        // The commanded motion is the arm's own pose under the offset: the fake arm is set moving.
        f.rpc().on(row.command, movingInTurn(f.controller, {0}, ahead, 0.4));
        f.rpc().once(kOffsetDisable, row.disable);
        const int result = row.command == kMoveLine
                               ? f.service.robotMoveLineToTargetPositionByRelative(coord, relative, true)
                               : f.service.robotMoveJointToTargetPositionByRelative(coord, relative, true);
        // The result is the disable's code: a refusal gives 10001 and an RPC error gives 10008. It
        // is returned only after the wait, whose last request is the exec-id query.
        EXPECT_EQ(result, row.result);
        expectArmStill(f.controller);
        EXPECT_EQ(f.calls().back(), kExecId);
    }
}

TEST(LegacyRelativeMoves, OffsetInAUserFrameIsTurnedIntoTheBase)
{
    MovesFixture f;
    CoordCalibrateByJointAngleAndTool coord{};
    coord.frame_type = 0; // not read: the calibration points always give the frame
    // The three calibration points differ only in x (0.1, 0.2 and 0.3), so they are not equal and
    // a user frame is computed from the replies answerPoints sets up.
    for (int i = 0; i < 3; ++i)
        coord.calibration_points[i][0] = 0.1 * (i + 1);
    answerPoints(f.rpc(), kTurned);
    EXPECT_EQ(f.service.robotMoveLineToTargetPositionByRelative(coord, offsetOf(0.01f, 0.0f, 0.0f), false),
              0);
    const auto offset = f.rpc().last(kOffsetSet).params["offset"].get<std::vector<double>>();
    // In the frame from kTurned, the user x offset of 0.01 lands on the base y axis, as the
    // expected offset shows.
    expectNear(offset, {0.0, 0.01f, 0.0, 0.0, 0.0, 0.0}, 1e-9);
}

TEST(LegacyTargetPositionMoves, QueryAndMovesUseTheTargetWayPoint)
{
    CoordCalibrateByJointAngleAndTool base{};
    ToolInEndDesc tool{};
    tool.orientation.w = 1.0;
    MovesFixture f;
    // The target is the current flange position moved +0.02 in x and -0.01 in y, with z kept.
    const auto start = f.kinematics.forward(f.robot().getRobotState()->getJointPositions());
    const Pos target{start[0] + 0.02, start[1] - 0.01, start[2]};
    wayPoint_S expected{};
    ASSERT_EQ(f.service.getJointAngleByTargetPositionKeepCurrentOri(base, target, tool, expected), 0);

    double angles[6] = {};
    // The array overload must give exactly the angles of the waypoint overload, compared without
    // tolerance.
    EXPECT_EQ(f.service.getJointAngleByTargetPositionKeepCurrentOri(base, target, tool, angles), 0);
    EXPECT_TRUE(std::equal(std::begin(angles), std::end(angles), std::begin(expected.joint_angles)));

    f.rpc().clearRequests();
    EXPECT_EQ(f.service.robotMoveJointToTargetPosition(base, target, tool, false), 0);
    expectNear(f.rpc().last(kMoveJoint).params["q"].get<std::vector<double>>(),
               std::vector<double>(std::begin(expected.joint_angles), std::end(expected.joint_angles)), 1e-9);
    // The joint move's acceleration is 25 degrees converted to radians.
    EXPECT_EQ(f.rpc().last(kMoveJoint).params["a"], radians(25.0));

    // The simulated arm follows the joint move in real time; the line move keeps the orientation
    // the arm has when it is asked, so it is asked once the arm has arrived.
    const std::vector<double> arrived(std::begin(expected.joint_angles), std::end(expected.joint_angles));
    // Waits up to ten seconds for the simulated joints to equal the target angles exactly.
    ASSERT_TRUE(support::waitUntil([&] { return f.robot().getRobotState()->getJointPositions() == arrived; },
                                   std::chrono::seconds(10)));
    f.rpc().clearRequests();
    EXPECT_EQ(f.service.robotMoveLineToTargetPosition(base, target, tool, false), 0);
    // The line target is the forward kinematics of the expected angles: the target position with
    // the orientation the arm now has.
    expectNear(f.rpc().last(kMoveLine).params["pose"].get<std::vector<double>>(),
               f.kinematics.forward(
                   std::vector<double>(std::begin(expected.joint_angles), std::end(expected.joint_angles))),
               1e-9);
}

TEST(LegacyTargetPositionMoves, FailuresComeBackAsCodesWithNothingMoved)
{
    ToolInEndDesc tool{};
    tool.orientation.w = 1.0;
    CoordCalibrateByJointAngleAndTool flange{};
    flange.frame_type = 1; // no target in the flange frame: 10002
    const Pos target{0.3, 0.1, 0.4};
    MovesFixture f;

    double angles[6] = {1, 2, 3, 4, 5, 6};
    // A flange-frame target is rejected with 10002, and the output array is left as it was.
    EXPECT_EQ(f.service.getJointAngleByTargetPositionKeepCurrentOri(flange, target, tool, angles), 10002);
    EXPECT_EQ(angles[0], 1.0);
    EXPECT_EQ(angles[5], 6.0);
    // A null output array gets the same 10002.
    EXPECT_EQ(f.service.getJointAngleByTargetPositionKeepCurrentOri(flange, target, tool, nullptr), 10002);
    EXPECT_EQ(f.service.robotMoveLineToTargetPosition(flange, target, tool, true), 10002);
    EXPECT_EQ(f.service.robotMoveJointToTargetPosition(flange, target, tool, true), 10002);
    // Neither rejected move sent a motion command.
    EXPECT_THAT(f.calls(), testing::Not(testing::Contains(kMoveLine)));
    EXPECT_THAT(f.calls(), testing::Not(testing::Contains(kMoveJoint)));

    // The first TCP query fails with an RPC error. The move returns 10008, and the error text on
    // stderr begins with the method name.
    f.rpc().once(kTcpPose, RpcReply::withError(-32000, "lost"));
    EXPECT_EQ(
        f.service.robotMoveLineToTargetPosition(CoordCalibrateByJointAngleAndTool{}, target, tool, true),
        10008);
    EXPECT_THAT(f.output.err(), StartsWith("getTcpPose"));
}
