// Safety configuration, firmware, server version, joint common data, the kept parameter records
// and the speed regulation.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "legacy_control_fixture.h"

using namespace legacy_test;
using namespace ovra_robot_namespace;
using fake::RpcReply;

namespace {

// Fills every byte with 0xee before setting the limits, so any field the service sent that the
// test never set would show in the request. The joint speed limits are 100 to 105.
RobotSafetyConfig safetyConfig(std::uint8_t mode)
{
    RobotSafetyConfig config;
    std::memset(&config, 0xee, sizeof config);
    for (int i = 0; i < 6; ++i)
        config.joint_speed_limits[i] = static_cast<std::uint16_t>(100 + i);
    config.tcp_speed_limit = 1500;
    // 4000000000 is beyond the signed 32-bit range. The test expects it as the float value widened
    // to double.
    config.tcp_force_limit = 4000000000u;
    config.momentum_limit = 25;
    config.power_limit = 300;
    config.operational_mode = mode;
    return config;
}

} // namespace

TEST(LegacySafetyConfig, LimitsThenOperationalMode)
{
    const struct
    {
        int mode;
        const char *sent;
    } rows[] = {{1, "Automatic"}, {2, "Manual"}, {0, "Disabled"}, {7, "Disabled"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.mode);
        ControlFixture c;
        EXPECT_EQ(
            c.service().robotServiceSetRobotSafetyConfig(safetyConfig(static_cast<std::uint8_t>(row.mode))),
            0);
        const auto requests = c.rpc().requests();
        // Exactly two requests: the limits first, then the operational mode.
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0].method, robotMethod("RobotConfig.confirmSafetyParameters"));
        EXPECT_EQ(requests[1].method, robotMethod("RobotManage.setOperationalMode"));
        EXPECT_EQ(requests[1].paramsText(), std::string(R"({"mode":")") + row.sent + "\"}");

        // The limits go in the first entry of params. The second entry stays empty or zero, as do
        // the qmin bounds, elbow speed, check sum and safety home, despite the 0xee filling.
        const json &range = requests[0].params["parameters"];
        const json &first = range["params"][0];
        const json &second = range["params"][1];
        EXPECT_EQ(first["qdmax"], json({100.0, 101.0, 102.0, 103.0, 104.0, 105.0}));
        EXPECT_EQ(first["tcp_speed"], 1500.0);
        EXPECT_EQ(first["tcp_force"], static_cast<double>(4000000000.0f));
        EXPECT_EQ(first["momentum"], 25.0);
        EXPECT_EQ(first["power"], 300.0);
        EXPECT_EQ(first["elbow_speed"], 0.0);
        EXPECT_TRUE(first["qmin"].empty());
        EXPECT_TRUE(second["qdmax"].empty());
        EXPECT_EQ(second["power"], 0.0);
        EXPECT_EQ(range["tp_3pe_for_handguide"], 0);
        EXPECT_EQ(range["crc32"], 0);
        EXPECT_TRUE(range["safety_home"].empty());
    }
}

TEST(LegacySafetyConfig, Refusals)
{
    const struct
    {
        const char *name;
        RpcReply confirm, mode;
        // A confirmation of -1 ends the call with 10001 before the mode is sent, and a refused
        // mode also gives 10001 after both calls. A failed call gives 10008 and writes the method,
        // a dash, then the code and message to the error output; the refusals write nothing.
        int result;
        std::size_t calls;
        const char *err;
    } rows[] = {
        {"limits refused", RpcReply::withResult(-1), RpcReply::withResult(0), 10001, 1, ""},
        {"mode refused", RpcReply::withResult(0), RpcReply::withResult(3), 10001, 2, ""},
        {"limits failing", RpcReply::withError(-32000, "no"), RpcReply::withResult(0), 10008, 1,
         "confirmSafetyParameters--32000: no\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ControlFixture c;
        c.rpc().once(robotMethod("RobotConfig.confirmSafetyParameters"), row.confirm);
        c.rpc().once(robotMethod("RobotManage.setOperationalMode"), row.mode);
        EXPECT_EQ(c.service().robotServiceSetRobotSafetyConfig(safetyConfig(2)), row.result);
        // The request count shows whether the mode request followed the limits.
        EXPECT_EQ(c.rpc().requestCount(), row.calls);
        EXPECT_EQ(c.f.output.err(), row.err);
    }
}

TEST(LegacyFirmwareAndVersion, RemoteCallsAndResults)
{
    ControlFixture c;
    const std::string firmware = robotMethod("RobotConfig.firmwareUpdate");
    // The update returns the controller's answer, 5, as its own result.
    c.rpc().once(firmware, RpcReply::withResult(5));
    char data[4] = {1, 2, 3, 4};
    EXPECT_EQ(c.service().robotServiceUpdateRobotBoardFirmware(UPDATE_BOARD_FIRMWARE_SLAVE, data, 4), 5);
    expectCalls(c.rpc(), {robotCall("RobotConfig.firmwareUpdate", R"({"fw":""})")});
    expectSent(c.rpc(), firmware, R"({"fw":""})");

    const struct
    {
        int answer;
        bool result;
    } rows[] = {{0, false}, {1, true}, {-2, true}};
    for (const auto &row : rows) {
        c.rpc().once(firmware, RpcReply::withResult(row.answer));
        // Starting from the opposite value proves the call writes the flag.
        bool result = !row.result;
        EXPECT_EQ(c.service().robotServiceGetBoardFirmwareUpdateResultService(result), 0);
        EXPECT_EQ(result, row.result) << row.answer;
    }

    std::string version = "old";
    EXPECT_EQ(c.service().robotServiceGetServerVersionInfo(version), 0);
    // With no queued answer the controller reports 22003, which the service turns into text.
    EXPECT_EQ(version, "22003") << "the number as text";
    expectSent(c.rpc(), "SystemInfo.getControlSoftwareVersionCode", "");
    c.rpc().once("SystemInfo.getControlSoftwareVersionCode", RpcReply::withResult(321));
    EXPECT_EQ(c.service().robotServiceGetServerVersionInfo(version), 0);
    EXPECT_EQ(version, "321");
    c.rpc().once("SystemInfo.getControlSoftwareVersionCode", RpcReply::withError(-32000, "no"));
    // A failed query gives 10008, leaves the string as it was and logs the method, code and
    // message.
    EXPECT_EQ(c.service().robotServiceGetServerVersionInfo(version), 10008) << "mapped, not thrown";
    EXPECT_EQ(version, "321");
    EXPECT_EQ(c.f.output.err(), "getControlSoftwareVersionCode--32000: no\n");

    // The plain ServiceFixture gives 10004 for the same call.
    ServiceFixture f;
    EXPECT_EQ(f.service.robotServiceGetServerVersionInfo(version), 10004);
}

TEST(LegacyJointCommonData, PackedFieldsAsRead)
{
    ControlFixture c;
    c.rpc().on(robotMethod("RobotState.getJointCurrents"), RpcReply::withResult({70000.0, -1.9}));
    c.rpc().on(robotMethod("RobotState.getJointTemperatures"), RpcReply::withResult({31.7, 32.2}));
    c.rpc().on(robotMethod("RobotState.getJointServoMode"), RpcReply::withResult({"Torque", "Unknown"}));
    c.rpc().on(robotMethod("RobotState.getJointTargetCurrents"), RpcReply::withResult({-2.5, 3e9}));
    c.rpc().on(robotMethod("RobotState.getJointTargetSpeeds"), RpcReply::withResult({0.9, 1.1}));
    c.rpc().on(robotMethod("RobotState.getJointTargetPositions"), RpcReply::withResult({1.9, -1.9}));
    JointCommonData data[2];
    // 0x5a in every byte marks what the call leaves unwritten.
    std::memset(data, 0x5a, sizeof data);
    EXPECT_EQ(c.service().robotServiceGetJointCommonData(data, 2), 30000);
    // Each value is read with its own request, and the whole set is requested again for every
    // joint: 20 requests for two joints.
    const std::vector<std::string> perJoint = {
        "RobotState.getJointCurrents",      "RobotState.getJointTemperatures",
        "RobotState.getJointServoMode",     "RobotState.getJointTargetCurrents",
        "RobotState.getJointTargetSpeeds",  "RobotState.getJointTargetPositions",
        "RobotConfig.getJointMaxSpeeds",    "RobotConfig.getJointMaxAccelerations",
        "RobotConfig.getJointMinPositions", "RobotConfig.getJointMaxPositions"};
    std::vector<std::string> expected;
    for (int joint = 0; joint < 2; ++joint)
        for (const auto &method : perJoint)
            expected.push_back(robotMethod(method));
    EXPECT_EQ(c.calls(), expected);

    JointCommonData a, b;
    std::memcpy(&a, &data[0], sizeof a);
    std::memcpy(&b, &data[1], sizeof b);
    // Values are cut toward zero and stored in narrow fields: 70000 − 65536 = 4464 for a 16-bit
    // current, and −1.9 becomes −1.
    EXPECT_EQ(a.current, 4464) << "70000 keeps its low 16 bits";
    EXPECT_EQ(b.current, -1);
    EXPECT_EQ(a.temperature, 31);
    // The servo mode text maps to a number: Torque to 4, an unknown name to −1.
    EXPECT_EQ(a.servo_mode, 4);
    EXPECT_EQ(b.servo_mode, -1);
    EXPECT_EQ(a.target_current, -2);
    // 3e9 keeps its low 32 bits: 3000000000 − 4294967296 = −1294967296.
    EXPECT_EQ(b.target_current, -1294967296);
    EXPECT_EQ(a.target_speed, 0);
    EXPECT_EQ(b.target_speed, 1);
    EXPECT_EQ(a.target_position, 1);
    EXPECT_EQ(b.target_position, -1);
    // The limits come from the fixture's default answers.
    EXPECT_EQ(a.max_speed, 3);
    EXPECT_EQ(a.max_acceleration, 10);
    EXPECT_EQ(a.min_position, -6);
    EXPECT_EQ(b.max_position, 6);
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(&data[1]);
    // These bytes of the second record still hold 0x5a after a full read.
    for (std::size_t at : {6, 9, 22, 23, 36, 59})
        EXPECT_EQ(bytes[at], 0x5a) << "byte " << at << " is never written";
}

TEST(LegacyJointCommonData, CountsAndAnswersThatDoNotFit)
{
    ControlFixture c;
    JointCommonData data[7];
    // A null array gives −1 and a count of 0 or below gives 30000; neither sends a request.
    EXPECT_EQ(c.service().robotServiceGetJointCommonData(nullptr, 2), -1);
    EXPECT_EQ(c.service().robotServiceGetJointCommonData(data, 0), 30000);
    EXPECT_EQ(c.service().robotServiceGetJointCommonData(data, -3), 30000);
    EXPECT_EQ(c.rpc().requestCount(), 0u);

    const struct
    {
        const char *name;
        const char *method;
        json values;
        int count;
        // Requests up to the failure. 1e19 in the second joint's temperature gives 10 + 2 = 12.
        // −1e19 in the first joint's target speed stops at the fifth request and 1e30 at the
        // tenth. A seventh joint with six currents gives 6 × 10 + 1 = 61.
        std::size_t calls;
    } rows[] = {
        {"temperature beyond int64", "RobotState.getJointTemperatures", {30.0, 1e19}, 2, 12},
        {"target speed beyond int64", "RobotState.getJointTargetSpeeds", {-1e19, 0.0}, 1, 5},
        {"beyond 64 bits", "RobotConfig.getJointMaxPositions", {1e30, 1e30}, 1, 10},
        {"seven joints of six", "RobotState.getJointCurrents", {0, 0, 0, 0, 0, 0}, 7, 61},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        c.rpc().clearRequests();
        c.rpc().once(robotMethod(row.method), RpcReply::withResult(row.values));
        // Each joint reads the method again, so one answer is queued per joint read.
        if (row.count == 2)
            c.rpc().once(robotMethod(row.method), RpcReply::withResult(row.values));
        if (row.count == 7)
            for (int i = 0; i < 6; ++i)
                c.rpc().once(robotMethod(row.method), RpcReply::withResult(row.values));
        std::memset(data, 0x5a, sizeof data);
        EXPECT_EQ(c.service().robotServiceGetJointCommonData(data, row.count), 10010);
        EXPECT_EQ(c.rpc().requestCount(), row.calls);
    }
    // The fields read before the failure stay written.
    JointCommonData second;
    c.rpc().clearRequests();
    c.rpc().once(robotMethod("RobotState.getJointCurrents"), RpcReply::withResult({0.0, 7.0}));
    c.rpc().once(robotMethod("RobotState.getJointCurrents"), RpcReply::withResult({0.0, 7.0}));
    // The temperature answers hold one value, so the second joint fails there after its current 7
    // was stored. Its temperature keeps the two fill bytes 0x5a5a.
    c.rpc().once(robotMethod("RobotState.getJointTemperatures"), RpcReply::withResult({1.0}));
    c.rpc().once(robotMethod("RobotState.getJointTemperatures"), RpcReply::withResult({1.0}));
    std::memset(data, 0x5a, sizeof data);
    EXPECT_EQ(c.service().robotServiceGetJointCommonData(data, 2), 10010);
    std::memcpy(&second, &data[1], sizeof second);
    EXPECT_EQ(second.current, 7);
    EXPECT_EQ(second.temperature, 0x5a5a);
}

TEST(LegacyKeptRecords, StoredAndReturnedWhole)
{
    ControlFixture c;
    RobotRecongnitionParam recognition;
    SeamTracking seam;
    RobotBaseParameters base;
    RegulateSpeedModeParamConfig_t regulate;
    RobotJointsParameter joints;
    std::memset(&recognition, 1, sizeof recognition);
    std::memset(&seam, 2, sizeof seam);
    std::memset(&base, 3, sizeof base);
    std::memset(&regulate, 4, sizeof regulate);
    std::memset(&joints, 5, sizeof joints);
    EXPECT_EQ(c.service().robotServiceSetRobotRecognitionParam(recognition), 0);
    EXPECT_EQ(c.service().robotServiceSetSeamTrackingParameters(seam), 0);
    // Setting the base parameters returns 30000, yet they are kept and read back whole below.
    EXPECT_EQ(c.service().robotServiceSetRobotBaseParameters(base), 30000);
    EXPECT_EQ(c.service().robotServiceSetRegulateSpeedModeParam(regulate), 0);
    EXPECT_EQ(c.service().robotServiceSetRobotJointsParameter(joints), 0);

    RobotRecongnitionParam recognitionOut{};
    SeamTracking seamOut{};
    RobotBaseParameters baseOut{};
    RegulateSpeedModeParamConfig_t regulateOut{};
    RobotJointsParameter jointsOut{};
    // The index 9 still yields the stored recognition record.
    EXPECT_EQ(c.service().robotServiceGetRobotRecognitionParam(9, recognitionOut), 0);
    EXPECT_EQ(c.service().robotServiceGetSeamTrackingParameters(seamOut), 0);
    EXPECT_EQ(c.service().robotServiceGetRobotBaseParameters(baseOut), 0);
    EXPECT_EQ(c.service().robotServiceGetRegulateSpeedModeParam(regulateOut), 0);
    EXPECT_EQ(c.service().robotServiceGetRobotJointsParameter(jointsOut), 0);
    EXPECT_EQ(std::memcmp(&recognitionOut, &recognition, sizeof recognition), 0);
    EXPECT_EQ(std::memcmp(&seamOut, &seam, sizeof seam), 0);
    EXPECT_EQ(std::memcmp(&baseOut, &base, sizeof base), 0);
    EXPECT_EQ(std::memcmp(&regulateOut, &regulate, sizeof regulate), 0);
    EXPECT_EQ(std::memcmp(&jointsOut, &joints, sizeof joints), 0);
    // All five records are kept in the service: no request is made.
    EXPECT_EQ(c.rpc().requestCount(), 0u);
}

TEST(LegacySpeedRegulation, FractionOfTheReference)
{
    const struct
    {
        const char *name;
        double reference;
        json speeds;
        int result;
        const char *fraction; // "" for no setSpeedFraction
    } rows[] = {
        {"half the reference", 2.0, {1.0, 9.0}, 0, R"({"fraction":0.5})"},
        {"at the reference", 2.0, {2.0}, 0, R"({"fraction":1.0})"},
        {"above the reference", 2.0, {2.5}, 10002, ""},
        {"zero reference", 0.0, {0.0}, 10002, ""},
        {"negative reference", -1.0, {-2.0}, 10002, ""},
        {"NaN reference", kNaN, {1.0}, 10002, ""},
        {"infinite reference", kInf, {1.0}, 10002, ""},
        {"no joint speed", 2.0, json::array(), 10002, ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ControlFixture c;
        RegulateSpeedModeParamConfig_t param;
        std::memset(&param, 0, sizeof param);
        param.reference_speed = row.reference;
        c.service().robotServiceSetRegulateSpeedModeParam(param);
        c.rpc().on(robotMethod("RobotState.getJointSpeeds"), RpcReply::withResult(row.speeds));
        // Disabling returns 0 without any request, whatever the reference.
        EXPECT_EQ(c.service().robotServiceEnableRegulateSpeedMode(false), 0);
        EXPECT_EQ(c.rpc().requestCount(), 0u);
        // Enabling divides the first joint speed by the reference: 1.0 / 2.0 gives 0.5 and 2.0 /
        // 2.0 gives 1.0. A fraction above 1, no speed, or a reference that is zero, negative, NaN
        // or infinite gives 10002 without setSpeedFraction.
        EXPECT_EQ(c.service().robotServiceEnableRegulateSpeedMode(true), row.result);
        // getJointSpeeds is requested in every row, even when the reference is unusable.
        std::vector<Call> calls{robotCall("RobotState.getJointSpeeds")};
        if (*row.fraction)
            calls.push_back(robotCall("MotionControl.setSpeedFraction", row.fraction));
        expectCalls(c.rpc(), calls);
    }
}
