#include <gtest/gtest.h>

#include "ovra_sdk/force_control.h"
#include "ovra_sdk/robot_interface.h"
#include "rpc_fixture.h"

using fake::RpcReply;
using kest::common_interface::ForceControl;
using kest::common_interface::TaskFrameType;
using wire::json;
using wire::thrown;
using Vec = std::vector<double>;

namespace {

const Vec kFrame{0.1, 0.2, 0.3, 0.0, 0.0, 1.5};
const std::string kFrameText = "[0.1,0.2,0.3,0.0,0.0,1.5]";
const Vec kMin{-1.0, -2.0, -3.0};
const std::string kMinText = "[-1.0,-2.0,-3.0]";
const Vec kMax{1.0, 2.0, 3.0};
const std::string kMaxText = "[1.0,2.0,3.0]";

std::vector<wire::Row> forceRows(std::shared_ptr<ForceControl> fc)
{
    using Model = std::tuple<Vec, Vec, Vec>;
    return {
        {"fcEnable", "", 0, [=] { EXPECT_EQ(fc->fcEnable(), 0); }},
        {"fcDisable", "", 1, [=] { EXPECT_EQ(fc->fcDisable(), 1); }},
        {"isFcEnabled", "", true, [=] { EXPECT_TRUE(fc->isFcEnabled()); }},
        {"setTargetForce",
         R"({"compliance":[true,false,true],"feature":)" + kFrameText + R"(,"limits":[0.1,0.1,0.2],"type":"FRAME_FORCE","wrench":[0.0,0.0,-10.0]})",
         2, [=] {
             EXPECT_EQ(fc->setTargetForce(kFrame, {true, false, true}, {0, 0, -10}, {0.1, 0.1, 0.2},
                                          TaskFrameType::FRAME_FORCE),
                       2);
         }},
        {"setDynamicModel", R"({"d":[2.0],"k":[3.0],"m":[1.0]})", 3,
         [=] { EXPECT_EQ(fc->setDynamicModel({1}, {2}, {3}), 3); }},
        {"getDynamicModel", "", json::parse("[[1,2],[3],[]]"),
         [=] { EXPECT_EQ(fc->getDynamicModel(), (Model{{1, 2}, {3}, {}})); }},
        {"setCondForce", R"({"max":)" + kMaxText + R"(,"min":)" + kMinText + R"(,"outside":false,"timeout":5.0})", 4,
         [=] { EXPECT_EQ(fc->setCondForce(kMin, kMax, false, 5), 4); }},
        {"setCondOrient", R"({"frame":)" + kFrameText + R"(,"max_angle":0.5,"max_rot":0.25,"outside":true,"timeout":2.0})", 5,
         [=] { EXPECT_EQ(fc->setCondOrient(kFrame, 0.5, 0.25, true, 2), 5); }},
        {"setCondPlane", R"({"plane":[0.0,0.0,1.0,0.2],"timeout":1.0})", 6,
         [=] { EXPECT_EQ(fc->setCondPlane({0, 0, 1, 0.2}, 1), 6); }},
        {"setCondCylinder", R"({"axis":)" + kFrameText + R"(,"outside":false,"radius":0.05,"timeout":3.0})", 7,
         [=] { EXPECT_EQ(fc->setCondCylinder(kFrame, 0.05, false, 3), 7); }},
        {"setCondSphere", R"({"center":)" + kMaxText + R"(,"outside":true,"radius":0.1,"timeout":4.0})", 8,
         [=] { EXPECT_EQ(fc->setCondSphere(kMax, 0.1, true, 4), 8); }},
        {"setCondTcpSpeed", R"({"max":)" + kMaxText + R"(,"min":)" + kMinText + R"(,"outside":true,"timeout":0.5})", 9,
         [=] { EXPECT_EQ(fc->setCondTcpSpeed(kMin, kMax, true, 0.5), 9); }},
        {"setCondActive", "", 10, [=] { EXPECT_EQ(fc->setCondActive(), 10); }},
        {"isCondFullfiled", "", false, [=] { EXPECT_FALSE(fc->isCondFullfiled()); }},
        {"setSupvForce", R"({"max":)" + kMaxText + R"(,"min":)" + kMinText + R"(})", 11, [=] { EXPECT_EQ(fc->setSupvForce(kMin, kMax), 11); }},
        {"setSupvOrient", R"({"frame":)" + kFrameText + R"(,"max_angle":0.5,"max_rot":0.25,"outside":false})", 12,
         [=] { EXPECT_EQ(fc->setSupvOrient(kFrame, 0.5, 0.25, false), 12); }},
        {"setSupvPosBox", R"({"box":[1.0,2.0,3.0,4.0,5.0,6.0],"frame":)" + kFrameText + R"(})", 13,
         [=] { EXPECT_EQ(fc->setSupvPosBox(kFrame, {1, 2, 3, 4, 5, 6}), 13); }},
        // A fixed array sends every element, zeros the caller left out included.
        {"setSupvPosCylinder", R"({"cylinder":[1.0,2.0,0.0,0.0,0.0],"frame":)" + kFrameText + R"(})", 14,
         [=] { EXPECT_EQ(fc->setSupvPosCylinder(kFrame, {1, 2}), 14); }},
        {"setSupvPosSphere", R"({"frame":[],"sphere":[0.5,0.25,0.125]})", 15,
         [=] { EXPECT_EQ(fc->setSupvPosSphere({}, {0.5, 0.25, 0.125}), 15); }},
        {"setSupvReoriSpeed", R"({"outside":true,"speed_limit":)" + kMaxText + R"(,"timeout":1.5})", 16,
         [=] { EXPECT_EQ(fc->setSupvReoriSpeed(kMax, true, 1.5), 16); }},
        {"setSupvTcpSpeed", R"({"outside":false,"speed_limit":)" + kMinText + R"(,"timeout":2.5})", 17,
         [=] { EXPECT_EQ(fc->setSupvTcpSpeed(kMin, false, 2.5), 17); }},
        {"setLpFilter", R"({"cutoff_freq":[10.0,20.0]})", 18, [=] { EXPECT_EQ(fc->setLpFilter({10, 20}), 18); }},
        {"resetLpFilter", "", 19, [=] { EXPECT_EQ(fc->resetLpFilter(), 19); }},
        {"speedChangeTune", R"({"speed_levels":3,"speed_ratio_min":0.2})", 20,
         [=] { EXPECT_EQ(fc->speedChangeTune(3, 0.2), 20); }},
        {"speedChangeEnable", R"({"ref_force":15.0})", 21, [=] { EXPECT_EQ(fc->speedChangeEnable(15), 21); }},
        {"speedChangeDisable", "", 22, [=] { EXPECT_EQ(fc->speedChangeDisable(), 22); }},
        {"setDamping", R"({"damping":[0.5,0.5],"ramp_time":0.3})", 23,
         [=] { EXPECT_EQ(fc->setDamping({0.5, 0.5}, 0.3), 23); }},
        {"resetDamping", "", 24, [=] { EXPECT_EQ(fc->resetDamping(), 24); }},
        {"softFloatEnable", "", 25, [=] { EXPECT_EQ(fc->softFloatEnable(), 25); }},
        {"softFloatDisable", "", 26, [=] { EXPECT_EQ(fc->softFloatDisable(), 26); }},
        {"isSoftFloatEnabled", "", true, [=] { EXPECT_TRUE(fc->isSoftFloatEnabled()); }},
    };
}

} // namespace

TEST(ForceControlWire, OneRowPerMethod)
{
    wire::expectOneRowPerMethod(forceRows(nullptr), 31);
}

TEST(ForceControlWire, EveryMethodSendsItsNamedParameters)
{
    wire::ConnectedClient c;
    wire::runWireTable(c, "rob1.ForceControl.", forceRows(c.robot->getForceControl()));
}

TEST(ForceControlWire, TargetForceComplianceAndFrameTypes)
{
    wire::ConnectedClient c;
    const auto fc = c.robot->getForceControl();
    struct Case
    {
        std::vector<bool> compliance;
        TaskFrameType type;
        std::string sent; // "compliance" and "type" as they must go out
    };
    const std::vector<Case> cases = {
        {{}, TaskFrameType::NONE, R"("compliance":[],"feature":[],"limits":[],"type":"NONE")"},
        {{false}, TaskFrameType::POINT_FORCE, R"("compliance":[false],"feature":[],"limits":[],"type":"POINT_FORCE")"},
        {{true, true, true, false, false, false}, TaskFrameType::MOTION_FORCE,
         R"("compliance":[true,true,true,false,false,false],"feature":[],"limits":[],"type":"MOTION_FORCE")"},
        {{true}, static_cast<TaskFrameType>(7), R"("compliance":[true],"feature":[],"limits":[],"type":"NONE")"},
    };
    std::vector<wire::Row> rows;
    for (const auto &k : cases)
        rows.push_back({"setTargetForce", "{" + k.sent + R"(,"wrench":[]})", 0,
                        [=] { EXPECT_EQ(fc->setTargetForce({}, k.compliance, {}, {}, k.type), 0); }});
    wire::runWireTable(c, "rob1.ForceControl.", rows);
}

TEST(ForceControlWire, ResultsOfTheWrongShapeFailWithMinusOne)
{
    wire::ConnectedClient c;
    const auto fc = c.robot->getForceControl();
    struct Bad
    {
        std::string method;
        json reply;
        std::function<void()> call;
    };
    const std::vector<Bad> rows = {
        {"getDynamicModel", json::parse("[[1],[2]]"), [=] { fc->getDynamicModel(); }},
        {"getDynamicModel", json::parse("[[1],[2],3]"), [=] { fc->getDynamicModel(); }},
        {"getDynamicModel", json::parse(R"([[1],["x"],[]])"), [=] { fc->getDynamicModel(); }},
        {"getDynamicModel", json::object(), [=] { fc->getDynamicModel(); }},
        {"isCondFullfiled", 0, [=] { fc->isCondFullfiled(); }},
        {"fcEnable", nullptr, [=] { fc->fcEnable(); }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.method + " " + row.reply.dump());
        c.rpc.once("rob1.ForceControl." + row.method, RpcReply::withResult(row.reply));
        wire::expectFailure(row.call, -1, row.method + "-[json.exception.");
    }

    // Extra elements are ignored.
    c.rpc.once("rob1.ForceControl.getDynamicModel", RpcReply::withResult(json::parse(R"([[1],[2],[3],"more"])")));
    EXPECT_EQ(fc->getDynamicModel(), std::make_tuple(Vec{1}, Vec{2}, Vec{3}));
}

TEST(ForceControlWire, ControllerErrorsKeepTheirCode)
{
    wire::ConnectedClient c;
    const auto fc = c.robot->getForceControl();
    c.rpc.once("rob1.ForceControl.setCondForce", RpcReply::withError(-20, "bad range"));
    const auto e = thrown([&] { fc->setCondForce({}, {}, false, 0); });
    EXPECT_EQ(e.code(), -20);
    EXPECT_STREQ(e.what(), "setCondForce--20: bad range");
}
