// The robot control, status, safety and parameter functions.

#include <limits>

#include "legacy/capi/function_helpers.h"
#include "ovra_sdk/legacy/capi.h"

namespace {

namespace ovra = ovra_robot_namespace;
using Impl = ServiceInterface::Impl;
using kest::legacy::capi::anyNull;
using kest::legacy::capi::Context;
using kest::legacy::capi::cpp;
using kest::legacy::capi::failedOnContext;
using kest::legacy::capi::kNoContext;
using kest::legacy::capi::kOutOfRange;
using kest::legacy::capi::onContext;
using kest::legacy::capi::out;
using kest::legacy::capi::readKept;
using kest::legacy::capi::throughEnum;
using kest::legacy::capi::toC;
using kest::legacy::capi::writeKept;

// Shared by the project, client-status and tesq-stop entry points. The command byte reaches the
// service unchanged and its result code comes back; an unknown handle gives kNoContext instead.
int setTesqStop(int16_t handle, std::uint8_t command)
{
    return onContext(handle, [&](Context &c) { return c.service.robotServiceSetRobotTesqStop(command); });
}

// Shared by the pause and continue entry points, which differ only in the command byte: 1 for
// pause, 2 for continue.
int setTesqPause(int16_t handle, std::uint8_t command)
{
    return onContext(handle, [&](Context &c) { return c.service.robotServiceSetRobotTesqPause(command); });
}

// Both collision-class setters end here, so a value packed by rs_set_collision_class2 reaches the
// service by the same call as a plain class.
int setCollisionClass(int16_t handle, int collision_class)
{
    return onContext(
        handle, [&](Context &c) { return c.service.robotServiceSetRobotCollisionClass(collision_class); });
}

/// The functions writing a bool output through a method that takes one.
template <class Method>
int readFlag(int16_t handle, bool *out, Method method)
{
    // The pointer is checked before the handle lookup, so a null output answers kNoContext even
    // for a live handle, and the service is never asked.
    if (!out)
        return kNoContext;
    // `method` points to a ServiceInterface member that takes a bool reference. It writes straight
    // into the caller's flag, and its result code is returned.
    return onContext(handle, [&](Context &c) { return (c.service.*method)(*out); });
}

} // namespace

extern "C" {

// --- Control -----------------------------------------------------------------------------------

int rs_robot_startup(int16_t handle, const rs_ToolDynamicsParam *dynamics, uint8_t collision_class,
                     bool startup_flag1, bool startup_flag2, int32_t startup_value,
                     rs_ROBOT_SERVICE_STATE *state)
{
    // Both pointers are checked before anything else; if either is null the answer is kNoContext
    // and nothing reaches the service.
    if (anyNull(dynamics, state))
        return kNoContext;
    return onContext(handle, [&](Context &c) {
        // The state goes in with whatever int the caller left there and comes back byte for byte,
        // so a startup that leaves it alone returns the caller's own value.
        return throughEnum<ovra::ROBOT_SERVICE_STATE>(*state, [&](ovra::ROBOT_SERVICE_STATE &value) {
            return c.service.rootServiceRobotStartup(cpp(*dynamics), collision_class, startup_flag1,
                                                     startup_flag2, startup_value, value, true);
        });
    });
}

int rs_robot_shutdown(int16_t handle)
{
    return onContext(handle, [](Context &c) { return c.service.robotServiceRobotShutdown(true); });
}

int rs_collision_recover(int16_t handle)
{
    return onContext(handle, [](Context &c) { return c.service.robotServiceCollisionRecover(); });
}

// Answers whether the call failed. For a live handle whose stop command 0 gives 0, the answer is
// false; an unknown handle gives true, because kNoContext is nonzero.
bool rs_project_startup(int16_t handle) { return setTesqStop(handle, 0) != 0; }

// Sends the same command 1 as rs_set_client_status_stop; true means the call failed.
bool rs_project_stop(int16_t handle) { return setTesqStop(handle, 1) != 0; }

int rs_set_work_mode(int16_t handle, rs_RobotWorkMode mode)
{
    return onContext(handle, [&](Context &c) {
        // The C value is cast, not checked, so any int the caller passes reaches the service as a
        // work mode.
        return c.service.robotServiceSetRobotWorkMode(static_cast<ovra::RobotWorkMode>(mode));
    });
}

int rs_set_collision_class(int16_t handle, int collision_class)
{
    return setCollisionClass(handle, collision_class);
}

int rs_set_collision_class2(int16_t handle, int grade, int second_value)
{
    // In unsigned arithmetic: a negative value must not make the shift undefined.
    const unsigned combined = static_cast<unsigned>(grade) | (static_cast<unsigned>(second_value) << 5);
    // Worked example: grade 3 and second value 2 give 3 | (2 << 5) = 3 | 64 = 67, sent as one
    // class value.
    return setCollisionClass(handle, static_cast<int>(combined));
}

// Pause and continue share setTesqPause, and stop and run share setTesqStop; 1 means pause or
// stop, 2 means continue or run.
int rs_set_client_status_pause(int16_t handle) { return setTesqPause(handle, 1); }

int rs_set_client_status_continue(int16_t handle) { return setTesqPause(handle, 2); }

int rs_set_client_status_stop(int16_t handle) { return setTesqStop(handle, 1); }

int rs_set_client_status_run(int16_t handle) { return setTesqStop(handle, 2); }

// The range answer is given inside onContext. So for a live handle, -1 or 256 gives kOutOfRange
// without reaching the service, while an unknown handle still gives kNoContext.
int rs_set_robot_tesq_stop(int16_t handle, int command)
{
    // A command cut to eight bits could turn into another one (256 would start the program).
    if (command < 0 || command > std::numeric_limits<std::uint8_t>::max())
        return onContext(handle, [](Context &) { return int(kOutOfRange); });
    // Values 0 through 255 pass unchanged as the command byte.
    return setTesqStop(handle, static_cast<std::uint8_t>(command));
}

int rs_robot_control(int16_t handle, rs_RobotControlCommand command)
{
    return onContext(handle, [&](Context &c) {
        // The command is cast without a check, as with the work mode above.
        return c.service.rootServiceRobotControl(static_cast<ovra::RobotControlCommand>(command));
    });
}

// --- Status ------------------------------------------------------------------------------------

int rs_get_robot_state(int16_t handle, rs_RobotState *state)
{
    if (!state)
        return kNoContext;
    return onContext(handle, [&](Context &c) {
        // throughEnum keeps the caller's value if the service does not write the state.
        return throughEnum<ovra::RobotState>(*state, [&](ovra::RobotState &value) {
            return c.service.robotServiceGetRobotCurrentState(value);
        });
    });
}

int rs_get_work_mode(int16_t handle, rs_RobotWorkMode *mode)
{
    if (!mode)
        return kNoContext;
    return onContext(handle, [&](Context &c) {
        // As with the state, the caller's value comes back if the service leaves the mode
        // unwritten.
        return throughEnum<ovra::RobotWorkMode>(
            *mode, [&](ovra::RobotWorkMode &value) { return c.service.robotServiceGetRobotWorkMode(value); });
    });
}

int rs_get_collision_class(int16_t handle, int *collision_class)
{
    if (!collision_class)
        return kNoContext;
    return onContext(handle, [&](Context &c) {
        // The class is written straight into the caller's int with no conversion.
        return c.service.robotServiceGetRobotCollisionCurrentService(*collision_class);
    });
}

int rs_get_device_info(int16_t handle, rs_RobotDevInfo *info)
{
    if (!info)
        return kNoContext;
    return onContext(handle,
                     [&](Context &c) { return c.service.robotServiceGetRobotDevInfoService(out(*info)); });
}

int rs_is_have_real_robot(int16_t handle, bool *exist)
{
    // readFlag checks the pointer first, then the handle, then calls the named method.
    return readFlag(handle, exist, &ServiceInterface::robotServiceGetIsRealRobotExist);
}

int rs_is_online_mode(int16_t handle, bool *online)
{
    return readFlag(handle, online, &ServiceInterface::robotServiceIsOnlineMode);
}

int rs_is_online_master_mode(int16_t handle, bool *master)
{
    return readFlag(handle, master, &ServiceInterface::robotServiceIsOnlineMasterMode);
}

int rs_get_joint_status(int16_t handle, rs_JointStatus joint_status[6])
{
    if (!joint_status)
        return kNoContext;
    return onContext(handle, [&](Context &c) {
        // The caller's entries are converted in first, so any entry the service leaves unfilled
        // comes back with the caller's own values.
        ovra::JointStatus joints[6];
        for (int i = 0; i < 6; ++i)
            joints[i] = cpp(joint_status[i]);
        // Six is fixed both here and in the caller's array parameter.
        const int result = c.service.robotServiceGetRobotJointStatus(joints, 6);
        // All six are written back whatever the result, so on failure the caller gets its own
        // entries after a round trip.
        for (int i = 0; i < 6; ++i)
            toC(joints[i], joint_status[i]);
        return result;
    });
}

int rs_get_current_waypoint(int16_t handle, rs_wayPoint_S *waypoint)
{
    if (!waypoint)
        return kNoContext;
    return onContext(
        handle, [&](Context &c) { return c.service.robotServiceGetCurrentWaypointInfo(out(*waypoint)); });
}

int rs_get_diagnosis_info(int16_t handle, rs_RobotDiagnosis *diagnosis)
{
    if (!diagnosis)
        return kNoContext;
    return onContext(
        handle, [&](Context &c) { return c.service.robotServiceGetRobotDiagnosisInfo(out(*diagnosis)); });
}

int rs_get_robot_end_speed(int16_t handle, float *end_speed)
{
    if (!end_speed)
        return kNoContext;
    return onContext(handle, [&](Context &c) {
        // A local record is used because the caller only gets the speed field.
        ovra::RobotDiagnosis diagnosis{}; // the diagnosis leaves end_speed at this 0
        const int result = c.service.robotServiceGetRobotDiagnosisInfo(diagnosis);
        // On a nonzero result *end_speed keeps its old value; only a successful diagnosis writes
        // it.
        if (result == 0)
            *end_speed = diagnosis.end_speed;
        return result;
    });
}

// --- Safety, parameters and speed regulation ---------------------------------------------------

int rs_set_robot_recognition_param(int16_t handle, const rs_RobotRecongnitionParam *param)
{
    // writeKept assigns the converted record to the service's kept member and answers 0 for a live
    // handle.
    return writeKept(handle, param, &Impl::recognition_param);
}

int rs_get_robot_recognition_param(int16_t handle, int, rs_RobotRecongnitionParam *param)
{
    // The int argument is unused. The record is read from the same kept member the setter writes.
    return readKept(handle, param, &Impl::recognition_param);
}

int rs_set_robot_safety_config(int16_t handle, const rs_RobotSafetyConfig *config)
{
    if (!config)
        return kNoContext;
    return onContext(handle,
                     [&](Context &c) { return c.service.robotServiceSetRobotSafetyConfig(cpp(*config)); });
}

int rs_set_robot_base_parameters(int16_t handle, const rs_RobotBaseParameters *param)
{
    // The record is still stored, yet a live handle answers ERR_NOT_IMPLEMENTED. The getter below
    // returns the stored record with 0.
    return writeKept(handle, param, &Impl::base_parameters, ovra::ERR_NOT_IMPLEMENTED);
}

int rs_get_robot_base_parameters(int16_t handle, rs_RobotBaseParameters *param)
{
    return readKept(handle, param, &Impl::base_parameters);
}

int rs_set_robot_joints_parameter(int16_t handle, const rs_RobotJointsParameter *param)
{
    // The setter and getter pair on joints_parameter, with the same rules as the recognition pair.
    return writeKept(handle, param, &Impl::joints_parameter);
}

int rs_get_robot_joints_parameter(int16_t handle, rs_RobotJointsParameter *param)
{
    return readKept(handle, param, &Impl::joints_parameter);
}

int rs_set_regulate_speed_param(int16_t handle, const rs_RegulateSpeedModeParamConfig_t *param)
{
    // The same pairing applies to regulate_speed_param.
    return writeKept(handle, param, &Impl::regulate_speed_param);
}

int rs_get_regulate_speed_param(int16_t handle, rs_RegulateSpeedModeParamConfig_t *param)
{
    return readKept(handle, param, &Impl::regulate_speed_param);
}

int rs_enable_regulate_speed_mode(int16_t handle, bool enable)
{
    return onContext(handle,
                     [&](Context &c) { return c.service.robotServiceEnableRegulateSpeedMode(enable); });
}

} // extern "C"
