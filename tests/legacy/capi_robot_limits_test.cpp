// The limits of the kinematics, control, IO and parameter functions: fixed records and caller
// arrays never written beyond, values that would change meaning when cut, results of kept
// records, and conversions that need no login.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "capi_robot_fixture.h"

using namespace legacy_test;
using fake::RpcReply;

namespace {

namespace ovra = ovra_robot_namespace;

/// A solutions record followed by bytes that must stay as they are.
struct GuardedSolutions
{
    // The record the function fills; the guard right after it catches any byte written beyond it.
    rs_InverseKinSolutions record;
    // Compared with a fresh marked guard after each call; any difference means a write past the
    // record.
    unsigned char guard[64];
};

// Solution i has first angle 0.1 * i and last angle 1.0 + i, so the last angle tells which
// solution is in which slot: with count 3 the slots hold 1.0, 2.0 and 3.0.
std::vector<std::vector<double>> solutionsOf(int count)
{
    std::vector<std::vector<double>> solutions;
    for (int i = 0; i < count; ++i)
        solutions.push_back({0.1 * i, 0.2, 0.3, 0.4, 0.5, 1.0 + i});
    return solutions;
}

} // namespace

// Ten solutions keep the first eight with count 8; a result code from the controller is returned
// as is and a failed request gives 10008 with a line on stderr, both leaving the record as the
// caller gave it.
TEST(CapiRobotLimits, ClosedFormKeepsAtMostEightSolutionsAndTheirCount)
{
    const struct
    {
        const char *name;
        RpcReply reply;
        int result;
        int kept; // -1: the record untouched
        // The exact stderr text: the request name, the error code and its message.
        std::string err;
    } rows[] = {
        {"ten solutions", RpcReply::withResult({solutionsOf(10), 0}), 0, 8, ""},
        {"eight solutions", RpcReply::withResult({solutionsOf(8), 0}), 0, 8, ""},
        {"three solutions", RpcReply::withResult({solutionsOf(3), 0}), 0, 3, ""},
        {"no solution, yet success", RpcReply::withResult({json::array(), 0}), 0, 0, ""},
        {"refused", RpcReply::withResult({json::array(), 21104}), 21104, -1, ""},
        {"failed call", RpcReply::withError(-32000, "no"), 10008, -1, "inverseKinematicsAll--32000: no\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // A new context per row, so replies scripted with once and captured output never reach the
        // next row.
        CapiFixture f;
        // Answers only the next closed-form request; the reply, not the pose, decides the
        // solutions.
        f.rpc().once(kIkAll, row.reply);
        const rs_Pos position{0.3, -0.1, 0.4};
        const rs_Ori orientation{0.0, 1.0, 0.0, 0.0};
        // Record and guard start marked, so an unchanged one compares equal to a second marked
        // copy.
        auto out = marked<GuardedSolutions>();
        EXPECT_EQ(rs_inverse_kin_closed_form(f.handle, &position, &orientation, &out.record), row.result);
        EXPECT_EQ(f.output.err(), row.err);
        const auto untouched = marked<GuardedSolutions>();
        // Checked for every row: even ten solutions must not spill past the eighth slot.
        EXPECT_EQ(std::memcmp(out.guard, untouched.guard, sizeof out.guard), 0) << "written past the record";
        if (row.kept < 0) {
            // On refusal or failure not even the count changes.
            EXPECT_TRUE(sameBytes(out.record, untouched.record));
            continue;
        }
        // The count is capped at eight: ten gives 8, three gives 3, an empty list with success
        // gives 0.
        EXPECT_EQ(out.record.count, row.kept);
        for (int i = 0; i < row.kept; ++i) {
            // The last angle 1.0 + i shows the reply's order is kept slot by slot.
            EXPECT_EQ(out.record.solutions[i].joint_angles[5], 1.0 + i) << i;
            // Each kept solution carries the requested position byte for byte.
            EXPECT_TRUE(sameBytes(out.record.solutions[i].position, position)) << i;
        }
        // Slots beyond the kept count stay marked; with three solutions slots 3 to 7 are
        // untouched.
        for (int i = row.kept; i < 8; ++i)
            EXPECT_TRUE(sameBytes(out.record.solutions[i], untouched.record.solutions[i])) << i;
    }
}

// The count always answers 16; no more entries than the capacity are written, while the request
// count shows every entry is still walked whenever the capacity is not negative.
TEST(CapiRobotLimits, BoardIoConfigurationStaysWithinTheCallersCapacity)
{
    const std::string count = robotMethod("IoControl.getStandardDigitalInputNum");
    const struct
    {
        const char *name;
        rs_RobotIoType type;
        int capacity;
        int result;
        int written; // -1: count untouched
        // 17 for sixteen entries, since the count is asked once more after the last one.
        std::size_t requests;
    } rows[] = {
        {"room for more", RS_ROBOT_IO_STANDARD_DIGITAL_INPUT, 32, 0, 16, 17},
        {"room for all", RS_ROBOT_IO_STANDARD_DIGITAL_INPUT, 16, 0, 16, 17},
        {"room for five", RS_ROBOT_IO_STANDARD_DIGITAL_INPUT, 5, 0, 5, 17},
        {"no room", RS_ROBOT_IO_STANDARD_DIGITAL_INPUT, 0, 0, 0, 17},
        {"negative capacity", RS_ROBOT_IO_STANDARD_DIGITAL_INPUT, -1, 1003, -1, 0},
        {"a kind that is not served", RS_ROBOT_IO_RESERVED_2, 32, 10002, 0, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        RobotCapiFixture f;
        // on answers every count request, not just the next.
        f.rpc().on(count, RpcReply::withResult(16));
        Arguments a = makeArguments();
        // Capacity 5 writes five entries and count 5 and still makes 17 requests; capacity -1 is
        // refused with 1003 before any request.
        EXPECT_EQ(rs_get_board_io_config(f.handle, row.type, a.ios, row.capacity, &a.count), row.result);
        EXPECT_EQ(f.rpc().requestCount(), row.requests);
        const Arguments untouched = makeArguments();
        // A refused capacity leaves every argument, count included, as marked.
        if (row.written < 0) {
            EXPECT_TRUE(sameBytes(a, untouched));
            continue;
        }
        // The unserved kind sets count to 0 although no request is sent.
        EXPECT_EQ(a.count, row.written);
        for (int i = 0; i < row.written; ++i) {
            // Written entries carry their index as address and -1.0 as value.
            EXPECT_EQ(a.ios[i].io_addr, i);
            EXPECT_EQ(a.ios[i].io_value, -1.0);
        }
        // Nothing beyond the written entries changes: capacity 5 leaves ios[5] to ios[31] marked.
        for (int i = row.written; i < 32; ++i)
            EXPECT_TRUE(sameBytes(a.ios[i], untouched.ios[i])) << i;
    }
}

// A count that cannot be read ends the list with the failure's code; the entries before it are
// written and counted, each with an empty io_id, and nothing beyond them.
TEST(CapiRobotLimits, BoardIoListEndsAtACountThatCannotBeRead)
{
    const struct
    {
        const char *name;
        RpcReply reply;
        int result;
        bool late; // asked first, under a short request time-out
    } failures[] = {
        {"refused", RpcReply::withError(-32000, "no"), 10008, false},
        {"not answered in time", RpcReply::silence(), 10004, true},
        {"an answer that is no JSON", RpcReply::raw("sixteen"), 10008, false},
    };
    // Each kind with the count request that lists it and the names of its first three entries.
    const struct
    {
        rs_RobotIoType type;
        const char *count;
        std::vector<std::string> names; // of the first three entries
    } kinds[] = {
        {RS_ROBOT_IO_CONFIGURABLE_INPUT,
         "IoControl.getConfigurableDigitalOutputNum",
         {"SI00", "SI01", "SI02"}},
        {RS_ROBOT_IO_CONFIGURABLE_OUTPUT,
         "IoControl.getConfigurableDigitalOutputNum",
         {"SO00", "SO01", "SO02"}},
        {RS_ROBOT_IO_STANDARD_DIGITAL_INPUT,
         "IoControl.getStandardDigitalInputNum",
         {"U_DI_00", "U_DI_01", "U_DI_02"}},
        {RS_ROBOT_IO_STANDARD_DIGITAL_OUTPUT,
         "IoControl.getStandardDigitalOutputNum",
         {"U_DO_00", "U_DO_01", "U_DO_02"}},
        {RS_ROBOT_IO_STANDARD_ANALOG_INPUT, "IoControl.getStandardAnalogInputNum", {"VI0", "VI1", "VI2"}},
        {RS_ROBOT_IO_STANDARD_ANALOG_OUTPUT, "IoControl.getStandardAnalogOutputNum", {"CO0", "CO1", "CO2"}},
    };
    // The io_id of every kept entry must be all zero bytes.
    const char noId[sizeof(rs_RobotIoDesc::io_id)] = {};
    // Every kind meets every failure: eighteen cases.
    for (const auto &kind : kinds) {
        for (const auto &failure : failures) {
            SCOPED_TRACE(std::string(kind.names[0]) + ", " + failure.name);
            RobotCapiFixture f;
            // Three good count answers let three entries through and the fourth request carries
            // the failure; a late failure is the first request, so nothing is listed.
            const int kept = failure.late ? 0 : 3;
            for (int i = 0; i < kept; ++i)
                f.rpc().once(robotMethod(kind.count), RpcReply::withResult(16));
            f.rpc().once(robotMethod(kind.count), failure.reply);
            if (failure.late)
                f.impl().rpc->setRequestTimeout(50);
            Arguments a = makeArguments();
            EXPECT_EQ(rs_get_board_io_config(f.handle, kind.type, a.ios, 32, &a.count), failure.result);
            // A late answer's request may reach the controller after the call gave up on it.
            EXPECT_TRUE(
                f.rpc().waitForRequests(static_cast<std::size_t>(kept + 1), std::chrono::seconds(10)));
            // The failing count request is the last one sent.
            EXPECT_EQ(f.rpc().requestCount(), static_cast<std::size_t>(kept + 1));
            // ASSERT, so the name checks below never use a wrong count.
            ASSERT_EQ(a.count, kept);
            for (int i = 0; i < kept; ++i) {
                // Names follow kind and index, e.g. the third standard digital input is U_DI_02.
                EXPECT_STREQ(a.ios[i].io_name, kind.names[i].c_str());
                EXPECT_EQ(std::memcmp(a.ios[i].io_id, noId, sizeof noId), 0) << i;
            }
            const Arguments untouched = makeArguments();
            // Entries from the failing one on keep their marks.
            for (int i = kept; i < 32; ++i)
                EXPECT_TRUE(sameBytes(a.ios[i], untouched.ios[i])) << i;
        }
    }
}

// A reading that a float field cannot hold gives 10010, as a reading of the wrong shape does: the
// fields read before it are written, it and the rest stay as the caller left them.
TEST(CapiRobotLimits, ReadingsAFloatFieldCannotHoldGive10010)
{
    {
        // The third position, 1e308, is beyond float range: joints 0 and 1 are written, joint 2
        // (the one named 3) and later stay marked.
        SCOPED_TRACE("rs_get_joint_status, position of joint 3");
        RobotCapiFixture f;
        f.rpc().on(robotMethod("RobotState.getJointPositions"),
                   RpcReply::withResult({0.5, 0.5, 1e308, 0, 0, 0}));
        Arguments a = makeArguments();
        EXPECT_EQ(rs_get_joint_status(f.handle, a.joint_status), 10010);
        const Arguments untouched = makeArguments();
        for (int i = 0; i < 2; ++i) {
            rs_JointStatus joint;
            // Reads the entry through a byte copy before comparing its position.
            std::memcpy(&joint, &a.joint_status[i], sizeof joint);
            // 0.5 is exact as a float, so the comparison is exact.
            EXPECT_EQ(joint.position, 0.5f) << i;
        }
        for (int i = 2; i < 6; ++i)
            EXPECT_TRUE(sameBytes(a.joint_status[i], untouched.joint_status[i])) << i;
    }
    const struct
    {
        const char *name;
        const char *method;
        double value;
        // Whether robot_current is read before the failing field and so holds the controller's
        // default 1.5.
        bool currentWritten;
    } diagnoses[] = {
        {"rs_get_diagnosis_info, robot current", "RobotState.getRobotCurrent", 1e308, false},
        {"rs_get_diagnosis_info, robot voltage", "RobotState.getRobotVoltage", -1e308, true},
    };
    for (const auto &row : diagnoses) {
        SCOPED_TRACE(row.name);
        RobotCapiFixture f;
        // on answers every request for this method, so both calls below meet the value.
        f.rpc().on(robotMethod(row.method), RpcReply::withResult(row.value));
        Arguments a = makeArguments();
        EXPECT_EQ(rs_get_diagnosis_info(f.handle, &a.diagnosis), 10010);
        // The end speed reads the same diagnosis requests, so it fails with the same code.
        EXPECT_EQ(rs_get_robot_end_speed(f.handle, &a.speed), 10010);
        rs_RobotDiagnosis diagnosis, untouched;
        std::memcpy(&diagnosis, &a.diagnosis, sizeof diagnosis);
        const Arguments marks = makeArguments();
        std::memcpy(&untouched, &marks.diagnosis, sizeof untouched);
        // Current is read before voltage: a bad current leaves it marked, a bad voltage follows a
        // written current of 1.5.
        if (row.currentWritten)
            EXPECT_EQ(diagnosis.robot_current, 1.5f);
        else
            EXPECT_EQ(std::memcmp(&diagnosis.robot_current, &untouched.robot_current, sizeof(float)), 0);
        // Voltage stays marked in both rows: not read in the first, too large in the second.
        EXPECT_EQ(std::memcmp(&diagnosis.robot_voltage, &untouched.robot_voltage, sizeof(float)), 0);
        // power_on, read after both, is never written.
        EXPECT_EQ(diagnosis.power_on, untouched.power_on);
        EXPECT_TRUE(sameBytes(a.speed, marks.speed)) << "the end speed is not written";
    }
}

// Grade 3 with second 1 gives 3 + 1 * 32 = 35, 31 with 7 gives 31 + 224 = 255, and grade 40,
// beyond five bits, goes out as 40 with the second value dropped.
TEST(CapiRobotLimits, CollisionClassOfGradeAndSecondValue)
{
    const struct
    {
        int grade, second;
        const char *sent;
    } rows[] = {{3, 1, R"({"level":35})"},
                {0, 0, R"({"level":0})"},
                {31, 7, R"({"level":255})"},
                {2, 3, R"({"level":98})"},
                {40, 1, R"({"level":40})"}};
    // One context for all rows; only the requests are cleared between them.
    RobotCapiFixture f;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.sent);
        // So the check sees only this row's request.
        f.rpc().clearRequests();
        EXPECT_EQ(rs_set_collision_class2(f.handle, row.grade, row.second), 0);
        expectCalls(f.rpc(), {robotCall("RobotConfig.setCollisionLevel", row.sent)});
    }
}

TEST(CapiRobotLimits, ProgramCommandsOutsideEightBitsAreRefused)
{
    const struct
    {
        int command;
        int result;
        std::vector<Call> calls;
    } rows[] = {
        {0, 0, {{"RuntimeMachine.start", ""}}},
        {1, 0, {{"RuntimeMachine.stop", ""}}},
        {2, -1, {}},
        {255, -1, {}},
        {256, 1003, {}}, // cut to eight bits it would start the program
        {257, 1003, {}},
        {-1, 1003, {}},
        {-255, 1003, {}},
    };
    RobotCapiFixture f;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.command);
        f.rpc().clearRequests();
        // 0 starts and 1 stops the program; 2 and 255 give -1 with no request; anything outside 0
        // to 255 is 1003 with no request.
        EXPECT_EQ(rs_set_robot_tesq_stop(f.handle, row.command), row.result);
        expectCalls(f.rpc(), row.calls);
    }
    // The handle is checked before the command: 256 with an unknown handle gives 1002, not 1003.
    EXPECT_EQ(rs_set_robot_tesq_stop(kUnknownHandle, 256), 1002);
}

TEST(CapiRobotLimits, ProgramStartAndStopAnswerTrueForAnyFailure)
{
    RobotCapiFixture f;
    // With the controller's default answers both report false.
    EXPECT_FALSE(rs_project_startup(f.handle));
    EXPECT_FALSE(rs_project_stop(f.handle));
    // A nonzero result 2 counts as a failure.
    f.rpc().once("RuntimeMachine.stop", RpcReply::withResult(2));
    EXPECT_TRUE(rs_project_stop(f.handle));
    f.rpc().once("RuntimeMachine.start", RpcReply::withError(-32000, "no"));
    EXPECT_TRUE(rs_project_startup(f.handle));
    // The failure is printed with the request name.
    EXPECT_EQ(f.output.err(), "start--32000: no\n");
    EXPECT_EQ(rs_logout(f.handle), 0);
    // After logout the handle no longer works and the call answers true.
    EXPECT_TRUE(rs_project_stop(f.handle)) << "logged out";
}

TEST(CapiRobotLimits, EndSpeedIsWrittenOnlyWhenTheDiagnosisIsRead)
{
    RobotCapiFixture f;
    // A value the call must either overwrite or keep.
    float speed = 7.5f;
    EXPECT_EQ(rs_get_robot_end_speed(f.handle, &speed), 0);
    EXPECT_EQ(speed, 0.0f) << "the controller does not report it";

    speed = 7.5f;
    f.rpc().once(robotMethod("RobotState.getRobotVoltage"), RpcReply::withError(-32000, "no"));
    // A failed voltage read gives 10008 and leaves the speed at 7.5.
    EXPECT_EQ(rs_get_robot_end_speed(f.handle, &speed), 10008);
    EXPECT_EQ(speed, 7.5f);
    EXPECT_EQ(f.output.err(), "getRobotVoltage--32000: no\n");
}

// Set returns 30000 yet keeps the record; get returns it with 0; neither sends a request.
TEST(CapiRobotLimits, BaseParametersAreKeptWithNotImplemented)
{
    RobotCapiFixture f;
    const Arguments in = makeArguments();
    EXPECT_EQ(rs_set_robot_base_parameters(f.handle, &in.base), 30000);
    // Marked, so a get that wrote nothing would fail the comparison.
    auto out = marked<rs_RobotBaseParameters>();
    EXPECT_EQ(rs_get_robot_base_parameters(f.handle, &out), 0);
    EXPECT_TRUE(sameBytes(out, in.base));
    EXPECT_EQ(f.rpc().requestCount(), 0u);
}

TEST(CapiRobotLimits, OrientationConversionsNeedAContextButNoLogin)
{
    // Starts unknown, so only a created context makes the calls below work.
    std::int16_t handle = kUnknownHandle;
    ASSERT_EQ(rs_create_context(&handle), 0);
    const rs_Rpy rpy{0.1, -0.2, 0.3};
    rs_Ori orientation = marked<rs_Ori>();
    EXPECT_EQ(rs_rpy_to_quaternion(handle, &rpy, &orientation), 0);
    // Components w, x, y, z against the expected quaternion, within 1e-6.
    expectNear({orientation.w, orientation.x, orientation.y, orientation.z},
               fake::LegacyKinematics::quaternionOf({0.1, -0.2, 0.3}), 1e-6);
    rs_Rpy back = marked<rs_Rpy>();
    EXPECT_EQ(rs_quaternion_to_rpy(handle, &orientation, &back), 0);
    // Converting back gives the starting angles.
    expectNear({back.rx, back.ry, back.rz}, {0.1, -0.2, 0.3}, 1e-6);

    rs_wayPoint_S waypoint = marked<rs_wayPoint_S>();
    // Forward kinematics on the same context, never logged in, returns 10004.
    EXPECT_EQ(rs_forward_kin(handle, kCapiAngles, &waypoint), 10004)
        << "the controller's kinematics need one";
    EXPECT_EQ(rs_destory_context(handle), 0);
    // Once destroyed, the handle is unknown: 1002.
    EXPECT_EQ(rs_rpy_to_quaternion(handle, &rpy, &orientation), 1002);
}
