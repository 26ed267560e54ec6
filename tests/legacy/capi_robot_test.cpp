// The kinematics, frame, tool, control, status, IO, safety and parameter functions: what each
// sends and returns with a live handle, and that an unknown handle or a null pointer touches
// nothing.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "capi_robot_fixture.h"
#include "legacy/capi/records_view.h"

using namespace legacy_test;
using fake::RpcReply;
using kest::legacy::capi::cpp;

namespace {

namespace ovra = ovra_robot_namespace;

// The forward-kinematics request rs_forward_kin must send for kCapiAngles, matched on its exact
// parameters; "q" lists the six angles in the order given.
const Call kFkCall{kFk, R"({"q":[0.25,-0.5,1.25,0.125,0.75,-0.5]})"};
// The tool-offset read, sent with no parameters, that the kinematics functions issue before the
// controller's kinematics.
const Call kTcpOffsetCall{kTcpOffset, ""};
// kAnyParams accepts any parameters, so only the request name of the RPY-to-quaternion step is
// checked.
const Call kToQuaternionCall{kRpyToQuaternion, kAnyParams};

// The six requests rs_get_diagnosis_info sends, in order, which rs_get_robot_end_speed sends as
// well; current before voltage is why, in the limits tests, a bad voltage still leaves a written
// current.
std::vector<Call> diagnosisCalls()
{
    return {robotCall("RobotState.getRobotCurrent"),
            robotCall("RobotState.getRobotVoltage"),
            robotCall("RobotState.getControlBoxTemperature"),
            robotCall("RobotState.getSafetyModeType"),
            robotCall("RobotState.isPowerOn"),
            robotCall("RobotState.getRobotModeType")};
}

// The four requests both online-mode functions send: the configurable digital input count is asked
// before the static link count and again before the static link inputs.
std::vector<Call> linkInputCalls()
{
    return {
        robotCall("IoControl.getConfigurableDigitalInputNum"), robotCall("IoControl.getStaticLinkInputNum"),
        robotCall("IoControl.getConfigurableDigitalInputNum"), robotCall("IoControl.getStaticLinkInputs")};
}

using Function = std::function<int(RobotCapiFixture &, Arguments &)>;
using Check = std::function<void(RobotCapiFixture &, const Arguments &)>;

// One function in one scenario: the call, its expected result, the requests it must send and an
// optional look at what it wrote.
struct LiveRow
{
    // Used for the trace and, once collected in a set, to count the distinct functions covered.
    const char *function;
    Function call; // scripts replies, then calls the function
    // The code the call must return; scripted controller results such as 4 or 6 come back
    // unchanged.
    int result;
    // Every request the controller must have seen for this row; an empty list means the function
    // sends none.
    std::vector<Call> calls;
    Check check; // the outputs and kept records (none: nothing to look at)
};

/// Runs each row on a fresh logged-in context; returns the functions named.
std::set<std::string> runLiveRows(const std::vector<LiveRow> &rows)
{
    // A set, so a name that appears twice counts once and the size shows how many functions the
    // rows cover.
    std::set<std::string> functions;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.function);
        functions.insert(row.function);
        // A new logged-in context per row, so replies scripted with once or on, kept records and
        // captured output never carry over.
        RobotCapiFixture f;
        // Fresh marked arguments per row; outputs a function does not write keep their 0x5a bytes.
        Arguments a = makeArguments();
        // The call lambda scripts its replies before calling, so the function meets them on its
        // first request.
        EXPECT_EQ(row.call(f, a), row.result);
        // Requests are checked before the check runs, so the direct service calls inside a check
        // send requests that are never counted.
        expectCalls(f.rpc(), row.calls);
        // Nothing may be printed, not even when a scripted result makes the function return a
        // nonzero code.
        EXPECT_EQ(f.output.out(), "");
        EXPECT_EQ(f.output.err(), "");
        // Rows without outputs or kept records leave check empty.
        if (row.check)
            row.check(f, a);
    }
    // The callers compare this size with the number of functions they expect.
    return functions;
}

// --- Kinematics, frames and tools --------------------------------------------------------------------

TEST(CapiRobotFunctions, KinematicsFramesAndToolsWithALiveHandle)
{
    // Forward and inverse kinematics go to the controller after a tool-offset read; frame and
    // orientation conversions and the kept tool records send no request at all.
    const std::vector<LiveRow> rows = {
        {"rs_forward_kin",
         [](RobotCapiFixture &f, Arguments &a) { return rs_forward_kin(f.handle, a.angles, &a.waypoint); },
         0,
         {kFkCall, kTcpOffsetCall, kToQuaternionCall},
         [](RobotCapiFixture &f, const Arguments &a) {
             // The same computation through the context's C++ service; the C output must match it
             // byte for byte.
             ovra::wayPoint_S direct = marked<ovra::wayPoint_S>();
             // Six angles are passed, the count the C function always uses.
             EXPECT_EQ(f.context().service.robotServiceRobotFk(kCapiAngles, 6, direct), 0);
             EXPECT_TRUE(sameBytes(a.waypoint, direct));
             // The third angle, 1.25, is carried into the waypoint unchanged.
             EXPECT_EQ(a.waypoint.joint_angles[2], 1.25);
         }},
        {"rs_inverse_kin",
         [](RobotCapiFixture &f, Arguments &a) {
             // a.angles is the reference the inverse solution starts from.
             return rs_inverse_kin(f.handle, a.angles, &a.position, &a.orientation, &a.waypoint);
         },
         0,
         {kTcpOffsetCall, {kIk, kAnyParams}},
         [](RobotCapiFixture &f, const Arguments &a) {
             ovra::wayPoint_S direct = marked<ovra::wayPoint_S>();
             // cpp converts each C record to its C++ counterpart, so both paths get the same
             // inputs.
             EXPECT_EQ(f.context().service.robotServiceRobotIk(kCapiAngles, cpp(a.position),
                                                               cpp(a.orientation), direct),
                       0);
             EXPECT_TRUE(sameBytes(a.waypoint, direct));
             // The requested position is written into the waypoint as given.
             EXPECT_TRUE(sameBytes(a.waypoint.position, a.position));
         }},
        {"rs_inverse_kin_closed_form",
         [](RobotCapiFixture &f, Arguments &a) {
             // Fills the solutions record and its count from one closed-form request.
             return rs_inverse_kin_closed_form(f.handle, &a.position, &a.orientation, &a.solutions);
         },
         0,
         {kTcpOffsetCall, {kIkAll, kAnyParams}},
         [](RobotCapiFixture &f, const Arguments &a) {
             // The C++ service returns the solutions as a vector, with no cap on their number.
             std::vector<ovra::wayPoint_S> direct;
             EXPECT_EQ(f.context().service.robotServiceRobotIk(cpp(a.position), cpp(a.orientation), direct),
                       0);
             // At least two solutions, so the comparison covers more than one slot.
             ASSERT_GE(direct.size(), 2u);
             // The C count equals the number of solutions the C++ service returns.
             ASSERT_EQ(a.solutions.count, static_cast<int>(direct.size()));
             for (std::size_t i = 0; i < direct.size(); ++i)
                 EXPECT_TRUE(sameBytes(a.solutions.solutions[i], direct[i]));
             // The last slot keeps its marks, so this pose must give fewer than eight solutions
             // and nothing is written past the count.
             EXPECT_TRUE(sameBytes(a.solutions.solutions[7], marked<rs_wayPoint_S>())) << "beyond the count";
         }},
        {"rs_base_to_user",
         [](RobotCapiFixture &f, Arguments &a) {
             // Computed on the client; the empty request list shows the controller is not asked.
             return rs_base_to_user(f.handle, &a.position, &a.orientation, &a.coord, &a.tool, &a.out_position,
                                    &a.out_orientation);
         },
         0,
         {},
         [](RobotCapiFixture &f, const Arguments &a) {
             // Marked outputs for the direct call, so a field it left unwritten would show in the
             // comparison.
             auto position = marked<ovra::Pos>();
             auto orientation = marked<ovra::Ori>();
             EXPECT_EQ(f.context().service.baseToUserCoordinate(cpp(a.position), cpp(a.orientation),
                                                                cpp(a.coord), cpp(a.tool), position,
                                                                orientation),
                       0);
             EXPECT_TRUE(sameBytes(a.out_position, position));
             EXPECT_TRUE(sameBytes(a.out_orientation, orientation));
             // The coord record is the base frame, so the change in position comes from the tool
             // offset {0.01, -0.02, 0.15}.
             EXPECT_FALSE(sameBytes(a.out_position, a.position)) << "the tool moved the point";
         }},
        {"rs_user_to_base",
         [](RobotCapiFixture &f, Arguments &a) {
             // The reverse of rs_base_to_user, also without a request.
             return rs_user_to_base(f.handle, &a.position, &a.orientation, &a.coord, &a.tool, &a.out_position,
                                    &a.out_orientation);
         },
         0,
         {},
         [](RobotCapiFixture &f, const Arguments &a) {
             auto position = marked<ovra::Pos>();
             auto orientation = marked<ovra::Ori>();
             EXPECT_EQ(f.context().service.userToBaseCoordinate(cpp(a.position), cpp(a.orientation),
                                                                cpp(a.coord), cpp(a.tool), position,
                                                                orientation),
                       0);
             EXPECT_TRUE(sameBytes(a.out_position, position));
             EXPECT_TRUE(sameBytes(a.out_orientation, orientation));
         }},
        {"rs_base_to_base_additional_tool",
         [](RobotCapiFixture &f, Arguments &a) {
             // Applies only the tool, with no user frame, and sends no request.
             return rs_base_to_base_additional_tool(f.handle, &a.position, &a.orientation, &a.tool,
                                                    &a.out_position, &a.out_orientation);
         },
         0,
         {},
         [](RobotCapiFixture &f, const Arguments &a) {
             auto position = marked<ovra::Pos>();
             auto orientation = marked<ovra::Ori>();
             EXPECT_EQ(f.context().service.baseToBaseAdditionalTool(cpp(a.position), cpp(a.orientation),
                                                                    cpp(a.tool), position, orientation),
                       0);
             EXPECT_TRUE(sameBytes(a.out_position, position));
             EXPECT_TRUE(sameBytes(a.out_orientation, orientation));
         }},
        {"rs_get_target_waypoint_by_position",
         [](RobotCapiFixture &f, Arguments &a) {
             // The source waypoint comes from forward kinematics of kCapiAngles; clearing the
             // requests afterwards keeps only the target function's requests for the check.
             EXPECT_EQ(rs_forward_kin(f.handle, a.angles, &a.source), 0);
             f.rpc().clearRequests();
             // The target is the source's position lowered by 0.05 along z.
             a.position = a.source.position;
             a.position.z -= 0.05;
             // Solves the target through a tool-offset read and one inverse request, as the call
             // list shows.
             return rs_get_target_waypoint_by_position(f.handle, &a.source, &a.coord, &a.position, &a.tool,
                                                       &a.waypoint);
         },
         0,
         {kTcpOffsetCall, {kIk, kAnyParams}},
         [](RobotCapiFixture &f, const Arguments &a) {
             auto target = marked<ovra::wayPoint_S>();
             EXPECT_EQ(f.context().service.getTargetWaypointByPosition(cpp(a.source), cpp(a.coord),
                                                                       cpp(a.position), cpp(a.tool), target),
                       0);
             EXPECT_TRUE(sameBytes(a.waypoint, target));
             // A different second joint angle shows the solution moved the arm rather than
             // returning the source.
             EXPECT_NE(a.waypoint.joint_angles[1], a.source.joint_angles[1]) << "the arm moves to the target";
         }},
        {"rs_rpy_to_quaternion",
         [](RobotCapiFixture &f, Arguments &a) {
             // Converted without a request, unlike the RPY-to-quaternion step that forward
             // kinematics sends.
             return rs_rpy_to_quaternion(f.handle, &a.rpy, &a.out_orientation);
         },
         0,
         {},
         [](RobotCapiFixture &, const Arguments &a) {
             // Compared component by component with the quaternion expected for roll 0.1, pitch
             // -0.2, yaw 0.3, to within 1e-6.
             expectNear(valuesOf(cpp(a.out_orientation)),
                        fake::LegacyKinematics::quaternionOf({0.1, -0.2, 0.3}), 1e-6);
         }},
        {"rs_quaternion_to_rpy",
         [](RobotCapiFixture &f, Arguments &a) {
             return rs_quaternion_to_rpy(f.handle, &a.orientation, &a.out_rpy);
         },
         0,
         {},
         [](RobotCapiFixture &, const Arguments &a) {
             auto direct = marked<ovra::Rpy>();
             // The static conversion needs no context; the C result must equal it byte for byte.
             EXPECT_EQ(ServiceInterface::quaternionToRPY(cpp(a.orientation), direct), 0);
             EXPECT_TRUE(sameBytes(a.out_rpy, direct));
             ovra::Ori back{};
             // Converting back must give the same rotation as the input {0.5, 0.5, -0.5, 0.5},
             // within 1e-6.
             ServiceInterface::RPYToQuaternion(cpp(a.out_rpy), back);
             expectSameRotation(back, {0.5, 0.5, -0.5, 0.5}, 1e-6);
         }},
        {"rs_set_tool_end_param",
         [](RobotCapiFixture &f, Arguments &a) { return rs_set_tool_end_param(f.handle, &a.tool); },
         0,
         {robotCall("RobotConfig.setTcpOffset", R"({"offset":[0.01,-0.02,0.15,0.0,-0.0,0.0]})"),
          {"RuntimeMachine.getExecutionStatus", ""}},
         [](RobotCapiFixture &f, const Arguments &a) {
             // The tool sent is also kept in the context, byte for byte as given.
             EXPECT_TRUE(sameBytes(f.impl().tool_kinematics, a.tool));
         }},
        {"rs_set_tool_kinematics_param",
         [](RobotCapiFixture &f, Arguments &a) {
             // Raising z to 0.25 shows the offset sent follows the argument: its third value is
             // 0.25.
             a.tool.position.z = 0.25;
             return rs_set_tool_kinematics_param(f.handle, &a.tool);
         },
         0,
         {robotCall("RobotConfig.setTcpOffset", R"({"offset":[0.01,-0.02,0.25,0.0,0.0,0.0]})"),
          {"RuntimeMachine.getExecutionStatus", ""}},
         [](RobotCapiFixture &f, const Arguments &a) {
             EXPECT_TRUE(sameBytes(f.impl().tool_kinematics, a.tool));
         }},
        {"rs_set_none_tool_dynamics_param",
         [](RobotCapiFixture &f, Arguments &) {
             // The controller's result 4 is returned as the function's own result.
             f.rpc().once(robotMethod("RobotConfig.setToolInertial"), RpcReply::withResult(4));
             // Sends a zero centre of mass, zero inertia and zero mass.
             return rs_set_none_tool_dynamics_param(f.handle);
         },
         4,
         {robotCall("RobotConfig.setToolInertial",
                    R"({"com":[0.0,0.0,0.0],"inertial":[0.0,0.0,0.0,0.0,0.0,0.0],"m":0.0})")},
         {}},
        {"rs_set_tool_dynamics_param",
         [](RobotCapiFixture &f, Arguments &a) { return rs_set_tool_dynamics_param(f.handle, &a.dynamics); },
         0,
         {robotCall("RobotConfig.setToolInertial",
                    R"({"com":[0.01,-0.02,0.125],"inertial":[0.5,1.0,1.5,2.0,2.5,3.0],"m":1.5})")},
         [](RobotCapiFixture &f, const Arguments &a) {
             // The dynamics sent are kept in the context; the inertia values 0.5 to 3.0 are 0.5 *
             // (i + 1) from makeArguments.
             EXPECT_TRUE(sameBytes(f.impl().tool_dynamics, a.dynamics));
         }},
        {"rs_get_tool_dynamics_param",
         [](RobotCapiFixture &f, Arguments &a) {
             // Sets the kept record directly; the getter returns it without a request.
             f.impl().tool_dynamics = cpp(a.dynamics);
             return rs_get_tool_dynamics_param(f.handle, &a.out_dynamics);
         },
         0,
         {},
         [](RobotCapiFixture &, const Arguments &a) { EXPECT_TRUE(sameBytes(a.out_dynamics, a.dynamics)); }},
        {"rs_set_none_tool_kinematics_param",
         [](RobotCapiFixture &f, Arguments &) {
             // As with the dynamics, the result 6 of the offset request is returned unchanged.
             f.rpc().once(robotMethod("RobotConfig.setTcpOffset"), RpcReply::withResult(6));
             // Sends an all-zero six-value offset.
             return rs_set_none_tool_kinematics_param(f.handle);
         },
         6,
         {robotCall("RobotConfig.setTcpOffset", R"({"offset":[0.0,0.0,0.0,0.0,0.0,0.0]})")},
         {}},
        {"rs_get_tool_kinematics_param",
         [](RobotCapiFixture &f, Arguments &a) {
             // The kept tool is returned with no request.
             f.impl().tool_kinematics = cpp(a.tool);
             return rs_get_tool_kinematics_param(f.handle, &a.out_tool);
         },
         0,
         {},
         [](RobotCapiFixture &, const Arguments &a) { EXPECT_TRUE(sameBytes(a.out_tool, a.tool)); }},
    };
    // Sixteen distinct functions, one row each.
    EXPECT_EQ(runLiveRows(rows).size(), 16u) << "one row per function";
}

// --- Robot control and status -----------------------------------------------------------------------

TEST(CapiRobotFunctions, ControlAndStatusWithALiveHandle)
{
    // The mode-type request name, shared by the startup and real-robot rows.
    const std::string mode = robotMethod("RobotState.getRobotModeType");
    const std::vector<LiveRow> rows = {
        {"rs_robot_startup",
         [mode](RobotCapiFixture &f, Arguments &a) {
             // Successive answers to the mode requests: the first, Idle, leads to power-on and
             // startup; the next four requests get Idle, PowerOn, Running and Running; the last,
             // Running, gives the service state.
             fake::answerInTurn(f.rpc(), mode, {"Idle", "Idle", "PowerOn", "Running", "Running", "Running"});
             // Collision class 200, the two flags and -42 are kept in the context; the tool
             // dynamics go out after the mode requests, followed by the collision level.
             return rs_robot_startup(f.handle, &a.dynamics, 200, false, true, -42, &a.service_state);
         },
         0,
         {robotCall("RobotState.getRobotModeType"), robotCall("RobotManage.poweron"),
          robotCall("RobotManage.startup"), robotCall("RobotState.getRobotModeType"),
          robotCall("RobotState.getRobotModeType"), robotCall("RobotState.getRobotModeType"),
          robotCall("RobotState.getRobotModeType"),
          robotCall("RobotConfig.setToolInertial",
                    R"({"com":[0.01,-0.02,0.125],"inertial":[0.5,1.0,1.5,2.0,2.5,3.0],"m":1.5})"),
          robotCall("RobotConfig.setCollisionLevel", R"({"level":200})"),
          robotCall("RobotState.getRobotModeType")},
         [](RobotCapiFixture &f, const Arguments &a) {
             // The final mode answer, Running, is reported as RS_ROBOT_SERVICE_WORKING.
             EXPECT_EQ(a.service_state, RS_ROBOT_SERVICE_WORKING);
             // The two flags and the last argument are kept in the order given: false, true, -42.
             EXPECT_FALSE(f.impl().startup_flag1);
             EXPECT_TRUE(f.impl().startup_flag2);
             EXPECT_EQ(f.impl().startup_arg, -42);
         }},
        {"rs_robot_shutdown",
         [](RobotCapiFixture &f, Arguments &) { return rs_robot_shutdown(f.handle); },
         0,
         {{"RuntimeMachine.stop", ""},
          robotCall("RobotManage.poweroff"),
          robotCall("RobotState.getRobotModeType")},
         {}},
        {"rs_collision_recover",
         [](RobotCapiFixture &f, Arguments &) {
             // The controller's result 1 is returned unchanged.
             f.rpc().once(robotMethod("RobotManage.setUnlockProtectiveStop"), RpcReply::withResult(1));
             return rs_collision_recover(f.handle);
         },
         1,
         {robotCall("RobotManage.setUnlockProtectiveStop")},
         {}},
        {"rs_get_robot_state",
         [](RobotCapiFixture &f, Arguments &a) {
             // Program requests go out under their plain names, without the robot wrapping that
             // robotMethod adds.
             f.rpc().once("RuntimeMachine.getStatus", RpcReply::withResult("Paused"));
             // The status text "Paused" becomes RS_ROBOT_STATE_PAUSED.
             return rs_get_robot_state(f.handle, &a.robot_state);
         },
         0,
         {{"RuntimeMachine.getStatus", ""}},
         [](RobotCapiFixture &, const Arguments &a) { EXPECT_EQ(a.robot_state, RS_ROBOT_STATE_PAUSED); }},
        {"rs_project_startup",
         [](RobotCapiFixture &f, Arguments &) {
             // A nonzero result 3 counts as a failure, and the function reports failure as true, 1
             // here.
             f.rpc().once("RuntimeMachine.start", RpcReply::withResult(3));
             // The bool result is turned into an int so the row can compare it with 1.
             return int(rs_project_startup(f.handle));
         },
         1,
         {{"RuntimeMachine.start", ""}},
         {}},
        {"rs_project_stop",
         [](RobotCapiFixture &f, Arguments &) { return int(rs_project_stop(f.handle)); },
         0,
         {{"RuntimeMachine.stop", ""}},
         {}},
        {"rs_set_work_mode",
         [](RobotCapiFixture &f, Arguments &) { return rs_set_work_mode(f.handle, RS_ROBOT_WORK_MODE_REAL); },
         0,
         {robotCall("RobotManage.setSim", R"({"enable":false})")},
         {}},
        {"rs_get_work_mode",
         [](RobotCapiFixture &f, Arguments &a) {
             // Simulation enabled is reported as RS_ROBOT_WORK_MODE_SIMULATED.
             f.rpc().once(robotMethod("RobotManage.isSimulationEnabled"), RpcReply::withResult(true));
             // The only output is the work mode; one request decides it.
             return rs_get_work_mode(f.handle, &a.work_mode);
         },
         0,
         {robotCall("RobotManage.isSimulationEnabled")},
         [](RobotCapiFixture &, const Arguments &a) {
             EXPECT_EQ(a.work_mode, RS_ROBOT_WORK_MODE_SIMULATED);
         }},
        {"rs_set_collision_class",
         [](RobotCapiFixture &f, Arguments &) { return rs_set_collision_class(f.handle, 7); },
         0,
         {robotCall("RobotConfig.setCollisionLevel", R"({"level":7})")},
         [](RobotCapiFixture &f, const Arguments &) { EXPECT_EQ(f.impl().collision_class, 7); }},
        {"rs_set_collision_class2",
         [](RobotCapiFixture &f, Arguments &) { return rs_set_collision_class2(f.handle, 3, 1); },
         0,
         {robotCall("RobotConfig.setCollisionLevel", R"({"level":35})")},
         {}},
        {"rs_get_collision_class",
         [](RobotCapiFixture &f, Arguments &a) {
             // The level the controller reports, 6, is written to the caller's int as is.
             f.rpc().once(robotMethod("RobotConfig.getCollisionLevel"), RpcReply::withResult(6));
             // One read request; nothing is kept in the context.
             return rs_get_collision_class(f.handle, &a.number);
         },
         0,
         {robotCall("RobotConfig.getCollisionLevel")},
         [](RobotCapiFixture &, const Arguments &a) { EXPECT_EQ(a.number, 6); }},
        {"rs_get_device_info",
         [](RobotCapiFixture &f, Arguments &a) { return rs_get_device_info(f.handle, &a.info); },
         0,
         {robotCall("RobotConfig.getRobotType"), robotCall("RobotConfig.getRobotSubType"),
          robotCall("RobotState.getJointFirmwareVersions"), robotCall("RobotState.getJointHardwareVersions"),
          robotCall("RobotState.getToolFirmwareVersion"), robotCall("RobotState.getToolHardwareVersion")},
         [](RobotCapiFixture &, const Arguments &a) {
             // The version texts come from the controller's default answers: joint six firmware
             // "1006", tool hardware "21".
             EXPECT_STREQ(a.info.joint_versions[5].firmware_version, "1006");
             EXPECT_STREQ(a.info.tool_hardware_version, "21");
         }},
        {"rs_is_have_real_robot",
         [mode](RobotCapiFixture &f, Arguments &a) {
             // A Disconnected mode is reported as no real robot.
             f.rpc().once(mode, RpcReply::withResult("Disconnected"));
             return rs_is_have_real_robot(f.handle, &a.flag);
         },
         0,
         {robotCall("RobotState.getRobotModeType")},
         [](RobotCapiFixture &, const Arguments &a) { EXPECT_FALSE(a.flag); }},
        {"rs_is_online_mode",
         [](RobotCapiFixture &f, Arguments &a) {
             // A static link input value of 0x1 reads as online mode.
             f.rpc().once(robotMethod("IoControl.getStaticLinkInputs"), RpcReply::withResult(0x1));
             return rs_is_online_mode(f.handle, &a.flag);
         },
         0, linkInputCalls(), [](RobotCapiFixture &, const Arguments &a) { EXPECT_TRUE(a.flag); }},
        {"rs_is_online_master_mode",
         [](RobotCapiFixture &f, Arguments &a) {
             // A value of 0x2 reads as online master mode.
             f.rpc().once(robotMethod("IoControl.getStaticLinkInputs"), RpcReply::withResult(0x2));
             return rs_is_online_master_mode(f.handle, &a.flag);
         },
         0, linkInputCalls(), [](RobotCapiFixture &, const Arguments &a) { EXPECT_TRUE(a.flag); }},
        {"rs_get_joint_status",
         [](RobotCapiFixture &f, Arguments &a) { return rs_get_joint_status(f.handle, a.joint_status); },
         0,
         {robotCall("RobotState.getJointCurrents"), robotCall("RobotState.getJointSpeeds"),
          robotCall("RobotState.getJointPositions"), robotCall("RobotState.getJointVoltages"),
          robotCall("RobotState.getJointTemperatures"), robotCall("RobotState.getJointTargetCurrents"),
          robotCall("RobotState.getJointTargetSpeeds"), robotCall("RobotState.getJointTargetPositions")},
         [](RobotCapiFixture &f, const Arguments &a) {
             // Filled with the same 0x5a bytes as makeArguments, so a field neither path writes
             // still compares equal.
             ovra::JointStatus direct[6];
             std::memset(direct, 0x5a, sizeof direct);
             // Six joints, the count the C function fills.
             EXPECT_EQ(f.context().service.robotServiceGetRobotJointStatus(direct, 6), 0);
             // Eight requests, from currents to target positions, fill the six entries; the C
             // result matches the C++ one byte for byte.
             EXPECT_TRUE(sameBytes(a.joint_status, direct));
         }},
        {"rs_get_current_waypoint",
         [](RobotCapiFixture &f, Arguments &a) { return rs_get_current_waypoint(f.handle, &a.waypoint); },
         0,
         {{kJointPositions, ""}, {kFk, kAnyParams}, kTcpOffsetCall, kToQuaternionCall},
         [](RobotCapiFixture &f, const Arguments &a) {
             // The current waypoint is built from a joint-position read, forward kinematics, a
             // tool-offset read and an RPY conversion.
             auto direct = marked<ovra::wayPoint_S>();
             EXPECT_EQ(f.context().service.robotServiceGetCurrentWaypointInfo(direct), 0);
             EXPECT_TRUE(sameBytes(a.waypoint, direct));
         }},
        {"rs_get_diagnosis_info",
         [](RobotCapiFixture &f, Arguments &a) { return rs_get_diagnosis_info(f.handle, &a.diagnosis); }, 0,
         diagnosisCalls(),
         [](RobotCapiFixture &f, const Arguments &a) {
             // Diagnosis through the C++ service for the byte comparison.
             auto direct = marked<ovra::RobotDiagnosis>();
             EXPECT_EQ(f.context().service.robotServiceGetRobotDiagnosisInfo(direct), 0);
             EXPECT_TRUE(sameBytes(a.diagnosis, direct));
         }},
        {"rs_get_robot_end_speed",
         [](RobotCapiFixture &f, Arguments &a) { return rs_get_robot_end_speed(f.handle, &a.speed); }, 0,
         diagnosisCalls(), [](RobotCapiFixture &, const Arguments &a) { EXPECT_EQ(a.speed, 0.0f); }},
        {"rs_set_client_status_pause",
         [](RobotCapiFixture &f, Arguments &) {
             // The pause result 2 is returned unchanged.
             f.rpc().once("RuntimeMachine.pause", RpcReply::withResult(2));
             return rs_set_client_status_pause(f.handle);
         },
         2,
         {{"RuntimeMachine.pause", ""}},
         {}},
        {"rs_set_client_status_continue",
         [](RobotCapiFixture &f, Arguments &) { return rs_set_client_status_continue(f.handle); },
         0,
         {{"RuntimeMachine.pause", ""}},
         {}},
        {"rs_set_client_status_stop",
         [](RobotCapiFixture &f, Arguments &) {
             // The stop result 5 is returned unchanged.
             f.rpc().once("RuntimeMachine.stop", RpcReply::withResult(5));
             return rs_set_client_status_stop(f.handle);
         },
         5,
         {{"RuntimeMachine.stop", ""}},
         {}},
        {"rs_set_client_status_run",
         [](RobotCapiFixture &f, Arguments &) { return rs_set_client_status_run(f.handle); },
         -1,
         {},
         {}},
        {"rs_set_robot_tesq_stop",
         [](RobotCapiFixture &f, Arguments &) { return rs_set_robot_tesq_stop(f.handle, 0); },
         0,
         {{"RuntimeMachine.start", ""}},
         {}},
        {"rs_robot_control",
         [](RobotCapiFixture &f, Arguments &) {
             // The power-off result -5 passes through unchanged.
             f.rpc().once(robotMethod("RobotManage.poweroff"), RpcReply::withResult(-5));
             // RS_ROBOT_CONTROL_POWER_OFF maps to the power-off request alone.
             return rs_robot_control(f.handle, RS_ROBOT_CONTROL_POWER_OFF);
         },
         -5,
         {robotCall("RobotManage.poweroff")},
         {}},
    };
    // Twenty-five distinct functions, one row each.
    EXPECT_EQ(runLiveRows(rows).size(), 25u) << "one row per function";
}

// --- Board and tool IO ------------------------------------------------------------------------------

TEST(CapiRobotFunctions, BoardAndToolIoWithALiveHandle)
{
    const std::vector<LiveRow> rows = {
        {"rs_get_board_io_config",
         [](RobotCapiFixture &f, Arguments &a) {
             // A capacity of 32 leaves room for every standard digital input the controller
             // reports.
             return rs_get_board_io_config(f.handle, RS_ROBOT_IO_STANDARD_DIGITAL_INPUT, a.ios, 32, &a.count);
         },
         0,
         // the count is asked again before each entry
         std::vector<Call>(17, robotCall("IoControl.getStandardDigitalInputNum")),
         [](RobotCapiFixture &f, const Arguments &a) {
             // The C++ service takes a list of kinds and returns the entries as a vector.
             std::vector<ovra::RobotIoDesc> direct;
             EXPECT_EQ(f.context().service.robotServiceGetBoardIOConfig(
                           {ovra::ROBOT_IO_STANDARD_DIGITAL_INPUT}, direct),
                       0);
             // The C count equals the vector's length and is not zero, so the comparisons below
             // cover real entries.
             ASSERT_EQ(a.count, static_cast<int>(direct.size()));
             ASSERT_GT(a.count, 0);
             for (std::size_t i = 0; i < direct.size(); ++i)
                 EXPECT_TRUE(sameBytes(a.ios[i], direct[i]));
             // Names follow the kind and index: the second standard digital input is U_DI_01.
             EXPECT_STREQ(a.ios[1].io_name, "U_DI_01");
             // The slot right after the last entry keeps its marks.
             EXPECT_TRUE(sameBytes(a.ios[a.count], marked<rs_RobotIoDesc>())) << "beyond the count";
         }},
        {"rs_set_board_io_status_by_name",
         [](RobotCapiFixture &f, Arguments &) {
             // The index 3 is taken from the name "U_DO_03", and the value 1.0 becomes true for a
             // digital output.
             return rs_set_board_io_status_by_name(f.handle, RS_ROBOT_IO_STANDARD_DIGITAL_OUTPUT, "U_DO_03",
                                                   1.0);
         },
         0,
         {robotCall("IoControl.setStandardDigitalOutput", R"({"index":3,"value":true})")},
         {}},
        {"rs_set_board_io_status_by_addr",
         [](RobotCapiFixture &f, Arguments &) {
             // Analog outputs take the value as given, 0.25 at index 1; the controller's result 4
             // is returned.
             f.rpc().once(robotMethod("IoControl.setStandardAnalogOutput"), RpcReply::withResult(4));
             return rs_set_board_io_status_by_addr(f.handle, RS_ROBOT_IO_STANDARD_ANALOG_OUTPUT, 1, 0.25);
         },
         4,
         {robotCall("IoControl.setStandardAnalogOutput", R"({"index":1,"value":0.25})")},
         {}},
        {"rs_get_board_io_status_by_name",
         [](RobotCapiFixture &f, Arguments &a) {
             // "VI1" is checked against the analog input count before index 1 is read; the reply
             // 1.75 is written as is.
             f.rpc().once(robotMethod("IoControl.getStandardAnalogInput"), RpcReply::withResult(1.75));
             return rs_get_board_io_status_by_name(f.handle, RS_ROBOT_IO_STANDARD_ANALOG_INPUT, "VI1",
                                                   &a.value);
         },
         0,
         {robotCall("IoControl.getStandardAnalogInputNum"),
          robotCall("IoControl.getStandardAnalogInput", R"({"index":1})")},
         [](RobotCapiFixture &, const Arguments &a) { EXPECT_EQ(a.value, 1.75); }},
        {"rs_get_board_io_status_by_addr",
         [](RobotCapiFixture &f, Arguments &a) {
             // The address is checked against the count before the read; a true digital input is
             // written as 1.0.
             f.rpc().once(robotMethod("IoControl.getStandardDigitalInput"), RpcReply::withResult(true));
             return rs_get_board_io_status_by_addr(f.handle, RS_ROBOT_IO_STANDARD_DIGITAL_INPUT, 2, &a.value);
         },
         0,
         {robotCall("IoControl.getStandardDigitalInputNum"),
          robotCall("IoControl.getStandardDigitalInput", R"({"index":2})")},
         [](RobotCapiFixture &, const Arguments &a) { EXPECT_EQ(a.value, 1.0); }},
        {"rs_set_tool_power_type",
         [](RobotCapiFixture &f, Arguments &) {
             // RS_TOOL_POWER_OUT_12V is sent as the domain 12, which the controller then holds.
             return rs_set_tool_power_type(f.handle, RS_TOOL_POWER_OUT_12V);
         },
         0,
         {robotCall("IoControl.setToolVoltageOutputDomain", R"({"domain":12})")},
         [](RobotCapiFixture &f, const Arguments &) { EXPECT_EQ(f.answers.toolVoltageDomain(), 12); }},
        {"rs_get_tool_power_type",
         [](RobotCapiFixture &f, Arguments &a) {
             // Domain 24 reads back as RS_TOOL_POWER_OUT_24V.
             f.rpc().once(robotMethod("IoControl.getToolVoltageOutputDomain"), RpcReply::withResult(24));
             return rs_get_tool_power_type(f.handle, &a.power);
         },
         0,
         {robotCall("IoControl.getToolVoltageOutputDomain")},
         [](RobotCapiFixture &, const Arguments &a) { EXPECT_EQ(a.power, RS_TOOL_POWER_OUT_24V); }},
        {"rs_set_tool_io_type",
         [](RobotCapiFixture &f, Arguments &) {
             // Making tool IO 2 an output sends input false for index 2; the directions 0xb
             // (binary 1011) leave bit 2 clear with bits 0, 1 and 3 set.
             return rs_set_tool_io_type(f.handle, RS_TOOL_DIGITAL_IO_2, RS_TOOL_IO_OUTPUT);
         },
         0,
         {robotCall("IoControl.setToolIoInput", R"({"index":2,"input":false})")},
         [](RobotCapiFixture &f, const Arguments &) { EXPECT_EQ(f.answers.toolInputDirections(), 0xbu); }},
        {"rs_get_tool_power_voltage",
         [](RobotCapiFixture &f, Arguments &a) {
             // The domain 12 is written as a voltage of 12.0.
             f.rpc().once(robotMethod("IoControl.getToolVoltageOutputDomain"), RpcReply::withResult(12));
             return rs_get_tool_power_voltage(f.handle, &a.value);
         },
         0,
         {robotCall("IoControl.getToolVoltageOutputDomain")},
         [](RobotCapiFixture &, const Arguments &a) { EXPECT_EQ(a.value, 12.0); }},
        {"rs_get_tool_io_status",
         [](RobotCapiFixture &f, Arguments &a) {
             // Tool inputs 0x2 set only bit 1; a.name "T_DI/O_01" reads index 1, so the value is
             // 1.0.
             f.answers.setToolInputs(0x2u, {0.0, 0.0});
             return rs_get_tool_io_status(f.handle, a.name, &a.value);
         },
         0,
         {robotCall("IoControl.getToolDigitalInput", R"({"index":1})")},
         [](RobotCapiFixture &, const Arguments &a) { EXPECT_EQ(a.value, 1.0); }},
        {"rs_set_tool_do_status",
         [](RobotCapiFixture &f, Arguments &) {
             // Tool IO 3 is made an output first; clearing the requests keeps only the output
             // request for the check.
             EXPECT_EQ(rs_set_tool_io_type(f.handle, RS_TOOL_DIGITAL_IO_3, RS_TOOL_IO_OUTPUT), 0);
             f.rpc().clearRequests();
             // Setting "T_DI/O_03" valid sends true for index 3, so the outputs become 0x8, bit 3
             // alone.
             return rs_set_tool_do_status(f.handle, "T_DI/O_03", RS_IO_STATUS_VALID);
         },
         0,
         {robotCall("IoControl.setToolDigitalOutput", R"({"index":3,"value":true})")},
         [](RobotCapiFixture &f, const Arguments &) { EXPECT_EQ(f.answers.toolOutputs(), 0x8u); }},
    };
    // Eleven distinct functions, one row each.
    EXPECT_EQ(runLiveRows(rows).size(), 11u) << "one row per function";
}

// --- Safety, parameters and speed regulation --------------------------------------------------------

TEST(CapiRobotFunctions, SafetyParametersAndSpeedRegulationWithALiveHandle)
{
    const std::vector<LiveRow> rows = {
        {"rs_set_robot_recognition_param",
         [](RobotCapiFixture &f, Arguments &a) {
             // Kept in the context with no request and returned with 0.
             return rs_set_robot_recognition_param(f.handle, &a.recognition);
         },
         0,
         {},
         [](RobotCapiFixture &f, const Arguments &a) {
             EXPECT_TRUE(sameBytes(f.impl().recognition_param, a.recognition));
         }},
        {"rs_get_robot_recognition_param",
         [](RobotCapiFixture &f, Arguments &a) {
             f.impl().recognition_param = cpp(a.recognition);
             // The kept record comes back whatever the int argument; 77 changes nothing the test
             // sees.
             return rs_get_robot_recognition_param(f.handle, 77, &a.out_recognition);
         },
         0,
         {},
         [](RobotCapiFixture &, const Arguments &a) {
             EXPECT_TRUE(sameBytes(a.out_recognition, a.recognition));
         }},
        {"rs_set_robot_safety_config",
         [](RobotCapiFixture &f, Arguments &a) { return rs_set_robot_safety_config(f.handle, &a.safety); },
         0,
         {robotCall("RobotConfig.confirmSafetyParameters", kAnyParams),
          robotCall("RobotManage.setOperationalMode", R"({"mode":"Manual"})")},
         [](RobotCapiFixture &f, const Arguments &) {
             // The first request is the safety confirmation; its first parameter set carries the
             // limits taken from the caller's record.
             const auto first = f.rpc().requests()[0].params["parameters"]["params"][0];
             // The six uint16 joint speed limits 100 to 105 are sent as doubles.
             EXPECT_EQ(first["qdmax"], json({100.0, 101.0, 102.0, 103.0, 104.0, 105.0}));
             // The TCP force limit 150 is sent as 150.0; operational mode 2 becomes the "Manual"
             // mode request that follows.
             EXPECT_EQ(first["tcp_force"], 150.0);
         }},
        {"rs_set_robot_base_parameters",
         [](RobotCapiFixture &f, Arguments &a) { return rs_set_robot_base_parameters(f.handle, &a.base); },
         30000,
         {},
         [](RobotCapiFixture &f, const Arguments &a) {
             // Returns 30000 yet keeps the record byte for byte, with no request.
             EXPECT_TRUE(sameBytes(f.impl().base_parameters, a.base));
         }},
        {"rs_get_robot_base_parameters",
         [](RobotCapiFixture &f, Arguments &a) {
             // Sets the kept base parameters directly; the getter returns them with 0.
             f.impl().base_parameters = cpp(a.base);
             return rs_get_robot_base_parameters(f.handle, &a.out_base);
         },
         0,
         {},
         [](RobotCapiFixture &, const Arguments &a) { EXPECT_TRUE(sameBytes(a.out_base, a.base)); }},
        {"rs_set_robot_joints_parameter",
         [](RobotCapiFixture &f, Arguments &a) { return rs_set_robot_joints_parameter(f.handle, &a.joints); },
         0,
         {},
         [](RobotCapiFixture &f, const Arguments &a) {
             // Kept without a request, like the base parameters, but returned with 0.
             EXPECT_TRUE(sameBytes(f.impl().joints_parameter, a.joints));
         }},
        {"rs_get_robot_joints_parameter",
         [](RobotCapiFixture &f, Arguments &a) {
             f.impl().joints_parameter = cpp(a.joints);
             return rs_get_robot_joints_parameter(f.handle, &a.out_joints);
         },
         0,
         {},
         [](RobotCapiFixture &, const Arguments &a) { EXPECT_TRUE(sameBytes(a.out_joints, a.joints)); }},
        {"rs_set_regulate_speed_param",
         [](RobotCapiFixture &f, Arguments &a) { return rs_set_regulate_speed_param(f.handle, &a.regulate); },
         0,
         {},
         [](RobotCapiFixture &f, const Arguments &a) {
             // The speed-regulation record is kept without a request.
             EXPECT_TRUE(sameBytes(f.impl().regulate_speed_param, a.regulate));
         }},
        {"rs_get_regulate_speed_param",
         [](RobotCapiFixture &f, Arguments &a) {
             f.impl().regulate_speed_param = cpp(a.regulate);
             return rs_get_regulate_speed_param(f.handle, &a.out_regulate);
         },
         0,
         {},
         [](RobotCapiFixture &, const Arguments &a) { EXPECT_TRUE(sameBytes(a.out_regulate, a.regulate)); }},
        {"rs_enable_regulate_speed_mode",
         [](RobotCapiFixture &f, Arguments &a) {
             f.impl().regulate_speed_param = cpp(a.regulate); // reference speed 2
             // Every joint-speed request gets {1.0, 9.0}; with reference speed 2 the function
             // sends a speed fraction of 0.5.
             f.rpc().on(robotMethod("RobotState.getJointSpeeds"), RpcReply::withResult({1.0, 9.0}));
             // Enabling reads the joint speeds once and then sets the speed fraction.
             return rs_enable_regulate_speed_mode(f.handle, true);
         },
         0,
         {robotCall("RobotState.getJointSpeeds"),
          robotCall("MotionControl.setSpeedFraction", R"({"fraction":0.5})")},
         {}},
    };
    // Ten distinct functions, one row each.
    EXPECT_EQ(runLiveRows(rows).size(), 10u) << "one row per function";
}

// --- Unknown handles and null pointers ---------------------------------------------------------------

struct UnknownRow
{
    const char *function;
    // Takes only the arguments; the handle is always kUnknownHandle.
    std::function<int(Arguments &)> call; // with kUnknownHandle
    // 1002 for an unknown handle, except for the two program functions, which answer true, 1, as
    // they do for any failure.
    int result = 1002;
};

TEST(CapiRobotFunctions, AnUnknownHandleTouchesNothing)
{
    // constexpr, so the lambdas can use it without capturing.
    constexpr std::int16_t h = kUnknownHandle;
    const std::vector<UnknownRow> rows = {
        {"rs_forward_kin", [](Arguments &a) { return rs_forward_kin(h, a.angles, &a.waypoint); }},
        {"rs_inverse_kin",
         [](Arguments &a) { return rs_inverse_kin(h, a.angles, &a.position, &a.orientation, &a.waypoint); }},
        {"rs_inverse_kin_closed_form",
         [](Arguments &a) {
             return rs_inverse_kin_closed_form(h, &a.position, &a.orientation, &a.solutions);
         }},
        {"rs_base_to_user",
         [](Arguments &a) {
             return rs_base_to_user(h, &a.position, &a.orientation, &a.coord, &a.tool, &a.out_position,
                                    &a.out_orientation);
         }},
        {"rs_user_to_base",
         [](Arguments &a) {
             return rs_user_to_base(h, &a.position, &a.orientation, &a.coord, &a.tool, &a.out_position,
                                    &a.out_orientation);
         }},
        {"rs_base_to_base_additional_tool",
         [](Arguments &a) {
             return rs_base_to_base_additional_tool(h, &a.position, &a.orientation, &a.tool, &a.out_position,
                                                    &a.out_orientation);
         }},
        {"rs_get_target_waypoint_by_position",
         [](Arguments &a) {
             return rs_get_target_waypoint_by_position(h, &a.source, &a.coord, &a.position, &a.tool,
                                                       &a.waypoint);
         }},
        {"rs_rpy_to_quaternion",
         [](Arguments &a) { return rs_rpy_to_quaternion(h, &a.rpy, &a.out_orientation); }},
        {"rs_quaternion_to_rpy",
         [](Arguments &a) { return rs_quaternion_to_rpy(h, &a.orientation, &a.out_rpy); }},
        {"rs_set_tool_end_param", [](Arguments &a) { return rs_set_tool_end_param(h, &a.tool); }},
        {"rs_set_tool_kinematics_param",
         [](Arguments &a) { return rs_set_tool_kinematics_param(h, &a.tool); }},
        {"rs_set_none_tool_dynamics_param", [](Arguments &) { return rs_set_none_tool_dynamics_param(h); }},
        {"rs_set_tool_dynamics_param",
         [](Arguments &a) { return rs_set_tool_dynamics_param(h, &a.dynamics); }},
        {"rs_get_tool_dynamics_param",
         [](Arguments &a) { return rs_get_tool_dynamics_param(h, &a.out_dynamics); }},
        {"rs_set_none_tool_kinematics_param",
         [](Arguments &) { return rs_set_none_tool_kinematics_param(h); }},
        {"rs_get_tool_kinematics_param",
         [](Arguments &a) { return rs_get_tool_kinematics_param(h, &a.out_tool); }},
        {"rs_robot_startup",
         [](Arguments &a) { return rs_robot_startup(h, &a.dynamics, 6, true, true, 1, &a.service_state); }},
        {"rs_robot_shutdown", [](Arguments &) { return rs_robot_shutdown(h); }},
        {"rs_collision_recover", [](Arguments &) { return rs_collision_recover(h); }},
        {"rs_get_robot_state", [](Arguments &a) { return rs_get_robot_state(h, &a.robot_state); }},
        {"rs_project_startup", [](Arguments &) { return int(rs_project_startup(h)); }, 1},
        {"rs_project_stop", [](Arguments &) { return int(rs_project_stop(h)); }, 1},
        {"rs_set_work_mode", [](Arguments &) { return rs_set_work_mode(h, RS_ROBOT_WORK_MODE_REAL); }},
        {"rs_get_work_mode", [](Arguments &a) { return rs_get_work_mode(h, &a.work_mode); }},
        {"rs_set_collision_class", [](Arguments &) { return rs_set_collision_class(h, 6); }},
        {"rs_set_collision_class2", [](Arguments &) { return rs_set_collision_class2(h, 3, 1); }},
        {"rs_get_collision_class", [](Arguments &a) { return rs_get_collision_class(h, &a.number); }},
        {"rs_get_device_info", [](Arguments &a) { return rs_get_device_info(h, &a.info); }},
        {"rs_is_have_real_robot", [](Arguments &a) { return rs_is_have_real_robot(h, &a.flag); }},
        {"rs_is_online_mode", [](Arguments &a) { return rs_is_online_mode(h, &a.flag); }},
        {"rs_is_online_master_mode", [](Arguments &a) { return rs_is_online_master_mode(h, &a.flag); }},
        {"rs_get_joint_status", [](Arguments &a) { return rs_get_joint_status(h, a.joint_status); }},
        {"rs_get_current_waypoint", [](Arguments &a) { return rs_get_current_waypoint(h, &a.waypoint); }},
        {"rs_get_diagnosis_info", [](Arguments &a) { return rs_get_diagnosis_info(h, &a.diagnosis); }},
        {"rs_get_robot_end_speed", [](Arguments &a) { return rs_get_robot_end_speed(h, &a.speed); }},
        {"rs_set_client_status_pause", [](Arguments &) { return rs_set_client_status_pause(h); }},
        {"rs_set_client_status_continue", [](Arguments &) { return rs_set_client_status_continue(h); }},
        {"rs_set_client_status_stop", [](Arguments &) { return rs_set_client_status_stop(h); }},
        {"rs_set_client_status_run", [](Arguments &) { return rs_set_client_status_run(h); }},
        {"rs_set_robot_tesq_stop", [](Arguments &) { return rs_set_robot_tesq_stop(h, 256); }},
        {"rs_robot_control", [](Arguments &) { return rs_robot_control(h, RS_ROBOT_CONTROL_RELEASE_BRAKE); }},
        {"rs_get_board_io_config",
         [](Arguments &a) {
             // A negative capacity alone gives 1003, so 1002 here shows the handle is checked
             // first.
             return rs_get_board_io_config(h, RS_ROBOT_IO_STANDARD_DIGITAL_INPUT, a.ios, -1, &a.count);
         }},
        {"rs_set_board_io_status_by_name",
         [](Arguments &) {
             return rs_set_board_io_status_by_name(h, RS_ROBOT_IO_STANDARD_DIGITAL_OUTPUT, "U_DO_03", 1.0);
         }},
        {"rs_set_board_io_status_by_addr",
         [](Arguments &) {
             return rs_set_board_io_status_by_addr(h, RS_ROBOT_IO_STANDARD_DIGITAL_OUTPUT, 3, 1.0);
         }},
        {"rs_get_board_io_status_by_name",
         [](Arguments &a) {
             return rs_get_board_io_status_by_name(h, RS_ROBOT_IO_STANDARD_ANALOG_INPUT, "VI1", &a.value);
         }},
        {"rs_get_board_io_status_by_addr",
         [](Arguments &a) {
             return rs_get_board_io_status_by_addr(h, RS_ROBOT_IO_STANDARD_DIGITAL_INPUT, 2, &a.value);
         }},
        {"rs_set_tool_power_type",
         [](Arguments &) { return rs_set_tool_power_type(h, RS_TOOL_POWER_OUT_24V); }},
        {"rs_get_tool_power_type", [](Arguments &a) { return rs_get_tool_power_type(h, &a.power); }},
        {"rs_set_tool_io_type",
         [](Arguments &) { return rs_set_tool_io_type(h, RS_TOOL_DIGITAL_IO_0, RS_TOOL_IO_OUTPUT); }},
        {"rs_get_tool_power_voltage", [](Arguments &a) { return rs_get_tool_power_voltage(h, &a.value); }},
        {"rs_get_tool_io_status", [](Arguments &a) { return rs_get_tool_io_status(h, a.name, &a.value); }},
        {"rs_set_tool_do_status",
         [](Arguments &a) { return rs_set_tool_do_status(h, a.name, RS_IO_STATUS_VALID); }},
        {"rs_set_robot_recognition_param",
         [](Arguments &a) { return rs_set_robot_recognition_param(h, &a.recognition); }},
        {"rs_get_robot_recognition_param",
         [](Arguments &a) { return rs_get_robot_recognition_param(h, 0, &a.out_recognition); }},
        {"rs_set_robot_safety_config", [](Arguments &a) { return rs_set_robot_safety_config(h, &a.safety); }},
        {"rs_set_robot_base_parameters",
         [](Arguments &a) { return rs_set_robot_base_parameters(h, &a.base); }},
        {"rs_get_robot_base_parameters",
         [](Arguments &a) { return rs_get_robot_base_parameters(h, &a.out_base); }},
        {"rs_set_robot_joints_parameter",
         [](Arguments &a) { return rs_set_robot_joints_parameter(h, &a.joints); }},
        {"rs_get_robot_joints_parameter",
         [](Arguments &a) { return rs_get_robot_joints_parameter(h, &a.out_joints); }},
        {"rs_set_regulate_speed_param",
         [](Arguments &a) { return rs_set_regulate_speed_param(h, &a.regulate); }},
        {"rs_get_regulate_speed_param",
         [](Arguments &a) { return rs_get_regulate_speed_param(h, &a.out_regulate); }},
        {"rs_enable_regulate_speed_mode", [](Arguments &) { return rs_enable_regulate_speed_mode(h, true); }},
    };
    RobotCapiFixture f; // a live context next to the unknown handle: none of its state may change
    // A copy of the live context's tool dynamics, compared at the end since the dynamics setters
    // and startup would change it.
    const ovra::ToolDynamicsParam kept = f.impl().tool_dynamics;
    std::set<std::string> functions;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.function);
        functions.insert(row.function);
        Arguments a = makeArguments();
        EXPECT_EQ(row.call(a), row.result);
        // Every byte of every argument, outputs included, must still be marked.
        EXPECT_TRUE(sameBytes(a, makeArguments())) << "an argument was written";
    }
    // Sixty-two distinct functions, one row each.
    EXPECT_EQ(functions.size(), 62u) << "one row per function";
    // No request reaches the controller, not even from the live context beside the unknown handle.
    EXPECT_EQ(f.rpc().requestCount(), 0u);
    // The live context's kept tool dynamics are unchanged.
    EXPECT_TRUE(sameBytes(f.impl().tool_dynamics, kept));
    EXPECT_EQ(f.output.out(), "");
    EXPECT_EQ(f.output.err(), "");
}

/// Gives each pointer argument but the one at `index` (counted from 0) as it is.
struct NullAt
{
    // The position to replace with nullptr; -1 replaces none.
    int index;
    template <class T>
    T *operator()(T *pointer, int position) const
    {
        // Positions count only pointer arguments, in the order the function takes them.
        return position == index ? nullptr : pointer;
    }
};

struct NullRow
{
    const char *function;
    int pointers; // how many pointer arguments the function takes
    // Builds the call with each pointer passed through the NullAt, so one row serves every
    // position.
    std::function<int(RobotCapiFixture &, Arguments &, const NullAt &)> call;
};

// Each pointer, one at a time, is replaced with null: the call returns 1002, writes no argument,
// sends no request and leaves the kept records marked.
TEST(CapiRobotFunctions, ANullPointerIsRefusedBeforeAnythingHappens)
{
    const std::vector<NullRow> rows = {
        {"rs_forward_kin", 2,
         [](RobotCapiFixture &f, Arguments &a, const NullAt &n) {
             return rs_forward_kin(f.handle, n(a.angles, 0), n(&a.waypoint, 1));
         }},
        {"rs_inverse_kin", 4,
         [](RobotCapiFixture &f, Arguments &a, const NullAt &n) {
             return rs_inverse_kin(f.handle, n(a.angles, 0), n(&a.position, 1), n(&a.orientation, 2),
                                   n(&a.waypoint, 3));
         }},
        {"rs_inverse_kin_closed_form", 3,
         [](RobotCapiFixture &f, Arguments &a, const NullAt &n) {
             return rs_inverse_kin_closed_form(f.handle, n(&a.position, 0), n(&a.orientation, 1),
                                               n(&a.solutions, 2));
         }},
        {"rs_base_to_user", 6,
         [](RobotCapiFixture &f, Arguments &a, const NullAt &n) {
             return rs_base_to_user(f.handle, n(&a.position, 0), n(&a.orientation, 1), n(&a.coord, 2),
                                    n(&a.tool, 3), n(&a.out_position, 4), n(&a.out_orientation, 5));
         }},
        {"rs_user_to_base", 6,
         [](RobotCapiFixture &f, Arguments &a, const NullAt &n) {
             return rs_user_to_base(f.handle, n(&a.position, 0), n(&a.orientation, 1), n(&a.coord, 2),
                                    n(&a.tool, 3), n(&a.out_position, 4), n(&a.out_orientation, 5));
         }},
        {"rs_base_to_base_additional_tool", 5,
         [](RobotCapiFixture &f, Arguments &a, const NullAt &n) {
             return rs_base_to_base_additional_tool(f.handle, n(&a.position, 0), n(&a.orientation, 1),
                                                    n(&a.tool, 2), n(&a.out_position, 3),
                                                    n(&a.out_orientation, 4));
         }},
        {"rs_get_target_waypoint_by_position", 5,
         [](RobotCapiFixture &f, Arguments &a, const NullAt &n) {
             return rs_get_target_waypoint_by_position(f.handle, n(&a.source, 0), n(&a.coord, 1),
                                                       n(&a.position, 2), n(&a.tool, 3), n(&a.waypoint, 4));
         }},
        {"rs_rpy_to_quaternion", 2,
         [](RobotCapiFixture &f, Arguments &a, const NullAt &n) {
             return rs_rpy_to_quaternion(f.handle, n(&a.rpy, 0), n(&a.out_orientation, 1));
         }},
        {"rs_quaternion_to_rpy", 2,
         [](RobotCapiFixture &f, Arguments &a, const NullAt &n) {
             return rs_quaternion_to_rpy(f.handle, n(&a.orientation, 0), n(&a.out_rpy, 1));
         }},
        {"rs_set_tool_end_param", 1,
         [](RobotCapiFixture &f, Arguments &a, const NullAt &n) {
             return rs_set_tool_end_param(f.handle, n(&a.tool, 0));
         }},
        {"rs_set_tool_kinematics_param", 1,
         [](RobotCapiFixture &f, Arguments &a, const NullAt &n) {
             return rs_set_tool_kinematics_param(f.handle, n(&a.tool, 0));
         }},
        {"rs_set_tool_dynamics_param", 1,
         [](RobotCapiFixture &f, Arguments &a, const NullAt &n) {
             return rs_set_tool_dynamics_param(f.handle, n(&a.dynamics, 0));
         }},
        {"rs_get_tool_dynamics_param", 1,
         [](RobotCapiFixture &f, Arguments &a, const NullAt &n) {
             return rs_get_tool_dynamics_param(f.handle, n(&a.out_dynamics, 0));
         }},
        {"rs_get_tool_kinematics_param", 1,
         [](RobotCapiFixture &f, Arguments &a, const NullAt &n) {
             return rs_get_tool_kinematics_param(f.handle, n(&a.out_tool, 0));
         }},
        {"rs_robot_startup", 2,
         [](RobotCapiFixture &f, Arguments &a, const NullAt &n) {
             return rs_robot_startup(f.handle, n(&a.dynamics, 0), 6, true, true, 1, n(&a.service_state, 1));
         }},
        {"rs_get_robot_state", 1,
         [](RobotCapiFixture &f, Arguments &a, const NullAt &n) {
             return rs_get_robot_state(f.handle, n(&a.robot_state, 0));
         }},
        {"rs_get_work_mode", 1,
         [](RobotCapiFixture &f, Arguments &a, const NullAt &n) {
             return rs_get_work_mode(f.handle, n(&a.work_mode, 0));
         }},
        {"rs_get_collision_class", 1,
         [](RobotCapiFixture &f, Arguments &a, const NullAt &n) {
             return rs_get_collision_class(f.handle, n(&a.number, 0));
         }},
        {"rs_get_device_info", 1,
         [](RobotCapiFixture &f, Arguments &a, const NullAt &n) {
             return rs_get_device_info(f.handle, n(&a.info, 0));
         }},
        {"rs_is_have_real_robot", 1,
         [](RobotCapiFixture &f, Arguments &a, const NullAt &n) {
             return rs_is_have_real_robot(f.handle, n(&a.flag, 0));
         }},
        {"rs_is_online_mode", 1,
         [](RobotCapiFixture &f, Arguments &a, const NullAt &n) {
             return rs_is_online_mode(f.handle, n(&a.flag, 0));
         }},
        {"rs_is_online_master_mode", 1,
         [](RobotCapiFixture &f, Arguments &a, const NullAt &n) {
             return rs_is_online_master_mode(f.handle, n(&a.flag, 0));
         }},
        {"rs_get_joint_status", 1,
         [](RobotCapiFixture &f, Arguments &a, const NullAt &n) {
             return rs_get_joint_status(f.handle, n(a.joint_status, 0));
         }},
        {"rs_get_current_waypoint", 1,
         [](RobotCapiFixture &f, Arguments &a, const NullAt &n) {
             return rs_get_current_waypoint(f.handle, n(&a.waypoint, 0));
         }},
        {"rs_get_diagnosis_info", 1,
         [](RobotCapiFixture &f, Arguments &a, const NullAt &n) {
             return rs_get_diagnosis_info(f.handle, n(&a.diagnosis, 0));
         }},
        {"rs_get_robot_end_speed", 1,
         [](RobotCapiFixture &f, Arguments &a, const NullAt &n) {
             return rs_get_robot_end_speed(f.handle, n(&a.speed, 0));
         }},
        {"rs_get_board_io_config", 2,
         [](RobotCapiFixture &f, Arguments &a, const NullAt &n) {
             // The ios array is pointer 0 and the count pointer 1; the capacity is no pointer.
             return rs_get_board_io_config(f.handle, RS_ROBOT_IO_STANDARD_DIGITAL_INPUT, n(a.ios, 0), 32,
                                           n(&a.count, 1));
         }},
        {"rs_set_board_io_status_by_name", 1,
         [](RobotCapiFixture &f, Arguments &a, const NullAt &n) {
             // The name is the only pointer argument.
             return rs_set_board_io_status_by_name(f.handle, RS_ROBOT_IO_STANDARD_DIGITAL_OUTPUT,
                                                   n(a.name, 0), 1.0);
         }},
        {"rs_get_board_io_status_by_name", 2,
         [](RobotCapiFixture &f, Arguments &a, const NullAt &n) {
             return rs_get_board_io_status_by_name(f.handle, RS_ROBOT_IO_STANDARD_ANALOG_INPUT, n(a.name, 0),
                                                   n(&a.value, 1));
         }},
        {"rs_get_board_io_status_by_addr", 1,
         [](RobotCapiFixture &f, Arguments &a, const NullAt &n) {
             return rs_get_board_io_status_by_addr(f.handle, RS_ROBOT_IO_STANDARD_DIGITAL_INPUT, 2,
                                                   n(&a.value, 0));
         }},
        {"rs_get_tool_power_type", 1,
         [](RobotCapiFixture &f, Arguments &a, const NullAt &n) {
             return rs_get_tool_power_type(f.handle, n(&a.power, 0));
         }},
        {"rs_get_tool_power_voltage", 1,
         [](RobotCapiFixture &f, Arguments &a, const NullAt &n) {
             return rs_get_tool_power_voltage(f.handle, n(&a.value, 0));
         }},
        {"rs_get_tool_io_status", 2,
         [](RobotCapiFixture &f, Arguments &a, const NullAt &n) {
             return rs_get_tool_io_status(f.handle, n(a.name, 0), n(&a.value, 1));
         }},
        {"rs_set_tool_do_status", 1,
         [](RobotCapiFixture &f, Arguments &a, const NullAt &n) {
             return rs_set_tool_do_status(f.handle, n(a.name, 0), RS_IO_STATUS_VALID);
         }},
        {"rs_set_robot_recognition_param", 1,
         [](RobotCapiFixture &f, Arguments &a, const NullAt &n) {
             return rs_set_robot_recognition_param(f.handle, n(&a.recognition, 0));
         }},
        {"rs_get_robot_recognition_param", 1,
         [](RobotCapiFixture &f, Arguments &a, const NullAt &n) {
             // The int 0 is not a pointer; the output record is pointer 0.
             return rs_get_robot_recognition_param(f.handle, 0, n(&a.out_recognition, 0));
         }},
        {"rs_set_robot_safety_config", 1,
         [](RobotCapiFixture &f, Arguments &a, const NullAt &n) {
             return rs_set_robot_safety_config(f.handle, n(&a.safety, 0));
         }},
        {"rs_set_robot_base_parameters", 1,
         [](RobotCapiFixture &f, Arguments &a, const NullAt &n) {
             return rs_set_robot_base_parameters(f.handle, n(&a.base, 0));
         }},
        {"rs_get_robot_base_parameters", 1,
         [](RobotCapiFixture &f, Arguments &a, const NullAt &n) {
             return rs_get_robot_base_parameters(f.handle, n(&a.out_base, 0));
         }},
        {"rs_set_robot_joints_parameter", 1,
         [](RobotCapiFixture &f, Arguments &a, const NullAt &n) {
             return rs_set_robot_joints_parameter(f.handle, n(&a.joints, 0));
         }},
        {"rs_get_robot_joints_parameter", 1,
         [](RobotCapiFixture &f, Arguments &a, const NullAt &n) {
             return rs_get_robot_joints_parameter(f.handle, n(&a.out_joints, 0));
         }},
        {"rs_set_regulate_speed_param", 1,
         [](RobotCapiFixture &f, Arguments &a,
            const NullAt &n) { return rs_set_regulate_speed_param(f.handle, n(&a.regulate, 0)); }},
        {"rs_get_regulate_speed_param", 1,
         [](RobotCapiFixture &f, Arguments &a,
            const NullAt &n) { return rs_get_regulate_speed_param(f.handle, n(&a.out_regulate, 0)); }},
    };
    RobotCapiFixture f;
    // The kept records live in the context itself, which all rows share.
    auto &d = f.impl();
    // Kept records with a pattern no refused call may overwrite.
    const auto markKept = [&d] {
        d.tool_dynamics = marked<ovra::ToolDynamicsParam>();
        d.tool_kinematics = marked<ovra::ToolInEndDesc>();
        d.recognition_param = marked<ovra::RobotRecongnitionParam>();
        d.base_parameters = marked<ovra::RobotBaseParameters>();
        d.joints_parameter = marked<ovra::RobotJointsParameter>();
        d.regulate_speed_param = marked<ovra::RegulateSpeedModeParamConfig_t>();
    };
    // Compared with fresh marked values, so any write by a refused call shows.
    const auto expectKept = [&d] {
        EXPECT_TRUE(sameBytes(d.tool_dynamics, marked<ovra::ToolDynamicsParam>()));
        EXPECT_TRUE(sameBytes(d.tool_kinematics, marked<ovra::ToolInEndDesc>()));
        EXPECT_TRUE(sameBytes(d.recognition_param, marked<ovra::RobotRecongnitionParam>()));
        EXPECT_TRUE(sameBytes(d.base_parameters, marked<ovra::RobotBaseParameters>()));
        EXPECT_TRUE(sameBytes(d.joints_parameter, marked<ovra::RobotJointsParameter>()));
        EXPECT_TRUE(sameBytes(d.regulate_speed_param, marked<ovra::RegulateSpeedModeParamConfig_t>()));
    };
    // Set once before the loop; each row's full call is followed by markKept again.
    markKept();
    for (const auto &row : rows) {
        for (int index = 0; index < row.pointers; ++index) {
            SCOPED_TRACE(std::string(row.function) + ", null pointer " + std::to_string(index));
            Arguments a = makeArguments();
            // A null pointer gets the same code as an unknown handle.
            EXPECT_EQ(row.call(f, a, NullAt{index}), 1002);
            // Refused calls write nothing, not even the outputs that are not null.
            EXPECT_TRUE(sameBytes(a, makeArguments())) << "an argument was written";
            // The request count was cleared after the previous row's full call, so any request
            // here comes from a refused call.
            EXPECT_EQ(f.rpc().requestCount(), 0u);
            // No kept record changes on a refused call.
            expectKept();
        }
        // With every pointer given the row gets past the check: its null pointers are the refusals.
        Arguments a = makeArguments();
        // With every pointer given the result is anything but 1002, so the 1002s above came from
        // the nulls.
        EXPECT_NE(row.call(f, a, NullAt{-1}), 1002) << row.function;
        // Clears the full call's requests so the next row starts at zero.
        f.rpc().clearRequests();
        // The full call may have changed a kept record, so the marks are set again.
        markKept();
    }
    // Neither the refused nor the full calls print any error.
    EXPECT_EQ(f.output.err(), "");
}

} // namespace
