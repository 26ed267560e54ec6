/*
 * Checks the JSON conversions that foundation/json_forms.h brings in for the enums. Static
 * assertions fix which enums can be sent, read, both or neither. Each table of value and text is
 * then checked in the directions it exists: expectFallback shows that reading matches only an
 * exact string and otherwise gives the table's first entry, and make<T> shows that a value with no
 * entry goes out as the first entry's text. Later tests cover the aliases of
 * StandardOutputRunState, conversion inside arrays and objects, and numbers fixed for enums
 * without a text table.
 */
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/json_forms.h"

using nlohmann::json;
using namespace kest::common_interface;

namespace {

// Which conversions exist is part of the contract: a conversion the link never uses must not
// compile, rather than fall back to the first entry or to the library's integer form.
template <class E, class = void>
struct CanRead : std::false_type
{
};
// Chosen only when get<E>() on a const json is a well-formed expression; std::void_t then yields
// void, matching the default argument, and otherwise the primary template's false stands, so a
// missing reader shows as false instead of breaking the build.
template <class E>
struct CanRead<E, std::void_t<decltype(std::declval<const json &>().get<E>())>> : std::true_type
{
};
// json's converting constructor takes part in overload resolution only for types it can serialize,
// so this tests the sending direction without calling anything.
template <class E>
constexpr bool canSend = std::is_constructible<json, E>::value;
template <class E>
constexpr bool canRead = CanRead<E>::value;

// Four enums go both ways, six are only read, three only sent and four have no text conversion at
// all; each line fails the build if a direction is added or lost.
static_assert(canSend<TraceLevel> && canRead<TraceLevel>, "");
static_assert(canSend<OperationalModeType> && canRead<OperationalModeType>, "");
static_assert(canSend<StandardOutputRunState> && canRead<StandardOutputRunState>, "");
static_assert(canSend<StandardInputAction> && canRead<StandardInputAction>, "");
static_assert(!canSend<RuntimeState> && canRead<RuntimeState>, "");
static_assert(!canSend<RobotModeType> && canRead<RobotModeType>, "");
static_assert(!canSend<SafetyModeType> && canRead<SafetyModeType>, "");
static_assert(!canSend<RobotControlModeType> && canRead<RobotControlModeType>, "");
static_assert(!canSend<JointServoModeType> && canRead<JointServoModeType>, "");
static_assert(!canSend<JointStateType> && canRead<JointStateType>, "");
static_assert(canSend<TaskFrameType> && !canRead<TaskFrameType>, "");
static_assert(canSend<EnvelopingShape> && !canRead<EnvelopingShape>, "");
static_assert(canSend<MoveAxisType> && !canRead<MoveAxisType>, "");
static_assert(!canSend<SafetyInputAction> && !canRead<SafetyInputAction>, "");
static_assert(!canSend<SafetyOutputRunState> && !canRead<SafetyOutputRunState>, "");
static_assert(!canSend<ForceControlState> && !canRead<ForceControlState>, "");
static_assert(!canSend<RefFrameType> && !canRead<RefFrameType>, "");

// A fixed int underlying type makes casts such as make<T>(12) or make<T>(-1) well-defined, so the
// send fallback can be tested with values that need not be enumerators.
static_assert(std::is_same<std::underlying_type_t<StandardOutputRunState>, int>::value, "");
// Two pairs of names share a value, so a sent value cannot tell which name was written and only
// one text can go out for each.
static_assert(StandardOutputRunState::RobotEmergencyStop == StandardOutputRunState::InternalEmergencyStop,
              "");
static_assert(StandardOutputRunState::SystemEmergencyStop == StandardOutputRunState::ExternalEmergencyStop,
              "");

// One table row: a value and its exact text, read from the text by expectReads and compared with
// the output by expectSends.
template <class E>
struct Entry
{
    E value;
    const char *text;
};

// Every text of a table reads back as its value.
template <class E>
void expectReads(const std::vector<Entry<E>> &entries)
{
    // Wraps each text in a JSON string and reads it back; the text is printed when the value
    // differs.
    for (const auto &entry : entries)
        EXPECT_EQ(json(entry.text).get<E>(), entry.value) << entry.text;
}

// Every value goes out as the given text.
template <class E>
void expectSends(const std::vector<Entry<E>> &entries)
{
    // dump() gives the text with its quotes, hence the quotes added around the expected text; a
    // failure prints the value as its number.
    for (const auto &entry : entries)
        EXPECT_EQ(json(entry.value).dump(), std::string("\"") + entry.text + "\"")
            << static_cast<int>(entry.value);
}

// Anything that is not exactly one of the table's texts gives the first entry.
template <class E>
void expectFallback(E first)
{
    // Every JSON kind but a string, numbers that are valid values of some enums, an empty string,
    // a valid text wrapped in an array or an object, case and blank variants of "Running" and near
    // misses; none may match, so reading is an exact string comparison only.
    const json junk[] = {json(nullptr),
                         json(true),
                         json(0),
                         json(3),
                         json(-1),
                         json(2.5),
                         json(""),
                         json::array({"Running"}),
                         json::object({{"Running", 1}}),
                         json("running"),
                         json("RUNNING"),
                         json(" Running"),
                         json("Running "),
                         json("Maintainance"),
                         json("Stepping"),
                         json("Unknown1")};
    for (const auto &value : junk)
        EXPECT_EQ(value.get<E>(), first) << value.dump();
}

// Builds values from a plain number, including ones with no entry in the tables, to check what the
// send direction does with them.
template <class E>
E make(int raw)
{
    return static_cast<E>(raw);
}

} // namespace

TEST(EnumJson, TraceLevelBothWays)
{
    using T = TraceLevel;
    const std::vector<Entry<T>> table = {{T::FATAL, "FATAL"},
                                         {T::ERROR, "ERROR"},
                                         {T::WARNING, "WARNING"},
                                         {T::INFO, "INFO"},
                                         {T::DEBUG, "DEBUG"}};
    expectSends(table);
    expectReads(table);
    expectFallback(T::FATAL);
    // Neither an unknown name nor a number reads as a level: both give FATAL.
    EXPECT_EQ(json("CRITICAL").get<T>(), T::FATAL);
    EXPECT_EQ(json(2).get<T>(), T::FATAL);
    // Values 5 and -1 have no row in the table and go out as the first entry's text.
    EXPECT_EQ(json(make<T>(5)).dump(), "\"FATAL\"");
    EXPECT_EQ(json(make<T>(-1)).dump(), "\"FATAL\"");
}

TEST(EnumJson, OperationalModeBothWays)
{
    using T = OperationalModeType;
    const std::vector<Entry<T>> table = {
        {T::Disabled, "Disabled"}, {T::Automatic, "Automatic"}, {T::Manual, "Manual"}};
    expectSends(table);
    expectReads(table);
    expectFallback(T::Disabled);
    EXPECT_EQ(json(nullptr).get<T>(), T::Disabled);
    // 3 has no row in the table and goes out as "Disabled".
    EXPECT_EQ(json(make<T>(3)).dump(), "\"Disabled\"");
}

// Values 8 and 9 each have two enumerators; whichever one is written, the InternalEmergencyStop
// and ExternalEmergencyStop texts go out, while both texts of each pair read back.
TEST(EnumJson, StandardOutputRunStateSendsTheFirstNameOfEightAndNine)
{
    using T = StandardOutputRunState;
    expectSends<T>({{T::None, "None"},
                    {T::StopLow, "StopLow"},
                    {T::StopHigh, "StopHigh"},
                    {T::RunningHigh, "RunningHigh"},
                    {T::PausedHigh, "PausedHigh"},
                    {T::AtHome, "AtHome"},
                    {T::Handguiding, "Handguiding"},
                    {T::PowerOn, "PowerOn"},
                    {T::RobotEmergencyStop, "InternalEmergencyStop"},
                    {T::SystemEmergencyStop, "ExternalEmergencyStop"},
                    {T::InternalEmergencyStop, "InternalEmergencyStop"},
                    {T::ExternalEmergencyStop, "ExternalEmergencyStop"},
                    {make<T>(12), "None"},
                    {make<T>(-1), "None"}});
    // Reading compares with make<T>(8) and make<T>(9) because the two enumerators of each pair are
    // equal; the text RobotEmergencyStop reads as 8 and SystemEmergencyStop as 9.
    expectReads<T>({{T::None, "None"},
                    {T::StopLow, "StopLow"},
                    {T::StopHigh, "StopHigh"},
                    {T::RunningHigh, "RunningHigh"},
                    {T::PausedHigh, "PausedHigh"},
                    {T::AtHome, "AtHome"},
                    {T::Handguiding, "Handguiding"},
                    {T::PowerOn, "PowerOn"},
                    {make<T>(8), "RobotEmergencyStop"},
                    {make<T>(9), "SystemEmergencyStop"},
                    {make<T>(8), "InternalEmergencyStop"},
                    {make<T>(9), "ExternalEmergencyStop"}});
    expectFallback(T::None);
}

TEST(EnumJson, StandardInputActionBothWays)
{
    using T = StandardInputAction;
    const std::vector<Entry<T>> table = {{T::Default, "Default"},
                                         {T::Handguide, "Handguide"},
                                         {T::GoHome, "GoHome"},
                                         {T::StartProgram, "StartProgram"},
                                         {T::StopProgram, "StopProgram"},
                                         {T::PauseProgram, "PauseProgram"},
                                         {T::PopupDismiss, "PopupDismiss"},
                                         {T::PowerOn, "PowerOn"},
                                         {T::PowerOff, "PowerOff"},
                                         {T::ResumeProgram, "ResumeProgram"},
                                         {T::SlowDown1, "SlowDown1"},
                                         {T::SlowDown2, "SlowDown2"},
                                         {T::SafeStop, "SafeStop"},
                                         {T::RunningGuard, "RunningGuard"},
                                         {T::MoveToFirstPoint, "MoveToFirstPoint"}};
    expectSends(table);
    expectReads(table);
    expectFallback(T::Default);
    // 15 has no row in the table and goes out as "Default".
    EXPECT_EQ(json(make<T>(15)).dump(), "\"Default\"");
}

TEST(EnumJson, ReceivedOnlyTables)
{
    {
        using T = RuntimeState;
        // These enums are only read, so each table is checked in that direction alone.
        expectReads<T>({{T::Running, "Running"},
                        {T::Retracting, "Retracting"},
                        {T::Pausing, "Pausing"},
                        {T::Paused, "Paused"},
                        {T::Stopping, "Stopping"},
                        {T::Stopped, "Stopped"},
                        {T::Aborting, "Aborting"}});
        expectFallback(T::Running); // "Stepping" among the junk: it has no entry
    }
    {
        using T = RobotModeType;
        expectReads<T>({{T::NoController, "NoController"},
                        {T::Disconnected, "Disconnected"},
                        {T::ConfirmSafety, "ConfirmSafety"},
                        {T::Booting, "Booting"},
                        {T::PowerOff, "PowerOff"},
                        {T::PowerOn, "PowerOn"},
                        {T::Idle, "Idle"},
                        {T::BrakeReleasing, "BrakeReleasing"},
                        {T::BackDrive, "BackDrive"},
                        {T::Running, "Running"},
                        {T::Maintaince, "Maintaince"},
                        {T::Error, "Error"}});
        // The cast in the next check shows the fallback's number: json(3) gives NoController,
        // whose value is therefore -1.
        expectFallback(T::NoController);
        EXPECT_EQ(static_cast<int>(json(3).get<T>()), -1); // a number never matches, even PowerOff's 3
        // The enumerator Maintaince holds 9, one below Error's 10 checked in DeclaredValues.
        EXPECT_EQ(static_cast<int>(json("Maintaince").get<T>()), 9);
        // A text one letter off from Maintaince is no match and falls back.
        EXPECT_EQ(json("Maintaice").get<T>(), T::NoController);
    }
    {
        using T = SafetyModeType;
        expectReads<T>({{T::Undefined, "Undefined"},
                        {T::Normal, "Normal"},
                        {T::ReducedMode, "ReducedMode"},
                        {T::Recovery, "Recovery"},
                        {T::Violation, "Violation"},
                        {T::ProtectiveStop, "ProtectiveStop"},
                        {T::SafeguardStop, "SafeguardStop"},
                        {T::SystemEmergencyStop, "SystemEmergencyStop"},
                        {T::RobotEmergencyStop, "RobotEmergencyStop"},
                        {T::Fault, "Fault"}});
        expectFallback(T::Undefined);
    }
    {
        using T = RobotControlModeType;
        expectReads<T>({{T::Unknown, "Unknown"},
                        {T::Position, "Position"},
                        {T::Speed, "Speed"},
                        {T::Servo, "Servo"},
                        {T::Freedrive, "Freedrive"},
                        {T::Force, "Force"},
                        {T::Torque, "Torque"},
                        {T::Collision, "Collision"}});
        expectFallback(T::Unknown);
    }
    {
        using T = JointServoModeType;
        expectReads<T>({{T::Unknown, "Unknown"},
                        {T::Open, "Open"},
                        {T::Current, "Current"},
                        {T::Velocity, "Velocity"},
                        {T::Position, "Position"},
                        {T::Torque, "Torque"}});
        expectFallback(T::Unknown);
        // As with NoController, the fallback Unknown holds -1, so any unmatched text reads as -1.
        EXPECT_EQ(static_cast<int>(json("x").get<T>()), -1);
    }
    {
        using T = JointStateType;
        expectReads<T>({{T::Poweroff, "Poweroff"},
                        {T::Idle, "Idle"},
                        {T::Fault, "Fault"},
                        {T::Running, "Running"},
                        {T::Bootload, "Bootload"}});
        expectFallback(T::Poweroff);
    }
}

// These enums are only sent; raw values built with make<T> that are not table rows go out as each
// table's first text.
TEST(EnumJson, SentOnlyTables)
{
    {
        using T = TaskFrameType;
        expectSends<T>({{T::NONE, "NONE"},
                        {T::POINT_FORCE, "POINT_FORCE"},
                        {T::FRAME_FORCE, "FRAME_FORCE"},
                        {T::MOTION_FORCE, "MOTION_FORCE"},
                        {make<T>(7), "NONE"}});
    }
    {
        using T = EnvelopingShape;
        expectSends<T>({{T::Cube, "Cube"},
                        {T::Column, "Column"},
                        {T::Stl, "Stl"},
                        {make<T>(0), "Cube"},
                        {make<T>(4), "Cube"}});
    }
    {
        using T = MoveAxisType;
        expectSends<T>({{T::Joint_2_6, "Joint_2_6"},
                        {T::Joint_3_6, "Joint_3_6"},
                        {T::Joint_4_6, "Joint_4_6"},
                        {T::Joint_4_5_6, "Joint_4_5_6"},
                        {make<T>(4), "Joint_2_6"},
                        {make<T>(-1), "Joint_2_6"}});
    }
}

TEST(EnumJson, ConversionsApplyInsideContainersAndObjects)
{
    // Conversion applies to each element: "Unknown" is not a JointStateType text, so the fourth
    // element alone falls back to Poweroff.
    const auto states =
        json::parse(R"(["Running", "Idle", "Bootload", "Unknown"])").get<std::vector<JointStateType>>();
    EXPECT_EQ(states, (std::vector<JointStateType>{JointStateType::Running, JointStateType::Idle,
                                                   JointStateType::Bootload, JointStateType::Poweroff}));

    // An object built from enum values dumps its keys in sorted order, and SystemEmergencyStop
    // goes out under its alias ExternalEmergencyStop.
    const json params = {{"type", TaskFrameType::POINT_FORCE},
                         {"runstate", StandardOutputRunState::SystemEmergencyStop},
                         {"actions", {StandardInputAction::GoHome, StandardInputAction::PowerOff}}};
    EXPECT_EQ(params.dump(),
              R"({"actions":["GoHome","PowerOff"],"runstate":"ExternalEmergencyStop","type":"POINT_FORCE"})");
}

TEST(EnumJson, DeclaredValues)
{
    // Values the Python module and the legacy interfaces rely on without a text table.
    EXPECT_EQ(static_cast<int>(SafetyInputAction::AutomaticModeSafeguardReset), 9);
    EXPECT_EQ(static_cast<int>(SafetyOutputRunState::RobotNotStopping), 8);
    EXPECT_EQ(static_cast<int>(ForceControlState::Stropping), 2);
    EXPECT_EQ(static_cast<int>(RefFrameType::Base), 3);
    EXPECT_EQ(static_cast<int>(JointStateType::Idle), 2);
    EXPECT_EQ(static_cast<int>(RobotModeType::Error), 10);
    // Stepping holds 4 although RuntimeState's read table has no row for it, which is why its text
    // falls back to Running.
    EXPECT_EQ(static_cast<int>(RuntimeState::Stepping), 4);
}
