/*
 * Checks how the SDK's Math service handle sends each call under Math. with its arguments as a
 * JSON params object, and how it reads the reply into a pose, a number, a flag or a pose with a
 * code. everyMethod pairs each of the 16 calls with its exact params text and a canned reply. The
 * fake's reply fixes each result, not any math, so poseAdd(a, b) is expected to return b. forms
 * shows that arguments go out unchecked. failures covers a wrongly typed reply and an error reply.
 * The conversion tests send single replies of each JSON kind through one call per result type.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "ovra_sdk/math_service.h"
#include "rpc_fixture.h"

namespace wire {
namespace math_wire_test {
namespace {

// Service-level prefix, with no robot name in it.
const std::string prefix = "Math.";
using Pose = std::vector<double>;
using PoseAndCode = std::tuple<std::vector<double>, int>;

// Input poses. kA and kB are their expected JSON texts, and b is also the canned pose reply.
const Pose a{0.1, 0.2, 0.3, 3.14, 0.0, 1.57};
const Pose b{1, 2, 3, 0, 0, 0};
const char *const kA = "[0.1,0.2,0.3,3.14,0.0,1.57]";
const char *const kB = "[1.0,2.0,3.0,0.0,0.0,0.0]"; // whole numbers keep their decimal point

// Joins member values that are already serialized into an object text, in the order given. Keys
// are neither escaped nor sorted, so callers list them in byte order to match the sent text, e.g.
// F_b_a_old before V_in_a before type. For example, params({{"pose", kA}}) gives
// {"pose":[0.1,0.2,0.3,3.14,0.0,1.57]}.
std::string params(std::initializer_list<std::pair<const char *, std::string>> members)
{
    std::string text = "{";
    for (const auto &m : members)
        text += (text.size() > 1 ? ",\"" : "\"") + std::string(m.first) + "\":" + m.second;
    return text + "}";
}

std::vector<Row> everyMethod(ConnectedClient &c)
{
    const auto m = c.client.getMath();
    // Every pose reply is kB and every pair reply is kB with code 0. Each row therefore expects b
    // or (b, 0), whatever its inputs.
    const json pose = json::parse(kB);
    const json pair = json::parse("[[1.0,2.0,3.0,0.0,0.0,0.0],0]");
    const PoseAndCode expectedPair{b, 0};
    // The eps argument 1e-6 appears in the params as 1e-06, the form written for that double.
    return {
        {"poseAdd", params({{"p1", kA}, {"p2", kB}}), pose, [m] { EXPECT_EQ(m->poseAdd(a, b), b); }},
        {"poseSub", params({{"p1", kA}, {"p2", kB}}), pose, [m] { EXPECT_EQ(m->poseSub(a, b), b); }},
        {"interpolatePose", params({{"alpha", "0.25"}, {"p1", kA}, {"p2", kB}}), pose, [m] { EXPECT_EQ(m->interpolatePose(a, b, 0.25), b); }},
        {"poseTrans", params({{"pose_from", kA}, {"pose_from_to", kB}}), pose, [m] { EXPECT_EQ(m->poseTrans(a, b), b); }},
        {"poseTransInv", params({{"pose_from", kA}, {"pose_to_from", kB}}), pose, [m] { EXPECT_EQ(m->poseTransInv(a, b), b); }},
        {"poseInverse", params({{"pose", kA}}), pose, [m] { EXPECT_EQ(m->poseInverse(a), b); }},
        {"poseDistance", params({{"p1", kA}, {"p2", kB}}), 3.5, [m] { EXPECT_EQ(m->poseDistance(a, b), 3.5); }},
        {"poseAngleDistance", params({{"p1", kA}, {"p2", kB}}), 2, [m] { EXPECT_EQ(m->poseAngleDistance(a, b), 2.0); }},
        {"poseEqual", params({{"eps", "1e-06"}, {"p1", kA}, {"p2", kB}}), true, [m] { EXPECT_TRUE(m->poseEqual(a, b, 1e-6)); }},
        {"transferRefFrame", params({{"F_b_a_old", kA}, {"V_in_a", "[1.0,0.0,-1.0]"}, {"type", "2"}}), pose, [m] { EXPECT_EQ(m->transferRefFrame(a, {1, 0, -1}, 2), b); }},
        {"poseRotation", params({{"pose", kA}, {"rotv", "[0.0,0.0,1.0]"}}), pose, [m] { EXPECT_EQ(m->poseRotation(a, {0, 0, 1}), b); }},
        {"rpyToQuaternion", params({{"rpy", "[0.5,0.0,-0.5]"}}), {1, 0, 0, 0}, [m] { EXPECT_EQ(m->rpyToQuaternion({0.5, 0, -0.5}), (Pose{1, 0, 0, 0})); }},
        {"quaternionToRpy", params({{"quant", "[1.0,0.0,0.0,0.0]"}}), {0.5, 0, -0.5}, [m] { EXPECT_EQ(m->quaternionToRpy({1, 0, 0, 0}), (Pose{0.5, 0, -0.5})); }},
        {"tcpOffsetIdentify", params({{"poses", std::string("[") + kA + "," + kB + "]"}}), pair, [m, expectedPair] { EXPECT_EQ(m->tcpOffsetIdentify({a, b}), expectedPair); }},
        {"calibrateCoordinate", params({{"poses", std::string("[") + kB + "]"}, {"type", "1"}}), pair, [m, expectedPair] { EXPECT_EQ(m->calibrateCoordinate({b}, 1), expectedPair); }},
        {"calculateCircleFourthPoint", params({{"mode", "3"}, {"p1", kA}, {"p2", kB}, {"p3", kA}}), pair, [m, expectedPair] { EXPECT_EQ(m->calculateCircleFourthPoint(a, b, a, 3), expectedPair); }},
    };
}

// Arguments go out as given.
std::vector<Row> forms(ConnectedClient &c)
{
    const auto m = c.client.getMath();
    // The NaN goes out as null, as the poseDistance row shows. Lengths are not checked either, so
    // a 5-element pose and a 7-element pose are sent as given.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // tcpOffsetIdentify with no poses still makes the call. The reply [[],-1] reads as an empty
    // pose with code -1.
    return {
        {"poseInverse", R"({"pose":[]})", json::array(), [m] { EXPECT_TRUE(m->poseInverse({}).empty()); }},
        {"poseAdd", R"({"p1":[1.0,2.0,3.0,4.0,5.0],"p2":[1.0,2.0,3.0,4.0,5.0,6.0,7.0]})", {9}, [m] { EXPECT_EQ(m->poseAdd({1, 2, 3, 4, 5}, {1, 2, 3, 4, 5, 6, 7}), Pose{9}); }},
        {"poseDistance", R"({"p1":[null],"p2":[-1.5]})", 0, [m, nan] { EXPECT_EQ(m->poseDistance({nan}, {-1.5}), 0.0); }},
        {"tcpOffsetIdentify", R"({"poses":[]})", {json::array(), -1}, [m] { EXPECT_EQ(m->tcpOffsetIdentify({}), PoseAndCode(Pose{}, -1)); }},
        {"tcpOffsetIdentify", R"({"poses":[[1.0],[],[1.0,2.0]]})", {{1}, 0}, [m] { EXPECT_EQ(m->tcpOffsetIdentify({{1}, {}, {1, 2}}), PoseAndCode(Pose{1}, 0)); }},
    };
}

std::vector<FailureRow> failures(ConnectedClient &c)
{
    const auto m = c.client.getMath();
    // A string result for a double call fails with the json type error. An error reply is reported
    // as code: message, with the code -32000 also expected.
    return {
        {"poseDistance", R"({"p1":[],"p2":[]})", RpcReply::withResult("far"), [m] { m->poseDistance({}, {}); }, "[json.exception.type_error.302] type must be number, but is string"},
        {"poseInverse", R"({"pose":[]})", RpcReply::withError(-32000, "singular"), [m] { m->poseInverse({}); }, exactly("-32000: singular"), -32000},
    };
}

} // namespace

// 16 matches the number of everyMethod rows.
INSTANTIATE_TEST_SUITE_P(Math, ServiceWire,
                         ::testing::Values(ServiceTables{prefix, 16, everyMethod, forms, failures}));

TEST(MathConversion, ListOfDoubles)
{
    ConnectedClient c;
    const auto m = c.client.getMath();
    // An empty array reads as an empty pose. Any element that is not a number, such as true or
    // null, fails the whole read, as does a reply that is not an array.
    expectConversions<Pose>(c.rpc, prefix + "poseInverse", [&] { return m->poseInverse(a); },
                            {
                                {json::array(), {}, ""},
                                {{1, 2.5, -3}, {1, 2.5, -3}, ""},
                                {json::object(), {}, "[json.exception.type_error.302] type must be array, but is object"},
                                {1.5, {}, "[json.exception.type_error.302] type must be array, but is number"},
                                {{1, true}, {}, "[json.exception.type_error.302] type must be number, but is boolean"},
                                {{1, nullptr}, {}, "[json.exception.type_error.302] type must be number, but is null"},
                            });
}

TEST(MathConversion, Double)
{
    ConnectedClient c;
    const auto m = c.client.getMath();
    // Signed and unsigned integers widen to double. Booleans, strings and null fail, so a reply of
    // true is not read as 1.
    expectConversions<double>(c.rpc, prefix + "poseDistance", [&] { return m->poseDistance(a, b); },
                              {
                                  {3, 3.0, ""},
                                  {-0.125, -0.125, ""},
                                  {18446744073709551615ULL, 18446744073709551615.0, ""},
                                  {true, 0, "[json.exception.type_error.302] type must be number, but is boolean"},
                                  {"1", 0, "[json.exception.type_error.302] type must be number, but is string"},
                                  {nullptr, 0, "[json.exception.type_error.302] type must be number, but is null"},
                              });
}

TEST(MathConversion, Bool)
{
    ConnectedClient c;
    const auto m = c.client.getMath();
    // Only JSON booleans are accepted. The number 1 and the string "true" both fail.
    expectConversions<bool>(c.rpc, prefix + "poseEqual", [&] { return m->poseEqual(a, b, 0.1); },
                            {
                                {true, true, ""},
                                {false, false, ""},
                                {1, false, "[json.exception.type_error.302] type must be boolean, but is number"},
                                {"true", false, "[json.exception.type_error.302] type must be boolean, but is string"},
                            });
}

TEST(MathConversion, PoseAndCodeReadFromTheLastElement)
{
    ConnectedClient c;
    const auto m = c.client.getMath();
    // Element 0 must be a list of numbers and element 1 an int. 2.9 cuts to 2, true counts as 1, a
    // third element is ignored, and 1e10 fails as out of range. A reply with fewer than two
    // elements fails on index 1. An object or a string fails because at() is used on it.
    expectConversions<PoseAndCode>(c.rpc, prefix + "calibrateCoordinate", [&] { return m->calibrateCoordinate({a}, 0); },
                                   {
                                       {{{1, 2}, 3}, {Pose{1, 2}, 3}, ""},
                                       {{{1}, 2.9, "extra"}, {Pose{1}, 2}, ""},
                                       {{json::array(), true}, {Pose{}, 1}, ""},
                                       // element 1 converts first: a flat array fails on element 0
                                       {{1, 2, 3}, {}, "[json.exception.type_error.302] type must be array, but is number"},
                                       {{{1}}, {}, "[json.exception.out_of_range.401] array index 1 is out of range"},
                                       {json::array(), {}, "[json.exception.out_of_range.401] array index 1 is out of range"},
                                       {{{"x"}, "y"}, {}, "[json.exception.type_error.302] type must be number, but is string"},
                                       {{{1}, 1e10}, {}, "[json.exception.out_of_range.406]"},
                                       {json::object(), {}, "[json.exception.type_error.304] cannot use at() with object"},
                                       {"x", {}, "[json.exception.type_error.304] cannot use at() with string"},
                                   });
}

} // namespace math_wire_test
} // namespace wire
