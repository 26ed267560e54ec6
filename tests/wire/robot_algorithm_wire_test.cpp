/*
 * Checks how each RobotAlgorithm call of the SDK client crosses the wire against a scripted RPC
 * peer: the params text a call must send, and how the peer's canned JSON result is decoded into
 * the call's return value. Each table row pairs a method name, the expected params text (empty for
 * calls without arguments), the reply, and a lambda that makes the call. everyMethod holds
 * well-formed replies, forms holds a reply shape that is still accepted, and failures holds
 * replies that must make the call throw, with the expected message. The three tables go to the
 * shared ServiceWire suite together with the prefix and the method count.
 */
#include <gtest/gtest.h>

#include "ovra_sdk/robot_algorithm.h"
#include "ovra_sdk/robot_interface.h"
#include "rpc_fixture.h"

namespace wire {
namespace robot_algorithm_wire_test {
namespace {

// Joined with each row's method name to form the wire method, e.g.
// "rob1.RobotAlgorithm.forwardKinematics".
const std::string prefix = "rob1.RobotAlgorithm.";

// Fills every TrajConfig field so the generatePayloadIdentifyTraj row can check the whole record
// on the wire: keys come out sorted and enums as their names, e.g. MoveAxisType::Joint_4_5_6
// becomes "move_axis":"Joint_4_5_6".
kest::common_interface::TrajConfig trajConfig()
{
    using namespace kest::common_interface;
    TrajConfig config;
    // One enveloping has arguments and an empty stl_path, the other a path and no arguments, so
    // both empty forms ("stl_path":"" and "ep_args":[]) must still be sent rather than dropped.
    config.envelopings = {{EnvelopingShape::Column, {0.1, 0.5}, ""}, {EnvelopingShape::Stl, {}, "/tmp/a.stl"}};
    config.move_axis = MoveAxisType::Joint_4_5_6;
    config.init_joint = {0.0, 1.0};
    config.upper_joint_bound = {3.0};
    config.lower_joint_bound = {-3.0};
    config.max_velocity = {1.5};
    config.max_acceleration = {2.5};
    return config;
}

std::vector<Row> everyMethod(ConnectedClient &c)
{
    // ra is captured by copy in every lambda, so the rows do not depend on this function's locals
    // after it returns.
    const auto ra = c.robot->getRobotAlgorithm();
    using Solution = std::tuple<Vec, int>;
    using Solutions = std::tuple<Vecs, int>;
    const auto config = trajConfig();
    return {
        {"calibrateTcpForceSensor", R"({"forces":[[1.0,2.0,3.0],[]],"poses":[)" + kPoseText + "]}",
         json::parse("[[1,2,3],[4,5,6],0.5,[7,8,9]]"), [=] {
             // The empty inner force list must go out as [] inside "forces", and the four reply
             // elements fill the three vectors and the double in order.
             EXPECT_EQ(ra->calibrateTcpForceSensor({{1, 2, 3}, {}}, {kPose}),
                       std::make_tuple(Vec{1, 2, 3}, Vec{4, 5, 6}, 0.5, Vec{7, 8, 9}));
         }},
        {"calibrateTcpForceSensor2", R"({"forces":[],"poses":[]})", json::parse("[[1],[2],0.5,[3],0.25,[9]]"), [=] {
             // The reply has six elements but the tuple only five, so the trailing [9] is ignored;
             // failures shows that a four-element reply is rejected.
             EXPECT_EQ(ra->calibrateTcpForceSensor2({}, {}), std::make_tuple(Vec{1}, Vec{2}, 0.5, Vec{3}, 0.25));
         }},
        {"payloadIdentify", R"({"data_no_payload":"empty.csv","data_with_payload":"loaded.csv"})", 0, [=] { EXPECT_EQ(ra->payloadIdentify("empty.csv", "loaded.csv"), 0); }},
        {"payloadCalculateFinished", "", 1, [=] { EXPECT_EQ(ra->payloadCalculateFinished(), 1); }},
        {"getPayloadIdentifyResult", "", json::parse("[1.5,[0.0,0.0,0.05],[1,2,3,4,5,6],[7]]"), [=] {
             EXPECT_EQ(ra->getPayloadIdentifyResult(), std::make_tuple(1.5, Vec{0, 0, 0.05}, Vec{1, 2, 3, 4, 5, 6}, Vec{7}));
         }},
        {"generatePayloadIdentifyTraj", R"({"TrajConfig":{"envelopings":[{"ep_args":[0.1,0.5],"shape":"Column","stl_path":""},)"
                                        R"({"ep_args":[],"shape":"Stl","stl_path":"/tmp/a.stl"}],"init_joint":[0.0,1.0],"lower_joint_bound":[-3.0],)"
                                        R"("max_acceleration":[2.5],"max_velocity":[1.5],"move_axis":"Joint_4_5_6","upper_joint_bound":[3.0]},)"
                                        R"("name":"traj1"})",
         2, [=] { EXPECT_EQ(ra->generatePayloadIdentifyTraj("traj1", config), 2); }},
        {"payloadIdentifyTrajGenFinished", "", 3, [=] { EXPECT_EQ(ra->payloadIdentifyTrajGenFinished(), 3); }},
        {"frictionModelIdentify", R"({"q":[],"qd":[],"qdd":[],"temp":[]})", true, [=] { EXPECT_TRUE(ra->frictionModelIdentify({}, {}, {}, {})); }},
        {"calibWorkpieceCoordinatePara", R"({"q":[)" + kQText + "," + kQText + R"(],"type":1})", json::parse("[[1,2,3,0,0,0],0]"), [=] { EXPECT_EQ(ra->calibWorkpieceCoordinatePara({kQ, kQ}, 1), (Solution{{1, 2, 3, 0, 0, 0}, 0})); }},
        {"forwardDynamics", R"({"q":)" + kQText + R"(,"torqs":[1.0,-1.0]})", json::parse("[[0.5,0.25],0]"), [=] { EXPECT_EQ(ra->forwardDynamics(kQ, {1, -1}), (Solution{{0.5, 0.25}, 0})); }},
        {"forwardKinematics", R"({"q":)" + kQText + "}", json::parse("[[0.4,-0.1,0.3,3.1,0.0,1.5],0]"), [=] { EXPECT_EQ(ra->forwardKinematics(kQ), (Solution{kPose, 0})); }},
        {"forwardToolKinematics", R"({"q":)" + kQText + "}", json::parse("[[1,1,1,0,0,0],-5]"), [=] { EXPECT_EQ(ra->forwardToolKinematics(kQ), (Solution{{1, 1, 1, 0, 0, 0}, -5})); }},
        {"inverseKinematics", R"({"pose":)" + kPoseText + R"(,"qnear":)" + kQText + "}", json::parse("[[0.1,0.2,0.3,0.4,0.5,0.6],0]"), [=] { EXPECT_EQ(ra->inverseKinematics(kQ, kPose), (Solution{kQ, 0})); }},
        {"inverseKinematicsAll", R"({"pose":)" + kPoseText + "}", json::parse("[[[1,2],[3,4]],0]"), [=] { EXPECT_EQ(ra->inverseKinematicsAll(kPose), (Solutions{{{1, 2}, {3, 4}}, 0})); }},
        {"inverseToolKinematics", R"({"pose":[],"qnear":[]})", json::parse("[[],7]"), [=] { EXPECT_EQ(ra->inverseToolKinematics({}, {}), (Solution{Vec{}, 7})); }},
        {"inverseToolKinematicsAll", R"({"pose":)" + kPoseText + "}", json::parse("[[],3]"), [=] { EXPECT_EQ(ra->inverseToolKinematicsAll(kPose), (Solutions{Vecs{}, 3})); }},
        {"pathMovej", R"({"d":2.0,"q1":)" + kQText + R"(,"q2":[0.0],"r1":0.1,"r2":0.2})", json::parse("[[1],[2]]"), [=] { EXPECT_EQ(ra->pathMovej(kQ, 0.1, {0}, 0.2, 2), (Vecs{{1}, {2}})); }},
        {"pathBlend3Points", R"({"d":0.5,"q_start":[1.0],"q_to":[3.0],"q_via":[2.0],"r":0.05,"type":1})", json::array(), [=] { EXPECT_TRUE(ra->pathBlend3Points(1, {1}, {2}, {3}, 0.05, 0.5).empty()); }},
    };
}

// Tuple results are read by position: extra elements after the tuple's members are ignored.
std::vector<Row> forms(ConnectedClient &c)
{
    const auto ra = c.robot->getRobotAlgorithm();
    return {
        {"inverseKinematics", R"({"pose":[],"qnear":[]})", json::parse(R"([[0.5],0,"extra",[]])"),
         [=] { EXPECT_EQ(ra->inverseKinematics({}, {}), std::make_tuple(Vec{0.5}, 0)); }},
    };
}

// A result of the wrong shape fails with -1; a controller error keeps its code.
std::vector<FailureRow> failures(ConnectedClient &c)
{
    const auto ra = c.robot->getRobotAlgorithm();
    // Failure lambdas only make the call; the expected error message is checked from the row, not
    // here.
    const auto inverse = [=] { ra->inverseKinematics({}, {}); };
    const auto forward = [=] { ra->forwardKinematics({}); };
    const auto calibrate = [=] { ra->calibrateTcpForceSensor({}, {}); };
    const std::string noPose = R"({"pose":[],"qnear":[]})";
    // Only the start of the library's exception text is given, so any json exception kind matches;
    // the last row instead uses exactly() for the full controller message.
    const std::string jsonError = "[json.exception.";
    // The first three rows break inverseKinematics three ways: the status element is missing, it
    // is the string "0", or 1e300 is too large for an int.
    return {
        {"inverseKinematics", noPose, RpcReply::withResult(json::parse("[[0.1,0.2]]")), inverse, jsonError},
        {"inverseKinematics", noPose, RpcReply::withResult(json::parse(R"([[0.1,0.2],"0"])")), inverse, jsonError},
        {"inverseKinematics", noPose, RpcReply::withResult(json::parse("[[0.1,0.2],1e300]")), inverse, jsonError},
        {"forwardKinematics", R"({"q":[]})", RpcReply::withResult(json::parse("[0.1,0]")), forward, jsonError},
        {"forwardKinematics", R"({"q":[]})", RpcReply::withResult("solved"), forward, jsonError},
        {"inverseKinematicsAll", R"({"pose":[]})", RpcReply::withResult(json::parse("[[1,2],0]")), [=] { ra->inverseKinematicsAll({}); }, jsonError},
        {"calibrateTcpForceSensor", R"({"forces":[],"poses":[]})", RpcReply::withResult(json::parse("[[1,2,3],[4,5,6],0.5]")), calibrate, jsonError},
        {"calibrateTcpForceSensor", R"({"forces":[],"poses":[]})", RpcReply::withResult(json::parse("[[1],[4],true,[7]]")), calibrate, jsonError},
        {"calibrateTcpForceSensor2", R"({"forces":[],"poses":[]})", RpcReply::withResult(json::parse("[[1],[2],0.5,[3]]")), [=] { ra->calibrateTcpForceSensor2({}, {}); }, jsonError},
        {"getPayloadIdentifyResult", "", RpcReply::withResult(json::parse("[1.5,[],[]]")), [=] { ra->getPayloadIdentifyResult(); }, jsonError},
        {"frictionModelIdentify", R"({"q":[],"qd":[],"qdd":[],"temp":[]})", RpcReply::withResult(1), [=] { ra->frictionModelIdentify({}, {}, {}, {}); }, jsonError},
        {"pathMovej", R"({"d":0.0,"q1":[],"q2":[],"r1":0.0,"r2":0.0})", RpcReply::withResult(json::parse("[1,2]")), [=] { ra->pathMovej({}, 0, {}, 0, 0); }, jsonError},
        {"inverseKinematics", R"({"pose":)" + kPoseText + R"(,"qnear":)" + kQText + "}", RpcReply::withError(-32000, "no solution"), [=] { ra->inverseKinematics(kQ, kPose); }, exactly("-32000: no solution"), -32000},
    };
}

} // namespace

// 18 equals the number of rows everyMethod returns.
INSTANTIATE_TEST_SUITE_P(RobotAlgorithm, ServiceWire,
                         ::testing::Values(ServiceTables{prefix, 18, everyMethod, forms, failures}));

} // namespace robot_algorithm_wire_test
} // namespace wire
