// Status readers: device information, run state, joint values, diagnosis, force sensor, ranges.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "legacy/service/controller_values.h"
#include "legacy_control_fixture.h"

using namespace legacy_test;
using namespace ovra_robot_namespace;
using fake::RpcReply;

namespace {
} // namespace

TEST(LegacyRobotStatus, DeviceInformation)
{
    // jointHardwareVersions is not set here. The expected texts "1" and "5" for joints 1 and 5
    // come from the fixture's own answers.
    fake::LegacyControlAnswers::Status status;
    status.jointFirmwareVersions = {1001, 1002, 1003, 1004, 1005, -123456789};
    status.toolHardwareVersion = 123456789; // longer than its field: cut to seven characters
    status.toolFirmwareVersion = -7;
    ControlFixture c({}, status);
    RobotDevInfo info;
    // Filling with 'x' shows which bytes the reader leaves untouched.
    std::memset(&info, 'x', sizeof info);
    EXPECT_EQ(c.service().robotServiceGetRobotDevInfoService(info), 0);
    // Six requests in this order: type, subtype, joint firmware, joint hardware, tool firmware,
    // tool hardware.
    expectCalls(c.rpc(), {robotCall("RobotConfig.getRobotType"), robotCall("RobotConfig.getRobotSubType"),
                          robotCall("RobotState.getJointFirmwareVersions"),
                          robotCall("RobotState.getJointHardwareVersions"),
                          robotCall("RobotState.getToolFirmwareVersion"),
                          robotCall("RobotState.getToolHardwareVersion")});
    EXPECT_EQ(info.type, 0);
    // The 32 reserved bytes are compared raw and must still be all 'x'.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(info.reserved), sizeof info.reserved),
              std::string(32, 'x'));
    EXPECT_STREQ(info.info_text, "0");
    // Versions are written as decimal text. A negative number keeps its sign, as -123456789 and -7
    // show.
    EXPECT_STREQ(info.joint_versions[0].hardware_version, "1");
    EXPECT_STREQ(info.joint_versions[0].firmware_version, "1001");
    EXPECT_STREQ(info.joint_versions[4].hardware_version, "5");
    EXPECT_STREQ(info.joint_versions[5].firmware_version, "-123456789");
    EXPECT_STREQ(info.tool_hardware_version, "1234567");
    EXPECT_STREQ(info.tool_firmware_version, "-7");
}

TEST(LegacyRobotStatus, DeviceInformationFromShortLists)
{
    fake::LegacyControlAnswers::Status status;
    // Five hardware versions for six joints.
    status.jointHardwareVersions = {1, 2, 3, 4, 5};
    ControlFixture c({}, status);
    RobotDevInfo info;
    std::memset(&info, 'x', sizeof info);
    // The short list gives 10010. The info text and the first joint's version are still 'x', so
    // the record is written only after all answers are checked.
    EXPECT_EQ(c.service().robotServiceGetRobotDevInfoService(info), 10010);
    EXPECT_EQ(info.info_text[0], 'x');
    EXPECT_EQ(info.joint_versions[0].hardware_version[0], 'x');
}

TEST(LegacyRobotStatus, RunStateAndRealRobot)
{
    // Maps each runtime status to the state written: Running, Retracting and Pausing give 1;
    // Paused and Stopping give 2; Stopped and Aborting give 0.
    const struct
    {
        const char *runtime;
        int state; // 99: unchanged
    } runStates[] = {
        {"Running", 1},  {"Retracting", 1}, {"Pausing", 1},  {"Paused", 2},
        {"Stopping", 2}, {"Stopped", 0},    {"Aborting", 0},
    };
    ControlFixture c;
    for (const auto &row : runStates) {
        SCOPED_TRACE(row.runtime);
        c.rpc().once("RuntimeMachine.getStatus", RpcReply::withResult(row.runtime));
        auto state = static_cast<RobotState>(99);
        EXPECT_EQ(c.service().robotServiceGetRobotCurrentState(state), 0);
        EXPECT_EQ(static_cast<int>(state), row.state);
    }
    // A failing status query returns 10008 and leaves the state at 99.
    c.rpc().once("RuntimeMachine.getStatus", RpcReply::withError(-32000, "no"));
    auto state = static_cast<RobotState>(99);
    EXPECT_EQ(c.service().robotServiceGetRobotCurrentState(state), 10008);
    EXPECT_EQ(static_cast<int>(state), 99);
    expectSent(c.rpc(), "RuntimeMachine.getStatus", "");

    const struct
    {
        const char *mode;
        bool exist;
    } modes[] = {{"Disconnected", false}, {"NoController", true}, {"PowerOff", true}, {"Running", true}};
    for (const auto &row : modes) {
        SCOPED_TRACE(row.mode);
        c.rpc().once(robotMethod("RobotState.getRobotModeType"), RpcReply::withResult(row.mode));
        bool exist = !row.exist;
        EXPECT_EQ(c.service().robotServiceGetIsRealRobotExist(exist), 0);
        EXPECT_EQ(exist, row.exist);
    }
    // The communication status reads true without sending any request.
    bool status = false;
    c.rpc().clearRequests();
    EXPECT_EQ(c.service().robotServiceGetMacCommunicationStatus(status), 0);
    EXPECT_TRUE(status);
    EXPECT_EQ(c.rpc().requestCount(), 0u);
}

TEST(LegacyRobotStatus, JointStatusAsRead)
{
    ControlFixture c;
    c.rpc().on(robotMethod("RobotState.getJointCurrents"),
               RpcReply::withResult({1.9, -2.7, 0, 0, 0, 70000.5}));
    c.rpc().on(robotMethod("RobotState.getJointSpeeds"), RpcReply::withResult({0.5, 3.99, 0, 0, 0, 3e9}));
    c.rpc().on(robotMethod("RobotState.getJointPositions"),
               RpcReply::withResult({0.1, 0.2, 0.3, 0.4, 0.5, 0.6}));
    c.rpc().on(robotMethod("RobotState.getJointTargetCurrents"), RpcReply::withResult({-1.5, 0, 0, 0, 0, 0}));
    JointStatus joints[6];
    // error_code is planted with memcpy at its byte offset, the same way the fields are read back
    // through copies below.
    std::memset(joints, 0, sizeof joints);
    for (auto &joint : joints) {
        const std::int16_t code = 77;
        std::memcpy(reinterpret_cast<char *>(&joint) + offsetof(JointStatus, error_code), &code, sizeof code);
    }
    // The eight answers are copied as they come. Currents, speeds and target currents are
    // truncated toward zero into integers, and the other values are narrowed to float. Voltages
    // and temperatures are left unscripted, so the fixture answers 48 and 30.
    EXPECT_EQ(c.service().robotServiceGetRobotJointStatus(joints, 6), 0);
    expectCalls(c.rpc(),
                {robotCall("RobotState.getJointCurrents"), robotCall("RobotState.getJointSpeeds"),
                 robotCall("RobotState.getJointPositions"), robotCall("RobotState.getJointVoltages"),
                 robotCall("RobotState.getJointTemperatures"), robotCall("RobotState.getJointTargetCurrents"),
                 robotCall("RobotState.getJointTargetSpeeds"),
                 robotCall("RobotState.getJointTargetPositions")});
    JointStatus first, second, sixth;
    std::memcpy(&first, &joints[0], sizeof first);
    std::memcpy(&second, &joints[1], sizeof second);
    std::memcpy(&sixth, &joints[5], sizeof sixth);
    EXPECT_EQ(first.current, 1) << "no scaling";
    EXPECT_EQ(second.current, -2);
    EXPECT_EQ(sixth.current, 70000);
    EXPECT_EQ(second.speed, 3);
    // 3e9 is truncated and keeps only its low 32 bits: 3000000000 - 4294967296 = -1294967296.
    EXPECT_EQ(sixth.speed, -1294967296) << "3e9 keeps its low 32 bits";
    EXPECT_EQ(first.target_current, -1);
    EXPECT_EQ(first.position, 0.1f);
    EXPECT_EQ(sixth.voltage, 48.0f);
    EXPECT_EQ(sixth.temperature, 30.0f);
    EXPECT_EQ(sixth.error_code, 77) << "left as the caller put it";

    // A null array returns -1 before anything is read.
    EXPECT_EQ(c.service().robotServiceGetRobotJointStatus(nullptr, 6), -1);
    c.rpc().clearRequests();
    EXPECT_EQ(c.service().robotServiceGetRobotJointStatus(joints, 0), 0);
    EXPECT_EQ(c.rpc().requestCount(), 8u) << "a count below 1 reads but writes nothing";
}

TEST(LegacyRobotStatus, JointStatusFromAnswersThatDoNotFit)
{
    // Each row gives one answer that cannot fill a joint. Every row must return 10010 and leave
    // that joint unwritten.
    const struct
    {
        const char *name;
        const char *method;
        json values;
        int count;
    } rows[] = {
        {"five voltages for six joints", "RobotState.getJointVoltages", {48, 48, 48, 48, 48}, 6},
        {"current beyond int64", "RobotState.getJointCurrents", {0, 0, -1e30, 0, 0, 0}, 6},
        {"speed beyond int64", "RobotState.getJointSpeeds", {0, 0, 0, 0, 0, 1e19}, 6},
        {"count beyond the lists", "RobotState.getJointCurrents", {0, 0, 0, 0, 0, 0}, 7},
        // A float field cannot hold these: one joint is enough.
        {"position beyond float", "RobotState.getJointPositions", {0, 0, 0, 0, 0, 1e308}, 6},
        {"voltage beyond float", "RobotState.getJointVoltages", {48, 48, 48, 48, 48, -1e308}, 6},
        {"temperature beyond float", "RobotState.getJointTemperatures", {30, 30, 30, 30, 30, 1e308}, 6},
        {"target speed beyond float", "RobotState.getJointTargetSpeeds", {0, 0, 0, 0, 0, 1e308}, 6},
        {"target position just beyond float",
         "RobotState.getJointTargetPositions",
         {0, 0, 0, 0, 0, 3.5e38},
         6},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ControlFixture c;
        c.rpc().on(robotMethod(row.method), RpcReply::withResult(row.values));
        JointStatus joints[7];
        // 0x5a in every byte marks what the reader did not write.
        std::memset(joints, 0x5a, sizeof joints);
        EXPECT_EQ(c.service().robotServiceGetRobotJointStatus(joints, row.count), 10010);
        // With a count of 7, beyond the six-entry lists, even joint 0 stays untouched, so nothing
        // is written at all. The other rows spoil joint 5, which is then checked.
        const unsigned char *bytes = reinterpret_cast<const unsigned char *>(&joints[row.count == 7 ? 0 : 5]);
        EXPECT_EQ(bytes[0], 0x5a) << "the joint that does not fit is not written";
    }
}

TEST(LegacyRobotStatus, Diagnosis)
{
    // The safety mode sets the two emergency stop flags. Running and BackDrive set arm_running,
    // and Idle does not. The box temperature is truncated into a byte: 35.9 gives 35, 300 gives 44
    // (300 - 256), and -1.5 gives 255.
    const struct
    {
        const char *safety;
        const char *mode;
        double temperature;
        int robotStop, systemStop, running, boxTemperature;
    } rows[] = {
        {"RobotEmergencyStop", "Running", 35.9, 1, 0, 1, 35},
        {"SystemEmergencyStop", "BackDrive", 300.0, 0, 1, 1, 44},
        {"Normal", "Idle", -1.5, 0, 0, 0, 255},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.safety);
        ControlFixture c;
        c.rpc().on(robotMethod("RobotState.getSafetyModeType"), RpcReply::withResult(row.safety));
        c.rpc().on(robotMethod("RobotState.getRobotModeType"), RpcReply::withResult(row.mode));
        c.rpc().on(robotMethod("RobotState.getControlBoxTemperature"), RpcReply::withResult(row.temperature));
        RobotDiagnosis d;
        // 0x77 marks the reserved fields, which must come back unwritten.
        std::memset(&d, 0x77, sizeof d);
        EXPECT_EQ(c.service().robotServiceGetRobotDiagnosisInfo(d), 0);
        // Six requests in this order. Current 1.5, voltage 48 and power on come from the fixture's
        // ordinary answers.
        expectCalls(c.rpc(),
                    {robotCall("RobotState.getRobotCurrent"), robotCall("RobotState.getRobotVoltage"),
                     robotCall("RobotState.getControlBoxTemperature"),
                     robotCall("RobotState.getSafetyModeType"), robotCall("RobotState.isPowerOn"),
                     robotCall("RobotState.getRobotModeType")});
        RobotDiagnosis copy;
        std::memcpy(&copy, &d, sizeof copy);
        EXPECT_EQ(copy.robot_current, 1.5f);
        EXPECT_EQ(copy.robot_voltage, 48.0f);
        EXPECT_EQ(copy.control_box_temperature, row.boxTemperature);
        EXPECT_EQ(copy.robot_emergency_stop, row.robotStop);
        EXPECT_EQ(copy.system_emergency_stop, row.systemStop);
        EXPECT_EQ(copy.power_on, 1);
        EXPECT_EQ(copy.arm_running, row.running);
        EXPECT_EQ(copy.reserved1, 0x77);
        EXPECT_EQ(copy.reserved2[1], 0x77);
        EXPECT_EQ(copy.reserved3[0], 0x77);
    }
}

TEST(LegacyRobotStatus, DiagnosisStopsAtATemperatureBeyondInt64)
{
    ControlFixture c;
    // 1e20 lies beyond int64, so truncating the temperature fails.
    c.rpc().on(robotMethod("RobotState.getControlBoxTemperature"), RpcReply::withResult(1e20));
    RobotDiagnosis d;
    std::memset(&d, 0x77, sizeof d);
    // Reading stops at the temperature, the third request. The current written before it stays,
    // while the temperature and power_on keep 0x77.
    EXPECT_EQ(c.service().robotServiceGetRobotDiagnosisInfo(d), 10010);
    RobotDiagnosis copy;
    std::memcpy(&copy, &d, sizeof copy);
    EXPECT_EQ(copy.robot_current, 1.5f) << "written before";
    EXPECT_EQ(copy.control_box_temperature, 0x77);
    EXPECT_EQ(copy.power_on, 0x77);
    EXPECT_EQ(c.rpc().requestCount(), 3u);
}

TEST(LegacyRobotStatus, DiagnosisStopsAtAValueAFloatFieldCannotHold)
{
    // Each row gives a value no float can hold. Reading ends with 10010 at that value, and
    // everything from it onward stays unwritten.
    const struct
    {
        const char *name;
        const char *method;
        double value;
        std::size_t requests; // the reading ends at the value that does not fit
        bool currentWritten;
    } rows[] = {
        {"current", "RobotState.getRobotCurrent", 1e308, 1, false},
        {"voltage", "RobotState.getRobotVoltage", -1e308, 2, true},
        {"voltage just beyond float", "RobotState.getRobotVoltage", 3.5e38, 2, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ControlFixture c;
        c.rpc().on(robotMethod(row.method), RpcReply::withResult(row.value));
        RobotDiagnosis d;
        std::memset(&d, 0x77, sizeof d);
        EXPECT_EQ(c.service().robotServiceGetRobotDiagnosisInfo(d), 10010);
        EXPECT_EQ(c.rpc().requestCount(), row.requests);
        RobotDiagnosis copy, untouched;
        std::memcpy(&copy, &d, sizeof copy);
        // A record filled the same way serves as the pattern. The float fields are compared by
        // their bytes, since 0x77 bytes are no value the reader would write.
        std::memset(&untouched, 0x77, sizeof untouched);
        if (row.currentWritten)
            EXPECT_EQ(copy.robot_current, 1.5f);
        else
            EXPECT_EQ(std::memcmp(&copy.robot_current, &untouched.robot_current, sizeof(float)), 0);
        EXPECT_EQ(std::memcmp(&copy.robot_voltage, &untouched.robot_voltage, sizeof(float)), 0);
        EXPECT_EQ(copy.power_on, 0x77);
    }
}

// JSON carries no NaN or infinity (they arrive as null, a failed conversion): the truncation's own
// checks are met here.
TEST(LegacyRecordFields, TruncationKeepsTheFieldsWidthAndRefusesWhatIsNoInteger)
{
    // storeTruncated truncates toward zero and keeps the low bits that fit the field. 70000 gives
    // 70000 - 65536 = 4464 as int16 and 70000 mod 256 = 112 as uint8. -1 becomes 255 as uint8.
    // Values beyond int64, such as ±9.3e18, and NaN or infinity are refused with the field left at
    // 7.
    const struct
    {
        double value;
        bool ok;
        std::int16_t int16;
        std::uint8_t uint8;
        std::int32_t int32;
    } rows[] = {
        {1.9, true, 1, 1, 1},
        {-1.9, true, -1, 255, -1},
        {70000.0, true, 4464, 112, 70000},
        {300.0, true, 300, 44, 300},
        {3e9, true, 24064, 0, -1294967296},
        {9.2e18, true, 0, 0, 0}, // low bits of 9200000000000000000
        {9.3e18, false, 7, 7, 7},
        {-9.3e18, false, 7, 7, 7},
        {kNaN, false, 7, 7, 7},
        {std::numeric_limits<double>::infinity(), false, 7, 7, 7},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.value);
        std::int16_t int16 = 7;
        std::uint8_t uint8 = 7;
        std::int32_t int32 = 7;
        EXPECT_EQ(kest::legacy::storeTruncated(row.value, int16), row.ok);
        EXPECT_EQ(kest::legacy::storeTruncated(row.value, uint8), row.ok);
        EXPECT_EQ(kest::legacy::storeTruncated(row.value, int32), row.ok);
        // For 9.2e18, just inside int64, only acceptance is checked, not the stored fields.
        if (row.value == 9.2e18)
            continue;
        EXPECT_EQ(int16, row.int16);
        EXPECT_EQ(uint8, row.uint8);
        EXPECT_EQ(int32, row.int32);
    }
}

TEST(LegacyRecordFields, NarrowingToFloatRefusesWhatAFloatCannotHold)
{
    constexpr double kFloatMax = std::numeric_limits<float>::max();
    // storeNarrowed accepts every value within ±float max and rounds it to the nearest float;
    // 1e-50 becomes 0. Beyond that, 3.5e38 just over the maximum, as well as NaN and infinity, are
    // refused with the field left at 7.0f.
    const struct
    {
        double value;
        bool ok;
        float narrowed; // 7.0f: untouched
    } rows[] = {
        {1.5, true, 1.5f},
        {0.1, true, 0.1f},
        {-48.25, true, -48.25f},
        {1e-50, true, 0.0f},
        {kFloatMax, true, std::numeric_limits<float>::max()},
        {-kFloatMax, true, -std::numeric_limits<float>::max()},
        {3.5e38, false, 7.0f},
        {-3.5e38, false, 7.0f},
        {1e308, false, 7.0f},
        {kNaN, false, 7.0f},
        {kInf, false, 7.0f},
        {-kInf, false, 7.0f},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.value);
        float field = 7.0f;
        EXPECT_EQ(kest::legacy::storeNarrowed(row.value, field), row.ok);
        EXPECT_EQ(field, row.narrowed);
    }
}

TEST(LegacyRobotStatus, SixValueReaders)
{
    const struct
    {
        const char *name;
        const char *method;
        std::function<int(ServiceInterface &, double *)> read;
    } rows[] = {
        {"joint angles", "RobotState.getJointPositions",
         [](ServiceInterface &s, double *out) {
             JointParam p;
             std::fill(p.joint_angles, p.joint_angles + 6, -9.0);
             const int r = s.robotServiceGetJointAngleInfo(p);
             std::copy(p.joint_angles, p.joint_angles + 6, out);
             return r;
         }},
        {"force sensor", "RobotState.getTcpForceSensors",
         [](ServiceInterface &s, double *out) {
             ForceSensorData p;
             std::fill(p.values, p.values + 6, -9.0);
             const int r = s.robotServerGetToolForceSensorData(p);
             std::copy(p.values, p.values + 6, out);
             return r;
         }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ControlFixture c;
        double out[6];
        // A seven-value answer fills the six entries from its first six values.
        c.rpc().once(robotMethod(row.method), RpcReply::withResult({1.5, 2, 3, 4, 5, 6.25, 7}));
        EXPECT_EQ(row.read(c.service(), out), 0);
        EXPECT_EQ(std::vector<double>(out, out + 6), std::vector<double>({1.5, 2, 3, 4, 5, 6.25}));
        expectCalls(c.rpc(), {robotCall(row.method)});
        // Five values give 10010 and write nothing, so out[0] is still the -9 prefill.
        c.rpc().once(robotMethod(row.method), RpcReply::withResult({1, 2, 3, 4, 5}));
        EXPECT_EQ(row.read(c.service(), out), 10010);
        EXPECT_EQ(out[0], -9.0);
        c.rpc().once(robotMethod(row.method), RpcReply::withError(-32000, "no"));
        // An error reply gives 10008.
        EXPECT_EQ(row.read(c.service(), out), 10008);
    }
}

TEST(LegacyRobotStatus, JointRanges)
{
    ControlFixture c;
    JointRangeOfMotion range;
    std::memset(&range, 0, sizeof range);
    for (int i = 0; i < 6; ++i)
        range.ranges[i] = {-1.0 - i, 1.0 + i};
    range.ranges[5] = {-180.0, 180.0};
    EXPECT_EQ(c.service().robotServiceSetJointRangeOfMotion(range), 0);
    bool flag = false;
    // The 360-degree flag for joint 6 is true only for exactly -180 to 180. Moving the minimum to
    // -179.9 clears it.
    EXPECT_EQ(c.service().robotServiceGetJoint6Rotate360EnableFlag(flag), 0);
    EXPECT_TRUE(flag);
    range.ranges[5].minimum = -179.9;
    EXPECT_EQ(c.service().robotServiceSetJointRangeOfMotion(range), 0);
    c.service().robotServiceGetJoint6Rotate360EnableFlag(flag);
    EXPECT_FALSE(flag);

    JointRangeOfMotion out;
    std::memset(&out, 0x33, sizeof out);
    // The range read back is the stored one. Neither setting nor reading it sends a request.
    EXPECT_EQ(c.service().robotServiceGetJointRangeOfMotion(out), 0);
    EXPECT_EQ(out.reserved[7], 0x33) << "the leading field stays";
    EXPECT_EQ(std::memcmp(out.ranges, range.ranges, sizeof out.ranges), 0);
    EXPECT_EQ(c.rpc().requestCount(), 0u);

    std::memset(&out, 0x33, sizeof out);
    // The position limits are read with two requests, minima then maxima. The fixture answers
    // -6.28 and 6.28, and the reserved bytes stay 0x33.
    EXPECT_EQ(c.service().robotServiceGetJointPositionLimit(out), 0);
    expectCalls(c.rpc(), {robotCall("RobotConfig.getJointMinPositions"),
                          robotCall("RobotConfig.getJointMaxPositions")});
    EXPECT_EQ(out.reserved[0], 0x33);
    EXPECT_EQ(out.ranges[2].minimum, -6.28);
    EXPECT_EQ(out.ranges[5].maximum, 6.28);
    // Only three maxima for six joints give 10010, and the whole record keeps its 0x33 fill.
    c.rpc().once(robotMethod("RobotConfig.getJointMaxPositions"), RpcReply::withResult({1, 2, 3}));
    std::memset(&out, 0x33, sizeof out);
    EXPECT_EQ(c.service().robotServiceGetJointPositionLimit(out), 10010);
    JointRangeOfMotion untouched;
    std::memset(&untouched, 0x33, sizeof untouched);
    EXPECT_EQ(std::memcmp(&out, &untouched, sizeof out), 0);
}
