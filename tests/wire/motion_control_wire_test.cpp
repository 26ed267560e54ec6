/*
 * Checks what the client's motion-control calls put on the wire and how they read the replies.
 * everyMethod gives one row per method: the method name, the params text the call must send, the
 * result the fake service answers with, and a check that makes the call and compares what it
 * returns. forms covers empty lists, zero, negative and NaN arguments, and replies that need
 * converting. failures covers replies of the wrong shape and controller errors. The three tables
 * go, with the method prefix and the row count, to the ServiceWire suite, and with() splices the
 * shared joint and pose texts into the expected params.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ovra_sdk/motion_control.h"
#include "ovra_sdk/robot_interface.h"
#include "rpc_fixture.h"

namespace wire {
namespace motion_control_wire_test {
namespace {

// Method names in the rows leave out this prefix, which names the motion-control service of robot
// rob1.
const std::string prefix = "rob1.MotionControl.";
// A second pose for calls that take two, such as moveCircle's via and end poses and the
// moveIntersection list; with() writes it in for %R.
const Vec kPose2{0.5, 0.2, 0.25, 3.0, 0.1, 1.0};
// kPose2 as the client must write it: whole numbers are doubles and keep a trailing .0, so 3 goes
// out as 3.0 and 1 as 1.0.
const std::string kPose2Text = "[0.5,0.2,0.25,3.0,0.1,1.0]";

// An expected params text with the shared vectors put in for %Q, %P and %R.
std::string with(const std::string &text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A '%' that is the last character has no key after it, so it is copied as it is.
        if (text[i] == '%' && i + 1 < text.size()) {
            // The pre-increment steps onto the key, so the loop's own increment then moves past
            // it; for {"q":%Q} the output is {"q": followed by kQText and then }.
            const char key = text[++i];
            // Q gives kQText and P gives kPoseText; any other key, R in these tables, gives
            // kPose2Text.
            out += key == 'Q' ? kQText : key == 'P' ? kPoseText
                                                    : kPose2Text;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Builds the rows in three groups: queries, move commands, then path buffers and stops. A row with
// an empty params text is a call that takes no arguments.
std::vector<Row> everyMethod(ConnectedClient &c)
{
    // Each check captures mc and circle by copy because the rows outlive this function and its
    // locals.
    const auto mc = c.robot->getMotionControl();
    // Every field gets its own value, so the expected moveCircle2 text shows which value went
    // under which key, and a field that is left out breaks the match.
    kest::common_interface::CircleParameters circle;
    circle.pose_via = kPose;
    circle.pose_to = kPose2;
    circle.a = 1.0;
    circle.v = 0.25;
    circle.blend_radius = 0.02;
    // A zero duration is still sent, as "duration":0.0 in the expected text.
    circle.duration = 0.0;
    circle.helix = 0.01;
    circle.spiral = 0.03;
    circle.direction = 1.0;
    // loop_times is the one integer field, so it goes out as 3, not 3.0.
    circle.loop_times = 3;

    // Most rows give each argument its own value, so a swapped pair shows in the text. For
    // example, servoJoint(kQ, 1.0, 0.5, 0.008, 0.1, 300) must send a 1.0, v 0.5, t 0.008,
    // lookahead_time 0.1 and gain 300.0, and stopMove(true, false) must send quick true and
    // all_tasks false. Keys in every expected text are in alphabetical order, the order
    // nlohmann::json writes object keys in by default. getWorkObjectHold's reply carries a third
    // element, 5, and the check expects only the name and pose back.
    return {
        // Speed fraction, offsets and motion queries.
        {"getEqradius", "", 0.25, [=] { EXPECT_EQ(mc->getEqradius(), 0.25); }},
        {"getSpeedFraction", "", 0.75, [=] { EXPECT_EQ(mc->getSpeedFraction(), 0.75); }},
        {"setSpeedFraction", R"({"fraction":1.5})", 0, [=] { EXPECT_EQ(mc->setSpeedFraction(1.5), 0); }},
        {"speedFractionCritical", R"({"enable":true})", 1, [=] { EXPECT_EQ(mc->speedFractionCritical(true), 1); }},
        {"isSpeedFractionCritical", "", true, [=] { EXPECT_TRUE(mc->isSpeedFractionCritical()); }},
        {"pathOffsetEnable", "", 2, [=] { EXPECT_EQ(mc->pathOffsetEnable(), 2); }},
        {"pathOffsetSet", R"({"offset":[],"type":1})", 3, [=] { EXPECT_EQ(mc->pathOffsetSet({}, 1), 3); }},
        {"pathOffsetDisable", "", 4, [=] { EXPECT_EQ(mc->pathOffsetDisable(), 4); }},
        {"jointOffsetEnable", "", 5, [=] { EXPECT_EQ(mc->jointOffsetEnable(), 5); }},
        {"jointOffsetSet", with(R"({"offset":%Q,"type":2})"), 6, [=] { EXPECT_EQ(mc->jointOffsetSet(kQ, 2), 6); }},
        {"jointOffsetDisable", "", 7, [=] { EXPECT_EQ(mc->jointOffsetDisable(), 7); }},
        {"getTrajectoryQueueSize", "", 8, [=] { EXPECT_EQ(mc->getTrajectoryQueueSize(), 8); }},
        {"getQueueSize", "", 9, [=] { EXPECT_EQ(mc->getQueueSize(), 9); }},
        {"getExecId", "", -1, [=] { EXPECT_EQ(mc->getExecId(), -1); }},
        {"getDuration", R"({"id":7})", 2.5, [=] { EXPECT_EQ(mc->getDuration(7), 2.5); }},
        {"getMotionLeftTime", R"({"id":8})", 1.25, [=] { EXPECT_EQ(mc->getMotionLeftTime(8), 1.25); }},
        {"getProgress", "", 0.5, [=] { EXPECT_EQ(mc->getProgress(), 0.5); }},
        {"setWorkObjectHold", with(R"({"module_name":"fixture","mounting_pose":%P})"), 0,
         [=] { EXPECT_EQ(mc->setWorkObjectHold("fixture", kPose), 0); }},
        {"getWorkObjectHold", "", json::parse(R"(["fixture",[1,2,3,4,5,6],5])"),
         [=] { EXPECT_EQ(mc->getWorkObjectHold(), std::make_tuple(std::string("fixture"), Vec{1, 2, 3, 4, 5, 6})); }},
        {"getPauseJointPositions", "", kQ, [=] { EXPECT_EQ(mc->getPauseJointPositions(), kQ); }},
        {"setFuturePointSamplePeriod", R"({"sample_time":0.002})", 0,
         [=] { EXPECT_EQ(mc->setFuturePointSamplePeriod(0.002), 0); }},
        {"getFuturePathPointsJoint", "", json::parse("[[1,2,3],[]]"),
         [=] { EXPECT_EQ(mc->getFuturePathPointsJoint(), (Vecs{{1, 2, 3}, {}})); }},

        // Servo, speed and move commands.
        {"setServoMode", R"({"enable":true})", 0, [=] { EXPECT_EQ(mc->setServoMode(true), 0); }},
        {"isServoModeEnabled", "", false, [=] { EXPECT_FALSE(mc->isServoModeEnabled()); }},
        {"servoJoint", with(R"({"a":1.0,"gain":300.0,"lookahead_time":0.1,"q":%Q,"t":0.008,"v":0.5})"), 1,
         [=] { EXPECT_EQ(mc->servoJoint(kQ, 1.0, 0.5, 0.008, 0.1, 300), 1); }},
        {"followJoint", with(R"({"q":%Q})"), 2, [=] { EXPECT_EQ(mc->followJoint(kQ), 2); }},
        {"followLine", with(R"({"pose":%P})"), 3, [=] { EXPECT_EQ(mc->followLine(kPose), 3); }},
        {"speedJoint", with(R"({"a":1.0,"qd":%Q,"t":0.5})"), 4, [=] { EXPECT_EQ(mc->speedJoint(kQ, 1, 0.5), 4); }},
        {"resumeSpeedJoint", with(R"({"a":2.0,"qd":%Q,"t":0.25})"), 5,
         [=] { EXPECT_EQ(mc->resumeSpeedJoint(kQ, 2, 0.25), 5); }},
        {"speedLine", with(R"({"a":1.0,"t":0.5,"xd":%P})"), 6, [=] { EXPECT_EQ(mc->speedLine(kPose, 1, 0.5), 6); }},
        {"resumeSpeedLine", with(R"({"a":2.0,"t":0.25,"xd":%P})"), 7,
         [=] { EXPECT_EQ(mc->resumeSpeedLine(kPose, 2, 0.25), 7); }},
        {"moveSpline", R"({"a":1.0,"duration":0.0,"q":[],"v":0.5})", 8,
         [=] { EXPECT_EQ(mc->moveSpline({}, 1, 0.5, 0), 8); }},
        {"moveJoint", with(R"({"a":1.0,"blend_radius":0.0,"duration":0.0,"q":%Q,"v":0.5})"), 0,
         [=] { EXPECT_EQ(mc->moveJoint(kQ, 1.0, 0.5, 0, 0), 0); }},
        {"resumeMoveJoint", with(R"({"a":1.0,"duration":2.0,"q":%Q,"v":0.5})"), 9,
         [=] { EXPECT_EQ(mc->resumeMoveJoint(kQ, 1.0, 0.5, 2), 9); }},
        {"moveLine", with(R"({"a":1.2,"blend_radius":0.01,"duration":0.0,"pose":%P,"v":0.25})"), 10,
         [=] { EXPECT_EQ(mc->moveLine(kPose, 1.2, 0.25, 0.01, 0), 10); }},
        {"moveProcess", with(R"({"a":1.2,"blend_radius":0.01,"pose":%P,"v":0.25})"), 11,
         [=] { EXPECT_EQ(mc->moveProcess(kPose, 1.2, 0.25, 0.01), 11); }},
        {"resumeMoveLine", with(R"({"a":1.2,"duration":3.0,"pose":%P,"v":0.25})"), 12,
         [=] { EXPECT_EQ(mc->resumeMoveLine(kPose, 1.2, 0.25, 3), 12); }},
        {"moveCircle", with(R"({"a":1.2,"blend_radius":0.01,"duration":0.0,"end_pose":%R,"v":0.25,"via_pose":%P})"), 13,
         [=] { EXPECT_EQ(mc->moveCircle(kPose, kPose2, 1.2, 0.25, 0.01, 0), 13); }},
        {"setCirclePathMode", R"({"mode":2})", 14, [=] { EXPECT_EQ(mc->setCirclePathMode(2), 14); }},
        {"moveCircle2",
         with(R"({"param":{"a":1.0,"blend_radius":0.02,"direction":1.0,"duration":0.0,"helix":0.01,)"
              R"("loop_times":3,"pose_to":%R,"pose_via":%P,"spiral":0.03,"v":0.25}})"),
         15, [=] { EXPECT_EQ(mc->moveCircle2(circle), 15); }},
        {"moveIntersection",
         with(R"({"a":1.0,"main_pipe_radius":0.1,"normal_alpha":0.3,"normal_distance":0.02,"poses":[%P,%R],)"
              R"("sub_pipe_radius":0.05,"v":0.5})"),
         16, [=] { EXPECT_EQ(mc->moveIntersection({kPose, kPose2}, 1.0, 0.5, 0.1, 0.05, 0.02, 0.3), 16); }},

        // Path buffers, stopping, weaving and conveyor tracking.
        {"pathBufferAlloc", R"({"name":"buf","size":100,"type":2})", 0,
         [=] { EXPECT_EQ(mc->pathBufferAlloc("buf", 2, 100), 0); }},
        {"pathBufferAppend", with(R"({"name":"buf","waypoints":[%Q,%Q,%Q]})"), 1,
         [=] { EXPECT_EQ(mc->pathBufferAppend("buf", {kQ, kQ, kQ}), 1); }},
        {"pathBufferEval", R"({"a":[1.0,2.0],"name":"buf","t":0.004,"v":[3.0,4.0]})", 2,
         [=] { EXPECT_EQ(mc->pathBufferEval("buf", {1, 2}, {3, 4}, 0.004), 2); }},
        {"pathBufferValid", R"({"name":"buf"})", true, [=] { EXPECT_TRUE(mc->pathBufferValid("buf")); }},
        {"pathBufferFree", R"({"name":"old"})", 3, [=] { EXPECT_EQ(mc->pathBufferFree("old"), 3); }},
        {"pathBufferList", "", json::parse(R"(["buf","old"])"),
         [=] { EXPECT_EQ(mc->pathBufferList(), (std::vector<std::string>{"buf", "old"})); }},
        {"movePathBuffer", R"({"name":"buf"})", 4, [=] { EXPECT_EQ(mc->movePathBuffer("buf"), 4); }},
        {"stopJoint", R"({"acc":2.0})", 5, [=] { EXPECT_EQ(mc->stopJoint(2), 5); }},
        {"resumeStopJoint", R"({"acc":3.0})", 6, [=] { EXPECT_EQ(mc->resumeStopJoint(3), 6); }},
        {"stopLine", R"({"acc":2.0,"acc_rot":1.0})", 7, [=] { EXPECT_EQ(mc->stopLine(2, 1), 7); }},
        {"resumeStopLine", R"({"acc":3.0,"acc_rot":1.5})", 8, [=] { EXPECT_EQ(mc->resumeStopLine(3, 1.5), 8); }},
        // A JSON text goes out as one string, quotes escaped, never as an object.
        {"weaveStart", R"({"params":"{\"amplitude\":0.002,\"type\":\"SINE\"}"})", 9,
         [=] { EXPECT_EQ(mc->weaveStart(R"({"amplitude":0.002,"type":"SINE"})"), 9); }},
        {"weaveEnd", "", 10, [=] { EXPECT_EQ(mc->weaveEnd(), 10); }},
        {"storePath", R"({"keep_sync":false})", 11, [=] { EXPECT_EQ(mc->storePath(false), 11); }},
        {"stopMove", R"({"all_tasks":false,"quick":true})", 12, [=] { EXPECT_EQ(mc->stopMove(true, false), 12); }},
        {"startMove", "", 13, [=] { EXPECT_EQ(mc->startMove(), 13); }},
        {"clearPath", "", 14, [=] { EXPECT_EQ(mc->clearPath(), 14); }},
        {"restoPath", "", 15, [=] { EXPECT_EQ(mc->restoPath(), 15); }},
        {"conveyorTrackCircle", R"({"center":[0.5,0.0,0.1],"encoder_id":1,"rotate_tool":true,"tick_per_revo":4096})", 16,
         [=] { EXPECT_EQ(mc->conveyorTrackCircle(1, {0.5, 0, 0.1}, 4096, true), 16); }},
        {"conveyorTrackLine", R"({"direction":[1.0,0.0,0.0],"encoder_id":2,"tick_per_meter":10000})", 17,
         [=] { EXPECT_EQ(mc->conveyorTrackLine(2, {1, 0, 0}, 10000), 17); }},
        {"conveyorTrackStop", R"({"a":0.5})", 18, [=] { EXPECT_EQ(mc->conveyorTrackStop(0.5), 18); }},
    };
}

// Empty lists and unusual numbers go out unchanged.
std::vector<Row> forms(ConnectedClient &c)
{
    const auto mc = c.robot->getMotionControl();
    // Zero, negative and empty arguments go out as they are: zero doubles as 0.0 and empty lists
    // as []. Two rows test how a reply is converted. getDuration takes the integer 4 as 4.0.
    // getQueueSize's 7.9 comes back as 7, with the fraction cut off.
    return {
        {"pathBufferAppend", R"({"name":"","waypoints":[]})", 0, [=] { EXPECT_EQ(mc->pathBufferAppend("", {}), 0); }},
        {"moveIntersection",
         R"({"a":0.0,"main_pipe_radius":0.0,"normal_alpha":0.0,"normal_distance":0.0,"poses":[],"sub_pipe_radius":0.0,"v":0.0})",
         0, [=] { EXPECT_EQ(mc->moveIntersection({}, 0, 0, 0, 0, 0, 0), 0); }},
        {"pathBufferEval", R"({"a":[],"name":"b","t":-1.0,"v":[]})", 0, [=] { EXPECT_EQ(mc->pathBufferEval("b", {}, {}, -1), 0); }},
        {"moveCircle2",
         R"({"param":{"a":0.0,"blend_radius":0.0,"direction":0.0,"duration":0.0,"helix":0.0,"loop_times":-2,"pose_to":[],"pose_via":[],"spiral":0.0,"v":0.0}})",
         0, [=] {
             // A default CircleParameters must go out with every number 0.0 and both poses empty,
             // as the expected text shows. Only loop_times is set, to a negative count that the
             // client sends unchanged.
             kest::common_interface::CircleParameters empty;
             empty.loop_times = -2;
             EXPECT_EQ(mc->moveCircle2(empty), 0);
         }},
        // The JSON library writes NaN as null; the client sends it anyway.
        {"setSpeedFraction", R"({"fraction":null})", -5, [=] { EXPECT_EQ(mc->setSpeedFraction(std::numeric_limits<double>::quiet_NaN()), -5); }},
        {"weaveStart", R"({"params":""})", 0, [=] { EXPECT_EQ(mc->weaveStart(""), 0); }},
        {"getFuturePathPointsJoint", "", json::array(), [=] { EXPECT_TRUE(mc->getFuturePathPointsJoint().empty()); }},
        {"pathBufferList", "", json::array(), [=] { EXPECT_TRUE(mc->pathBufferList().empty()); }},
        {"getDuration", R"({"id":-3})", 4, [=] { EXPECT_EQ(mc->getDuration(-3), 4.0); }},
        {"getQueueSize", "", 7.9, [=] { EXPECT_EQ(mc->getQueueSize(), 7); }},
    };
}

// A result of the wrong shape fails with -1; a controller error keeps its code.
std::vector<FailureRow> failures(ConnectedClient &c)
{
    const auto mc = c.robot->getMotionControl();
    // One check shared by the five getWorkObjectHold rows, whose replies differ only in shape; the
    // returned value is ignored, since only the raised error matters.
    const auto hold = [=] { mc->getWorkObjectHold(); };
    // The prefix every message from the JSON library starts with, as in the exactly() row below;
    // rows that give only this leave the rest of the wording open.
    const std::string jsonError = "[json.exception.";
    // getWorkObjectHold needs an array holding a string and a list of numbers. A one-element array
    // fails on index 1. A bare string, a number as the name, a string as the pose, or a pose with
    // a string inside each fail to convert. Other rows check that a boolean is not taken as a
    // double, a number not as a truth value, and a string not as either; 1e300 is refused for
    // getExecId. Controller errors arrive as "code: message", and the trailing number is the code
    // the error must carry.
    return {
        {"getWorkObjectHold", "", RpcReply::withResult(json::parse(R"(["fixture"])")), hold, exactly("[json.exception.out_of_range.401] array index 1 is out of range")},
        {"getWorkObjectHold", "", RpcReply::withResult("fixture"), hold, jsonError},
        {"getWorkObjectHold", "", RpcReply::withResult(json::parse(R"([1,[1.0]])")), hold, jsonError},
        {"getWorkObjectHold", "", RpcReply::withResult(json::parse(R"(["m","p"])")), hold, jsonError},
        {"getWorkObjectHold", "", RpcReply::withResult(json::parse(R"(["m",[1.0,"x"]])")), hold, jsonError},
        {"getFuturePathPointsJoint", "", RpcReply::withResult(json::parse("[1,2]")), [=] { mc->getFuturePathPointsJoint(); }, jsonError},
        {"pathBufferList", "", RpcReply::withResult(json::parse(R"(["a",1])")), [=] { mc->pathBufferList(); }, jsonError},
        {"pathBufferList", "", RpcReply::withResult(nullptr), [=] { mc->pathBufferList(); }, jsonError},
        {"pathBufferValid", R"({"name":"b"})", RpcReply::withResult(1), [=] { mc->pathBufferValid("b"); }, jsonError},
        {"isServoModeEnabled", "", RpcReply::withResult("true"), [=] { mc->isServoModeEnabled(); }, jsonError},
        {"getSpeedFraction", "", RpcReply::withResult(true), [=] { mc->getSpeedFraction(); }, jsonError},
        {"getExecId", "", RpcReply::withResult("1"), [=] { mc->getExecId(); }, jsonError},
        {"getExecId", "", RpcReply::withResult(1e300), [=] { mc->getExecId(); }, jsonError},
        {"moveJoint", with(R"({"a":1.0,"blend_radius":0.0,"duration":0.0,"q":%Q,"v":1.0})"), RpcReply::withResult(json::array()), [=] { mc->moveJoint(kQ, 1, 1, 0, 0); }, jsonError},
        {"setWorkObjectHold", with(R"({"module_name":"m","mounting_pose":%P})"), RpcReply::withError(-20, "no such module"), [=] { mc->setWorkObjectHold("m", kPose); }, exactly("-20: no such module"), -20},
        {"restoPath", "", RpcReply::withError(-32601, "Method not found"), [=] { mc->restoPath(); }, exactly("-32601: Method not found"), -32601},
    };
}

} // namespace

// 62 is the number of rows everyMethod returns; keep the two in step when a method is added or
// removed.
INSTANTIATE_TEST_SUITE_P(MotionControl, ServiceWire,
                         ::testing::Values(ServiceTables{prefix, 62, everyMethod, forms, failures}));

} // namespace motion_control_wire_test
} // namespace wire
