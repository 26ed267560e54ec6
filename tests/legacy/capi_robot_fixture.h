#pragma once

// What the tests of the kinematics, control, status, IO and parameter functions share: a context
// logged in to a controller that also answers the control, IO and safety calls, and one record of
// every argument those functions take, its inputs set and its outputs marked.

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "capi_fixture.h"
#include "fake_controller/legacy_control.h"
#include "kinematics_fixture.h"
#include "legacy_control_fixture.h"

namespace legacy_test {

struct RobotCapiFixture : CapiFixture
{
    explicit RobotCapiFixture(fake::LegacyControlAnswers::Board board = {}) : answers(rpc(), board) {}

    fake::LegacyControlAnswers answers;
};

/// Six joint angles the kinematics of the fake solve.
inline const double kCapiAngles[6] = {0.25, -0.5, 1.25, 0.125, 0.75, -0.5};

/// Every argument of the functions: the inputs hold values, everything else the byte 0x5a, so a
/// comparison with a fresh Arguments shows whether a function wrote anything.
struct Arguments
{
    // Inputs.
    double angles[6];
    rs_Pos position;
    rs_Ori orientation;
    rs_Rpy rpy;
    rs_CoordCalibrateByJointAngleAndTool coord;
    rs_ToolInEndDesc tool;
    rs_ToolDynamicsParam dynamics;
    rs_wayPoint_S source;
    rs_RobotSafetyConfig safety;
    rs_RobotRecongnitionParam recognition;
    rs_RobotBaseParameters base;
    rs_RobotJointsParameter joints;
    rs_RegulateSpeedModeParamConfig_t regulate;
    char name[16];
    // Outputs.
    rs_wayPoint_S waypoint;
    rs_InverseKinSolutions solutions;
    rs_Pos out_position;
    rs_Ori out_orientation;
    rs_Rpy out_rpy;
    rs_ToolInEndDesc out_tool;
    rs_ToolDynamicsParam out_dynamics;
    rs_ROBOT_SERVICE_STATE service_state;
    rs_RobotState robot_state;
    rs_RobotWorkMode work_mode;
    int number;
    rs_RobotDevInfo info;
    bool flag;
    rs_JointStatus joint_status[6];
    rs_RobotDiagnosis diagnosis;
    float speed;
    rs_RobotIoDesc ios[32];
    int count;
    double value;
    rs_ToolPowerType power;
    rs_RobotRecongnitionParam out_recognition;
    rs_RobotBaseParameters out_base;
    rs_RobotJointsParameter out_joints;
    rs_RegulateSpeedModeParamConfig_t out_regulate;
};

inline Arguments makeArguments()
{
    Arguments a;
    std::memset(&a, 0x5a, sizeof a);
    std::memcpy(a.angles, kCapiAngles, sizeof a.angles);
    a.position = rs_Pos{0.3, -0.1, 0.4};
    a.orientation = rs_Ori{0.5, 0.5, -0.5, 0.5};
    a.rpy = rs_Rpy{0.1, -0.2, 0.3};
    std::memset(&a.coord, 0, sizeof a.coord); // the base frame
    a.coord.tool.orientation.w = 1.0;
    a.tool = rs_ToolInEndDesc{{0.01, -0.02, 0.15}, {1.0, 0.0, 0.0, 0.0}};
    a.dynamics.com = rs_Pos{0.01, -0.02, 0.125};
    a.dynamics.payload = 1.5;
    for (int i = 0; i < 6; ++i)
        a.dynamics.inertia.values[i] = 0.5 * (i + 1);
    std::memset(&a.safety, 0, sizeof a.safety);
    for (int i = 0; i < 6; ++i)
        a.safety.joint_speed_limits[i] = static_cast<std::uint16_t>(100 + i);
    a.safety.tcp_speed_limit = 1500;
    a.safety.tcp_force_limit = 150;
    a.safety.momentum_limit = 25;
    a.safety.power_limit = 300;
    a.safety.operational_mode = 2;
    for (std::size_t i = 0; i < sizeof a.recognition.data; ++i)
        a.recognition.data[i] = static_cast<std::uint8_t>(i * 7);
    for (std::size_t i = 0; i < sizeof a.base.data; ++i)
        a.base.data[i] = static_cast<std::uint8_t>(i * 3 + 1);
    for (std::size_t i = 0; i < sizeof a.joints.data; ++i)
        a.joints.data[i] = static_cast<std::uint8_t>(i * 5 + 2);
    std::memset(&a.regulate, 0x11, sizeof a.regulate);
    a.regulate.reference_speed = 2.0;
    std::strcpy(a.name, "T_DI/O_01");
    return a;
}

} // namespace legacy_test
