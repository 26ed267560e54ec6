// Joint, line and follow-mode moves, the joint target of a pose by repeated inverse kinematics and
// the bounded wait on the joint positions.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iterator>
#include <thread>

#include "fake_controller/legacy_joints.h"
#include "legacy/service/arrival_waits.h"
#include "legacy/service/kinematics.h"
#include "legacy/service/moves.h"
#include "moves_fixture.h"
#include "support/reply_gate.h"

using namespace legacy_test;
using namespace ovra_robot_namespace;
using fake::RpcReply;
using testing::StartsWith;

namespace {

// The joint target of the moves. It is also the set of joints the target's forward kinematics is
// asked for.
const std::vector<double> kTargetAngles = {0.1, -0.4, 0.8, -0.3, 0.5, 0.2};
// A scripted pose: three position values followed by three rotation values.
const std::vector<double> kPose = {0.3, -0.1, 0.4, 3.0, 0.1, 0.2};
// A scripted inverse kinematics answer, near kTargetAngles but not equal to it. A move that sends
// it shows that the target went through the offset path.
const std::vector<double> kSolution = {0.11, -0.41, 0.79, -0.31, 0.52, 0.21};
// The ends of a vertical line of the tool, 0.5 m long, in front of the arm.
const std::vector<double> kLineStart = {0.0, -0.45, 0.3, -0.3, 0.5, 0.2};
// kLineStart and kLineEnd differ only in their second and third values. The fake kinematics turns
// them into the two ends of the line.
const std::vector<double> kLineEnd = {0.0, 0.2, 0.25, -0.3, 0.5, 0.2};

// Builds a way point from six joint angles.
wayPoint_S wayPointOf(const std::vector<double> &angles)
{
    wayPoint_S w{};
    w.position = Pos{9.0, 9.0, 9.0}; // never read
    std::copy(angles.begin(), angles.end(), w.joint_angles);
    return w;
}

// An enabled relative move. Its offsets are floats, so 0.01f widened to double is not 0.01; that
// is why the expected offsets below are written with f suffixes too.
MoveRelative offsetOf(float x, float y, float z, Ori orientation = Ori{1.0, 0.0, 0.0, 0.0})
{
    MoveRelative m{};
    m.enabled = true;
    m.position_offset[0] = x;
    m.position_offset[1] = y;
    m.position_offset[2] = z;
    m.orientation_offset = orientation;
    return m;
}

// Per-joint limits of 1.5 + i and 0.5 + i. The joint moves below send only joint 0's values,
// converted from degrees: radians(1.5) and radians(0.5).
MoveProfile_t profileOf(int frameType, const MoveRelative &relative)
{
    MoveProfile_t p{};
    for (int i = 0; i < 6; ++i) {
        p.joint_max_acc[i] = 1.5 + i;
        p.joint_max_velc[i] = 0.5 + i;
    }
    // The line limits, which line moves send as they are: 0.75 and 0.25.
    p.end_max_line_acc = 0.75;
    p.end_max_line_velc = 0.25;
    p.relative_move = relative;
    p.relative_move_coord.frame_type = frameType;
    p.blend_radius = 0.01;
    // w = 1 makes the profile's tool orientation the identity; the rest of the tool stays zero.
    p.tool.orientation.w = 1.0;
    return p;
}

// The expected moveJoint params as JSON text. expectCallsNear parses it and compares it key by
// key, with the duration always 0.0.
std::string moveJointParams(const std::vector<double> &q, double a, double v, double blend = 0.0)
{
    return R"({"q":)" + listText(q) + R"(,"a":)" + json(a).dump() + R"(,"v":)" + json(v).dump() +
           R"(,"blend_radius":)" + json(blend).dump() + R"(,"duration":0.0})";
}

std::string moveLineParams(const std::vector<double> &pose, double a, double v, double blend = 0.0)
{
    return R"({"pose":)" + listText(pose) + R"(,"a":)" + json(a).dump() + R"(,"v":)" + json(v).dump() +
           R"(,"blend_radius":)" + json(blend).dump() + R"(,"duration":0.0})";
}

std::string fkParams(const std::vector<double> &q) { return R"({"q":)" + listText(q) + "}"; }
// The seed joints go in as qnear, alongside the pose to solve.
std::string ikParams(const std::vector<double> &near, const std::vector<double> &pose)
{
    return R"({"qnear":)" + listText(near) + R"(,"pose":)" + listText(pose) + "}";
}

// As expectCalls, with the numbers of the params compared within 1e-12 (poses computed by two
// implementations of the same arithmetic).
void expectCallsNear(const fake::RpcService &rpc, const std::vector<Call> &expected)
{
    const auto requests = rpc.requests();
    ASSERT_EQ(requests.size(), expected.size()) << testing::PrintToString(methodsOf(rpc));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(requests[i].method, expected[i].method) << i;
        // An empty expected params string means the request must carry no params at all.
        if (expected[i].params.empty()) {
            EXPECT_FALSE(requests[i].hasParams) << expected[i].method;
            continue;
        }
        const json want = json::parse(expected[i].params);
        // Only the expected keys are looked up, so this equal key count is what makes any extra
        // key a failure.
        ASSERT_EQ(requests[i].params.size(), want.size()) << expected[i].method;
        for (const auto &item : want.items()) {
            const json &got = requests[i].params[item.key()];
            // Arrays of numbers, such as q and pose, are compared within 1e-12. Other values, such
            // as a and v, are compared exactly.
            if (item.value().is_array() && !item.value().empty() && item.value()[0].is_number())
                expectNear(got.get<std::vector<double>>(), item.value().get<std::vector<double>>(), 1e-12);
            else
                EXPECT_EQ(got, item.value()) << expected[i].method << " " << item.key();
        }
    }
}

// The pose of the arm's current joints.
std::vector<double> armPose(MovesFixture &f)
{
    // The pose of the fake arm's joints as they stand, used to check where a blocking move left
    // it.
    return f.kinematics.forward(f.robot().getRobotState()->getJointPositions());
}

} // namespace

// --- Joint and line moves without a profile --------------------------------------------------------

TEST(LegacyJointLineMoves, CallsInOrderWithTheirResults)
{
    using Setup = std::function<void(MovesFixture &)>;
    using Operation = std::function<int(ServiceInterface &)>;
    const auto jointMove = [](ServiceInterface &s) {
        return s.robotServiceJointMove(wayPointOf(kTargetAngles), false);
    };
    const auto lineMove = [](ServiceInterface &s) {
        return s.robotServiceLineMove(kTargetAngles.data(), false);
    };
    // Sets the service's global relative move and its frame type. It then scripts the answers the
    // offset path reads: the target's forward kinematics (kPose) and the current joints
    // (kTargetAngles).
    const auto globalOffset = [](int frameType) {
        return [frameType](MovesFixture &f) {
            f.d().relative_move = offsetOf(0.01f, 0.0f, -0.02f);
            f.d().relative_move_coord.update([&](auto &coord) { coord.frame_type = frameType; });
            f.rpc().once(kFk, RpcReply::withResult({kPose, 0}));
            f.rpc().once(kJointPositions, RpcReply::withResult(kTargetAngles));
        };
    };
    // The offset as the service sees it: float components widened to double, and no rotation.
    const std::vector<double> offset = {0.01f, 0.0, -0.02f, 0.0, 0.0, 0.0};
    // In the base frame the offset is composed before the pose, so it applies along base axes. The
    // result is the pose the inverse kinematics must be sent.
    const std::vector<double> before = fake::LegacyKinematics::compose(offset, kPose);
    // In the flange frame the offset is composed after the pose, so it applies along the flange's
    // axes.
    const std::vector<double> after = fake::LegacyKinematics::compose(kPose, offset);

    // Without a profile, a joint move sends the global limits of the first joint, 25 degrees, as
    // radians. A line move sends the line limits 3.0 and 3.0.
    const struct
    {
        const char *name;
        Setup setup;
        Operation call;
        std::vector<Call> calls;
        int result;
    } rows[] = {
        {"joint move: the first joint's limits in radians, blend radius widened, no kinematics",
         [](MovesFixture &f) { f.d().blend_radius = 0.02f; },
         jointMove,
         {{kMoveJoint,
           moveJointParams(kTargetAngles, radians(25.0), radians(25.0), static_cast<double>(0.02f))}},
         0},
        {"joint move refused",
         [](MovesFixture &f) { f.rpc().once(kMoveJoint, RpcReply::withResult(5)); },
         [](ServiceInterface &s) { return s.robotServiceJointMove(kTargetAngles.data(), true); },
         {{kMoveJoint, moveJointParams(kTargetAngles, radians(25.0), radians(25.0))}},
         10001},
        {"joint move with the global offset in the base frame: offset before the pose",
         [&](MovesFixture &f) {
             // With a global offset the joint target goes through forward kinematics, the offset,
             // and then inverse kinematics seeded with the joints just read. kSolution is what
             // moves.
             globalOffset(0)(f);
             f.rpc().once(kIk, RpcReply::withResult({kSolution, 0}));
         },
         jointMove,
         {{kFk, fkParams(kTargetAngles)},
          {kJointPositions, ""},
          {kIk, ikParams(kTargetAngles, before)},
          {kMoveJoint, moveJointParams(kSolution, radians(25.0), radians(25.0))}},
         0},
        {"joint move with the global offset in the flange frame: offset after the pose",
         [&](MovesFixture &f) {
             globalOffset(1)(f);
             f.rpc().once(kIk, RpcReply::withResult({kSolution, 0}));
         },
         jointMove,
         {{kFk, fkParams(kTargetAngles)},
          {kJointPositions, ""},
          {kIk, ikParams(kTargetAngles, after)},
          {kMoveJoint, moveJointParams(kSolution, radians(25.0), radians(25.0))}},
         0},
        {"global offset without a joint solution: 21104, no motion",
         [&](MovesFixture &f) {
             globalOffset(0)(f);
             // The inverse kinematics finds no solution (empty joints, code −1), so no moveJoint
             // is sent.
             f.rpc().once(kIk, RpcReply::withResult({json::array(), -1}));
         },
         jointMove,
         {{kFk, fkParams(kTargetAngles)}, {kJointPositions, ""}, {kIk, ikParams(kTargetAngles, before)}},
         21104},
        {"global offset whose forward kinematics is refused: 10011",
         [](MovesFixture &f) {
             f.d().relative_move = offsetOf(0.01f, 0.0f, 0.0f);
             // A refused forward kinematics of the target ends the call before any joint read.
             f.rpc().once(kFk, RpcReply::withResult({json::array(), 1}));
         },
         lineMove,
         {{kFk, fkParams(kTargetAngles)}},
         10011},
        {"line move: the forward kinematics of the angles with the line limits",
         [](MovesFixture &f) {
             // A line move sends the forward-kinematics pose of the target, not the joints.
             f.rpc().once(kFk, RpcReply::withResult({kPose, 0}));
         },
         lineMove,
         {{kFk, fkParams(kTargetAngles)}, {kMoveLine, moveLineParams(kPose, 3.0, 3.0)}},
         0},
        {"line move whose forward kinematics is refused: 10011, no motion",
         [](MovesFixture &f) {
             f.rpc().once(kFk, RpcReply::withResult({json::array(), 1}));
         },
         [](ServiceInterface &s) { return s.robotServiceLineMove(wayPointOf(kTargetAngles), true); },
         {{kFk, fkParams(kTargetAngles)}},
         10011},
        {"line move refused: 10001 and no wait",
         [](MovesFixture &f) {
             f.rpc().once(kFk, RpcReply::withResult({kPose, 0}));
             // The motion refused with 5 gives 10001, and although the call blocks, no
             // execution-id poll follows.
             f.rpc().once(kMoveLine, RpcReply::withResult(5));
         },
         [](ServiceInterface &s) { return s.robotServiceLineMove(wayPointOf(kTargetAngles), true); },
         {{kFk, fkParams(kTargetAngles)}, {kMoveLine, moveLineParams(kPose, 3.0, 3.0)}},
         10001},
        {"follow mode: the controller's result as it came",
         [](MovesFixture &f) { f.rpc().once("rob1.MotionControl.followJoint", RpcReply::withResult(7)); },
         [](ServiceInterface &s) { return s.robotServiceFollowModeJointMove(kTargetAngles.data()); },
         {{"rob1.MotionControl.followJoint", R"({"q":)" + listText(kTargetAngles) + "}"}},
         7},
    };
    // Across the rows: a motion refused with 5 gives 10001, a refused forward kinematics 10011 and
    // no joint solution 21104. Follow mode passes the controller's 7 on unchanged.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        MovesFixture f;
        row.setup(f);
        EXPECT_EQ(row.call(f.service), row.result);
        expectCallsNear(f.rpc(), row.calls);
        // No row writes to standard error.
        EXPECT_EQ(f.output.err(), "");
    }
}

TEST(LegacyJointLineMoves, NullAnglesSendNothing)
{
    MovesFixture f;
    const MoveProfile_t profile = profileOf(0, offsetOf(0, 0, 0));
    // Null angles give 10002 for every overload, and nothing is sent.
    EXPECT_EQ(f.service.robotServiceJointMove(nullptr, true), 10002);
    EXPECT_EQ(f.service.robotServiceLineMove(nullptr, true), 10002);
    EXPECT_EQ(f.service.robotServiceJointMove(profile, nullptr, true), 10002);
    EXPECT_EQ(f.service.robotServiceLineMove(profile, nullptr, true), 10002);
    EXPECT_EQ(f.service.robotServiceFollowModeJointMove(nullptr), 10002);
    EXPECT_TRUE(f.calls().empty());
    EXPECT_EQ(f.d().joint_max_acc.get()[0], 25.0); // the profile is not taken either
}

TEST(LegacyJointLineMoves, BlockingMovesEndWithTheMotion)
{
    MovesFixture f;
    // The simulated arm moves in real time: let it move at 180 degrees a second.
    JointVelcAccParam fast{};
    // 180 degrees a second on every joint, so the simulated arm finishes quickly in real time.
    std::fill(std::begin(fast.values), std::end(fast.values), 180.0);
    ASSERT_EQ(f.service.robotServiceSetGlobalMoveJointMaxVelc(fast), 0);
    auto target = kTargetAngles;
    EXPECT_EQ(f.service.robotServiceJointMove(target.data(), true), 0);
    // A blocking move ends with polls of the execution id.
    EXPECT_EQ(f.rpc().requests().back().method, kExecId);
    // After the call returns, the arm stands at the target within 1e-9.
    expectNear(f.robot().getRobotState()->getJointPositions(), target, 1e-9);

    const std::vector<double> next = {0.0, -0.5, 0.9, -0.2, 0.4, 0.1};
    EXPECT_EQ(f.service.robotServiceLineMove(next.data(), true), 0);
    // The blocking line move leaves the arm at the end pose of the given joints.
    expectNear(armPose(f), f.kinematics.forward(next), 1e-6);
}

TEST(LegacyJointLineMoves, FailedRemoteCallGivesItsCode)
{
    MovesFixture f;
    f.rpc().once(kMoveJoint, RpcReply::withError(-32000, "busy"));
    // A remote error reply maps to 10008, and the error output starts with the method name.
    EXPECT_EQ(f.service.robotServiceJointMove(kTargetAngles.data(), false), 10008);
    EXPECT_THAT(f.output.err(), StartsWith("moveJoint"));
}

TEST(LegacyJointLineMoves, BeforeLoginNothingIsSent)
{
    ServiceFixture f;
    const MoveProfile_t profile = profileOf(0, offsetOf(0, 0, 0));
    // Before login every move overload gives 10004.
    EXPECT_EQ(f.service.robotServiceJointMove(kTargetAngles.data(), true), 10004);
    EXPECT_EQ(f.service.robotServiceLineMove(kTargetAngles.data(), true), 10004);
    EXPECT_EQ(f.service.robotServiceJointMove(profile, kTargetAngles.data(), true), 10004);
    EXPECT_EQ(f.service.robotServiceLineMove(profile, kTargetAngles.data(), true), 10004);
    EXPECT_EQ(f.service.robotServiceFollowModeJointMove(kTargetAngles.data()), 10004);
}

// --- Joint move with a profile ---------------------------------------------------------------------

TEST(LegacyProfileJointMove, PathOffsetRefusalsEndTheMoveAndTheOffsetIsDisabledOnEveryPath)
{
    // The profile's offset as the path offset receives it: float components widened, no rotation,
    // and sent with type 1.
    const std::vector<double> offset = {0.01f, 0.02f, -0.03f, 0.0, 0.0, 0.0};
    const std::string offsetParams = R"({"offset":)" + listText(offset) + R"(,"type":1})";
    const Call fk{kFk, fkParams(kTargetAngles)};
    const Call enable{kOffsetEnable, ""}, set{kOffsetSet, offsetParams}, disable{kOffsetDisable, ""};
    const Call positions{kJointPositions, ""}, ik{kIk, ikParams(kTargetAngles, kPose)};
    const Call exec{kExecId, ""}; // the wait: four polls for a motion to start, two to end
    // The profile's joint limits are degrees per second (squared); the controller takes radians.
    const Call move{kMoveJoint,
                    moveJointParams(kSolution, radians(1.5), radians(0.5), static_cast<double>(0.01f))};
    // A setup in which the inverse kinematics finds kSolution.
    const auto solved = [](MovesFixture &f) { f.rpc().once(kIk, RpcReply::withResult({kSolution, 0})); };
    // Builds a setup that solves the inverse kinematics and makes method answer code once.
    const auto refuse = [&](const std::string &method, int code) {
        return [&, method, code](MovesFixture &f) {
            solved(f);
            f.rpc().once(method, RpcReply::withResult(code));
        };
    };
    // Once enabled, the path offset is disabled on every path: after the motion, after a failed
    // joint target, and after a refused set. Only a refused enable sends no disable. After an
    // accepted blocking motion, a refused or failing disable is reported only once the wait is
    // over, but a lost link gives 10004 at once.
    const struct
    {
        const char *name;
        std::function<void(MovesFixture &)> setup;
        bool block;
        std::vector<Call> calls;
        int result;
    } rows[] = {
        {"accepted, not blocking", solved, false, {fk, enable, set, positions, ik, move, disable}, 0},
        {"accepted, blocking: disabled before the wait",
         solved,
         true,
         {fk, enable, set, positions, ik, move, disable, {kExecId, ""}},
         0},
        {"motion refused",
         refuse(kMoveJoint, 3),
         true,
         {fk, enable, set, positions, ik, move, disable},
         10001},
        {"no joint solution",
         [](MovesFixture &f) {
             f.rpc().once(kIk, RpcReply::withResult({json::array(), -2}));
         },
         true,
         {fk, enable, set, positions, ik, disable},
         21104},
        {"enable refused: no motion, nothing to disable",
         refuse(kOffsetEnable, 1),
         true,
         {fk, enable},
         10001},
        {"set refused: no motion, disabled", refuse(kOffsetSet, 5), true, {fk, enable, set, disable}, 10001},
        {"disable refused after an accepted motion: the wait, then the failure",
         refuse(kOffsetDisable, 4),
         true,
         {fk, enable, set, positions, ik, move, disable, exec, exec, exec, exec, exec, exec},
         10001},
        {"disable failing after an accepted motion: the wait, then its code",
         [&](MovesFixture &f) {
             solved(f);
             f.rpc().once(kOffsetDisable, RpcReply::withError(-32000, "busy"));
         },
         true,
         {fk, enable, set, positions, ik, move, disable, exec, exec, exec, exec, exec, exec},
         10008},
        {"link lost at the disable: its code at once, nothing to wait on",
         [&](MovesFixture &f) {
             solved(f);
             f.rpc().once(kOffsetDisable, RpcReply::close());
         },
         true,
         {fk, enable, set, positions, ik, move, disable},
         10004},
        {"disable refused, not blocking: no wait",
         refuse(kOffsetDisable, 4),
         false,
         {fk, enable, set, positions, ik, move, disable},
         10001},
        {"motion and disable refused: the motion's refusal",
         [&](MovesFixture &f) {
             refuse(kMoveJoint, 3)(f);
             f.rpc().once(kOffsetDisable, RpcReply::withResult(4));
         },
         false,
         {fk, enable, set, positions, ik, move, disable},
         10001},
        {"failed motion command: still disabled",
         [&](MovesFixture &f) {
             solved(f);
             f.rpc().once(kMoveJoint, RpcReply::withError(-32000, "busy"));
         },
         false,
         {fk, enable, set, positions, ik, move, disable},
         10008},
        {"failed set: still disabled",
         [](MovesFixture &f) { f.rpc().once(kOffsetSet, RpcReply::withError(-32000, "busy")); },
         false,
         {fk, enable, set, disable},
         10008},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        MovesFixture f;
        // Three zero poses answer the calibration points; the fourth answer is the target's pose.
        for (int i = 0; i < 3; ++i)
            f.rpc().once(kFk, RpcReply::withResult({{0, 0, 0, 0, 0, 0}, 0}));
        f.rpc().once(kFk, RpcReply::withResult({kPose, 0}));
        f.rpc().once(kJointPositions, RpcReply::withResult(kTargetAngles));
        // Every execution-id poll answers −1.
        fake::answerInTurn(f.rpc(), kExecId, {-1});
        row.setup(f);
        // Equal calibration points make no user frame; they are read all the same.
        const MoveProfile_t profile = profileOf(0, offsetOf(0.01f, 0.02f, -0.03f));
        EXPECT_EQ(f.service.robotServiceJointMove(profile, kTargetAngles.data(), row.block), row.result);
        auto calls = row.calls;
        // The three calibration points are read first, each as the forward kinematics of all-zero
        // joints, since the profile's calibration record is zero.
        calls.insert(calls.begin(), 3, Call{kFk, fkParams({0, 0, 0, 0, 0, 0})});
        if (row.block && row.result == 0) {
            // The wait polls the execution id until it gives up; only its first poll is checked.
            const auto requests = f.rpc().requests();
            ASSERT_GE(requests.size(), calls.size());
            f.rpc().clearRequests();
            // The last expected call is the wait's first poll, which is checked only by method.
            // The rest of the list is checked by method and params.
            calls.resize(calls.size() - 1);
            EXPECT_EQ(requests[calls.size()].method, kExecId);
            for (std::size_t i = 0; i < calls.size(); ++i) {
                EXPECT_EQ(requests[i].method, calls[i].method) << i;
                if (!calls[i].params.empty()) {
                    EXPECT_EQ(requests[i].params, json::parse(calls[i].params)) << i;
                }
            }
        } else {
            expectCalls(f.rpc(), calls);
        }
        // After the move the service's stored limits equal the profile's: its joint accelerations,
        // and a blend radius of 0.01f.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(f.d().joint_max_acc.get()[i], profile.joint_max_acc[i]);
        EXPECT_EQ(f.d().blend_radius, 0.01f);
    }
}

// Once the controller took the motion, a blocking move returns only when the arm stands still,
// also when the path offset's disable after it fails.
TEST(LegacyProfileJointMove, BlockingMoveReturnsOnceTheArmStandsStill)
{
    const struct
    {
        const char *name;
        fake::RpcReply disable;
        int result;
    } rows[] = {
        {"disable accepted", RpcReply::withResult(0), 0},
        {"disable refused", RpcReply::withResult(4), 10001},
        {"disable failing", RpcReply::withError(-32000, "busy"), 10008},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        MovesFixture f;
        // The simulated arm takes about half a second at 180 degrees a second.
        MoveProfile_t profile = profileOf(0, offsetOf(0.0f, 0.0f, 0.0f));
        // At 180 degrees a second the simulated arm really moves, so the wait must see it come to
        // a stop.
        std::fill(std::begin(profile.joint_max_velc), std::end(profile.joint_max_velc), 180.0);
        f.rpc().once(kOffsetDisable, row.disable);
        EXPECT_EQ(f.service.robotServiceJointMove(profile, kTargetAngles.data(), true), row.result);
        // The arm stands still whatever the disable answered.
        expectArmStill(f.controller);
        const auto methods = f.calls();
        const auto disabled = std::find(methods.begin(), methods.end(), kOffsetDisable);
        ASSERT_NE(disabled, methods.end());
        // After the disable only execution-id polls follow, at least two of them.
        EXPECT_THAT(std::vector<std::string>(disabled + 1, methods.end()), testing::Each(kExecId));
        EXPECT_GE(methods.end() - disabled, 3);
    }
}

TEST(LegacyProfileJointMove, FlangeFrameComposesTheOffsetWithoutPathOffset)
{
    MovesFixture f;
    const MoveProfile_t profile = profileOf(1, offsetOf(0.0f, 0.0f, 0.05f));
    // Three zero calibration points, then the target's pose.
    f.rpc().once(kFk, RpcReply::withResult({{0, 0, 0, 0, 0, 0}, 0}));
    f.rpc().once(kFk, RpcReply::withResult({{0, 0, 0, 0, 0, 0}, 0}));
    f.rpc().once(kFk, RpcReply::withResult({{0, 0, 0, 0, 0, 0}, 0}));
    f.rpc().once(kFk, RpcReply::withResult({kPose, 0}));
    f.rpc().once(kJointPositions, RpcReply::withResult(kTargetAngles));
    f.rpc().once(kIk, RpcReply::withResult({kSolution, 0}));
    EXPECT_EQ(f.service.robotServiceJointMove(profile, kTargetAngles.data(), false), 0);
    const auto target = fake::LegacyKinematics::compose(kPose, {0.0, 0.0, 0.05f, 0.0, 0.0, 0.0});
    const auto methods = f.calls();
    // The flange frame sends no path offset. The offset is instead composed after kPose, along the
    // flange's axes, into the pose given to the inverse kinematics.
    EXPECT_THAT(methods, testing::Not(testing::Contains(kOffsetEnable)));
    expectNear(f.rpc().last(kIk).params["pose"].get<std::vector<double>>(), target, 1e-12);
    EXPECT_EQ(
        f.rpc().last(kMoveJoint).params,
        json::parse(moveJointParams(kSolution, radians(1.5), radians(0.5), static_cast<double>(0.01f))));
}

// --- Line move with a profile ----------------------------------------------------------------------

TEST(LegacyProfileLineMove, SendsThePosePlusTheOffsetValueByValue)
{
    MovesFixture f;
    const MoveProfile_t profile = profileOf(0, offsetOf(0.01f, 0.0f, 0.0f, Ori{1.0, 0.0, 0.0, 0.0}));
    const auto pose = f.kinematics.forward(kTargetAngles);
    EXPECT_EQ(f.service.robotServiceLineMove(profile, kTargetAngles.data(), false), 0);
    auto target = pose;
    // The line move adds the offset to the pose value by value, here 0.01f on x. a and v are the
    // profile's line limits, 0.75 and 0.25, sent unconverted.
    target[0] += 0.01f;
    const auto sent = f.rpc().last(kMoveLine).params;
    expectNear(sent["pose"].get<std::vector<double>>(), target, 1e-12);
    EXPECT_EQ(sent["a"], 0.75);
    EXPECT_EQ(sent["v"], 0.25);
    EXPECT_EQ(sent["blend_radius"].get<double>(), static_cast<double>(0.01f));
    // The profile's line acceleration stays in the service's state after the move.
    EXPECT_EQ(f.d().end_max_line_acc, 0.75);
}

TEST(LegacyProfileLineMove, BlockingMoveWaitsForTheJoints)
{
    MovesFixture f;
    const MoveProfile_t profile = profileOf(0, offsetOf(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(f.service.robotServiceLineMove(profile, kTargetAngles.data(), true), 0);
    // The blocking line move returned only once the arm's pose matched the target's within 1e-4.
    expectNear(armPose(f), f.kinematics.forward(kTargetAngles), 1e-4);
}

TEST(LegacyProfileLineMove, NoJointTargetStopsTheMotionWaitsForItsEndAndGives21104)
{
    MovesFixture f;
    // Every inverse kinematics answer is empty with −1; the last answer is repeated.
    fake::answerInTurn(f.rpc(), kIk, {json::array({json::array(), -1})});
    EXPECT_EQ(f.service.robotServiceLineMove(profileOf(0, offsetOf(0, 0, 0)), kTargetAngles.data(), true),
              21104);
    const auto methods = f.calls();
    // Twelve attempts, each reading the joints first.
    EXPECT_EQ(std::count(methods.begin(), methods.end(), kIk), 12);
    EXPECT_EQ(std::count(methods.begin(), methods.end(), kJointPositions), 12);
    // The stop, then the wait: four polls for a motion to start (the stop ended it), two to end.
    const std::vector<std::string> tail = {
        "RuntimeMachine.getStatus", kStopJoint, kExecId, kExecId, kExecId, kExecId, kExecId, kExecId};
    ASSERT_GE(methods.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(methods.end() - 8, methods.end()), tail);
    // Eleven 1 ms pauses fall between the twelve attempts, then four 50 ms pauses among the six
    // execution-id polls.
    auto sleeps = sleepsOf(11, 1);
    for (const auto poll : sleepsOf(4, 50))
        sleeps.push_back(poll);
    EXPECT_EQ(f.time.sleeps(), sleeps);
    expectArmStill(f.controller);
}

// The motion the controller took goes on after the stop (a real arm slows down) or despite it:
// the move returns once the arm stands still. Only a lost link returns at once.
TEST(LegacyProfileLineMove, NoJointTargetReturnsOnceTheArmStandsStill)
{
    // Refuses every joint target, and lets the stop slow the fake arm down instead of halting it.
    const auto slowingDown = [](MovesFixture &f) {
        fake::answerInTurn(f.rpc(), kIk, {json::array({json::array(), -1})});
        f.rpc().on(kStopJoint, slowingStop(f.controller));
    };
    const struct
    {
        const char *name;
        std::function<void(MovesFixture &)> setup;
        int result;
        bool stopped; // a stop sent and waited for
    } rows[] = {
        {"the stop slows the arm down for 0.3 s", slowingDown, 21104, true},
        {"the stop refused: the arm runs on to the line's end",
         [](MovesFixture &f) {
             fake::answerInTurn(f.rpc(), kIk, {json::array({json::array(), -1})});
             f.rpc().once(kStopJoint, RpcReply::withResult(5));
         },
         21104, true},
        {"the joint target's query failing once: asked again, the arm arrives",
         [](MovesFixture &f) { f.rpc().once(kIk, RpcReply::withError(-32000, "busy")); }, 0, false},
        {"the joint target's query failing for 2 s",
         [](MovesFixture &f) { f.rpc().on(kIk, RpcReply::withError(-32000, "busy")); }, 10008, true},
        {"the link lost at the joint target's query",
         [](MovesFixture &f) { f.rpc().once(kIk, RpcReply::close()); }, 10004, false},
    };
    // A single failed joint-target query is asked again, and the arm arrives with 0. Failing for 2
    // s gives 10008 after a stop. A lost link gives 10004, with no stop and no wait.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        MovesFixture f;
        row.setup(f);
        EXPECT_EQ(f.service.robotServiceLineMove(profileOf(0, offsetOf(0, 0, 0)), kTargetAngles.data(), true),
                  row.result);
        const auto methods = f.calls();
        const auto stop = std::find(methods.begin(), methods.end(), kStopJoint);
        // Rows without a stop send no execution-id poll either.
        if (!row.stopped) {
            EXPECT_EQ(stop, methods.end());
            EXPECT_THAT(methods, testing::Not(testing::Contains(kExecId)));
            continue;
        }
        expectArmStill(f.controller);
        ASSERT_NE(stop, methods.end());
        // After the stop only execution-id polls follow, at least two of them.
        EXPECT_THAT(std::vector<std::string>(stop + 1, methods.end()), testing::Each(kExecId));
        EXPECT_GE(methods.end() - stop, 3);
    }
}

TEST(LegacyProfileLineMove, WaitEndsWhenTheArmStandsStillShortNotWhileItMoves)
{
    using Readings = fake::LegacyJointReadings;
    using Script = std::function<void(Readings &, const fake::LegacyKinematics &)>;
    using std::chrono::milliseconds;
    // Offsets on joint 0: a starting gap of 2e-3 rad, and a creep from 1.2e-3 rad to 2e-4 rad that
    // stops short.
    std::vector<double> nearTarget = kTargetAngles, short1 = kTargetAngles, short2 = kTargetAngles;
    nearTarget[0] += 2e-3;
    short1[0] += 1.2e-3;
    short2[0] += 2e-4;
    // Holds the arm at its home position, with readings jittering by the given amplitude for 6 s
    // of readings.
    const auto standing = [](double amplitude) {
        return [amplitude](Readings &r, const fake::LegacyKinematics &) {
            r.jitter(fake::RobotModel::homePosition(), amplitude, 6000);
        };
    };
    const struct
    {
        const char *name;
        std::vector<double> target;
        Script script;
        int result;
        milliseconds atLeast, atMost; // of virtual time in the wait
    } rows[] = {
        {"the arm stays", kTargetAngles, standing(0.0), 10021, milliseconds(2000), milliseconds(2000)},
        {"the arm stays, its readings jitter by 2e-6", kTargetAngles, standing(2e-6), 10021,
         milliseconds(2000), milliseconds(3000)},
        {"the arm stays, its readings jitter by 1e-5", kTargetAngles, standing(1e-5), 10021,
         milliseconds(2000), milliseconds(3000)},
        {"the arm stays, its readings jitter by 1e-4", kTargetAngles, standing(1e-4), 10021,
         milliseconds(2000), milliseconds(3000)},
        {"the arm creeps to the target at 5e-4 rad/s", kTargetAngles,
         [&](Readings &r, const fake::LegacyKinematics &) { r.approach(nearTarget, kTargetAngles, 5e-4); }, 0,
         milliseconds(3700), milliseconds(3900)},
        {"the arm creeps, then stops short of the target", kTargetAngles,
         [&](Readings &r, const fake::LegacyKinematics &) { r.approach(short1, short2, 5e-4); }, 10021,
         milliseconds(3000), milliseconds(4100)},
        // Its joints move away from their target for 1.3 s and are back as far from it only after
        // 2.7 s.
        {"the tool goes 0.5 m along a line at 0.1 m/s", kLineEnd,
         [](Readings &r, const fake::LegacyKinematics &k) { r.line(k, kLineStart, kLineEnd, 0.1); }, 0,
         milliseconds(4900), milliseconds(5100)},
    };
    // Worked timings. Standing, the stall is found after 2 s. Creeping 2e-3 rad at 5e-4 rad/s
    // would take 4 s, but the wait ends at 3.7–3.9 s, while about 5e-5 rad still remains. Creeping
    // 1e-3 rad and stopping short takes 2 s, and 2 s of standing more makes about 4 s. The 0.5 m
    // line at 0.1 m/s takes 5 s.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        MovesFixture f;
        Readings readings(f.controller, [&f] { return f.time.elapsed(); });
        row.script(readings, f.kinematics);
        // The fake accepts the motion without moving, and the scripted readings stand for the arm.
        f.rpc().once(kMoveLine, RpcReply::withResult(0)); // accepted, the arm is scripted
        const auto start = f.time.elapsed();
        EXPECT_EQ(f.service.robotServiceLineMove(profileOf(0, offsetOf(0, 0, 0)), row.target.data(), true),
                  row.result);
        const auto waited = f.time.elapsed() - start;
        EXPECT_GE(waited, row.atLeast);
        EXPECT_LE(waited, row.atMost);
        // The user frame's three points and the target's kinematics, the move, one joint target
        // (joints read, inverse kinematics), then joint readings only: no stop, no further motion.
        const std::vector<std::string> before = {kFk, kFk, kFk, kFk, kMoveLine, kJointPositions, kIk};
        const auto methods = f.calls();
        ASSERT_GE(methods.size(), before.size());
        EXPECT_EQ(std::vector<std::string>(methods.begin(), methods.begin() + 7), before);
        // Request 6 is the inverse kinematics, and its pose is the forward kinematics of the
        // target.
        expectNear(f.rpc().requests()[6].params["pose"].get<std::vector<double>>(),
                   f.kinematics.forward(row.target), 1e-12);
        EXPECT_EQ(std::count(methods.begin() + 7, methods.end(), kJointPositions),
                  static_cast<std::ptrdiff_t>(methods.size() - 7));
        // One reading per 1 ms of virtual time, plus the first: a wait of 2000 ms takes 2001
        // readings.
        EXPECT_EQ(methods.size() - 7, static_cast<std::size_t>(waited.count()) + 1);
        EXPECT_EQ(f.output.err(), "");
    }
}

// --- The shared helpers ----------------------------------------------------------------------------

// A move with a profile sends that profile's limits, also when another thread sets the global ones
// while the move computes its target.
TEST(LegacyProfileMoves, SendTheirOwnLimitsWhileAnotherThreadSetsTheGlobalOnes)
{
    const struct
    {
        const char *name;
        std::function<int(MovesFixture &, const MoveProfile_t &)> move;
        std::string method;
        double a, v;
    } rows[] = {
        {"joint move",
         [](MovesFixture &f, const MoveProfile_t &p) {
             return f.service.robotServiceJointMove(p, kTargetAngles.data(), false);
         },
         kMoveJoint, radians(1.5), radians(0.5)},
        {"line move",
         [](MovesFixture &f, const MoveProfile_t &p) {
             return f.service.robotServiceLineMove(p, kTargetAngles.data(), false);
         },
         kMoveLine, 0.75, 0.25},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        MovesFixture f;
        const MoveProfile_t profile = profileOf(0, offsetOf(0.0f, 0.0f, 0.0f));
        f.rpc().once(kFk, RpcReply::withResult({kPose, 0}));
        support::ReplyGate gate(f.rpc(), kFk); // the move's first step, until the global profile changed
        int result = -1;
        // The move runs on its own thread and blocks at its first forward kinematics until the
        // gate is released.
        std::thread moving([&] { result = row.move(f, profile); });
        // The main thread waits here until the gate holds that reply.
        EXPECT_TRUE(gate.waitUntilHeld());
        JointVelcAccParam fastest{};
        std::fill(std::begin(fastest.values), std::end(fastest.values), 180.0);
        EXPECT_EQ(f.service.robotServiceSetGlobalMoveJointMaxAcc(fastest), 0);
        EXPECT_EQ(f.service.robotServiceSetGlobalMoveJointMaxVelc(fastest), 0);
        EXPECT_EQ(f.service.robotServiceSetGlobalMoveEndMaxLineAcc(2.0), 0);
        EXPECT_EQ(f.service.robotServiceSetGlobalMoveEndMaxLineVelc(2.0), 0);
        EXPECT_EQ(f.service.robotServiceSetGlobalBlendRadius(0.05f), 0);
        // The global limits have all changed before the move computes on.
        gate.release();
        moving.join();
        EXPECT_EQ(result, 0);
        ASSERT_THAT(f.calls(), testing::Contains(row.method));
        const auto sent = f.rpc().last(row.method).params;
        // The sent limits are the profile's (radians(1.5) and radians(0.5) for joints, 0.75 and
        // 0.25 for lines), not the fast global ones. The blend radius is 0.01f, not 0.05f.
        EXPECT_EQ(sent["a"].get<double>(), row.a);
        EXPECT_EQ(sent["v"].get<double>(), row.v);
        EXPECT_EQ(sent["blend_radius"].get<double>(), static_cast<double>(0.01f));
    }
}

// Up to twelve attempts, each reading the joints and then asking the inverse kinematics, with 1 ms
// between them. An answer counts with six joints and a code of 0 or above, as the positive 3
// shows.
TEST(LegacyMoveHelpers, JointTargetAttempts)
{
    const struct
    {
        const char *name;
        std::vector<json> answers; // of the inverse kinematics, the last one repeated
        bool found;
        int attempts;
    } rows[] = {
        {"first attempt", {json::array({kSolution, 0})}, true, 1},
        {"a positive code counts as solved", {json::array({kSolution, 3})}, true, 1},
        {"third attempt",
         {json::array({json::array(), -1}), json::array({json::array(), -1}), json::array({kSolution, 0})},
         true,
         3},
        {"short answers never count", {json::array({json::array({1.0, 2.0}), 0})}, false, 12},
        {"every attempt refused", {json::array({json::array(), -1})}, false, 12},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        MovesFixture f;
        fake::answerInTurn(f.rpc(), kIk, row.answers);
        // Seeded with {7.0}, so a failure visibly leaves the vector untouched.
        std::vector<double> joints = {7.0};
        EXPECT_EQ(kest::legacy::jointTargetOf(f.robot(), kPose, joints), row.found);
        EXPECT_EQ(joints, row.found ? kSolution : std::vector<double>{7.0});
        std::vector<Call> calls;
        for (int i = 0; i < row.attempts; ++i) {
            calls.push_back({kJointPositions, ""});
            calls.push_back({kIk, ""});
        }
        const auto requests = f.rpc().requests();
        ASSERT_EQ(requests.size(), calls.size());
        for (std::size_t i = 0; i < calls.size(); ++i)
            EXPECT_EQ(requests[i].method, calls[i].method);
        // One 1 ms sleep between consecutive attempts, none after the last.
        EXPECT_EQ(f.time.sleeps(), sleepsOf(row.attempts - 1, 1));
    }
}

TEST(LegacyMoveHelpers, WaitJointArriveEnds)
{
    const std::vector<double> target = {0, 0, 0, 0, 0, 0};
    const std::vector<double> away = {0.1, 0, 0, 0, 0, 0};
    const std::vector<double> closer = {0.05, 0, 0, 0, 0, 0};
    const struct
    {
        const char *name;
        std::vector<double> target;
        std::vector<json> readings; // the last one repeated
        int result;
        std::size_t minReadings, maxReadings;
    } rows[] = {
        {"already there", target, {json(std::vector<double>{0.00005, 0, 0, 0, 0, 0})}, 0, 1, 1},
        {"a target of five values: refused, nothing read", {0, 0, 0, 0, 0}, {json(away)}, 10002, 0, 0},
        {"arrives after moving", target, {json(away), json(closer), json(target)}, 0, 3, 3},
        {"stands still away from the target", target, {json(away)}, 10021, 2001, 2002},
        {"moves, then stands still", target, {json(away), json(away), json(closer)}, 10021, 2003, 2004},
    };
    // Worked counts. Standing still away: one reading away, then 2000 unchanged readings 1 ms
    // apart end the wait with 10021, 2001–2002 readings in all. Moves, then stands still: the
    // stall count restarts at the third reading (closer), giving 2003–2004.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        MovesFixture f;
        fake::answerInTurn(f.rpc(), kJointPositions, row.readings);
        EXPECT_EQ(kest::legacy::waitJointArrive(f.d(), f.robot(), row.target), row.result);
        const auto count = f.rpc().requests().size();
        EXPECT_GE(count, row.minReadings);
        EXPECT_LE(count, row.maxReadings);
    }
}

TEST(LegacyMoveHelpers, WaitJointArriveFindsAStallOnlyInAnArmThatStandsStill)
{
    using Readings = fake::LegacyJointReadings;
    using Script = std::function<void(Readings &, const fake::LegacyKinematics &)>;
    using std::chrono::milliseconds;
    const std::vector<double> origin = {0, 0, 0, 0, 0, 0};
    const std::vector<double> away = {0.01, 0.02, 0, 0, 0, 0};
    // Holds the arm at away, with readings jittering by the given amplitude.
    const auto jitter = [&](double amplitude) {
        return
            [&, amplitude](Readings &r, const fake::LegacyKinematics &) { r.jitter(away, amplitude, 6000); };
    };
    const struct
    {
        const char *name;
        std::vector<double> target;
        Script script;
        int result;
        milliseconds atLeast, atMost; // of virtual time
    } rows[] = {
        // Jitter that goes on for 6 s of readings, then stops: a stall is found while it lasts.
        {"jitter of 2e-6 on every joint", origin, jitter(2e-6), 10021, milliseconds(2000),
         milliseconds(3000)},
        {"jitter of 1e-5 on every joint", origin, jitter(1e-5), 10021, milliseconds(2000),
         milliseconds(3000)},
        {"jitter of 1e-4 on every joint", origin, jitter(1e-4), 10021, milliseconds(2000),
         milliseconds(3000)},
        {"a slow steady approach of 2 mrad at 5e-4 rad/s", origin,
         [](Readings &r, const fake::LegacyKinematics &) {
             r.approach({0.002, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, 5e-4);
         },
         0, milliseconds(3700), milliseconds(3900)},
        {"a slow approach that stops short of the target", origin,
         [](Readings &r, const fake::LegacyKinematics &) {
             r.approach({0.0012, 0, 0, 0, 0, 0}, {0.0002, 0, 0, 0, 0, 0}, 5e-4);
         },
         10021, milliseconds(3000), milliseconds(4100)},
        {"an arm going away from the target for 1.35 s, then standing", origin,
         [&](Readings &r, const fake::LegacyKinematics &) {
             // Worked: from (0.01, 0.02) to (0.1, 0.12) is a joint-space distance of sqrt(0.09² +
             // 0.1²) ≈ 0.1345 rad, or 1.35 s at 0.1 rad/s. 2 s of standing after that ends the
             // wait at about 3.35 s.
             r.approach(away, {0.1, 0.12, 0, 0, 0, 0}, 0.1);
         },
         10021, milliseconds(3340), milliseconds(3360)},
        // Its joints move away from their target for 1.3 s and are back as far from it only after
        // 2.7 s.
        {"the tool going 0.5 m along a line at 0.1 m/s", kLineEnd,
         [](Readings &r, const fake::LegacyKinematics &k) { r.line(k, kLineStart, kLineEnd, 0.1); }, 0,
         milliseconds(4900), milliseconds(5100)},
        {"the tool going along that line, stopping halfway", kLineEnd,
         [](Readings &r, const fake::LegacyKinematics &k) {
             // The midpoint of the line's two end poses, averaged value by value.
             const auto start = k.forward(kLineStart), end = k.forward(kLineEnd);
             auto half = start;
             for (std::size_t i = 0; i < half.size(); ++i)
                 half[i] = (start[i] + end[i]) / 2.0;
             // Of all joint solutions for that midpoint, takes the one nearest kLineStart, so the
             // scripted line stops halfway. 2.5 s of travel plus 2 s of standing give the 4.4–4.6
             // s expected.
             const auto all = k.inverseAll(half);
             const auto nearest = *std::min_element(all.begin(), all.end(), [](const auto &a, const auto &b) {
                 return kest::legacy::jointDistance(a, kLineStart) <
                        kest::legacy::jointDistance(b, kLineStart);
             });
             r.line(k, kLineStart, nearest, 0.1);
         },
         10021, milliseconds(4400), milliseconds(4600)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        MovesFixture f;
        Readings readings(f.controller, [&f] { return f.time.elapsed(); });
        row.script(readings, f.kinematics);
        const auto start = f.time.elapsed();
        EXPECT_EQ(kest::legacy::waitJointArrive(f.d(), f.robot(), row.target), row.result);
        const auto waited = f.time.elapsed() - start;
        EXPECT_GE(waited, row.atLeast);
        EXPECT_LE(waited, row.atMost);
        // One reading per 1 ms poll, and nothing else.
        const auto methods = f.calls();
        // Every request is a joint reading, one per 1 ms poll plus the first.
        EXPECT_EQ(methods.size(), readings.readings());
        EXPECT_EQ(methods.size(), static_cast<std::size_t>(waited.count()) + 1);
        EXPECT_EQ(std::count(methods.begin(), methods.end(), kJointPositions),
                  static_cast<std::ptrdiff_t>(methods.size()));
    }
}

// A reading that fails or has the wrong shape says nothing of the arm: the wait reads again, and
// the arm's arrival afterwards ends it as if nothing had failed. Readings failing without a break
// for 2 s end it with the failure (a remote one thrown on, for the move to map), a lost link at once.
TEST(LegacyMoveHelpers, WaitJointArriveReadsAgainAfterAFailedReading)
{
    const std::vector<double> target = {0, 0, 0, 0, 0, 0};
    const std::vector<double> away = {0.1, 0, 0, 0, 0, 0};
    const RpcReply refused = RpcReply::withError(-32000, "busy");
    const RpcReply five = RpcReply::withResult(std::vector<double>{0, 0, 0, 0, 0});
    const struct
    {
        const char *name;
        std::vector<RpcReply> readings; // in turn; the last holds
        int result;                     // or the code of the OvraException thrown
        bool thrown;
        std::size_t count;
    } rows[] = {
        {"an error reply, then arrival",
         {RpcReply::withResult(away), refused, RpcReply::withResult(target)},
         0,
         false,
         3},
        {"five values, then arrival",
         {RpcReply::withResult(away), five, RpcReply::withResult(target)},
         0,
         false,
         3},
        {"a reading that cannot be read, then arrival",
         {RpcReply::withResult(away), RpcReply::withResult("far"), RpcReply::withResult(target)},
         0,
         false,
         3},
        {"error replies for good: thrown after 2 s",
         {RpcReply::withResult(away), refused},
         -32000,
         true,
         2002},
        {"five values for good: 10010 after 2 s", {RpcReply::withResult(away), five}, 10010, false, 2002},
        {"the link closed: thrown at once", {RpcReply::withResult(away), RpcReply::close()}, -1, true, 2},
    };
    // Worked count for the error replies: one good reading, then 2001 failing ones 1 ms apart,
    // 2002 in all, before −32000 is thrown.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        MovesFixture f;
        // Every reply but the last is used once; the last answers every reading after that.
        for (std::size_t i = 0; i + 1 < row.readings.size(); ++i)
            f.rpc().once(kJointPositions, row.readings[i]);
        f.rpc().on(kJointPositions, row.readings.back());
        int result = 0;
        bool thrown = false;
        try {
            result = kest::legacy::waitJointArrive(f.d(), f.robot(), target);
        } catch (const kest::common_interface::OvraException &e) {
            thrown = true;
            // The thrown code is compared against the row's result.
            result = e.code();
        }
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(thrown, row.thrown);
        EXPECT_EQ(f.rpc().requestCount(), row.count);
        // One poll of 1 ms before each reading but the first.
        EXPECT_EQ(f.time.sleeps(), sleepsOf(row.count - 1, 1));
    }
}

// --- Move control and stops ------------------------------------------------------------------------

TEST(LegacyMoveControl, CommandsAndStopsByProgramState)
{
    const struct
    {
        const char *name;
        const char *state;
        std::function<int(ServiceInterface &)> call;
        std::vector<Call> calls;
    } rows[] = {
        {"move control 0 stops",
         "Running",
         [](ServiceInterface &s) { return s.rootServiceRobotMoveControl(ROBOT_MOVE_STOP); },
         {{"RuntimeMachine.stop", ""}}},
        {"move control 1 pauses",
         "Running",
         [](ServiceInterface &s) { return s.rootServiceRobotMoveControl(ROBOT_MOVE_PAUSE); },
         {{"RuntimeMachine.pause", ""}}},
        {"move control 2 resumes",
         "Paused",
         [](ServiceInterface &s) { return s.rootServiceRobotMoveControl(ROBOT_MOVE_CONTINUE); },
         {{"RuntimeMachine.resume", ""}}},
        {"stop while running",
         "Running",
         [](ServiceInterface &s) { return s.robotMoveStop(); },
         {{"RuntimeMachine.getStatus", ""}, {"RuntimeMachine.stop", ""}}},
        {"stop while paused",
         "Paused",
         [](ServiceInterface &s) { return s.robotMoveStop(); },
         {{"RuntimeMachine.getStatus", ""}, {kStopJoint, R"({"acc":0.5})"}}},
        {"fast stop while running",
         "Running",
         [](ServiceInterface &s) { return s.robotMoveFastStop(); },
         {{"RuntimeMachine.getStatus", ""}, {"RuntimeMachine.abort", ""}}},
        {"fast stop while stopped",
         "Stopped",
         [](ServiceInterface &s) { return s.robotMoveFastStop(); },
         {{"RuntimeMachine.getStatus", ""}, {kStopJoint, R"({"acc":0.5})"}}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        MovesFixture f;
        // 0.5 is the acc that stopJoint carries in the paused and stopped rows.
        f.d().end_max_angle_acc = 0.5;
        f.motion.setRuntimeState(row.state);
        const std::string last = row.calls.back().method;
        // The last call is answered with 4, and the command returns that 4 unchanged.
        f.rpc().once(last, RpcReply::withResult(4));
        EXPECT_EQ(row.call(f.service), 4);
        expectCalls(f.rpc(), row.calls);
    }
}

TEST(LegacyMoveControl, UnknownCommandSendsNothing)
{
    MovesFixture f;
    // 3 and −1 lie outside stop, pause and continue (0, 1, 2), so each gives 10002 and nothing is
    // sent.
    EXPECT_EQ(f.service.rootServiceRobotMoveControl(static_cast<RobotMoveControlCommand>(3)), 10002);
    EXPECT_EQ(f.service.rootServiceRobotMoveControl(static_cast<RobotMoveControlCommand>(-1)), 10002);
    EXPECT_TRUE(f.calls().empty());
}
