// The real-time callbacks and log forwarding: the conversions as tables, and the handlers driven by
// real-time records that the fake legacy controller sends after a login.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

#include "foundation/error_texts.h"
#include "legacy/service/callbacks.h"
#include "legacy_fixture.h"
#include "state_records.h"
#include "support/watchdog.h"

using namespace legacy_test;
using namespace ovra_robot_namespace;
using kest::legacy::StateRecord;
using testing::ElementsAre;

namespace {

// JointStatus is packed: its fields are copied out before the checks take references to them.
struct Joint
{
    // Fields follow the order of the brace list in unpack, which fills them by position; a swap
    // between two fields of the same type would compile and go unnoticed, while most int/float
    // swaps fail as narrowing.
    std::int32_t current, speed;
    float position, voltage, temperature;
    std::int32_t target_current;
    float target_speed, target_position;
    std::int16_t error_code;
};

// Returns a copy, so EXPECT_EQ binds to ordinary fields and the member pointers of the
// integer-field table can point into Joint.
Joint unpack(const JointStatus &j)
{
    return {j.current,        j.speed,        j.position,        j.voltage,   j.temperature,
            j.target_current, j.target_speed, j.target_position, j.error_code};
}

// Builds one controller message in the shape the handler accepts, with a fixed timestamp of 1 and
// INFO unless a level is given; the wire tests leave fields out of such objects to make malformed
// messages.
json message(int code, std::vector<std::string> args, const char *level = "INFO")
{
    return {{"level", level}, {"timestamp", 1}, {"code", code}, {"source", "controller"}, {"args", args}};
}

// Holds the event fields as values, with the content copied into a std::string, so the checks can
// read them after the callback has returned.
struct Event
{
    int type;
    int code;
    std::string content;
};

// What the application's functions receive, handed over from the polling thread.
struct Recorder
{
    // Each list is filled by add from the callbacks on the service's threads and read from the
    // test thread through values, size and waitFor.
    Received<std::vector<JointStatus>> joints;
    Received<wayPoint_S> wayPoints;
    Received<int> steps;
    Received<Event> events;
    Received<std::pair<int, std::string>> logs;

    // Copies the count statuses into a vector, so a later check sees exactly what one call passed.
    static void onJoints(const JointStatus *status, int count, void *arg)
    {
        static_cast<Recorder *>(arg)->joints.add(std::vector<JointStatus>(status, status + count));
    }
    static void onWayPoint(const wayPoint_S *wayPoint, void *arg)
    {
        static_cast<Recorder *>(arg)->wayPoints.add(*wayPoint);
    }
    static void onStep(int step, void *arg) { static_cast<Recorder *>(arg)->steps.add(step); }
    static void onEvent(const RobotEventInfo *event, void *arg)
    {
        static_cast<Recorder *>(arg)->events.add(
            {event->event_type, event->event_code, event->event_content});
    }
    // Stores the level as an int, which is why the log test compares against a pair built with
    // static_cast<int>.
    static void onLog(LOG_LEVEL level, const char *text, void *arg)
    {
        static_cast<Recorder *>(arg)->logs.add({level, text});
    }
    // Does nothing; only its address matters, compared with the registered function after a
    // replacement.
    static void other(const JointStatus *, int, void *) {}

    // Registers four of the functions, all with this recorder as the argument; the log and
    // end-speed functions are left out.
    void registerAll(ServiceInterface &service)
    {
        service.robotServiceRegisterRealTimeJointStatusCallback(onJoints, this);
        service.robotServiceRegisterRealTimeRoadPointCallback(onWayPoint, this);
        service.robotServiceRegisterMovepStepNumNotifyCallback(onStep, this);
        service.robotServiceRegisterRobotEventInfoCallback(onEvent, this);
    }
};

} // namespace

// --- Conversions -------------------------------------------------------------------------------

TEST(LegacyCallbacks, StateConversion)
{
    StateRecord r = stateRecord();
    r.actual_qd[0] = kPi;         // π rad/s is 180 °/s
    r.actual_current[1] = 1.2345; // amperes × 1000, truncated
    r.actual_current[2] = -1.9999;
    r.target_qd[3] = -kPi / 2;
    JointStatus joints[6];
    wayPoint_S wayPoint;
    // convertState returns true when it accepts the record and fills all six joint statuses and
    // the way point.
    ASSERT_TRUE(kest::legacy::convertState(r, joints, wayPoint));
    EXPECT_EQ(unpack(joints[0]).speed, 180);
    // 1.2345 A × 1000 is 1234.5, stored as 1234.
    EXPECT_EQ(unpack(joints[1]).current, 1234);
    // -1999.9 becomes -1999: the cut is toward zero, not down to -2000.
    EXPECT_EQ(unpack(joints[2]).current, -1999);
    // -π/2 rad/s is -90 °/s, kept as a float target speed.
    EXPECT_EQ(unpack(joints[3]).target_speed, -90.0f);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(unpack(joints[i]).position, static_cast<float>(r.actual_q[i]));
        EXPECT_EQ(unpack(joints[i]).target_position, static_cast<float>(r.target_q[i]));
        // Voltage and temperature pass through from the base record as floats; joint i of that
        // record is at 30 + i degrees.
        EXPECT_EQ(unpack(joints[i]).voltage, 48.0f);
        EXPECT_EQ(unpack(joints[i]).temperature, static_cast<float>(30.0 + i));
        EXPECT_EQ(unpack(joints[i]).error_code, 0);
        EXPECT_EQ(wayPoint.joint_angles[i], r.actual_q[i]);
    }
    // 2000 means the base record holds about 2 A of target current for joint 0.
    EXPECT_EQ(unpack(joints[0]).target_current, 2000);
    // The base speed of joint 1 is 0.25 rad/s: 0.25 / π × 180 ≈ 14.32, which the same cast makes
    // 14.
    EXPECT_EQ(unpack(joints[1]).speed, static_cast<int>(0.25 / kPi * 180.0));
    EXPECT_EQ(wayPoint.position.x, 0.4);
    EXPECT_EQ(wayPoint.position.y, -0.1);
    EXPECT_EQ(wayPoint.position.z, 0.3);
    Ori expected;
    // The expected quaternion comes from the service's own conversion of a pure yaw of π/2, so the
    // comparison can be exact; for a rotation about z only, w and z are the parts that carry it.
    ServiceInterface::RPYToQuaternion({0.0, 0.0, kPi / 2}, expected);
    EXPECT_EQ(wayPoint.orientation.w, expected.w);
    EXPECT_EQ(wayPoint.orientation.z, expected.z);
}

namespace {

// The state record is refused, and the joint statuses are left as they were.
void expectDropped(const StateRecord &r)
{
    JointStatus joints[6];
    // A byte pattern no conversion writes, so any partial write shows up in the memcmp below.
    std::memset(joints, 0x5a, sizeof joints);
    const std::vector<unsigned char> before(reinterpret_cast<unsigned char *>(joints),
                                            reinterpret_cast<unsigned char *>(joints) + sizeof joints);
    wayPoint_S wayPoint{};
    // The byte comparison after this requires every check to run before the first joint is
    // written.
    EXPECT_FALSE(kest::legacy::convertState(r, joints, wayPoint));
    EXPECT_EQ(std::memcmp(joints, before.data(), sizeof joints), 0);
}

} // namespace

TEST(LegacyCallbacks, StateWithAShortListIsDropped)
{
    // Nine lists, each shortened by one in its own pass, so each length check is covered on its
    // own.
    for (int list = 0; list < 9; ++list) {
        SCOPED_TRACE(list);
        StateRecord r = stateRecord();
        std::vector<double> *lists[] = {&r.actual_q,  &r.actual_current,       &r.target_q,
                                        &r.target_qd, &r.joint_temperatures,   &r.actual_TCP_pose,
                                        &r.actual_qd, &r.actual_joint_voltage, &r.target_current};
        lists[list]->pop_back();
        expectDropped(r);
    }
}

// Each value fits a double but not the float field it ends up in.
TEST(LegacyCallbacks, StateWithAValueAFloatFieldCannotHoldIsDropped)
{
    const struct
    {
        const char *name;
        std::vector<double> StateRecord::*list;
        double value;
    } rows[] = {
        {"position", &StateRecord::actual_q, 1e308},
        {"voltage", &StateRecord::actual_joint_voltage, -1e308},
        {"temperature", &StateRecord::joint_temperatures, kNaN},
        {"target speed in degrees", &StateRecord::target_qd, 1e37}, // 5.7e38 degrees per second
        {"target position", &StateRecord::target_q, kInf},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        StateRecord r = stateRecord();
        (r.*row.list)[3] = row.value;
        expectDropped(r);
    }
}

TEST(LegacyCallbacks, StateWithAValueAnIntegerFieldCannotTakeIsDropped)
{
    // NaN, an infinity or a whole number beyond 64 bits once scaled (amperes × 1000, degrees per
    // second), as the joint status query refuses them.
    auto rows = untakeableIntegerValues();
    // 9.3e15 A × 1000 = 9.3e18, just above 2^63 ≈ 9.22e18.
    rows.push_back({"current 9.3e15 A", &StateRecord::actual_current, 9.3e15});
    rows.push_back({"target current -9.3e15 A", &StateRecord::target_current, -9.3e15});
    // 1.7e17 rad/s × 57.3 ≈ 9.7e18, beyond 2^63.
    rows.push_back({"speed 1.7e17 rad/s", &StateRecord::actual_qd, 1.7e17});
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        StateRecord r = stateRecord();
        (r.*row.list)[2] = row.value;
        expectDropped(r);
    }
}

// A scaled value that fits 64 bits is accepted and only its low 32 bits are kept. For example 3e6
// A × 1000 = 3,000,000,000, and 3,000,000,000 − 2^32 = −1,294,967,296.
TEST(LegacyCallbacks, IntegerFieldsKeepTheLowBitsAsTheStatusQueryDoes)
{
    const struct
    {
        const char *name;
        std::vector<double> StateRecord::*list;
        double value;
        std::int32_t Joint::*field;
        std::int32_t expected;
    } rows[] = {
        {"current", &StateRecord::actual_current, 1.9, &Joint::current, 1900},
        {"current toward zero", &StateRecord::actual_current, -0.0019, &Joint::current, -1},
        {"current beyond int32", &StateRecord::actual_current, 3e6, &Joint::current, -1294967296},
        {"current near 2^63", &StateRecord::actual_current, 9.2e15, &Joint::current, -1650982912},
        {"target current beyond int32", &StateRecord::target_current, -3e6, &Joint::target_current,
         1294967296},
        {"speed", &StateRecord::actual_qd, -kPi, &Joint::speed, -180},
        {"speed beyond int32", &StateRecord::actual_qd, 1e12, &Joint::speed, 915784442},
        {"speed near 2^63", &StateRecord::actual_qd, 1.6e17, &Joint::speed, -1593498624},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        StateRecord r = stateRecord();
        (r.*row.list)[4] = row.value;
        JointStatus joints[6];
        wayPoint_S wayPoint;
        // Unlike the rows above, these records are accepted: wrap-around is kept, not refused.
        ASSERT_TRUE(kest::legacy::convertState(r, joints, wayPoint));
        EXPECT_EQ(unpack(joints[4]).*row.field, row.expected);
    }
}

// Codes map to event types; the rows sample the ends of ranges and the codes just past them, which
// fall back to 10000 like 0, -1 and any unlisted code.
TEST(LegacyCallbacks, EventTypeTable)
{
    const std::pair<int, int> rows[] = {
        {10000, 10000}, {10001, 2102},  {10005, 2106}, {10022, 2123},  {10023, 10000}, {20001, 2201},
        {20007, 2207},  {20008, 2301},  {20014, 2307}, {20015, 2405},  {20018, 2408},  {20019, 10000},
        {30000, 10000}, {30001, 18},    {30002, 2402}, {30009, 2402},  {30010, 18},    {30011, 2402},
        {30016, 2402},  {30017, 10000}, {30018, 2402}, {30019, 10000}, {30020, 1101},  {30021, 1101},
        {30022, 16},    {30023, 1004},  {30025, 1004}, {30026, 10000}, {30033, 1101},  {30034, 1101},
        {30040, 1101},  {30041, 1101},  {30044, 2402}, {30047, 1102},  {30048, 1102},  {30050, 1006},
        {30082, 1104},  {30083, 10000}, {30084, 1104}, {30085, 1104},  {0, 10000},     {-1, 10000},
    };
    for (const auto &row : rows)
        EXPECT_EQ(kest::legacy::eventTypeOf(row.first), row.second) << row.first;
}

// The first arg fills the first {}, further args go to later placeholders, extra args are dropped,
// and with no args the template stays as it is.
TEST(LegacyCallbacks, TemplateFilling)
{
    // 0's template is "Debug message {}"; a code without template reads "Max error code".
    const struct
    {
        int code;
        std::vector<std::string> args;
        std::string content;
    } rows[] = {
        {0, {}, "Debug message {}"},
        {0, {"x"}, "Debug message x"},
        {0, {"x", "y"}, "Debug message x"},
        {0, {"{}", "y"}, "Debug message y"}, // an arg may bring a placeholder of its own
        {-12345, {"x"}, "Max error code"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(kest::legacy::eventContent(row.code, row.args), row.content) << row.code;
}

TEST(LegacyCallbacks, TemplateWithTwoPlaceholders)
{
    // Find a template of the controller with two placeholders and fill it with one, two and three
    // args.
    int code = -1;
    std::string pattern;
    // Stops at the first code found, since the loop condition checks code < 0; codes below 60000
    // are searched.
    for (int candidate = 1; candidate < 60000 && code < 0; ++candidate) {
        const std::string text = kest::common_interface::errorCode2Str(candidate);
        const auto first = text.find("{}");
        // Requires a second {} and no third, so the template has exactly two placeholders.
        if (first != std::string::npos && text.find("{}", first + 2) != std::string::npos &&
            text.find("{}", text.find("{}", first + 2) + 2) == std::string::npos) {
            code = candidate;
            pattern = text;
        }
    }
    // Fails if no controller text between 1 and 59999 has exactly two placeholders.
    ASSERT_GE(code, 0);
    const auto first = pattern.find("{}");
    const auto second = pattern.find("{}", first + 2);
    // With one arg the second {} stays in the text as written.
    const std::string withA = pattern.substr(0, first) + "A" + pattern.substr(first + 2);
    const std::string withAB = pattern.substr(0, first) + "A" +
                               pattern.substr(first + 2, second - first - 2) + "B" +
                               pattern.substr(second + 2);
    EXPECT_EQ(kest::legacy::eventContent(code, {"A"}), withA);
    EXPECT_EQ(kest::legacy::eventContent(code, {"A", "B"}), withAB);
    // A third arg has no placeholder left and is ignored.
    EXPECT_EQ(kest::legacy::eventContent(code, {"A", "B", "C"}), withAB);
}

TEST(LegacyCallbacks, LogLevelTable)
{
    // Levels 0 to 4 map one to one; 5, negative and larger values all fall back to DEBUG.
    const std::pair<int, LOG_LEVEL> rows[] = {
        {0, LOG_LEVEL_FATAL}, {1, LOG_LEVEL_ERROR}, {2, LOG_LEVEL_WARNING}, {3, LOG_LEVEL_INFO},
        {4, LOG_LEVEL_DEBUG}, {5, LOG_LEVEL_DEBUG}, {-1, LOG_LEVEL_DEBUG},  {9, LOG_LEVEL_DEBUG},
    };
    for (const auto &row : rows)
        EXPECT_EQ(kest::legacy::legacyLogLevel(row.first), row.second) << row.first;
}

// --- Handlers driven by real-time records ------------------------------------------------------

TEST(LegacyCallbacksWire, EachStateRecordGivesOneCallOfEachFunction)
{
    Recorder recorder; // outlives the service, whose threads call it
    ServiceFixture f(quietRealtime());
    recorder.registerAll(f.service); // before the login: effective from the first record
    ASSERT_EQ(f.login(), 0);
    StateRecord r = stateRecord();
    r.actual_qd[0] = kPi;
    r.actual_current[1] = 1.2345;
    ASSERT_TRUE(f.controller.sendOn("R1_actual_q", stateValues(r)));
    ASSERT_TRUE(f.controller.sendOn("R1_actual_q", stateValues(r)));
    // Waiting on the steps alone assumes that, for each record, the joint and way-point functions
    // were called before the step function.
    ASSERT_TRUE(recorder.steps.waitFor(2));
    const auto joints = recorder.joints.values();
    ASSERT_EQ(joints.size(), 2u);
    ASSERT_EQ(joints[0].size(), 6u);
    EXPECT_EQ(unpack(joints[0][0]).speed, 180);
    EXPECT_EQ(unpack(joints[0][1]).current, 1234);
    for (const auto &joint : joints[0])
        EXPECT_EQ(unpack(joint).error_code, 0);
    const auto wayPoints = recorder.wayPoints.values();
    ASSERT_EQ(wayPoints.size(), 2u);
    EXPECT_EQ(wayPoints[0].position.x, 0.4);
    EXPECT_EQ(wayPoints[0].joint_angles[5], r.actual_q[5]);
    // Both records give step number 0.
    EXPECT_THAT(recorder.steps.values(), ElementsAre(0, 0));
    // State records raise no events.
    EXPECT_EQ(recorder.events.size(), 0u);
}

TEST(LegacyCallbacksWire, OnlyTheJointStatusFunctionSet)
{
    Recorder recorder; // outlives the service, whose threads call it
    ServiceFixture f(quietRealtime());
    ASSERT_EQ(f.login(), 0);
    // Registered after the login, with the other three functions never set; the handler still
    // calls this one on every record.
    f.service.robotServiceRegisterRealTimeJointStatusCallback(Recorder::onJoints, &recorder);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(f.controller.sendOn("R1_actual_q", stateValues(stateRecord())));
    ASSERT_TRUE(recorder.joints.waitFor(3));
    for (const auto &call : recorder.joints.values())
        EXPECT_EQ(call.size(), 6u);
}

TEST(LegacyCallbacksWire, ShortOrMalformedStateRecordsAreDroppedAndLaterOnesArrive)
{
    Recorder recorder; // outlives the service, whose threads call it
    ServiceFixture f(quietRealtime());
    recorder.registerAll(f.service);
    ASSERT_EQ(f.login(), 0);
    StateRecord shortPose = stateRecord();
    shortPose.actual_TCP_pose.pop_back();
    json notNumbers = stateValues(stateRecord());
    // Replaces the fourth list of the record's JSON array with strings.
    notNumbers[3] = json::array({"a", "b", "c", "d", "e", "f"});
    ASSERT_TRUE(f.controller.sendOn("R1_actual_q", stateValues(shortPose)));
    ASSERT_TRUE(f.controller.sendOn("R1_actual_q", notNumbers));
    // An array of two numbers, far shorter than a state record.
    ASSERT_TRUE(f.controller.sendOn("R1_actual_q", json::array({1, 2})));
    StateRecord beyondFloat = stateRecord();
    beyondFloat.actual_q[2] = 1e308;
    ASSERT_TRUE(f.controller.sendOn("R1_actual_q", stateValues(beyondFloat)));
    StateRecord good = stateRecord();
    good.actual_q[0] = 1.5;
    ASSERT_TRUE(f.controller.sendOn("R1_actual_q", stateValues(good)));
    // One step is enough to wait for, because the four bad records were sent first and records are
    // handled in order.
    ASSERT_TRUE(recorder.steps.waitFor(1));
    // Records are handled in order: the four bad ones gave nothing.
    ASSERT_EQ(recorder.joints.size(), 1u);
    EXPECT_EQ(unpack(recorder.joints.values()[0][0]).position, 1.5f);
    EXPECT_EQ(recorder.wayPoints.size(), 1u);
}

// A record holding a value an integer field cannot take calls none of the functions; the good record
// after it arrives whole.
TEST(LegacyCallbacksWire, StateWithAValueAnIntegerFieldCannotTakeIsDropped)
{
    Recorder recorder; // outlives the service, whose threads call it
    ServiceFixture f(quietRealtime());
    recorder.registerAll(f.service);
    ASSERT_EQ(f.login(), 0);
    // The same untakeable values the conversion test starts from, sent here over the wire.
    const auto rows = untakeableIntegerValues();
    for (std::size_t k = 0; k < rows.size(); ++k) {
        SCOPED_TRACE(rows[k].name);
        StateRecord bad = stateRecord();
        (bad.*rows[k].list)[k % 6] = rows[k].value;
        // Marks the bad record, whose position would show up if it were ever passed on.
        bad.actual_q[0] = -1.0;
        StateRecord good = stateRecord();
        good.actual_q[0] = static_cast<double>(k); // tells the good records apart
        ASSERT_TRUE(f.controller.sendOn("R1_actual_q", stateValues(bad)));
        ASSERT_TRUE(f.controller.sendOn("R1_actual_q", stateValues(good)));
        // Records are handled in order: once k + 1 steps arrived, the bad record was handled.
        ASSERT_TRUE(recorder.steps.waitFor(k + 1));
        const auto joints = recorder.joints.values();
        // Exactly k + 1 calls: one per good record so far, none from bad ones.
        ASSERT_EQ(joints.size(), k + 1);
        EXPECT_EQ(unpack(joints.back()[0]).position, static_cast<float>(k));
        const auto wayPoints = recorder.wayPoints.values();
        ASSERT_EQ(wayPoints.size(), k + 1);
        EXPECT_EQ(wayPoints.back().joint_angles[0], static_cast<double>(k));
    }
}

TEST(LegacyCallbacksWire, MessagesBecomeEventsAndSetInterrupted)
{
    Recorder recorder; // outlives the service, whose threads call it
    ServiceFixture f(quietRealtime());
    recorder.registerAll(f.service);
    ASSERT_EQ(f.login(), 0);
    // The interrupted flag starts at 0 after the login.
    EXPECT_EQ(f.impl().interrupted, 0);
    // Five messages: three valid, one lacking its timestamp and one that is a string, not an
    // object.
    const json messages = json::array({message(10005, {}),
                                       {{"level", "INFO"}, {"code", 30083}}, // no timestamp
                                       message(30084, {}, "ERROR"),
                                       json("not a message"),
                                       message(30083, {}, "DEBUG")});
    // The topic carries an array whose element is the list of messages.
    ASSERT_TRUE(f.controller.sendOn("R1_message", json::array({messages})));
    ASSERT_TRUE(recorder.events.waitFor(3));
    const auto events = recorder.events.values();
    ASSERT_EQ(events.size(), 3u) << "the two malformed messages are skipped, the others still count";
    EXPECT_EQ(events[0].type, 2106);
    EXPECT_EQ(events[0].code, 10005);
    EXPECT_EQ(events[0].content, kest::common_interface::errorCode2Str(10005));
    EXPECT_EQ(events[1].type, 1104);
    // 30083 has no event type of its own, so it arrives as 10000 even at DEBUG level.
    EXPECT_EQ(events[2].type, 10000);
    // The batch leaves interrupted at -1; this test does not show which of the messages set it.
    EXPECT_EQ(f.impl().interrupted, -1);
}

TEST(LegacyCallbacksWire, MessageArgsFillTheTemplate)
{
    Recorder recorder; // outlives the service, whose threads call it
    ServiceFixture f(quietRealtime());
    recorder.registerAll(f.service);
    ASSERT_EQ(f.login(), 0);
    ASSERT_TRUE(
        f.controller.sendOn("R1_message", json::array({json::array({message(0, {"first", "second"})})})));
    ASSERT_TRUE(recorder.events.waitFor(1));
    EXPECT_EQ(recorder.events.values()[0].content, "Debug message first");
    // A message reaches only the event function, never the step function.
    EXPECT_EQ(recorder.steps.size(), 0u);
}

TEST(LegacyCallbacksWire, NullRegistrationKeepsTheEarlierFunction)
{
    Recorder recorder; // outlives the service, whose threads call it
    ServiceFixture f(quietRealtime());
    ASSERT_EQ(f.login(), 0);
    recorder.registerAll(f.service);
    // A null function is accepted with 0 and leaves the earlier registration in place; the
    // end-speed call shows the same for a function never registered.
    EXPECT_EQ(f.service.robotServiceRegisterRealTimeJointStatusCallback(nullptr, nullptr), 0);
    EXPECT_EQ(f.service.robotServiceRegisterRealTimeRoadPointCallback(nullptr, nullptr), 0);
    EXPECT_EQ(f.service.robotServiceRegisterMovepStepNumNotifyCallback(nullptr, nullptr), 0);
    EXPECT_EQ(f.service.robotServiceRegisterRobotEventInfoCallback(nullptr, nullptr), 0);
    EXPECT_EQ(f.service.robotServiceRegisterRealTimeEndSpeedCallback(nullptr, nullptr), 0);
    // The stored argument is still the recorder, not the null passed just above.
    EXPECT_EQ(f.impl().joint_status_callback.arg, &recorder);
    ASSERT_TRUE(f.controller.sendOn("R1_actual_q", stateValues(stateRecord())));
    ASSERT_TRUE(f.controller.sendOn("R1_message", json::array({json::array({message(10001, {})})})));
    ASSERT_TRUE(recorder.steps.waitFor(1));
    ASSERT_TRUE(recorder.events.waitFor(1));
    // Both state functions still fire after the null registrations.
    EXPECT_EQ(recorder.joints.size(), 1u);
    EXPECT_EQ(recorder.wayPoints.size(), 1u);

    // A new function replaces the old one, with its own argument.
    int other = 0;
    // Replaces function and argument together, so the old argument cannot reach the new function.
    f.service.robotServiceRegisterRealTimeJointStatusCallback(Recorder::other, &other);
    EXPECT_EQ(f.impl().joint_status_callback.function, &Recorder::other);
    EXPECT_EQ(f.impl().joint_status_callback.arg, &other);
}

// A function that registers functions of its own service, on the polling thread: no wait for the
// lock the record's handler holds; what it registers is called from the next record on.
TEST(LegacyCallbacksWire, AFunctionRegistersFunctionsOfItsOwnService)
{
    struct Registering
    {
        ServiceInterface *service = nullptr;
        Recorder recorder;
        std::atomic<int> joints{0};
        std::atomic<int> jointsAtFirstWayPoint{-1};

        static void onJoints(const JointStatus *, int, void *arg)
        {
            auto &self = *static_cast<Registering *>(arg);
            // Only the first joint call registers, from inside the callback, the way-point and
            // event functions of the same service.
            if (self.joints++ == 0) {
                self.service->robotServiceRegisterRealTimeRoadPointCallback(onWayPoint, arg);
                self.service->robotServiceRegisterRobotEventInfoCallback(Recorder::onEvent, &self.recorder);
            }
        }
        static void onWayPoint(const wayPoint_S *, void *arg)
        {
            auto &self = *static_cast<Registering *>(arg);
            int none = -1;
            // The exchange succeeds only while the value is -1, so only the joint count at the
            // first way-point call is kept.
            self.jointsAtFirstWayPoint.compare_exchange_strong(none, self.joints.load());
            self.recorder.steps.add(0);
        }
    } registering; // outlives the service, whose threads call it
    ServiceFixture f(quietRealtime());
    registering.service = &f.service;
    ASSERT_EQ(f.login(), 0);
    f.service.robotServiceRegisterRealTimeJointStatusCallback(Registering::onJoints, &registering);
    {
        // Wraps the sends and the wait in a watchdog of sixty seconds.
        const support::Watchdog watchdog("a registration from a callback", std::chrono::seconds(60));
        for (int record = 0; record < 2; ++record)
            ASSERT_TRUE(f.controller.sendOn("R1_actual_q", stateValues(stateRecord())));
        // The way-point function adds to steps, so one step means it has run once.
        ASSERT_TRUE(registering.recorder.steps.waitFor(1, std::chrono::seconds(60)));
    }
    // 2 shows the way-point function first ran for the second record, not for the record whose
    // handler registered it.
    EXPECT_EQ(registering.jointsAtFirstWayPoint.load(), 2) << "from the record after the registration";
    ASSERT_TRUE(f.controller.sendOn("R1_message", json::array({json::array({message(10001, {})})})));
    // The event function registered from inside the callback is called as well.
    EXPECT_TRUE(registering.recorder.events.waitFor(1));
}

TEST(LegacyCallbacksWire, RecordsStreamedByTheSimulatedRobot)
{
    Recorder recorder; // outlives the service, whose threads call it
    // No quiet real-time setting here, so records arrive without being sent by the test.
    ServiceFixture f;  // the controller streams both topics from the simulated robot
    recorder.registerAll(f.service);
    ASSERT_EQ(f.login(), 0);
    ASSERT_TRUE(recorder.joints.waitFor(3));
    ASSERT_TRUE(recorder.wayPoints.waitFor(3));
    // At rest, the streamed joint angles equal the model's home position exactly.
    const auto home = fake::RobotModel::homePosition();
    const auto wayPoint = recorder.wayPoints.values().back();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(wayPoint.joint_angles[i], home[i]);
    // Joint 2 is at 33 degrees and the supply at 48 V.
    EXPECT_EQ(unpack(recorder.joints.values().back()[2]).temperature, 33.0f);
    EXPECT_EQ(unpack(recorder.joints.values().back()[0]).voltage, 48.0f);
    EXPECT_EQ(recorder.events.size(), 0u) << "empty message lists give no event";

    // Logout stops the records; a login brings them back; destruction ends them cleanly.
    ASSERT_EQ(f.service.robotServiceLogout(), 0);
    ASSERT_EQ(f.login(), 0);
    const auto before = recorder.joints.size();
    // Three further records after the new login show that the stream has resumed.
    ASSERT_TRUE(recorder.joints.waitFor(before + 3));
}

TEST(LegacyLogForwarding, RecordsOfTheJsonRpcClientReachTheLogFunction)
{
    Recorder recorder; // outlives the service, whose threads call it
    ServiceFixture f;
    // A null function is refused with 10002, unlike the other registrations, which accept null
    // with 0.
    EXPECT_EQ(f.service.robotServiceRegisterLogPrintCallback(nullptr, &recorder), 10002);
    // Registered before the login, so the logs written while connecting reach it.
    EXPECT_EQ(f.service.robotServiceRegisterLogPrintCallback(Recorder::onLog, &recorder), 0);
    ASSERT_EQ(f.login(), 0);
    // The connect logs the versions at level 3 (Info), which the log function sees as 0.
    const auto logs = recorder.logs.values();
    EXPECT_NE(std::find(logs.begin(), logs.end(),
                        std::make_pair(static_cast<int>(LOG_LEVEL_INFO),
                                       std::string("SDK INTERFACE VERSION: 0.22.3"))),
              logs.end());
}
