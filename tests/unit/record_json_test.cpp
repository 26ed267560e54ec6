/*
 * Checks the JSON forms of the common-interface records through nlohmann::json. RobotMsg is read
 * from JSON; CircleParameters, Enveloping, TrajConfig and RobotSafetyParameterRange are written to
 * it; RtdeRecipe is checked only for its defaults. The read tests pin both the converted values
 * and the library's exact exception id and what() text for the first bad key. That fixes the order
 * the fields are read in: level, then timestamp, then the rest, with args last. The write tests
 * compare whole dump() strings, whose keys come out alphabetically because a default json object
 * keeps its keys sorted, not in struct field order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/json_forms.h"
#include "support/failure.h"

using nlohmann::json;
using support::exactly;
using support::expectFailure;
using namespace kest::common_interface;

namespace {

// Returns a valid RobotMsg object with the keys in changes replacing or adding to the defaults.
// update() overwrites matching top-level keys, so message({{"code", 7}}) differs from the default
// only in code, and a test can vary one key at a time.
json message(const json &changes = json::object())
{
    json j = {{"level", "WARNING"},
              {"timestamp", 1000},
              {"code", 30045},
              {"source", "safety"},
              {"args", {"Running"}}};
    j.update(changes);
    return j;
}

} // namespace

TEST(RobotMsgJson, ReadsAllFields)
{
    // The extra key shows that keys the record does not know are skipped rather than rejected.
    const auto msg = json::parse(R"({"level":"WARNING","timestamp":1000,"code":30045,"source":"safety",
                                     "args":["Running"],"extra":{"ignored":true}})")
                         .get<RobotMsg>();
    EXPECT_EQ(msg.level, TraceLevel::WARNING);
    EXPECT_EQ(msg.timestamp, 1000u);
    EXPECT_EQ(msg.code, 30045);
    EXPECT_EQ(msg.source, "safety");
    EXPECT_EQ(msg.args, std::vector<std::string>{"Running"});

    // A value-initialised RobotMsg starts with zero numbers, empty text and list, and level FATAL.
    // The conversion cases below expect the same FATAL for levels they cannot map.
    const RobotMsg fresh{};
    EXPECT_EQ(fresh.timestamp, 0u);
    EXPECT_EQ(fresh.level, TraceLevel::FATAL);
    EXPECT_EQ(fresh.code, 0);
    EXPECT_TRUE(fresh.source.empty() && fresh.args.empty());
}

TEST(RobotMsgJson, NumberAndLevelConversions)
{
    struct Case
    {
        json changes;
        TraceLevel level;
        std::uint64_t timestamp;
        int code;
    };
    // Each case changes one key of message(). A level string outside the table and a numeric level
    // both give FATAL. A fractional timestamp or code is cut toward zero (12.9 to 12, -5.7 to -5),
    // and -1 as timestamp wraps to the uint64 maximum. Booleans count as 1 and 0 for code.
    // 4294967297, which is 2^32 + 1, keeps its low 32 bits and gives 1.
    const Case cases[] = {
        {{{"level", "CRITICAL"}}, TraceLevel::FATAL, 1000, 30045},
        {{{"level", 2}}, TraceLevel::FATAL, 1000, 30045},
        {{{"level", "DEBUG"}}, TraceLevel::DEBUG, 1000, 30045},
        {{{"timestamp", 12.9}}, TraceLevel::WARNING, 12, 30045},
        {{{"timestamp", -1}}, TraceLevel::WARNING, std::numeric_limits<std::uint64_t>::max(), 30045},
        {{{"timestamp", 18446744073709551615u}}, TraceLevel::WARNING, 18446744073709551615u, 30045},
        {{{"code", true}}, TraceLevel::WARNING, 1000, 1},
        {{{"code", false}}, TraceLevel::WARNING, 1000, 0},
        {{{"code", 4294967297LL}}, TraceLevel::WARNING, 1000, 1},
        {{{"code", -5.7}}, TraceLevel::WARNING, 1000, -5},
    };
    // The loop has no per-case name, so each expectation streams the dumped changes to say which
    // case failed.
    for (const auto &c : cases) {
        const auto msg = message(c.changes).get<RobotMsg>();
        EXPECT_EQ(msg.level, c.level) << c.changes.dump();
        EXPECT_EQ(msg.timestamp, c.timestamp) << c.changes.dump();
        EXPECT_EQ(msg.code, c.code) << c.changes.dump();
    }
}

TEST(RobotMsgJson, ReadErrorsNameTheFirstBadKey)
{
    const std::string missing = "[json.exception.out_of_range.403] key '";
    const std::string type = "[json.exception.type_error.302] type must be ";
    struct Case
    {
        json input;
        int id;
        std::string what;
    };
    // The first three cases remove keys from the front of the read order, so each reports the next
    // key the reader asks for. Arrays and strings fail with id 304 at the first at() call, before
    // any key is looked up. Type errors name the expected kind first, and a bad element inside
    // args reports the element's type, not the array's.
    const Case cases[] = {
        {json::object(), 403, missing + "level' not found"},
        {{{"level", "INFO"}}, 403, missing + "timestamp' not found"},
        {{{"level", "INFO"}, {"timestamp", 1}, {"code", 2}, {"source", "s"}},
         403,
         missing + "args' not found"},
        {json::array({1, 2}), 304, "[json.exception.type_error.304] cannot use at() with array"},
        {json("text"), 304, "[json.exception.type_error.304] cannot use at() with string"},
        {message({{"timestamp", true}}), 302, type + "number, but is boolean"},
        {message({{"timestamp", "5"}}), 302, type + "number, but is string"},
        {message({{"code", nullptr}}), 302, type + "number, but is null"},
        {message({{"source", 5}}), 302, type + "string, but is number"},
        {message({{"args", "x"}}), 302, type + "array, but is string"},
        {message({{"args", {"a", 1}}}), 302, type + "string, but is number"},
        // Out of range for the field: a conversion failure instead of an undefined cast.
        {message({{"code", 1e10}}), 406,
         "[json.exception.out_of_range.406] number 10000000000.0 does not fit int32"},
        {message({{"timestamp", -1.5}}), 406,
         "[json.exception.out_of_range.406] number -1.5 does not fit uint64"},
        {message({{"timestamp", std::numeric_limits<double>::quiet_NaN()}}), 406,
         "[json.exception.out_of_range.406] number NaN does not fit uint64"},
    };
    for (const auto &c : cases) {
        // SCOPED_TRACE attaches the input to any failure; expectFailure is given the expected
        // exception id and the exact what() text.
        SCOPED_TRACE(c.input.dump());
        expectFailure<json::exception>([&] { c.input.get<RobotMsg>(); }, c.id, exactly(c.what));
    }
}

TEST(RobotMsgJson, FieldsReadBeforeAFailureStayChanged)
{
    // from_json is called on a named record so its state can be inspected after the throw. The key
    // code is missing, so level and timestamp are already written when out_of_range is thrown; a
    // caller needing all-or-nothing must read into a temporary.
    RobotMsg msg;
    EXPECT_THROW(from_json(json{{"level", "ERROR"}, {"timestamp", 7}}, msg), json::out_of_range);
    EXPECT_EQ(msg.level, TraceLevel::ERROR);
    EXPECT_EQ(msg.timestamp, 7u);
}

TEST(RobotMsgJson, ListsReadWholeOrNotAtAll)
{
    // An empty array gives an empty vector, not an error.
    EXPECT_TRUE(json::array().get<std::vector<RobotMsg>>().empty());

    const auto two =
        json::array({message(), message({{"code", 7}, {"level", "INFO"}})}).get<std::vector<RobotMsg>>();
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].code, 30045);
    EXPECT_EQ(two[1].code, 7);
    EXPECT_EQ(two[1].level, TraceLevel::INFO);

    // Only the second element lacks source, yet the whole conversion throws that element's key
    // error, so get() returns no partial vector.
    json secondBroken = json::array({message(), message()});
    secondBroken[1].erase("source");
    expectFailure<json::exception>([&] { secondBroken.get<std::vector<RobotMsg>>(); }, 403,
                                   exactly("[json.exception.out_of_range.403] key 'source' not found"));
    // A single object is not wrapped into a one-element vector where a list is expected; it fails
    // with a type error.
    expectFailure<json::exception>(
        [] { message().get<std::vector<RobotMsg>>(); }, 302,
        exactly("[json.exception.type_error.302] type must be array, but is object"));
}

TEST(RecordJson, CircleParameters)
{
    // Value-initialised CircleParameters has 0.0 doubles and empty pose vectors; setting a and
    // loop_times shows each lands under its own key. Doubles dump with a decimal point (1.0) and
    // the integer loop_times without one, so a change of field type would change the text.
    CircleParameters empty{};
    empty.a = 1.0;
    empty.loop_times = 3;
    EXPECT_EQ(json(empty).dump(),
              R"({"a":1.0,"blend_radius":0.0,"direction":0.0,"duration":0.0,"helix":0.0,"loop_times":3,)"
              R"("pose_to":[],"pose_via":[],"spiral":0.0,"v":0.0})");

    // Every field gets a distinct value so a key swapped between two fields would show, and
    // loop_times -2 checks that the sign survives.
    CircleParameters full;
    full.pose_via = {0.1, 0.2, 0.3, 0.0, 3.14, -1.5};
    full.pose_to = {1, 2, 3, 4, 5, 6};
    full.a = 1.2;
    full.v = 0.25;
    full.blend_radius = 0.01;
    full.duration = 2;
    full.helix = -0.5;
    full.spiral = 0.125;
    full.direction = 1;
    full.loop_times = -2;
    EXPECT_EQ(
        json(full).dump(),
        R"({"a":1.2,"blend_radius":0.01,"direction":1.0,"duration":2.0,"helix":-0.5,"loop_times":-2,)"
        R"("pose_to":[1.0,2.0,3.0,4.0,5.0,6.0],"pose_via":[0.1,0.2,0.3,0.0,3.14,-1.5],"spiral":0.125,"v":0.25})");
}

TEST(RecordJson, EnvelopingAndTrajConfig)
{
    // The test relies on a raw shape value of 0 being written as the name Cube.
    Enveloping zeroShape;
    zeroShape.shape = static_cast<EnvelopingShape>(0);
    EXPECT_EQ(json(zeroShape).dump(), R"({"ep_args":[],"shape":"Cube","stl_path":""})");

    // A default TrajConfig writes empty lists and move_axis Joint_2_6.
    EXPECT_EQ(json(TrajConfig{}).dump(),
              R"({"envelopings":[],"init_joint":[],"lower_joint_bound":[],"max_acceleration":[],)"
              R"("max_velocity":[],"move_axis":"Joint_2_6","upper_joint_bound":[]})");

    TrajConfig config;
    // Brace initialisation follows Enveloping's field order (shape, ep_args, stl_path). The
    // backslash in the path must come back escaped in the dump, and integer ep_args are written as
    // doubles (2 becomes 2.0).
    config.envelopings = {{EnvelopingShape::Stl, {}, "C:\\tool.stl"},
                          {EnvelopingShape::Column, {0.1, 2}, ""}};
    config.move_axis = MoveAxisType::Joint_4_5_6;
    config.init_joint = {0, 1};
    config.upper_joint_bound = {3.0};
    config.lower_joint_bound = {-3.0};
    config.max_velocity = {0.5};
    config.max_acceleration = {1.5};
    EXPECT_EQ(json(config).dump(),
              R"({"envelopings":[{"ep_args":[],"shape":"Stl","stl_path":"C:\\tool.stl"},)"
              R"({"ep_args":[0.1,2.0],"shape":"Column","stl_path":""}],"init_joint":[0.0,1.0],)"
              R"("lower_joint_bound":[-3.0],"max_acceleration":[1.5],"max_velocity":[0.5],)"
              R"("move_axis":"Joint_4_5_6","upper_joint_bound":[3.0]})");

    // A raw value of 4 writes Joint_2_6, the same string a default config writes, so the writer
    // does not throw on this value.
    config.move_axis = static_cast<MoveAxisType>(4);
    EXPECT_EQ(json(config)["move_axis"], "Joint_2_6");
}

TEST(SafetyParametersJson, DefaultRecord)
{
    // The struct fixes the counts of the nested arrays: 2 params sets, 8 planes per set, 8 trigger
    // planes, 10 cubes and 3 tools of 4 values. Every default value is zero except
    // tp_3pe_for_handguide, which starts at 1.
    const RobotSafetyParameterRange range;
    const json j = range;

    const std::string zeros4 = "[0.0,0.0,0.0,0.0]";
    // Builds the expected planes text: eight four-zero arrays joined by commas.
    std::string planes = "[";
    for (int i = 0; i < 8; ++i)
        planes += (i ? "," : "") + zeros4;
    planes += "]";
    ASSERT_EQ(j["params"].size(), 2u);
    for (const auto &set : j["params"])
        EXPECT_EQ(
            set.dump(),
            R"({"elbow_force":0.0,"elbow_speed":0.0,"joint_torque":[],"momentum":0.0,"planes":)" + planes +
                R"(,"power":0.0,"qdmax":[],"qmax":[],"qmin":[],"restrict_elbow":[0,0,0,0,0,0,0,0],)"
                R"("stop_distance":0.0,"stop_time":0.0,"tcp_force":0.0,"tcp_speed":0.0,"tool_deviation":0.0,)"
                R"("tool_orientation":[0.0,0.0,0.0]})");
    ASSERT_EQ(j["trigger_planes"].size(), 8u);
    for (const auto &plane : j["trigger_planes"])
        EXPECT_EQ(plane.dump(), R"({"plane":[0.0,0.0,0.0,0.0],"restrict_elbow":0})");
    ASSERT_EQ(j["cubic"].size(), 10u);
    for (const auto &cube : j["cubic"])
        EXPECT_EQ(cube.dump(),
                  R"({"orig":[0.0,0.0,0.0,0.0,0.0,0.0],"restrict_elbow":0,"size":[0.0,0.0,0.0]})");

    // With the nested lists removed, the remaining keys are checked in one string. Integer flags
    // dump without a decimal point, while float fields carry one.
    json rest = j;
    rest.erase("params");
    rest.erase("trigger_planes");
    rest.erase("cubic");
    EXPECT_EQ(
        rest.dump(),
        R"({"allow_manual_high_speed":0,"crc32":0,"safety_home":[],)"
        R"("safety_input_auto_safeguard_reset":0,"safety_input_auto_safeguard_stop":0,)"
        R"("safety_input_emergency_stop":0,"safety_input_handguide":0,"safety_input_operational_mode":0,)"
        R"("safety_input_reduced_mode":0,"safety_input_safeguard_reset":0,"safety_input_safeguard_stop":0,)"
        R"("safety_input_three_position_switch":0,"safety_output_emergency_stop":0,)"
        R"("safety_output_not_emergency_stop":0,"safety_output_not_reduced_mode":0,)"
        R"("safety_output_reduced_mode":0,"safety_output_robot_moving":0,)"
        R"("safety_output_robot_not_stopping":0,"safety_output_robot_steady":0,)"
        R"("safety_output_safe_home":0,"safety_output_safetyguard_stop":0,"tool_azimuth":0.0,)"
        R"("tool_inclination":0.0,"tools":[[0.0,0.0,0.0,0.0],[0.0,0.0,0.0,0.0],[0.0,0.0,0.0,0.0]],)"
        R"("tp_3pe_for_handguide":1})");
}

TEST(SafetyParametersJson, ValuesGoOutExactlyUnderTheirOwnKeys)
{
    // Each nested element touched is the last of its array (tools[2], planes[7],
    // restrict_elbow[7], trigger_planes[7], cubic[9]), so an index or size mismatch in the writer
    // would show.
    RobotSafetyParameterRange range;
    range.crc32 = 4294967295u;
    range.tool_inclination = 1.1f;
    range.tool_azimuth = -2.0f;
    range.safety_home = {0.5f, 0.1f};
    range.tools[2][3] = 7.0f;
    range.tp_3pe_for_handguide = 0;
    range.allow_manual_high_speed = -3;
    range.params[1].power = 0.1f;
    range.params[1].qmin = {1, 2, 3, 4, 5, 6};
    range.params[1].tool_orientation[2] = 0.25f;
    range.params[1].planes[7][0] = 9.0f;
    range.params[1].restrict_elbow[7] = -1;
    range.trigger_planes[7] = {{1, 2, 3, 4}, -1};
    range.cubic[9] = {{1, 2, 3, 4, 5, 6}, {7, 8, 9}, 2};

    using Word = std::uint32_t RobotSafetyParameterRange::*;
    // Pairs a pointer to each uint32 flag member with the key it must be written under.
    struct WordKey
    {
        Word field;
        const char *key;
    };
    const WordKey words[] = {
        {&RobotSafetyParameterRange::safety_input_emergency_stop, "safety_input_emergency_stop"},
        {&RobotSafetyParameterRange::safety_input_safeguard_stop, "safety_input_safeguard_stop"},
        {&RobotSafetyParameterRange::safety_input_safeguard_reset, "safety_input_safeguard_reset"},
        {&RobotSafetyParameterRange::safety_input_auto_safeguard_stop, "safety_input_auto_safeguard_stop"},
        {&RobotSafetyParameterRange::safety_input_auto_safeguard_reset, "safety_input_auto_safeguard_reset"},
        {&RobotSafetyParameterRange::safety_input_three_position_switch,
         "safety_input_three_position_switch"},
        {&RobotSafetyParameterRange::safety_input_operational_mode, "safety_input_operational_mode"},
        {&RobotSafetyParameterRange::safety_input_reduced_mode, "safety_input_reduced_mode"},
        {&RobotSafetyParameterRange::safety_input_handguide, "safety_input_handguide"},
        {&RobotSafetyParameterRange::safety_output_emergency_stop, "safety_output_emergency_stop"},
        {&RobotSafetyParameterRange::safety_output_not_emergency_stop, "safety_output_not_emergency_stop"},
        {&RobotSafetyParameterRange::safety_output_robot_moving, "safety_output_robot_moving"},
        {&RobotSafetyParameterRange::safety_output_robot_steady, "safety_output_robot_steady"},
        {&RobotSafetyParameterRange::safety_output_reduced_mode, "safety_output_reduced_mode"},
        {&RobotSafetyParameterRange::safety_output_not_reduced_mode, "safety_output_not_reduced_mode"},
        {&RobotSafetyParameterRange::safety_output_safe_home, "safety_output_safe_home"},
        {&RobotSafetyParameterRange::safety_output_robot_not_stopping, "safety_output_robot_not_stopping"},
        {&RobotSafetyParameterRange::safety_output_safetyguard_stop, "safety_output_safetyguard_stop"},
    };
    // Gives the flags the distinct values 1, 2, 3 and so on in table order, so a flag written
    // under another flag's key shows up as a wrong number.
    std::uint32_t next = 1;
    for (const auto &w : words)
        range.*w.field = next++;
    range.safety_output_safetyguard_stop = 2147483648u; // top bit only: still unsigned

    const json j = range;
    std::uint32_t expected = 1;
    for (const auto &w : words) {
        // The last flag was overwritten with 2147483648, so its expected text replaces the
        // counter's value. The counter still advances to keep the rows aligned.
        const std::string want = w.field == &RobotSafetyParameterRange::safety_output_safetyguard_stop
                                     ? "2147483648"
                                     : std::to_string(expected);
        EXPECT_EQ(j.at(w.key).dump(), want) << w.key;
        ++expected;
    }
    EXPECT_EQ(j["crc32"].dump(), "4294967295");
    // Float fields are widened to double before dumping, so 1.1f shows its exact binary value
    // 1.100000023841858 rather than 1.1; 0.1f below behaves the same way.
    EXPECT_EQ(j["tool_inclination"].dump(), "1.100000023841858");
    EXPECT_EQ(j["tool_azimuth"].dump(), "-2.0");
    EXPECT_EQ(j["safety_home"].dump(), "[0.5,0.10000000149011612]");
    EXPECT_EQ(j["tools"].dump(), "[[0.0,0.0,0.0,0.0],[0.0,0.0,0.0,0.0],[0.0,0.0,0.0,7.0]]");
    EXPECT_EQ(j["tp_3pe_for_handguide"].dump(), "0");
    EXPECT_EQ(j["allow_manual_high_speed"].dump(), "-3");

    // Only params[1] was changed, so params[0].power staying 0.0 checks that the two sets are
    // written separately.
    const json &set = j["params"][1];
    EXPECT_EQ(set["power"].dump(), "0.10000000149011612");
    EXPECT_EQ(set["qmin"].dump(), "[1.0,2.0,3.0,4.0,5.0,6.0]");
    EXPECT_EQ(set["tool_orientation"].dump(), "[0.0,0.0,0.25]");
    EXPECT_EQ(set["planes"][7].dump(), "[9.0,0.0,0.0,0.0]");
    EXPECT_EQ(set["restrict_elbow"].dump(), "[0,0,0,0,0,0,0,-1]");
    EXPECT_EQ(j["params"][0]["power"].dump(), "0.0");
    EXPECT_EQ(j["trigger_planes"][7].dump(), R"({"plane":[1.0,2.0,3.0,4.0],"restrict_elbow":-1})");
    EXPECT_EQ(j["cubic"][9].dump(),
              R"({"orig":[1.0,2.0,3.0,4.0,5.0,6.0],"restrict_elbow":2,"size":[7.0,8.0,9.0]})");
}

TEST(RtdeRecipeRecord, FreshRecipeIsEmpty)
{
    // A value-initialised recipe is false, zero or empty in every field.
    const RtdeRecipe recipe{};
    EXPECT_FALSE(recipe.to_server);
    EXPECT_EQ(recipe.chanel, 0);
    EXPECT_EQ(recipe.frequency, 0.0);
    EXPECT_EQ(recipe.trigger, 0);
    EXPECT_TRUE(recipe.segments.empty());
}
