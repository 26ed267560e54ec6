/*
 * Checks the wire form of every RobotConfig call against a scripted RPC peer: the params each call
 * sends under "rob1.RobotConfig." and how the peer's JSON result becomes the return value.
 * everyMethod covers each method once with a well-formed reply. forms covers edge inputs such as
 * NaN, negatives and empty names, and loose replies that are still accepted. failures lists
 * replies that must throw, with the library's error text. A safety parameter record built once at
 * namespace scope is shared by the confirm and checksum rows, and forms also reads back the last
 * sent request to check exact number spellings.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "foundation/json_forms.h"
#include "ovra_sdk/robot_interface.h"
#include "rpc_fixture.h"

using kest::common_interface::RobotSafetyParameterRange;

namespace wire {
namespace robot_config_wire_test {
namespace {

using Doubles = std::vector<double>;
using NamedLists = std::unordered_map<std::string, Doubles>;
using Payload = std::tuple<double, Doubles, Doubles, Doubles>;

// Joined with each row's name to form the wire method, e.g. "rob1.RobotConfig.getDof".
const std::string prefix = "rob1.RobotConfig.";
// The same six numbers in three forms: pose is what the peer replies with, poseValues is what the
// call must return, and poseText is the params text a setter must send. The integers -2 and 0 in
// the reply show that whole numbers decode into doubles, while the text shows that doubles are
// sent with ".0".
const json pose = {0.1, -2, 0, 3.14, 0, 0};
const Doubles poseValues = {0.1, -2.0, 0.0, 3.14, 0.0, 0.0};
const std::string poseText = "[0.1,-2.0,0.0,3.14,0.0,0.0]";

// Sets only a few fields of the safety record, picked to test number encoding: the largest 32-bit
// unsigned checksum, floats that are exact in binary, and one float that is not.
RobotSafetyParameterRange safetyRecord()
{
    RobotSafetyParameterRange p;
    // 4294967295 is 2^32 - 1, so a checksum handled as signed anywhere would come out negative;
    // forms checks that it is sent as "4294967295".
    p.crc32 = 4294967295u;
    p.params[0].qmin = {-3.0f, -1.5f};
    p.safety_home = {0.5f};
    // 1.1f has no exact binary form, so widening it to double gives 1.100000023841858, the text
    // forms expects on the wire.
    p.tool_inclination = 1.1f;
    return p;
}

// Built once at namespace scope and shared by everyMethod and forms, so their expected texts are
// made from the same record.
const RobotSafetyParameterRange safety = safetyRecord();

// One row per method of the class, in the class's order.
std::vector<Row> everyMethod(ConnectedClient &c)
{
    // rc is captured by value in each lambda, so the rows do not depend on this function's locals
    // after it returns.
    const auto rc = c.robot->getRobotConfig();
    // The expected params come from the library's own JSON conversion of the record wrapped under
    // "parameters", so these rows check that both calls send exactly that form, not each field.
    const std::string safetyText = R"({"parameters":)" + json(safety).dump() + "}";
    // Expected params have sorted keys whatever the argument order: setSlowDownFraction(2, 1) must
    // send {"fraction":1.0,"level":2}. setKinematicsCompensate passes "theta" before "a" but "a"
    // goes out first. setPersistentParameters sends its text as an escaped JSON string, not as a
    // nested object.
    return {
        {"getDof", "", 6, [rc] { EXPECT_EQ(rc->getDof(), 6); }},
        {"getName", "", "arm", [rc] { EXPECT_EQ(rc->getName(), "arm"); }},
        {"getCycletime", "", 0.005, [rc] { EXPECT_EQ(rc->getCycletime(), 0.005); }},
        {"setSlowDownFraction", R"({"fraction":1.0,"level":2})", 0, [rc] { EXPECT_EQ(rc->setSlowDownFraction(2, 1), 0); }},
        {"getSlowDownFraction", R"({"level":1})", 0.5, [rc] { EXPECT_EQ(rc->getSlowDownFraction(1), 0.5); }},
        {"getRobotType", "", "model-a", [rc] { EXPECT_EQ(rc->getRobotType(), "model-a"); }},
        {"getRobotSubType", "", "rev-b", [rc] { EXPECT_EQ(rc->getRobotSubType(), "rev-b"); }},
        {"getControlBoxType", "", "box-2", [rc] { EXPECT_EQ(rc->getControlBoxType(), "box-2"); }},
        {"getDefaultToolAcc", "", 2, [rc] { EXPECT_EQ(rc->getDefaultToolAcc(), 2.0); }},
        {"getDefaultToolSpeed", "", 0.25, [rc] { EXPECT_EQ(rc->getDefaultToolSpeed(), 0.25); }},
        {"getDefaultJointAcc", "", 1.5, [rc] { EXPECT_EQ(rc->getDefaultJointAcc(), 1.5); }},
        {"getDefaultJointSpeed", "", 0.75, [rc] { EXPECT_EQ(rc->getDefaultJointSpeed(), 0.75); }},
        {"setMountingPose", R"({"pose":)" + poseText + "}", 0, [rc] { EXPECT_EQ(rc->setMountingPose(poseValues), 0); }},
        {"getMountingPose", "", pose, [rc] { EXPECT_EQ(rc->getMountingPose(), poseValues); }},
        {"setCollisionLevel", R"({"level":6})", -1, [rc] { EXPECT_EQ(rc->setCollisionLevel(6), -1); }},
        {"getCollisionLevel", "", 6, [rc] { EXPECT_EQ(rc->getCollisionLevel(), 6); }},
        {"setCollisionStopType", R"({"type":1})", 0, [rc] { EXPECT_EQ(rc->setCollisionStopType(1), 0); }},
        {"getCollisionStopType", "", 2, [rc] { EXPECT_EQ(rc->getCollisionStopType(), 2); }},
        {"setHomePosition", R"({"positions":[]})", 3, [rc] { EXPECT_EQ(rc->setHomePosition({}), 3); }},
        {"getHomePosition", "", {0, 1.5}, [rc] { EXPECT_EQ(rc->getHomePosition(), (Doubles{0.0, 1.5})); }},
        {"setFreedriveDamp", R"({"damp":[0.5,0.5]})", 0, [rc] { EXPECT_EQ(rc->setFreedriveDamp({0.5, 0.5}), 0); }},
        {"getFreedriveDamp", "", {0.5}, [rc] { EXPECT_EQ(rc->getFreedriveDamp(), Doubles{0.5}); }},
        {"getTcpForceSensorNames", "", {"ft1", "ft2"}, [rc] { EXPECT_EQ(rc->getTcpForceSensorNames(), (std::vector<std::string>{"ft1", "ft2"})); }},
        {"selectTcpForceSensor", R"({"name":"ft2"})", 0, [rc] { EXPECT_EQ(rc->selectTcpForceSensor("ft2"), 0); }},
        {"hasTcpForceSensor", "", true, [rc] { EXPECT_TRUE(rc->hasTcpForceSensor()); }},
        {"setTcpForceOffset", R"({"force_offset":[1.0,2.5]})", 0, [rc] { EXPECT_EQ(rc->setTcpForceOffset({1, 2.5}), 0); }},
        {"getTcpForceOffset", "", {1, 2.5}, [rc] { EXPECT_EQ(rc->getTcpForceOffset(), (Doubles{1.0, 2.5})); }},
        {"getBaseForceSensorNames", "", json::array(), [rc] { EXPECT_TRUE(rc->getBaseForceSensorNames().empty()); }},
        {"selectBaseForceSensor", R"({"name":"ft2"})", 0, [rc] { EXPECT_EQ(rc->selectBaseForceSensor("ft2"), 0); }},
        {"hasBaseForceSensor", "", false, [rc] { EXPECT_FALSE(rc->hasBaseForceSensor()); }},
        {"setBaseForceOffset", R"({"force_offset":[1.0,2.5]})", 0, [rc] { EXPECT_EQ(rc->setBaseForceOffset({1, 2.5}), 0); }},
        {"getBaseForceOffset", "", {-1}, [rc] { EXPECT_EQ(rc->getBaseForceOffset(), Doubles{-1.0}); }},
        {"setPersistentParameters", R"({"param":"{\"k\":1}"})", 0, [rc] { EXPECT_EQ(rc->setPersistentParameters(R"({"k":1})"), 0); }},
        {"setKinematicsCompensate", R"({"param":{"a":[1.0,2.0],"theta":[0.1]}})", 0, [rc] { EXPECT_EQ(rc->setKinematicsCompensate({{"theta", {0.1}}, {"a", {1, 2}}}), 0); }},
        {"setHardwareCustomParameters", R"({"param":"joint 1"})", 0, [rc] { EXPECT_EQ(rc->setHardwareCustomParameters("joint 1"), 0); }},
        {"getHardwareCustomParameters", R"({"param":"joint 1"})", "x=1", [rc] { EXPECT_EQ(rc->getHardwareCustomParameters("joint 1"), "x=1"); }},
        {"setRobotZero", "", 0, [rc] { EXPECT_EQ(rc->setRobotZero(), 0); }},
        {"getKinematicsParam", R"({"real":true})", {{"a", {0, 0.1}}, {"d", json::array()}}, [rc] { EXPECT_EQ(rc->getKinematicsParam(true), (NamedLists{{"a", {0.0, 0.1}}, {"d", {}}})); }},
        {"getKinematicsCompensate", R"({"ref_temperature":20.0})", {{"alpha", {1.5}}}, [rc] { EXPECT_EQ(rc->getKinematicsCompensate(20), (NamedLists{{"alpha", {1.5}}})); }},
        {"getSafetyParametersCheckSum", "", 4294967295u, [rc] { EXPECT_EQ(rc->getSafetyParametersCheckSum(), 4294967295u); }},
        {"confirmSafetyParameters", safetyText, 0, [rc] { EXPECT_EQ(rc->confirmSafetyParameters(safety), 0); }},
        {"calcSafetyParametersCheckSum", safetyText, 2147483648u, [rc] { EXPECT_EQ(rc->calcSafetyParametersCheckSum(safety), 2147483648u); }},
        {"getJointMaxPositions", "", {3.05}, [rc] { EXPECT_EQ(rc->getJointMaxPositions(), Doubles{3.05}); }},
        {"getJointMinPositions", "", {-3.05}, [rc] { EXPECT_EQ(rc->getJointMinPositions(), Doubles{-3.05}); }},
        {"getJointMaxSpeeds", "", {3.1}, [rc] { EXPECT_EQ(rc->getJointMaxSpeeds(), Doubles{3.1}); }},
        {"getJointMaxAccelerations", "", {31}, [rc] { EXPECT_EQ(rc->getJointMaxAccelerations(), Doubles{31.0}); }},
        {"getTcpMaxSpeeds", "", {2, 1}, [rc] { EXPECT_EQ(rc->getTcpMaxSpeeds(), (Doubles{2.0, 1.0})); }},
        {"getTcpMaxAccelerations", "", {10, 5}, [rc] { EXPECT_EQ(rc->getTcpMaxAccelerations(), (Doubles{10.0, 5.0})); }},
        {"toolSpaceInRange", R"({"pose":)" + poseText + "}", true, [rc] { EXPECT_TRUE(rc->toolSpaceInRange(poseValues)); }},
        {"setPayload", R"({"aom":[0.0],"cog":[0.0,0.0,0.05],"inertia":[],"m":2.0})", 0, [rc] { EXPECT_EQ(rc->setPayload(2, {0, 0, 0.05}, {0}, {}), 0); }},
        {"getPayload", "", {1.5, {0, 0, 0.1}, json::array(), {1}}, [rc] { EXPECT_EQ(rc->getPayload(), Payload(1.5, {0, 0, 0.1}, {}, {1})); }},
        {"getTcpOffset", "", pose, [rc] { EXPECT_EQ(rc->getTcpOffset(), poseValues); }},
        {"getGravity", "", {0, 0, -9.81}, [rc] { EXPECT_EQ(rc->getGravity(), (Doubles{0, 0, -9.81})); }},
        {"setGravity", R"({"gravity":[0.0,0.0,-9.81]})", 0, [rc] { EXPECT_EQ(rc->setGravity({0, 0, -9.81}), 0); }},
        {"setTcpOffset", R"({"offset":)" + poseText + "}", 0, [rc] { EXPECT_EQ(rc->setTcpOffset(poseValues), 0); }},
        {"setToolInertial", R"({"com":[0.0,0.01],"inertial":[0.5],"m":1.0})", 0, [rc] { EXPECT_EQ(rc->setToolInertial(1, {0, 0.01}, {0.5}), 0); }},
        {"firmwareUpdate", R"({"fw":"/tmp/fw.bin"})", 0, [rc] { EXPECT_EQ(rc->firmwareUpdate("/tmp/fw.bin"), 0); }},
        {"getFirmwareUpdateProcess", "", {"flashing", 0.5}, [rc] { EXPECT_EQ(rc->getFirmwareUpdateProcess(), std::make_tuple(std::string("flashing"), 0.5)); }},
        {"setTcpForceSensorPose", R"({"sensor_pose":)" + poseText + "}", 0, [rc] { EXPECT_EQ(rc->setTcpForceSensorPose(poseValues), 0); }},
        {"getTcpForceSensorPose", "", pose, [rc] { EXPECT_EQ(rc->getTcpForceSensorPose(), poseValues); }},
    };
}

// Edge inputs that must still go out unchanged, and loose replies that are still accepted.
std::vector<Row> forms(ConnectedClient &c)
{
    const auto rc = c.robot->getRobotConfig();
    // Reads the "parameters" object of the most recent confirmSafetyParameters request; it
    // captures c by reference, so c must outlive the rows.
    const auto sentSafety = [&c] { return c.rpc.last(prefix + "confirmSafetyParameters").params.at("parameters"); };
    return {
        {"getKinematicsParam", R"({"real":false})", json::object(), [=] { EXPECT_TRUE(rc->getKinematicsParam(false).empty()); }},
        {"getKinematicsCompensate", R"({"ref_temperature":null})", json::object(), [=] { rc->getKinematicsCompensate(std::nan("")); }},
        {"setKinematicsCompensate", R"({"param":{}})", 0, [=] { rc->setKinematicsCompensate({}); }},
        {"setSlowDownFraction", R"({"fraction":-0.5,"level":-1})", 0, [=] { rc->setSlowDownFraction(-1, -0.5); }},
        {"selectTcpForceSensor", R"({"name":""})", 0, [=] { rc->selectTcpForceSensor(""); }},
        // The caller's checksum and float fields go out untouched, as unsigned and widened numbers.
        {"confirmSafetyParameters", R"({"parameters":)" + json(safety).dump() + "}", 0, [=] {
             // The call runs first so that sentSafety reads this row's request and not an earlier
             // one.
             rc->confirmSafetyParameters(safety);
             const auto sent = sentSafety();
             EXPECT_EQ(sent.at("crc32").dump(), "4294967295");
             EXPECT_EQ(sent.at("tool_inclination").dump(), "1.100000023841858");
             // -3.0f and -1.5f are exact in binary, so unlike tool_inclination they widen without
             // extra digits.
             EXPECT_EQ(sent.at("params").at(0).at("qmin").dump(), "[-3.0,-1.5]");
         }},
        // Accepted results: extra tuple elements are ignored, booleans and fractions give checksums.
        {"getPayload", "", {2, {1}, {2}, {3}, "extra"}, [=] { EXPECT_EQ(rc->getPayload(), Payload(2, {1}, {2}, {3})); }},
        {"getFirmwareUpdateProcess", "", {"done", 1, nullptr}, [=] { EXPECT_EQ(rc->getFirmwareUpdateProcess(), std::make_tuple(std::string("done"), 1.0)); }},
        {"getSafetyParametersCheckSum", "", true, [=] { EXPECT_EQ(rc->getSafetyParametersCheckSum(), 1u); }},
        {"getSafetyParametersCheckSum", "", 3.9, [=] { EXPECT_EQ(rc->getSafetyParametersCheckSum(), 3u); }},
        {"getDof", "", 6.7, [=] { EXPECT_EQ(rc->getDof(), 6); }},
    };
}

// Wrong kinds, short tuples and floating-point numbers out of range fail with -1; a controller
// error keeps its code.
std::vector<FailureRow> failures(ConnectedClient &c)
{
    // The integer cases in forms and here show the decoding rules: 6.7 truncates to 6 and 3.9 to
    // 3, true reads as 1, but 5e9, -1.5 and 1e10 do not fit and fail with out_of_range 406.
    const auto rc = c.robot->getRobotConfig();
    // Exact prefix of the library's type mismatch text; each row appends the expected and the
    // actual kind.
    const std::string typeError = "[json.exception.type_error.302] type must be ";
    const std::string outOfRange = "[json.exception.out_of_range.";
    // Reused lambdas for methods that have several failure rows, one row per broken reply shape.
    const auto payload = [=] { rc->getPayload(); };
    const auto firmware = [=] { rc->getFirmwareUpdateProcess(); };
    const auto compensate = [=] { rc->getKinematicsCompensate(0); };
    const auto checkSum = [=] { rc->getSafetyParametersCheckSum(); };
    const auto dof = [=] { rc->getDof(); };
    // getPayload needs four elements: with three it fails on index 3, a string mass fails as
    // "number, but is string", a plain number where a vector belongs fails as "array, but is
    // number", and an object fails as soon as it is indexed.
    return {
        {"getPayload", "", RpcReply::withResult({1.5, {1}, {2}}), payload, outOfRange + "401] array index 3 is out of range"},
        {"getPayload", "", RpcReply::withResult({"x", {1}, {2}, {3}}), payload, typeError + "number, but is string"},
        {"getPayload", "", RpcReply::withResult({1.5, {1}, 2, {3}}), payload, typeError + "array, but is number"},
        {"getPayload", "", RpcReply::withResult(json::object()), payload, "[json.exception.type_error.304] cannot use at() with object"},
        {"getFirmwareUpdateProcess", "", RpcReply::withResult({"x"}), firmware, outOfRange + "401] array index 1 is out of range"},
        {"getFirmwareUpdateProcess", "", RpcReply::withResult({0, 0.5}), firmware, typeError + "string, but is number"},
        {"getKinematicsParam", R"({"real":true})", RpcReply::withResult({1}), [=] { rc->getKinematicsParam(true); }, typeError + "object, but is array"},
        {"getKinematicsCompensate", R"({"ref_temperature":0.0})", RpcReply::withResult({{"a", 1}}), compensate, typeError + "array, but is number"},
        {"getKinematicsCompensate", R"({"ref_temperature":0.0})", RpcReply::withResult({{"a", {1, "x"}}}), compensate, typeError + "number, but is string"},
        {"getSafetyParametersCheckSum", "", RpcReply::withResult("5"), checkSum, typeError + "number, but is string"},
        {"getSafetyParametersCheckSum", "", RpcReply::withResult(5e9), checkSum, outOfRange + "406]"},
        {"getSafetyParametersCheckSum", "", RpcReply::withResult(-1.5), checkSum, outOfRange + "406]"},
        {"getDof", "", RpcReply::withResult(1e10), dof, outOfRange + "406]"},
        {"getDof", "", RpcReply::withResult("6"), dof, typeError + "number, but is string"},
        {"getCycletime", "", RpcReply::withResult(true), [=] { rc->getCycletime(); }, typeError + "number, but is boolean"},
        {"hasTcpForceSensor", "", RpcReply::withResult(1), [=] { rc->hasTcpForceSensor(); }, typeError + "boolean, but is number"},
        {"getTcpForceSensorNames", "", RpcReply::withResult({"ft1", 2}), [=] { rc->getTcpForceSensorNames(); }, typeError + "string, but is number"},
        {"getTcpOffset", "", RpcReply::withResult(5), [=] { rc->getTcpOffset(); }, typeError + "array, but is number"},
        {"setCollisionLevel", R"({"level":11})", RpcReply::withError(-32000, "level out of range"), [=] { rc->setCollisionLevel(11); }, exactly("-32000: level out of range"), -32000},
    };
}

} // namespace

// 60 equals the number of rows everyMethod returns.
INSTANTIATE_TEST_SUITE_P(RobotConfig, ServiceWire,
                         ::testing::Values(ServiceTables{prefix, 60, everyMethod, forms, failures}));

} // namespace robot_config_wire_test
} // namespace wire
