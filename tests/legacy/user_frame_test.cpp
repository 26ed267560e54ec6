// User coordinate systems: the frame of three calibration points, its check and its calibration.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include <Eigen/Geometry>

#include "kinematics_fixture.h"
#include "legacy/service/kinematics.h"
#include "ovra_sdk/ovra_exception.h"

using namespace legacy_test;
using namespace ovra_robot_namespace;
using fake::RpcReply;
using testing::StartsWith;

namespace {

// pi/2 to double precision.
constexpr double kHalfPi = 1.5707963267948966;
using Poses = std::vector<json>;

CoordCalibrateByJointAngleAndTool userCoord(int method = 0, ToolInEndDesc tool = {{0, 0, 0}, {1, 0, 0, 0}})
{
    CoordCalibrateByJointAngleAndTool coord{};
    coord.frame_type = 2;
    coord.calibration_method = method;
    for (int p = 0; p < 3; ++p)
        for (int j = 0; j < 6; ++j)
            coord.calibration_points[p][j] = p + 0.125 * j;
    coord.tool = tool;
    return coord;
}

// Origin (0.1, 0.2, 0.3); the second point is 0.1 along +x and the third 0.1 along +y. The frame
// is therefore the base axes moved to the first point.
const std::vector<std::vector<double>> kAlongAxes = {
    {0.1, 0.2, 0.3, 0, 0, 0}, {0.2, 0.2, 0.3, 0, 0, 0}, {0.1, 0.3, 0.3, 0, 0, 0}};

// The axes of a frame in the base frame, as the columns of Rz(rz)*Ry(ry)*Rx(rx) of its pose.
Eigen::Matrix3d axesOf(const std::vector<double> &frame)
{
    // The product is applied right to left: x, then y, then z. Since rotations do not commute,
    // this order must match how the service writes rx, ry, rz.
    return (Eigen::AngleAxisd(frame[5], Eigen::Vector3d::UnitZ()) *
            Eigen::AngleAxisd(frame[4], Eigen::Vector3d::UnitY()) *
            Eigen::AngleAxisd(frame[3], Eigen::Vector3d::UnitX()))
        .toRotationMatrix();
}

// The frame's axes, x then y then z, within `tolerance` of `expected`.
void expectAxes(const std::vector<double> &frame, const Eigen::Matrix3d &expected, double tolerance = 1e-12)
{
    ASSERT_EQ(frame.size(), 6u);
    // Reduces the whole matrix to its largest absolute element difference, so one tolerance covers
    // all nine entries.
    const double off = (axesOf(frame) - expected).cwiseAbs().maxCoeff();
    EXPECT_LT(off, tolerance) << "axes\n" << axesOf(frame) << "\nexpected\n" << expected;
}

} // namespace

TEST(LegacyUserFrame, FeaturePoseSendsThreeKinematicsInOrder)
{
    KinematicsFixture f;
    answerPoints(f.rpc(), kAlongAxes);
    std::vector<double> frame;
    EXPECT_EQ(f.service.calculate_Feature_Poses(userCoord(), frame), 0);
    expectNear(frame, {0.1, 0.2, 0.3, 0, 0, 0}, 1e-12);
    const auto requests = f.rpc().requests();
    ASSERT_EQ(requests.size(), 3u);
    // dump compares the exact JSON text, including the key q and the 0.0 formatting of each joint.
    EXPECT_EQ(requests[0].params.dump(), R"({"q":[0.0,0.125,0.25,0.375,0.5,0.625]})");
    EXPECT_EQ(requests[1].params.dump(), R"({"q":[1.0,1.125,1.25,1.375,1.5,1.625]})");
    EXPECT_EQ(requests[2].params.dump(), R"({"q":[2.0,2.125,2.25,2.375,2.5,2.625]})");
    // Every request must be forward kinematics; other methods would mean extra controller traffic.
    for (const auto &request : requests)
        EXPECT_EQ(request.method, kFk);
}

TEST(LegacyUserFrame, FeaturePoseTable)
{
    const ToolInEndDesc lift{{0, 0, 0.1}, {1, 0, 0, 0}};
    const ToolInEndDesc nearIdentity{{0.000009, 0, 0}, {1, 0, 0, 0}};
    const struct
    {
        const char *name;
        int frameType;
        int method;
        ToolInEndDesc tool;
        std::vector<json> answers; // forward kinematics in turn
        int result;
        std::size_t calls;
        std::vector<double> frame; // empty: untouched
        const char *err;
    } rows[] = {
        {"base frame", 0, 0, {}, {}, 10002, 0, {}, ""},
        {"flange frame", 1, 0, {}, {}, 10002, 0, {}, ""},
        {"frame type 3", 3, 0, {}, {}, 10002, 0, {}, ""},
        {"ordering 0",
         2,
         0,
         nearIdentity,
         {{kAlongAxes[0], 0}, {kAlongAxes[1], 0}, {kAlongAxes[2], 0}},
         0,
         3,
         {0.1, 0.2, 0.3, 0, 0, 0},
         ""},
        {"method 9 is ordering 0",
         2,
         9,
         {{0, 0, 0}, {1, 0, 0, 0}},
         {{kAlongAxes[0], 0}, {kAlongAxes[1], 0}, {kAlongAxes[2], 0}},
         0,
         3,
         {0.1, 0.2, 0.3, 0, 0, 0},
         ""},
        {"method 2 is ordering 2",
         2,
         2,
         {{0, 0, 0}, {1, 0, 0, 0}},
         {{kAlongAxes[0], 0}, {kAlongAxes[1], 0}, {kAlongAxes[2], 0}},
         0,
         3,
         {0.1, 0.2, 0.3, kHalfPi, 0, kHalfPi},
         ""},
        {"tool lifts every point",
         2,
         0,
         lift,
         {{kAlongAxes[0], 0}, {kAlongAxes[1], 0}, {kAlongAxes[2], 0}},
         0,
         3,
         {0.1, 0.2, 0.4, 0, 0, 0},
         ""},
        {"turned frame",
         2,
         0,
         {{0, 0, 0}, {1, 0, 0, 0}},
         {{kTurned[0], 0}, {kTurned[1], 0}, {kTurned[2], 0}},
         0,
         3,
         {0.1, 0.2, 0.3, 0, 0, kHalfPi},
         ""},
        {"points on one line",
         2,
         0,
         {{0, 0, 0}, {1, 0, 0, 0}},
         {{kAlongAxes[0], 0}, {kAlongAxes[1], 0}, {{0.3, 0.2, 0.3, 0, 0, 0}, 0}},
         10015,
         3,
         {},
         ""},
        {"coincident points",
         2,
         0,
         {{0, 0, 0}, {1, 0, 0, 0}},
         {{kAlongAxes[0], 0}, {kAlongAxes[0], 0}, {kAlongAxes[2], 0}},
         10015,
         3,
         {},
         ""},
        {"second kinematics refused: all three made",
         2,
         0,
         {{0, 0, 0}, {1, 0, 0, 0}},
         {{kAlongAxes[0], 0}, {json::array(), 3}, {kAlongAxes[2], 0}},
         10011,
         3,
         {},
         ""},
        {"short pose",
         2,
         0,
         {{0, 0, 0}, {1, 0, 0, 0}},
         {{kAlongAxes[0], 0}, {kAlongAxes[1], 0}, {{0.1, 0.3}, 0}},
         10010,
         3,
         {},
         ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        KinematicsFixture f;
        // Queues one forward kinematics answer per row entry, consumed in order.
        for (const auto &answer : row.answers)
            f.rpc().once(kFk, RpcReply::withResult(answer));
        auto coord = userCoord(row.method, row.tool);
        coord.frame_type = row.frameType;
        // Prefilled with 7.0, so rows with an empty expected frame can check that the output was
        // left untouched.
        std::vector<double> frame = {7.0};
        EXPECT_EQ(f.service.calculate_Feature_Poses(coord, frame), row.result);
        EXPECT_EQ(f.rpc().requestCount(), row.calls);
        if (row.frame.empty())
            EXPECT_EQ(frame, std::vector<double>{7.0});
        else
            expectNear(frame, row.frame, 1e-9);
        EXPECT_THAT(f.output.err(), StartsWith(row.err));

        // Re-queued because the first call consumed them. The check must return the same code as
        // the frame calculation.
        for (const auto &answer : row.answers)
            f.rpc().once(kFk, RpcReply::withResult(answer));
        EXPECT_EQ(f.service.robotServiceCheckUserCoordinate(coord), row.result);
    }
}

TEST(LegacyUserFrame, GuardCodesAndNoLogin)
{
    {
        // A block scope, so this fixture is gone before the ServiceFixture below is made.
        KinematicsFixture f;
        f.rpc().once(kFk, RpcReply::withError(-32000, "off"));
        std::vector<double> frame;
        EXPECT_EQ(f.service.calculate_Feature_Poses(userCoord(), frame), 10008);
        // The message is "forwardKinematics-" followed by the code and message. For -32000 this
        // gives the double dash.
        EXPECT_EQ(f.output.err(), "forwardKinematics--32000: off\n");
        // Only one request is made, unlike the 10011 row above, where all three kinematics run.
        EXPECT_EQ(f.rpc().requestCount(), 1u) << "a failure ends the operation";
        EXPECT_TRUE(frame.empty());
    }
    ServiceFixture f;
    std::vector<double> frame;
    // Without a login, both calls return 10004.
    EXPECT_EQ(f.service.calculate_Feature_Poses(userCoord(), frame), 10004);
    EXPECT_EQ(f.service.robotServiceCheckUserCoordinate(userCoord()), 10004);
}

TEST(LegacyUserFrame, CalibrationWritesBothDirections)
{
    const struct
    {
        const char *name;
        std::vector<std::vector<double>> points;
        std::vector<double> userInBase, baseInUser, rotation;
    } rows[] = {
        {"the base frame",
         {{0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0}},
         {0, 0, 0},
         {0, 0, 0},
         {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {"moved and turned a quarter about z",
         kTurned,
         {0.1, 0.2, 0.3},
         {-0.2, 0.1, -0.3},
         {0, 1, 0, -1, 0, 0, 0, 0, 1}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        KinematicsFixture f;
        answerPoints(f.rpc(), row.points);
        // Outputs prefilled with 9s, so values left unwritten show up in the comparisons.
        double baseInUser[3] = {9, 9, 9}, rotation[9] = {}, userInBase[3] = {9, 9, 9};
        EXPECT_EQ(
            f.service.robotServiceUserCoordinateCalibration(userCoord(), baseInUser, rotation, userInBase),
            0);
        expectNear(std::vector<double>(userInBase, userInBase + 3), row.userInBase, 1e-12);
        expectNear(std::vector<double>(baseInUser, baseInUser + 3), row.baseInUser, 1e-12);
        // Rotation checked within 1e-6, looser than the 1e-12 used for positions.
        expectNear(std::vector<double>(rotation, rotation + 9), row.rotation, 1e-6);
    }

    KinematicsFixture f;
    // The first two points coincide, so they make no frame.
    answerPoints(f.rpc(), {kAlongAxes[0], kAlongAxes[0], kAlongAxes[1]});
    double baseInUser[3] = {9, 9, 9}, rotation[9] = {9, 9, 9, 9, 9, 9, 9, 9, 9}, userInBase[3] = {9, 9, 9};
    EXPECT_EQ(f.service.robotServiceUserCoordinateCalibration(userCoord(), baseInUser, rotation, userInBase),
              10015);
    auto coord = userCoord();
    coord.frame_type = 0;
    EXPECT_EQ(f.service.robotServiceUserCoordinateCalibration(coord, baseInUser, rotation, userInBase),
              10002);
    EXPECT_EQ(f.service.robotServiceUserCoordinateCalibration(userCoord(), nullptr, rotation, userInBase),
              10002);
    // None of the three failed calls wrote to any output.
    for (double v : baseInUser)
        EXPECT_EQ(v, 9.0);
    for (double v : rotation)
        EXPECT_EQ(v, 9.0);
    for (double v : userInBase)
        EXPECT_EQ(v, 9.0);
}

TEST(LegacyUserFrame, FromJointAnglesWithoutTool)
{
    KinematicsFixture f;
    // The robot object passed directly to the free function rather than through the service.
    auto &robot = *f.impl().robot.get();
    const auto angles = kest::legacy::calibrationAngles(userCoord());
    std::vector<double> frame = {7.0};

    answerPoints(f.rpc(), kTurned);
    EXPECT_EQ(kest::legacy::userFrameFromJointAngles(robot, 0, angles, frame), 0);
    expectNear(frame, {0.1, 0.2, 0.3, 0, 0, kHalfPi}, 1e-12);

    // Points that make no frame: 10015 rather than success with the frame of an earlier call.
    frame = {7.0};
    answerPoints(f.rpc(), {kTurned[0], kTurned[0], kTurned[2]});
    EXPECT_EQ(kest::legacy::userFrameFromJointAngles(robot, 0, angles, frame), 10015);
    EXPECT_EQ(frame, std::vector<double>{7.0});

    // Only one answer is queued; its nonzero code gives 10011, and the frame keeps 7.0.
    f.rpc().once(kFk, RpcReply::withResult({kTurned[0], 2}));
    EXPECT_EQ(kest::legacy::userFrameFromJointAngles(robot, 0, angles, frame), 10011);
    EXPECT_EQ(frame, std::vector<double>{7.0});

    // Not guarded: the failure reaches the caller.
    f.rpc().once(kFk, RpcReply::withError(-32000, "x"));
    EXPECT_THROW(kest::legacy::userFrameFromJointAngles(robot, 0, angles, frame),
                 kest::common_interface::OvraException);
    // Nothing is written to the error output on this path.
    EXPECT_EQ(f.output.err(), "");
}

TEST(LegacyUserFrame, EveryCalibrationMethodGivesARightHandedFrame)
{
    // The second point lies along +y from the first, the third in the plane towards -x: the
    // points give X = +y, Y = -x and their normal Z = +z. Each method names the frame's axes by
    // these; the normal turns round where the method lists them in left-handed order.
    const std::vector<std::vector<double>> points = {
        {0.1, 0.2, 0.3, 0, 0, 0}, {0.1, 0.4, 0.3, 0, 0, 0}, {-0.2, 0.5, 0.3, 0, 0, 0}};
    const Eigen::Vector3d px(1, 0, 0), py(0, 1, 0), pz(0, 0, 1);
    const auto axes = [](const Eigen::Vector3d &x, const Eigen::Vector3d &y, const Eigen::Vector3d &z) {
        Eigen::Matrix3d m;
        m << x, y, z;
        return m;
    };
    const struct
    {
        int method;
        Eigen::Matrix3d axes; // the frame's x, y and z axes in the base frame
    } rows[] = {
        {0, axes(py, -px, pz)},  // X Y Z
        {1, axes(py, -pz, -px)}, // X -Z Y
        {2, axes(-px, pz, py)},  // Y Z X
        {3, axes(py, -px, pz)},  {4, axes(py, -pz, -px)},
        {5, axes(-px, pz, py)},  {6, axes(-px, py, -pz)}, // Y X -Z
        {7, axes(pz, py, -px)},                           // Z X Y
        {8, axes(-pz, -px, py)},                          // -Z Y X
        {9, axes(py, -px, pz)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE("calibration method " + std::to_string(row.method));
        // Exact comparison holds because every entry is 0 or ±1.
        ASSERT_NEAR(row.axes.determinant(), 1.0, 0.0) << "written right-handed";
        KinematicsFixture f;
        answerPoints(f.rpc(), points);
        std::vector<double> frame;
        ASSERT_EQ(f.service.calculate_Feature_Poses(userCoord(row.method), frame), 0);
        // The origin is the first point, within 1e-15.
        expectNear({frame[0], frame[1], frame[2]}, {0.1, 0.2, 0.3}, 1e-15);
        expectAxes(frame, row.axes);

        // The moves' user frame of joint angles is the same frame.
        answerPoints(f.rpc(), points);
        std::vector<double> fromAngles;
        // The angles come from the default-method coordinates; the method under test is passed
        // separately.
        ASSERT_EQ(kest::legacy::userFrameFromJointAngles(*f.impl().robot.get(), row.method,
                                                         kest::legacy::calibrationAngles(userCoord()),
                                                         fromAngles),
                  0);
        expectAxes(fromAngles, row.axes);

        // Calibration points nudged by up to 4e-12 m leave the frame where it is (a frame from a
        // mirror would swing by a half or a quarter turn).
        for (int trial = 0; trial < 20; ++trial) {
            auto nudged = points;
            for (std::size_t p = 0; p < 3; ++p)
                for (std::size_t i = 0; i < 3; ++i)
                    nudged[p][i] += ((trial + p + i) % 3 == 0 ? 1e-12 : -1e-12) * (1 + trial % 4);
            answerPoints(f.rpc(), nudged);
            std::vector<double> moved;
            ASSERT_EQ(f.service.calculate_Feature_Poses(userCoord(row.method), moved), 0);
            // Looser tolerance, 1e-9, since the points themselves moved.
            expectAxes(moved, row.axes, 1e-9);
        }
    }
}

TEST(LegacyUserFrame, TheCalibrationToolsOrientationDoesNotMoveTheFrame)
{
    // Only the tool tip's position moves the calibration points: an orientation that is no
    // rotation (zero-filled, NaN) is not read, and gives the frame of any other.
    const ToolInEndDesc zeroFilled{{0, 0, 0.1}, {0, 0, 0, 0}};
    const ToolInEndDesc notANumber{{0, 0, 0.1}, {kNaN, kNaN, kNaN, kNaN}};
    const ToolInEndDesc turned{{0, 0, 0.1}, {0, 1, 0, 0}};
    for (const auto &tool : {zeroFilled, notANumber, turned}) {
        KinematicsFixture f;
        answerPoints(f.rpc(), kAlongAxes);
        std::vector<double> frame;
        EXPECT_EQ(f.service.calculate_Feature_Poses(userCoord(0, tool), frame), 0);
        // All three tools give z 0.4. Applying the half turn about x in turned to the tip (0, 0,
        // 0.1) would give -0.1, so z 0.4 for turned shows the orientation was not applied.
        expectNear(frame, {0.1, 0.2, 0.4, 0, 0, 0}, 1e-12);
    }
}
