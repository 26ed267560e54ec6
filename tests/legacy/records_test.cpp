// Legacy records (their layouts are checked where they are declared), the result texts, the
// record initialisers, the operations that only return a constant, and the legacy code mapping
// itself.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <thread>

#include "legacy/service/guard.h"
#include "legacy/service/result_texts.h"
#include "legacy_fixture.h"

using namespace legacy_test;
using namespace ovra_robot_namespace;
using kest::common_interface::OvraException;
using kest::legacy::Boundary;

namespace {

// Writes the given byte over every byte of the record, padding included, so any byte an
// initialiser leaves alone still holds that value afterwards.
template <class Record>
void fill(Record &record, unsigned char byte)
{
    std::memset(static_cast<void *>(&record), byte, sizeof record);
}

// Checks the half-open byte range [from, to) of the record's raw bytes. It returns true for an
// empty range (from >= to). For example, allBytes(pos, 0, sizeof pos, 0) holds only when every
// byte of pos, padding included, is zero.
template <class Record>
bool allBytes(const Record &record, std::size_t from, std::size_t to, unsigned char byte)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(&record);
    for (std::size_t i = from; i < to; ++i)
        if (bytes[i] != byte)
            return false;
    return true;
}

} // namespace

TEST(LegacyRecords, ErrorTexts)
{
    // Each row pairs a result code with its expected text. Codes without a text get the empty
    // string from both lookups: 30000 (what the unimplemented operations return), codes next to
    // known ones such as 10025 and 11024, codes from other ranges, and -1.
    const std::pair<int, const char *> rows[] = {
        {0, "Success."},
        {10000, "Error number base value."},
        {10001, "Failed."},
        {10002, "Parameter error."},
        {10003, "Socket connect failed."},
        {10004, "Socket disconnect."},
        {10005, "Create request failed."},
        {10006, "Internal variable error."},
        {10007, "Request timeout."},
        {10008, "Send request error."},
        {10009, "Response is NULL."},
        {10010, "Resolve response failed."},
        {10011, "forward kin failed."},
        {10012, "inverse kin failed."},
        {10013, "Tool calibration error."},
        {10014, "Tool calibration parameter error."},
        {10015, "Coordinate system calibration error."},
        {10016, "Base coordinate to user coordinate error."},
        {10017, "User coordinate to base coordinate error."},
        {10018, "Motion-related variable error."},
        {10019, "Motion-related request error."},
        {10020, "Motion-related create request error."},
        {10021, "The movement was interrupted by the event."},
        {10022, "Waypoint vector length issue."},
        {10023, "There is an error message in the response."},
        {10024, "Real robotic arm does not exist."},
        {11025, "call slowStop return error."},
        {11026, "call fastStop return error."},
        {11027, "call pause return error."},
        {11028, "call continue return error."},
        {30000, ""},
        {10025, ""},
        {21104, ""},
        {21007, ""},
        {1001, ""},
        {-1, ""},
        {11024, ""},
    };
    // Both lookups are checked for each code: the legacy static method and resultText.
    // EXPECT_STREQ compares resultText by content, and streaming row.first names the failing code.
    for (const auto &row : rows) {
        EXPECT_EQ(ServiceInterface::getErrDescByCode(static_cast<RobotErrorCode>(row.first)), row.second)
            << row.first;
        EXPECT_STREQ(kest::legacy::resultText(row.first), row.second) << row.first;
    }
    // The texts live as long as the library: the same pointer every time.
    EXPECT_EQ(kest::legacy::resultText(10002), kest::legacy::resultText(10002));
}

// Four threads each look up the same code 1000 times while the others do the same. Any lookup that
// returns a different text during concurrent use shows up as a nonzero count.
TEST(LegacyRecords, ErrorTextsFromManyThreadsAtOnce)
{
    std::vector<std::thread> threads;
    // Atomic because all four threads increment it without a lock; a plain int could lose
    // increments and hide mismatches.
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&wrong] {
            for (int i = 0; i < 1000; ++i)
                if (ServiceInterface::getErrDescByCode(ERR_MOTION_INTERRUPTED) !=
                    "The movement was interrupted by the event.")
                    ++wrong;
        });
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}

// Each record is first filled with 0x5a. A byte the initialiser does not write keeps 0x5a and
// fails the zero check that follows.
TEST(LegacyRecords, Initialisers)
{
    Pos pos;
    fill(pos, 0x5a);
    ServiceInterface::initPosDataType(pos);
    EXPECT_TRUE(allBytes(pos, 0, sizeof pos, 0));

    Ori ori;
    fill(ori, 0x5a);
    ServiceInterface::initOriDataType(ori);
    // The byte check starts after sizeof(double), so w must be the first member: the record must
    // be the identity quaternion w=1 with everything else zero.
    EXPECT_EQ(ori.w, 1.0);
    EXPECT_TRUE(allBytes(ori, sizeof(double), sizeof ori, 0));

    MoveRelative relative;
    fill(relative, 0x5a);
    ServiceInterface::initMoveRelativeDataType(relative);
    EXPECT_FALSE(relative.enabled);
    // The bool flag sits before the float array position_offset; the first 4 bytes cover the flag
    // and its padding, and all of them must be zeroed.
    EXPECT_TRUE(allBytes(relative, 0, 4, 0)) << "the flag and its padding";
    EXPECT_TRUE(allBytes(relative, offsetof(MoveRelative, position_offset),
                         offsetof(MoveRelative, orientation_offset), 0));
    EXPECT_EQ(relative.orientation_offset.w, 1.0);
    EXPECT_EQ(relative.orientation_offset.x, 0.0);
    // Together with w=1 and x=0 this checks that the orientation offset is reset to the identity;
    // y is not checked here.
    EXPECT_EQ(relative.orientation_offset.z, 0.0);

    wayPoint_S wayPoint;
    fill(wayPoint, 0x5a);
    // A known value is set in the pose over the 0x5a fill. Comparing with the copy then shows the
    // initialiser left every byte before joint_angles untouched.
    wayPoint.position.x = 0.75;
    const wayPoint_S before = wayPoint;
    ServiceInterface::initWayPointDataType(wayPoint);
    EXPECT_EQ(std::memcmp(&wayPoint, &before, offsetof(wayPoint_S, joint_angles)), 0) << "the pose is left";
    // From joint_angles to the end of the record, every byte must be zero.
    EXPECT_TRUE(allBytes(wayPoint, offsetof(wayPoint_S, joint_angles), sizeof wayPoint, 0));

    ToolInEndDesc tool;
    fill(tool, 0x5a);
    ServiceInterface::initToolInEndDescDataType(tool);
    // The position (the first sizeof(Pos) bytes) must be zero. orientation.w follows directly at
    // sizeof(Pos), and the bytes after it must be zero too.
    EXPECT_TRUE(allBytes(tool, 0, sizeof(Pos), 0));
    EXPECT_EQ(tool.orientation.w, 1.0);
    EXPECT_TRUE(allBytes(tool, sizeof(Pos) + sizeof(double), sizeof tool, 0));

    CoordCalibrateByJointAngleAndTool coord;
    fill(coord, 0x5a);
    ServiceInterface::initCoordCalibrateByJointAngleAndToolDataType(coord);
    EXPECT_EQ(coord.tool.orientation.w, 1.0);
    // w is cleared after its check, so that one whole-record zero test covers every other byte,
    // the nested tool included.
    coord.tool.orientation.w = 0.0;
    EXPECT_TRUE(allBytes(coord, 0, sizeof coord, 0));

    ToolInertia inertia;
    fill(inertia, 0x5a);
    ServiceInterface::initToolInertiaDataType(inertia);
    EXPECT_TRUE(allBytes(inertia, 0, sizeof inertia, 0));

    ToolDynamicsParam dynamics;
    fill(dynamics, 0x5a);
    ServiceInterface::initToolDynamicsParamDataType(dynamics);
    EXPECT_TRUE(allBytes(dynamics, 0, sizeof dynamics, 0));
}

TEST(LegacyRecords, OperationsThatOnlyReturnAConstant)
{
    ServiceFixture f;
    ServiceInterface &s = f.service;
    std::string name = "eth9";
    int value = 17;
    double a = 1.5, b = 2.5;
    double values[6] = {};
    std::uint8_t bytes[4] = {};
    std::uint32_t counts = 7;
    std::vector<wayPoint_S> points(2);
    std::vector<PositionAndQuaternion> poses(1);
    wayPoint_S point{};
    ToolInEndDesc tool{};
    AdmittancePatam_t admittance{};
    TesqSafetyStatus status{};
    RobotGravityComponent gravity{};
    RobotSafetyConfig safety{};
    RobotJointOffset offset{};
    WeaveMove weave{};
    // Each of these 12 operations must return 0. The checks at the end show they also touch
    // nothing.
    const std::vector<std::function<int()>> zeros = {
        [&] { return s.robotServiceClearReducedModeError(1); },
        [&] { return s.robotServiceClearSystemEmergencyStop(1); },
        [&] { return s.robotServiceGetRobotEthernetDeviceName(name); },
        [&] { return s.robotServiceRobotSafetyguardResetSucc(1); },
        [&] { return s.robotServiceSetRealTimeEndSpeedPush(true); },
        [&] { return s.robotServiceSetRealTimeJointStatusPush(false); },
        [&] { return s.robotServiceSetRealTimeRoadPointPush(true); },
        [&] { return s.robotServiceSetRobotMaxACC(3); },
        [&] { return s.robotServiceSetRobotTesqError(bytes, 4); },
        [&] { return s.robotServiceSetRobotProjectStartup(); },
        [&] { return s.robotServiceSetRobotProjectStop(); },
        [&] { return s.robotSetReducePara(0.5, values, 6); },
    };
    // Each of these 58 operations must return 30000, a code with no text in the ErrorTexts table.
    const std::vector<std::function<int()>> notImplemented = {
        [&] { return s.HandlePosesFromFile("f", values, tool, points); },
        [&] { return s.belmorRoadPointHandle("f", values, tool, point); },
        [&] { return s.moveCacheTrack(); },
        [&] { return s.moveBelmorTrack(); },
        [&] { return s.parseFileAsRoadpointCollection("f", POSITION_RPY, values, tool, points); },
        [&] { return s.parsePoseListeAsRoadpointCollection(values, tool, poses, points); },
        [&] { return s.parseRoadPointFileAndCacheResult("f", values, tool, point); },
        [&] { return s.robotServicEnableForceControlModeService(true); },
        [&] { return s.robotServiceAppendObject2ConveyorTrackQueue(point.position, point.orientation, 5); },
        [&] { return s.robotServiceEnableConveyorTrack(); },
        [&] { return s.robotServiceEnableForceControlPlan(true); },
        [&] { return s.robotServiceForceControlCalibrationZero(); },
        [&] { return s.robotServiceGetConveyorEncoderVal(value); },
        [&] { return s.robotServiceGetForceControlModeAdmittancePatam(admittance); },
        [&] { return s.robotServiceGetForceControlModeExploreForceParam(a, b); },
        [&] { return s.robotServiceGetTesqSafetyStatus(status); },
        [&] { return s.robotServiceGetRealtimeForceData(values); },
        [&] { return s.robotServiceGetRobotGravityComponent(gravity); },
        [&] { return s.robotServiceGetRobotSafetyConfig(safety); },
        [&] { return s.robotServiceJointPosRecover(true); },
        [&] { return s.robotServiceJointSaveDataFlash(2); },
        [&] { return s.robotServiceRefreshRobotArmParamter(); },
        [&] { return s.robotServiceSetConveyorDir(1); },
        [&] { return s.robotServiceSetConveyorEncoderReset(); },
        [&] { return s.robotServiceSetConveyorStartup(); },
        [&] { return s.robotServiceSetConveyorStop(); },
        [&] { return s.robotServiceSetConveyorTrackDownstream(0.1); },
        [&] { return s.robotServiceSetConveyorVelc(0.1); },
        [&] { return s.robotServiceSetEnableForceTeachWhenProjectIsRunning(true); },
        [&] { return s.robotServiceSetEncoderValPerMeter(counts); },
        [&] { return s.robotServiceSetForceControlDamp(values); },
        [&] { return s.robotServiceSetForceControlMass(values); },
        [&] { return s.robotServiceSetForceControlModeAdmittancePatam(admittance); },
        [&] { return s.robotServiceSetForceControlModeExploreForceParam(1.0, 2.0); },
        [&] { return s.robotServiceSetForceControlStiffness(values); },
        [&] { return s.robotServiceSetForceDeviation(values); },
        [&] { return s.robotServiceSetForceMaxValue(values); },
        [&] { return s.robotServiceSetJointParam_CurrentID(1, 2); },
        [&] { return s.robotServiceSetJointParam_CurrentII(1, 2); },
        [&] { return s.robotServiceSetJointParam_CurrentIP(1, 2); },
        [&] { return s.robotServiceSetJointParam_PosD(1, 2); },
        [&] { return s.robotServiceSetJointParam_PosDS(1, 2); },
        [&] { return s.robotServiceSetJointParam_PosI(1, 2); },
        [&] { return s.robotServiceSetJointParam_PosP(1, 2); },
        [&] { return s.robotServiceSetJointParam_SpeedD(1, 2); },
        [&] { return s.robotServiceSetJointParam_SpeedDS(1, 2); },
        [&] { return s.robotServiceSetJointParam_SpeedI(1, 2); },
        [&] { return s.robotServiceSetJointParam_SpeedP(1, 2); },
        [&] { return s.robotServiceSetRobotAtOriginPose(); },
        [&] { return s.robotServiceSetRobotCameraCalib(tool); },
        [&] { return s.robotServiceSetRobotConveyorSystemDelay(0.1); },
        [&] { return s.robotServiceSetRobotConveyorTrackMaxAcc(0.1); },
        [&] { return s.robotServiceSetRobotConveyorTrackMaxVelc(0.1); },
        [&] { return s.robotServiceSetRobotJointOffset(offset); },
        [&] { return s.robotServiceSetRobotTool(tool); },
        [&] { return s.robotServiceSetStartWindowDownstream(0.1); },
        [&] { return s.robotServiceSetStartWindowUpstream(0.1); },
        [&] { return s.robotServiceSetWeaveMoveParameters(weave); },
    };
    // The counts are fixed, so adding or dropping a row without updating them fails here instead
    // of passing silently.
    ASSERT_EQ(zeros.size(), 12u);
    ASSERT_EQ(notImplemented.size(), 58u);
    for (std::size_t i = 0; i < zeros.size(); ++i)
        EXPECT_EQ(zeros[i](), 0) << "row " << i;
    for (std::size_t i = 0; i < notImplemented.size(); ++i)
        EXPECT_EQ(notImplemented[i](), 30000) << "row " << i;
    // The two reduce-mode operations return false, not a code.
    EXPECT_FALSE(s.robotServiceEnterRobotReduceMode());
    EXPECT_FALSE(s.robotServiceExitRobotReduceMode());

    // The print helpers are called only so that the output check below can show they write nothing
    // to stdout or stderr.
    print_move_relative_offset(MoveRelative{});
    print_plan(MoveProfile_t{});
    print_tool_dynamics(ToolDynamicsParam{});
    print_waypoint(point);

    // Nothing was read, written, sent or printed.
    EXPECT_EQ(name, "eth9");
    EXPECT_EQ(value, 17);
    EXPECT_EQ(a, 1.5);
    EXPECT_EQ(points.size(), 2u);
    // No operation above opened a connection to the fake controller's RPC service.
    EXPECT_EQ(f.controller.rpc().connections(), 0u);
    EXPECT_EQ(f.output.out() + f.output.err(), "");
}

// --- The guard ----------------------------------------------------------------------------------------

TEST(LegacyGuard, MappedCodes)
{
    // -1 and -2 map to 10004, -3 to 10003, -4 and -5 to 10008, -6 to 10007 and -7 to 10010. Every
    // other code in the table falls to 10008: -32603, 0 and 5.
    const std::pair<int, int> rows[] = {{-1, 10004}, {-2, 10004}, {-3, 10003},     {-4, 10008}, {-5, 10008},
                                        {-6, 10007}, {-7, 10010}, {-32603, 10008}, {0, 10008},  {5, 10008}};
    for (const auto &row : rows)
        EXPECT_EQ(kest::legacy::mappedCode(row.first), row.second) << row.first;
}

TEST(LegacyGuard, WhatIsThrownBecomesACodeAndItsTextGoesToStandardError)
{
    // Each row gives a body, the boundary it runs at, the code guarded must return, and the exact
    // stderr text. A plain result passes through unchanged. At an Operation boundary, an
    // OvraException goes through mappedCode (-6 gives 10007) and prints "where-message", while any
    // other exception gives 10001. At a Login boundary, every failure gives 10003. A thrown
    // non-exception prints "unknown exception".
    const struct
    {
        const char *name;
        std::function<int()> body;
        Boundary boundary;
        int result;
        const char *err;
    } rows[] = {
        {"result", [] { return 7; }, Boundary::Operation, 7, ""},
        {"OvraException", []() -> int { throw OvraException(-6, "getExecId", "RPC request timeout."); },
         Boundary::Operation, 10007, "getExecId-RPC request timeout.\n"},
        {"OvraException at a login", []() -> int { throw OvraException(-3, "socket"); }, Boundary::Login,
         10003, "socket\n"},
        {"another exception", []() -> int { throw std::runtime_error("connect: Invalid argument"); },
         Boundary::Operation, 10001, "connect: Invalid argument\n"},
        {"another exception at a login", []() -> int { throw std::runtime_error("greeting"); },
         Boundary::Login, 10003, "greeting\n"},
        {"no memory", []() -> int { throw std::bad_alloc(); }, Boundary::Operation, 10001,
         "std::bad_alloc\n"},
        {"not an exception", []() -> int { throw 42; }, Boundary::Login, 10003, "unknown exception\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh capture per row, so each row's stderr and stdout are checked on their own.
        OutputCapture output;
        int result = 0;
        // guarded must not let anything escape, not even a thrown int or bad_alloc.
        EXPECT_NO_THROW(result = kest::legacy::guarded(row.body, row.boundary));
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(output.err(), row.err);
        EXPECT_EQ(output.out(), "");
    }
}

TEST(LegacyGuard, WithoutARobotTheBodyDoesNotRun)
{
    bool ran = false;
    // A null robot returns 10004 and never calls the body, as ran shows below.
    EXPECT_EQ(kest::legacy::withRobot(nullptr,
                                      [&](kest::common_interface::RobotInterface &) {
                                          ran = true;
                                          return 0;
                                      }),
              10004);
    EXPECT_FALSE(ran);
}
