/*
 * Builds the wire tests for the force-control client: each row pairs a method name with the exact
 * JSON parameters the call must send, the result the fake service answers with, and a call that
 * checks it gets that result back. everyMethod covers each of the 31 methods once. forms covers
 * enum and compliance variants and a tuple result with an extra element. failures covers results
 * of the wrong shape and a controller error. The three table builders take the connected client
 * and are handed to the ServiceWire suite together. In the expected text, keys appear in
 * alphabetical order and every double carries a decimal point.
 */
#include <gtest/gtest.h>

#include "ovra_sdk/force_control.h"
#include "ovra_sdk/robot_interface.h"
#include "rpc_fixture.h"

using kest::common_interface::TaskFrameType;

namespace wire {
namespace force_control_wire_test {
namespace {

// Rows name methods without this prefix; it goes to ServiceTables along with the table builders.
const std::string prefix = "rob1.ForceControl.";
// kFrameText is kFrame as it must appear on the wire: 0 goes out as 0.0, and 1.5 stays 1.5.
const Vec kFrame{0.1, 0.2, 0.3, 0.0, 0.0, 1.5};
const std::string kFrameText = "[0.1,0.2,0.3,0.0,0.0,1.5]";
const Vec kMin{-1.0, -2.0, -3.0};
const std::string kMinText = "[-1.0,-2.0,-3.0]";
const Vec kMax{1.0, 2.0, 3.0};
const std::string kMaxText = "[1.0,2.0,3.0]";

// One row per method, with the reply each row's call must return unchanged.
std::vector<Row> everyMethod(ConnectedClient &c)
{
    // The lambdas capture fc by value because they run after this function has returned.
    const auto fc = c.robot->getForceControl();
    using Model = std::tuple<Vec, Vec, Vec>;
    // Each row answers with a different result, so a result handed to the wrong call fails its
    // check. Argument order can differ from key order: setDynamicModel({1},{2},{3}) sends m=[1.0],
    // d=[2.0], k=[3.0].
    return {
        {"fcEnable", "", 0, [=] { EXPECT_EQ(fc->fcEnable(), 0); }},
        {"fcDisable", "", 1, [=] { EXPECT_EQ(fc->fcDisable(), 1); }},
        {"isFcEnabled", "", true, [=] { EXPECT_TRUE(fc->isFcEnabled()); }},
        {"setTargetForce",
         R"({"compliance":[true,false,true],"feature":)" + kFrameText + R"(,"limits":[0.1,0.1,0.2],"type":"FRAME_FORCE","wrench":[0.0,0.0,-10.0]})",
         2, [=] {
             // The frame type goes out as its enumerator name, "FRAME_FORCE", and the integer
             // wrench {0,0,-10} goes out as [0.0,0.0,-10.0].
             EXPECT_EQ(fc->setTargetForce(kFrame, {true, false, true}, {0, 0, -10}, {0.1, 0.1, 0.2},
                                          TaskFrameType::FRAME_FORCE),
                       2);
         }},
        {"setDynamicModel", R"({"d":[2.0],"k":[3.0],"m":[1.0]})", 3, [=] { EXPECT_EQ(fc->setDynamicModel({1}, {2}, {3}), 3); }},
        {"getDynamicModel", "", json::parse("[[1,2],[3],[]]"), [=] { EXPECT_EQ(fc->getDynamicModel(), (Model{{1, 2}, {3}, {}})); }},
        {"setCondForce", R"({"max":)" + kMaxText + R"(,"min":)" + kMinText + R"(,"outside":false,"timeout":5.0})", 4, [=] { EXPECT_EQ(fc->setCondForce(kMin, kMax, false, 5), 4); }},
        {"setCondOrient", R"({"frame":)" + kFrameText + R"(,"max_angle":0.5,"max_rot":0.25,"outside":true,"timeout":2.0})", 5, [=] { EXPECT_EQ(fc->setCondOrient(kFrame, 0.5, 0.25, true, 2), 5); }},
        {"setCondPlane", R"({"plane":[0.0,0.0,1.0,0.2],"timeout":1.0})", 6, [=] { EXPECT_EQ(fc->setCondPlane({0, 0, 1, 0.2}, 1), 6); }},
        {"setCondCylinder", R"({"axis":)" + kFrameText + R"(,"outside":false,"radius":0.05,"timeout":3.0})", 7, [=] { EXPECT_EQ(fc->setCondCylinder(kFrame, 0.05, false, 3), 7); }},
        {"setCondSphere", R"({"center":)" + kMaxText + R"(,"outside":true,"radius":0.1,"timeout":4.0})", 8, [=] { EXPECT_EQ(fc->setCondSphere(kMax, 0.1, true, 4), 8); }},
        {"setCondTcpSpeed", R"({"max":)" + kMaxText + R"(,"min":)" + kMinText + R"(,"outside":true,"timeout":0.5})", 9, [=] { EXPECT_EQ(fc->setCondTcpSpeed(kMin, kMax, true, 0.5), 9); }},
        {"setCondActive", "", 10, [=] { EXPECT_EQ(fc->setCondActive(), 10); }},
        {"isCondFullfiled", "", false, [=] { EXPECT_FALSE(fc->isCondFullfiled()); }},
        {"setSupvForce", R"({"max":)" + kMaxText + R"(,"min":)" + kMinText + R"(})", 11, [=] { EXPECT_EQ(fc->setSupvForce(kMin, kMax), 11); }},
        {"setSupvOrient", R"({"frame":)" + kFrameText + R"(,"max_angle":0.5,"max_rot":0.25,"outside":false})", 12, [=] { EXPECT_EQ(fc->setSupvOrient(kFrame, 0.5, 0.25, false), 12); }},
        {"setSupvPosBox", R"({"box":[1.0,2.0,3.0,4.0,5.0,6.0],"frame":)" + kFrameText + R"(})", 13, [=] { EXPECT_EQ(fc->setSupvPosBox(kFrame, {1, 2, 3, 4, 5, 6}), 13); }},
        // A fixed array sends every element, zeros the caller left out included.
        {"setSupvPosCylinder", R"({"cylinder":[1.0,2.0,0.0,0.0,0.0],"frame":)" + kFrameText + R"(})", 14, [=] { EXPECT_EQ(fc->setSupvPosCylinder(kFrame, {1, 2}), 14); }},
        {"setSupvPosSphere", R"({"frame":[],"sphere":[0.5,0.25,0.125]})", 15, [=] { EXPECT_EQ(fc->setSupvPosSphere({}, {0.5, 0.25, 0.125}), 15); }},
        {"setSupvReoriSpeed", R"({"outside":true,"speed_limit":)" + kMaxText + R"(,"timeout":1.5})", 16, [=] { EXPECT_EQ(fc->setSupvReoriSpeed(kMax, true, 1.5), 16); }},
        {"setSupvTcpSpeed", R"({"outside":false,"speed_limit":)" + kMinText + R"(,"timeout":2.5})", 17, [=] { EXPECT_EQ(fc->setSupvTcpSpeed(kMin, false, 2.5), 17); }},
        {"setLpFilter", R"({"cutoff_freq":[10.0,20.0]})", 18, [=] { EXPECT_EQ(fc->setLpFilter({10, 20}), 18); }},
        {"resetLpFilter", "", 19, [=] { EXPECT_EQ(fc->resetLpFilter(), 19); }},
        {"speedChangeTune", R"({"speed_levels":3,"speed_ratio_min":0.2})", 20, [=] { EXPECT_EQ(fc->speedChangeTune(3, 0.2), 20); }},
        {"speedChangeEnable", R"({"ref_force":15.0})", 21, [=] { EXPECT_EQ(fc->speedChangeEnable(15), 21); }},
        {"speedChangeDisable", "", 22, [=] { EXPECT_EQ(fc->speedChangeDisable(), 22); }},
        {"setDamping", R"({"damping":[0.5,0.5],"ramp_time":0.3})", 23, [=] { EXPECT_EQ(fc->setDamping({0.5, 0.5}, 0.3), 23); }},
        {"resetDamping", "", 24, [=] { EXPECT_EQ(fc->resetDamping(), 24); }},
        {"softFloatEnable", "", 25, [=] { EXPECT_EQ(fc->softFloatEnable(), 25); }},
        {"softFloatDisable", "", 26, [=] { EXPECT_EQ(fc->softFloatDisable(), 26); }},
        {"isSoftFloatEnabled", "", true, [=] { EXPECT_TRUE(fc->isSoftFloatEnabled()); }},
    };
}

// Compliance and frame types of target forces; extra elements of a tuple result.
std::vector<Row> forms(ConnectedClient &c)
{
    // Captured by value in every lambda below, as in everyMethod.
    const auto fc = c.robot->getForceControl();
    // One setTargetForce call, varying only the compliance flags and the frame type.
    struct Case
    {
        std::vector<bool> compliance;
        TaskFrameType type;
        std::string sent; // "compliance" and "type" as they must go out
    };
    // Empty compliance goes out as []. A flag list of any length is sent as given. The value 7,
    // which has no named enumerator here, goes out as "NONE".
    const std::vector<Case> cases = {
        {{}, TaskFrameType::NONE, R"("compliance":[],"feature":[],"limits":[],"type":"NONE")"},
        {{false}, TaskFrameType::POINT_FORCE, R"("compliance":[false],"feature":[],"limits":[],"type":"POINT_FORCE")"},
        {{true, true, true, false, false, false}, TaskFrameType::MOTION_FORCE, R"("compliance":[true,true,true,false,false,false],"feature":[],"limits":[],"type":"MOTION_FORCE")"},
        {{true}, static_cast<TaskFrameType>(7), R"("compliance":[true],"feature":[],"limits":[],"type":"NONE")"},
    };
    std::vector<Row> rows;
    // Feature, limits and wrench are empty in every case, so the expected text only has to vary in
    // "compliance" and "type". Each call answers 0.
    for (const auto &k : cases)
        rows.push_back({"setTargetForce", "{" + k.sent + R"(,"wrench":[]})", 0,
                        [=] { EXPECT_EQ(fc->setTargetForce({}, k.compliance, {}, {}, k.type), 0); }});
    // A fourth element in the reply is ignored: the tuple takes the first three arrays, read as
    // doubles.
    rows.push_back({"getDynamicModel", "", json::parse(R"([[1],[2],[3],"more"])"),
                    [=] { EXPECT_EQ(fc->getDynamicModel(), std::make_tuple(Vec{1}, Vec{2}, Vec{3})); }});
    return rows;
}

// A result of the wrong shape fails with -1; a controller error keeps its code.
std::vector<FailureRow> failures(ConnectedClient &c)
{
    // As above, fc is captured by value.
    const auto fc = c.robot->getForceControl();
    // The result is discarded; these rows only check the error the call raises.
    const auto model = [=] { fc->getDynamicModel(); };
    // This is how nlohmann::json exception messages begin; such an exception is raised when a
    // reply cannot convert to the result type.
    const std::string jsonError = "[json.exception.";
    // Rows in order: only two arrays; a third element that is not an array; a string inside a
    // vector; an object instead of an array; 0 where a bool is read; null where an int is read. In
    // the last row the controller's error keeps both its code, -20, and its text.
    return {
        {"getDynamicModel", "", RpcReply::withResult(json::parse("[[1],[2]]")), model, jsonError},
        {"getDynamicModel", "", RpcReply::withResult(json::parse("[[1],[2],3]")), model, jsonError},
        {"getDynamicModel", "", RpcReply::withResult(json::parse(R"([[1],["x"],[]])")), model, jsonError},
        {"getDynamicModel", "", RpcReply::withResult(json::object()), model, jsonError},
        {"isCondFullfiled", "", RpcReply::withResult(0), [=] { fc->isCondFullfiled(); }, jsonError},
        {"fcEnable", "", RpcReply::withResult(nullptr), [=] { fc->fcEnable(); }, jsonError},
        {"setCondForce", R"({"max":[],"min":[],"outside":false,"timeout":0.0})", RpcReply::withError(-20, "bad range"), [=] { fc->setCondForce({}, {}, false, 0); }, exactly("-20: bad range"), -20},
    };
}

} // namespace

// 31 is the number of rows everyMethod returns.
INSTANTIATE_TEST_SUITE_P(ForceControl, ServiceWire,
                         ::testing::Values(ServiceTables{prefix, 31, everyMethod, forms, failures}));

} // namespace force_control_wire_test
} // namespace wire
