#include <gtest/gtest.h>

#include "ovra_sdk/robot_algorithm.h"
#include "ovra_sdk/robot_interface.h"
#include "rpc_fixture.h"

using fake::RpcReply;
using kest::common_interface::RobotAlgorithm;
using wire::json;
using wire::thrown;
using Vec = std::vector<double>;
using Vecs = std::vector<std::vector<double>>;

namespace {

const Vec kQ{0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
const std::string kQText = "[0.1,0.2,0.3,0.4,0.5,0.6]";
const Vec kPose{0.4, -0.1, 0.3, 3.1, 0.0, 1.5};
const std::string kPoseText = "[0.4,-0.1,0.3,3.1,0.0,1.5]";

kest::common_interface::TrajConfig trajConfig()
{
    using namespace kest::common_interface;
    TrajConfig config;
    config.envelopings = {{EnvelopingShape::Column, {0.1, 0.5}, ""}, {EnvelopingShape::Stl, {}, "/tmp/a.stl"}};
    config.move_axis = MoveAxisType::Joint_4_5_6;
    config.init_joint = {0.0, 1.0};
    config.upper_joint_bound = {3.0};
    config.lower_joint_bound = {-3.0};
    config.max_velocity = {1.5};
    config.max_acceleration = {2.5};
    return config;
}

std::vector<wire::Row> algorithmRows(std::shared_ptr<RobotAlgorithm> ra)
{
    using Solution = std::tuple<Vec, int>;
    using Solutions = std::tuple<Vecs, int>;
    const auto config = trajConfig();
    return {
        {"calibrateTcpForceSensor", R"({"forces":[[1.0,2.0,3.0],[]],"poses":[)" + kPoseText + "]}",
         json::parse("[[1,2,3],[4,5,6],0.5,[7,8,9]]"), [=] {
             EXPECT_EQ(ra->calibrateTcpForceSensor({{1, 2, 3}, {}}, {kPose}),
                       std::make_tuple(Vec{1, 2, 3}, Vec{4, 5, 6}, 0.5, Vec{7, 8, 9}));
         }},
        {"calibrateTcpForceSensor2", R"({"forces":[],"poses":[]})", json::parse("[[1],[2],0.5,[3],0.25,[9]]"), [=] {
             EXPECT_EQ(ra->calibrateTcpForceSensor2({}, {}), std::make_tuple(Vec{1}, Vec{2}, 0.5, Vec{3}, 0.25));
         }},
        {"payloadIdentify", R"({"data_no_payload":"empty.csv","data_with_payload":"loaded.csv"})", 0,
         [=] { EXPECT_EQ(ra->payloadIdentify("empty.csv", "loaded.csv"), 0); }},
        {"payloadCalculateFinished", "", 1, [=] { EXPECT_EQ(ra->payloadCalculateFinished(), 1); }},
        {"getPayloadIdentifyResult", "", json::parse("[1.5,[0.0,0.0,0.05],[1,2,3,4,5,6],[7]]"), [=] {
             EXPECT_EQ(ra->getPayloadIdentifyResult(), std::make_tuple(1.5, Vec{0, 0, 0.05}, Vec{1, 2, 3, 4, 5, 6}, Vec{7}));
         }},
        {"generatePayloadIdentifyTraj",
         R"({"TrajConfig":{"envelopings":[{"ep_args":[0.1,0.5],"shape":"Column","stl_path":""},)"
         R"({"ep_args":[],"shape":"Stl","stl_path":"/tmp/a.stl"}],"init_joint":[0.0,1.0],"lower_joint_bound":[-3.0],)"
         R"("max_acceleration":[2.5],"max_velocity":[1.5],"move_axis":"Joint_4_5_6","upper_joint_bound":[3.0]},)"
         R"("name":"traj1"})",
         2, [=] { EXPECT_EQ(ra->generatePayloadIdentifyTraj("traj1", config), 2); }},
        {"payloadIdentifyTrajGenFinished", "", 3, [=] { EXPECT_EQ(ra->payloadIdentifyTrajGenFinished(), 3); }},
        {"frictionModelIdentify", R"({"q":[],"qd":[],"qdd":[],"temp":[]})", true,
         [=] { EXPECT_TRUE(ra->frictionModelIdentify({}, {}, {}, {})); }},
        {"calibWorkpieceCoordinatePara", R"({"q":[)" + kQText + "," + kQText + R"(],"type":1})",
         json::parse("[[1,2,3,0,0,0],0]"),
         [=] { EXPECT_EQ(ra->calibWorkpieceCoordinatePara({kQ, kQ}, 1), (Solution{{1, 2, 3, 0, 0, 0}, 0})); }},
        {"forwardDynamics", R"({"q":)" + kQText + R"(,"torqs":[1.0,-1.0]})", json::parse("[[0.5,0.25],0]"),
         [=] { EXPECT_EQ(ra->forwardDynamics(kQ, {1, -1}), (Solution{{0.5, 0.25}, 0})); }},
        {"forwardKinematics", R"({"q":)" + kQText + "}", json::parse("[[0.4,-0.1,0.3,3.1,0.0,1.5],0]"),
         [=] { EXPECT_EQ(ra->forwardKinematics(kQ), (Solution{kPose, 0})); }},
        {"forwardToolKinematics", R"({"q":)" + kQText + "}", json::parse("[[1,1,1,0,0,0],-5]"),
         [=] { EXPECT_EQ(ra->forwardToolKinematics(kQ), (Solution{{1, 1, 1, 0, 0, 0}, -5})); }},
        {"inverseKinematics", R"({"pose":)" + kPoseText + R"(,"qnear":)" + kQText + "}",
         json::parse("[[0.1,0.2,0.3,0.4,0.5,0.6],0]"),
         [=] { EXPECT_EQ(ra->inverseKinematics(kQ, kPose), (Solution{kQ, 0})); }},
        {"inverseKinematicsAll", R"({"pose":)" + kPoseText + "}", json::parse("[[[1,2],[3,4]],0]"),
         [=] { EXPECT_EQ(ra->inverseKinematicsAll(kPose), (Solutions{{{1, 2}, {3, 4}}, 0})); }},
        {"inverseToolKinematics", R"({"pose":[],"qnear":[]})", json::parse("[[],7]"),
         [=] { EXPECT_EQ(ra->inverseToolKinematics({}, {}), (Solution{Vec{}, 7})); }},
        {"inverseToolKinematicsAll", R"({"pose":)" + kPoseText + "}", json::parse("[[],3]"),
         [=] { EXPECT_EQ(ra->inverseToolKinematicsAll(kPose), (Solutions{Vecs{}, 3})); }},
        {"pathMovej", R"({"d":2.0,"q1":)" + kQText + R"(,"q2":[0.0],"r1":0.1,"r2":0.2})", json::parse("[[1],[2]]"),
         [=] { EXPECT_EQ(ra->pathMovej(kQ, 0.1, {0}, 0.2, 2), (Vecs{{1}, {2}})); }},
        {"pathBlend3Points", R"({"d":0.5,"q_start":[1.0],"q_to":[3.0],"q_via":[2.0],"r":0.05,"type":1})",
         json::array(), [=] { EXPECT_TRUE(ra->pathBlend3Points(1, {1}, {2}, {3}, 0.05, 0.5).empty()); }},
    };
}

} // namespace

TEST(RobotAlgorithmWire, OneRowPerMethod)
{
    wire::expectOneRowPerMethod(algorithmRows(nullptr), 18);
}

TEST(RobotAlgorithmWire, EveryMethodSendsItsNamedParameters)
{
    wire::ConnectedClient c;
    wire::runWireTable(c, "rob1.RobotAlgorithm.", algorithmRows(c.robot->getRobotAlgorithm()));
}

TEST(RobotAlgorithmWire, TupleResultsAreReadByPosition)
{
    wire::ConnectedClient c;
    const auto ra = c.robot->getRobotAlgorithm();
    struct Bad
    {
        std::string method;
        json reply;
        std::function<void()> call;
    };
    const std::vector<Bad> rows = {
        {"inverseKinematics", json::parse("[[0.1,0.2]]"), [=] { ra->inverseKinematics({}, {}); }},
        {"inverseKinematics", json::parse(R"([[0.1,0.2],"0"])"), [=] { ra->inverseKinematics({}, {}); }},
        {"inverseKinematics", json::parse("[[0.1,0.2],1e300]"), [=] { ra->inverseKinematics({}, {}); }},
        {"forwardKinematics", json::parse("[0.1,0]"), [=] { ra->forwardKinematics({}); }},
        {"forwardKinematics", "solved", [=] { ra->forwardKinematics({}); }},
        {"inverseKinematicsAll", json::parse("[[1,2],0]"), [=] { ra->inverseKinematicsAll({}); }},
        {"calibrateTcpForceSensor", json::parse("[[1,2,3],[4,5,6],0.5]"), [=] { ra->calibrateTcpForceSensor({}, {}); }},
        {"calibrateTcpForceSensor", json::parse("[[1],[4],true,[7]]"), [=] { ra->calibrateTcpForceSensor({}, {}); }},
        {"calibrateTcpForceSensor2", json::parse("[[1],[2],0.5,[3]]"), [=] { ra->calibrateTcpForceSensor2({}, {}); }},
        {"getPayloadIdentifyResult", json::parse("[1.5,[],[]]"), [=] { ra->getPayloadIdentifyResult(); }},
        {"frictionModelIdentify", 1, [=] { ra->frictionModelIdentify({}, {}, {}, {}); }},
        {"pathMovej", json::parse("[1,2]"), [=] { ra->pathMovej({}, 0, {}, 0, 0); }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.method + " " + row.reply.dump());
        c.rpc.once("rob1.RobotAlgorithm." + row.method, RpcReply::withResult(row.reply));
        wire::expectFailure(row.call, -1, row.method + "-[json.exception.");
    }

    // Extra elements after the tuple's members are ignored.
    c.rpc.once("rob1.RobotAlgorithm.inverseKinematics", RpcReply::withResult(json::parse(R"([[0.5],0,"extra",[]])")));
    EXPECT_EQ(ra->inverseKinematics({}, {}), std::make_tuple(Vec{0.5}, 0));
}

TEST(RobotAlgorithmWire, ControllerErrorsKeepTheirCode)
{
    wire::ConnectedClient c;
    const auto ra = c.robot->getRobotAlgorithm();
    c.rpc.once("rob1.RobotAlgorithm.inverseKinematics", RpcReply::withError(-32000, "no solution"));
    const auto e = thrown([&] { ra->inverseKinematics(kQ, kPose); });
    EXPECT_EQ(e.code(), -32000);
    EXPECT_STREQ(e.what(), "inverseKinematics--32000: no solution");
}
