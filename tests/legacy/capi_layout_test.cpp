// The C records of the flat functions against their C++ records: the same size, alignment, and offset
// and size of every field, so that records_view.h may copy one into the other; and the same value
// for every member of the C enumerations. Checked when this file compiles.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "legacy/capi/records_view.h"
#include "ovra_sdk/legacy/capi.h"
#include "ovra_sdk/legacy/records.h"

namespace {

using kest::legacy::capi::CppRecord;

// Every check below compares a C record `C` with whatever `CppRecord` maps it to, so a wrong
// pairing in records_view.h fails here with the record's name as the message instead of surfacing
// as a corrupted copy at run time.
template <class C>
using Cpp = typename CppRecord<C>::type;

// Holds only when both records have the same size and alignment, both are standard layout (which
// is what makes `offsetof` on them well defined), and the C++ record is trivially copyable, so
// that its bytes may be written from a C record and give a valid object. Equal sizes alone could
// hide two fields that swapped places or traded sizes: a 4-byte and an 8-byte field swapped still
// total 16 bytes. That is why each record's fields are checked one by one after its `sameShape`
// line.
template <class C>
constexpr bool sameShape()
{
    return sizeof(C) == sizeof(Cpp<C>) && alignof(C) == alignof(Cpp<C>) &&
           std::is_standard_layout<C>::value && std::is_standard_layout<Cpp<C>>::value &&
           std::is_trivially_copyable<Cpp<C>>::value;
}

// Takes the record's name without the `rs_` prefix and pastes it on for the C type, so both
// records must name the field alike. The message joins the string literals, e.g. `"Pos" "." "x"`
// becomes "Pos.x". `sizeof(rs_Pos::x)` names a member without an object, which is allowed because
// `sizeof` does not evaluate its operand.
#define OVRA_SAME_FIELD(record, field)                                                                       \
  static_assert(offsetof(rs_##record, field) == offsetof(Cpp<rs_##record>, field) &&                         \
                    sizeof(rs_##record::field) == sizeof(Cpp<rs_##record>::field),                           \
                #record "." #field)

// Both enumerators are cast to `int`, so the comparison works whether either enumeration is scoped
// or unscoped. The C++ name is looked up in `ovra_robot_namespace` and the message is the C name.
// Only the members listed below are compared; a member added to one enumeration and not listed
// here goes unchecked.
#define OVRA_SAME_VALUE(cName, cppName)                                                                      \
  static_assert(static_cast<int>(cName) == static_cast<int>(ovra_robot_namespace::cppName), #cName)

// All of these are `static_assert`s at namespace scope, so their order has no effect and a
// mismatch stops the build before any test runs.
static_assert(sameShape<rs_Pos>(), "Pos");
OVRA_SAME_FIELD(Pos, x);
OVRA_SAME_FIELD(Pos, y);
OVRA_SAME_FIELD(Pos, z);
static_assert(sameShape<rs_Ori>(), "Ori");
OVRA_SAME_FIELD(Ori, w);
OVRA_SAME_FIELD(Ori, x);
OVRA_SAME_FIELD(Ori, y);
OVRA_SAME_FIELD(Ori, z);
static_assert(sameShape<rs_Rpy>(), "Rpy");
OVRA_SAME_FIELD(Rpy, rx);
OVRA_SAME_FIELD(Rpy, ry);
OVRA_SAME_FIELD(Rpy, rz);
// The nested members here are compared as single blocks, by offset and size only. Their inner
// layout is proven only if their own record types are checked by their own lines.
static_assert(sameShape<rs_wayPoint_S>(), "wayPoint_S");
OVRA_SAME_FIELD(wayPoint_S, position);
OVRA_SAME_FIELD(wayPoint_S, orientation);
OVRA_SAME_FIELD(wayPoint_S, joint_angles);
static_assert(sameShape<rs_PositionAndQuaternion>(), "PositionAndQuaternion");
OVRA_SAME_FIELD(PositionAndQuaternion, position);
OVRA_SAME_FIELD(PositionAndQuaternion, orientation);
static_assert(sameShape<rs_MoveRelative>(), "MoveRelative");
OVRA_SAME_FIELD(MoveRelative, enabled);
OVRA_SAME_FIELD(MoveRelative, position_offset);
OVRA_SAME_FIELD(MoveRelative, orientation_offset);
static_assert(sameShape<rs_ToolInEndDesc>(), "ToolInEndDesc");
OVRA_SAME_FIELD(ToolInEndDesc, position);
OVRA_SAME_FIELD(ToolInEndDesc, orientation);
static_assert(sameShape<rs_CoordCalibrateByJointAngleAndTool>(), "CoordCalibrateByJointAngleAndTool");
// Fields that may be enumerations are compared by offset and size here. Their values are compared
// separately by the enumeration checks further down.
OVRA_SAME_FIELD(CoordCalibrateByJointAngleAndTool, frame_type);
OVRA_SAME_FIELD(CoordCalibrateByJointAngleAndTool, calibration_method);
OVRA_SAME_FIELD(CoordCalibrateByJointAngleAndTool, calibration_points);
OVRA_SAME_FIELD(CoordCalibrateByJointAngleAndTool, tool);
static_assert(sameShape<rs_ToolInertia>(), "ToolInertia");
OVRA_SAME_FIELD(ToolInertia, values);
static_assert(sameShape<rs_ToolDynamicsParam>(), "ToolDynamicsParam");
OVRA_SAME_FIELD(ToolDynamicsParam, com);
OVRA_SAME_FIELD(ToolDynamicsParam, payload);
OVRA_SAME_FIELD(ToolDynamicsParam, inertia);
static_assert(sameShape<rs_JointVelcAccParam>(), "JointVelcAccParam");
OVRA_SAME_FIELD(JointVelcAccParam, values);
static_assert(sameShape<rs_JointParam>(), "JointParam");
OVRA_SAME_FIELD(JointParam, joint_angles);
static_assert(sameShape<rs_ForceSensorData>(), "ForceSensorData");
OVRA_SAME_FIELD(ForceSensorData, values);
static_assert(sameShape<rs_JointRange>(), "JointRange");
OVRA_SAME_FIELD(JointRange, minimum);
OVRA_SAME_FIELD(JointRange, maximum);
static_assert(sameShape<rs_JointRangeOfMotion>(), "JointRangeOfMotion");
// Reserved fields are checked like the others. Dropping one from either side would shift every
// later field, and the later offset checks would catch that too, but this line names the cause.
OVRA_SAME_FIELD(JointRangeOfMotion, reserved);
OVRA_SAME_FIELD(JointRangeOfMotion, ranges);
static_assert(sameShape<rs_RobotDhPara>(), "RobotDhPara");
OVRA_SAME_FIELD(RobotDhPara, reserved);
OVRA_SAME_FIELD(RobotDhPara, alpha);
OVRA_SAME_FIELD(RobotDhPara, a);
OVRA_SAME_FIELD(RobotDhPara, d);
OVRA_SAME_FIELD(RobotDhPara, theta);
static_assert(sameShape<rs_MoveProfile_t>(), "MoveProfile_t");
OVRA_SAME_FIELD(MoveProfile_t, joint_max_acc);
OVRA_SAME_FIELD(MoveProfile_t, joint_max_velc);
OVRA_SAME_FIELD(MoveProfile_t, end_max_line_acc);
OVRA_SAME_FIELD(MoveProfile_t, end_max_line_velc);
OVRA_SAME_FIELD(MoveProfile_t, relative_move);
OVRA_SAME_FIELD(MoveProfile_t, relative_move_coord);
OVRA_SAME_FIELD(MoveProfile_t, blend_radius);
OVRA_SAME_FIELD(MoveProfile_t, tool);
static_assert(sameShape<rs_JointStatus>(), "JointStatus");
OVRA_SAME_FIELD(JointStatus, current);
OVRA_SAME_FIELD(JointStatus, speed);
OVRA_SAME_FIELD(JointStatus, position);
OVRA_SAME_FIELD(JointStatus, voltage);
OVRA_SAME_FIELD(JointStatus, temperature);
OVRA_SAME_FIELD(JointStatus, target_current);
OVRA_SAME_FIELD(JointStatus, target_speed);
OVRA_SAME_FIELD(JointStatus, target_position);
OVRA_SAME_FIELD(JointStatus, error_code);
static_assert(sameShape<rs_RobotEventInfo>(), "RobotEventInfo");
OVRA_SAME_FIELD(RobotEventInfo, event_type);
OVRA_SAME_FIELD(RobotEventInfo, event_code);
OVRA_SAME_FIELD(RobotEventInfo, event_content);
static_assert(sameShape<rs_JointVersions>(), "JointVersions");
OVRA_SAME_FIELD(JointVersions, hardware_version);
OVRA_SAME_FIELD(JointVersions, firmware_version);
static_assert(sameShape<rs_RobotDevInfo>(), "RobotDevInfo");
OVRA_SAME_FIELD(RobotDevInfo, type);
OVRA_SAME_FIELD(RobotDevInfo, reserved);
OVRA_SAME_FIELD(RobotDevInfo, info_text);
OVRA_SAME_FIELD(RobotDevInfo, joint_versions);
OVRA_SAME_FIELD(RobotDevInfo, tool_hardware_version);
OVRA_SAME_FIELD(RobotDevInfo, tool_firmware_version);
// The three reserved blocks lie between the named fields, so each named field's offset check also
// depends on the reserved sizes before it staying the same on both sides.
static_assert(sameShape<rs_RobotDiagnosis>(), "RobotDiagnosis");
OVRA_SAME_FIELD(RobotDiagnosis, reserved1);
OVRA_SAME_FIELD(RobotDiagnosis, robot_current);
OVRA_SAME_FIELD(RobotDiagnosis, robot_voltage);
OVRA_SAME_FIELD(RobotDiagnosis, power_on);
OVRA_SAME_FIELD(RobotDiagnosis, control_box_temperature);
OVRA_SAME_FIELD(RobotDiagnosis, reserved2);
OVRA_SAME_FIELD(RobotDiagnosis, robot_emergency_stop);
OVRA_SAME_FIELD(RobotDiagnosis, system_emergency_stop);
OVRA_SAME_FIELD(RobotDiagnosis, reserved3);
OVRA_SAME_FIELD(RobotDiagnosis, arm_running);
OVRA_SAME_FIELD(RobotDiagnosis, end_speed);
static_assert(sameShape<rs_JointCommonData>(), "JointCommonData");
OVRA_SAME_FIELD(JointCommonData, current);
OVRA_SAME_FIELD(JointCommonData, temperature);
OVRA_SAME_FIELD(JointCommonData, servo_mode);
OVRA_SAME_FIELD(JointCommonData, reserved1);
OVRA_SAME_FIELD(JointCommonData, target_current);
OVRA_SAME_FIELD(JointCommonData, target_speed);
OVRA_SAME_FIELD(JointCommonData, target_position);
OVRA_SAME_FIELD(JointCommonData, reserved2);
OVRA_SAME_FIELD(JointCommonData, max_speed);
OVRA_SAME_FIELD(JointCommonData, max_acceleration);
OVRA_SAME_FIELD(JointCommonData, min_position);
OVRA_SAME_FIELD(JointCommonData, max_position);
OVRA_SAME_FIELD(JointCommonData, reserved3);
static_assert(sameShape<rs_RobotIoDesc>(), "RobotIoDesc");
OVRA_SAME_FIELD(RobotIoDesc, io_id);
OVRA_SAME_FIELD(RobotIoDesc, io_type);
OVRA_SAME_FIELD(RobotIoDesc, io_name);
OVRA_SAME_FIELD(RobotIoDesc, io_addr);
OVRA_SAME_FIELD(RobotIoDesc, io_value);
static_assert(sameShape<rs_RobotSafetyConfig>(), "RobotSafetyConfig");
OVRA_SAME_FIELD(RobotSafetyConfig, joint_speed_limits);
OVRA_SAME_FIELD(RobotSafetyConfig, tcp_speed_limit);
OVRA_SAME_FIELD(RobotSafetyConfig, tcp_force_limit);
OVRA_SAME_FIELD(RobotSafetyConfig, momentum_limit);
OVRA_SAME_FIELD(RobotSafetyConfig, power_limit);
OVRA_SAME_FIELD(RobotSafetyConfig, reserved);
OVRA_SAME_FIELD(RobotSafetyConfig, operational_mode);
static_assert(sameShape<rs_RobotRecongnitionParam>(), "RobotRecongnitionParam");
OVRA_SAME_FIELD(RobotRecongnitionParam, data);
static_assert(sameShape<rs_SeamTracking>(), "SeamTracking");
OVRA_SAME_FIELD(SeamTracking, data);
static_assert(sameShape<rs_RobotBaseParameters>(), "RobotBaseParameters");
OVRA_SAME_FIELD(RobotBaseParameters, data);
static_assert(sameShape<rs_RegulateSpeedModeParamConfig_t>(), "RegulateSpeedModeParamConfig_t");
OVRA_SAME_FIELD(RegulateSpeedModeParamConfig_t, reserved1);
OVRA_SAME_FIELD(RegulateSpeedModeParamConfig_t, reference_speed);
OVRA_SAME_FIELD(RegulateSpeedModeParamConfig_t, reserved2);
static_assert(sameShape<rs_RobotJointsParameter>(), "RobotJointsParameter");
OVRA_SAME_FIELD(RobotJointsParameter, data);
static_assert(sameShape<rs_AdmittancePatam_t>(), "AdmittancePatam_t");
OVRA_SAME_FIELD(AdmittancePatam_t, mass);
OVRA_SAME_FIELD(AdmittancePatam_t, damp);
OVRA_SAME_FIELD(AdmittancePatam_t, stiffness);
static_assert(sameShape<rs_TesqSafetyStatus>(), "TesqSafetyStatus");
OVRA_SAME_FIELD(TesqSafetyStatus, status);
static_assert(sameShape<rs_RobotGravityComponent>(), "RobotGravityComponent");
OVRA_SAME_FIELD(RobotGravityComponent, x);
OVRA_SAME_FIELD(RobotGravityComponent, y);
OVRA_SAME_FIELD(RobotGravityComponent, z);
static_assert(sameShape<rs_RobotJointOffset>(), "RobotJointOffset");
OVRA_SAME_FIELD(RobotJointOffset, offsets);
static_assert(sameShape<rs_WeaveMove>(), "WeaveMove");
OVRA_SAME_FIELD(WeaveMove, weave_type);
OVRA_SAME_FIELD(WeaveMove, amplitude);
OVRA_SAME_FIELD(WeaveMove, frequency);
OVRA_SAME_FIELD(WeaveMove, dwell);
static_assert(sameShape<rs_Robot_Dyn_identify_traj>(), "Robot_Dyn_identify_traj");
OVRA_SAME_FIELD(Robot_Dyn_identify_traj, traj_type);
OVRA_SAME_FIELD(Robot_Dyn_identify_traj, duration);
OVRA_SAME_FIELD(Robot_Dyn_identify_traj, joint_range);
static_assert(sameShape<rs_ToolCalibrationWaypoints>(), "ToolCalibrationWaypoints");
// Each count is checked next to its array, as a copy carries both. Which entries are meaningful is
// left to the count and is not checked here.
OVRA_SAME_FIELD(ToolCalibrationWaypoints, position_count);
OVRA_SAME_FIELD(ToolCalibrationWaypoints, position_points);
OVRA_SAME_FIELD(ToolCalibrationWaypoints, orientation_count);
OVRA_SAME_FIELD(ToolCalibrationWaypoints, orientation_points);
OVRA_SAME_FIELD(ToolCalibrationWaypoints, orientation_method);
// The test below writes entry 7 of `solutions`, so this record must hold at least eight solutions,
// and its count follows the array.
static_assert(sameShape<rs_InverseKinSolutions>(), "InverseKinSolutions");
OVRA_SAME_FIELD(InverseKinSolutions, solutions);
OVRA_SAME_FIELD(InverseKinSolutions, count);

// Sizes are compared before values because a C enumeration's size is chosen by the compiler from
// its values, while the C++ one may have a fixed underlying type. If they differed, every record
// holding one would differ too, and with it every field after it.
static_assert(sizeof(rs_RobotType) == sizeof(ovra_robot_namespace::RobotType), "RobotType");
OVRA_SAME_VALUE(RS_ROBOT_TYPE_OVRA_Q3, ROBOT_TYPE_OVRA_Q3);
OVRA_SAME_VALUE(RS_ROBOT_TYPE_OVRA_Q4, ROBOT_TYPE_OVRA_Q4);
OVRA_SAME_VALUE(RS_ROBOT_TYPE_OVRA_Q6, ROBOT_TYPE_OVRA_Q6);
OVRA_SAME_VALUE(RS_ROBOT_TYPE_Q2V, ROBOT_TYPE_Q2V);
OVRA_SAME_VALUE(RS_ROBOT_TYPE_Q2, ROBOT_TYPE_Q2);
OVRA_SAME_VALUE(RS_ROBOT_TYPE_Q3V, ROBOT_TYPE_Q3V);
OVRA_SAME_VALUE(RS_ROBOT_TYPE_Q3K, ROBOT_TYPE_Q3K);
OVRA_SAME_VALUE(RS_ROBOT_TYPE_Q6V, ROBOT_TYPE_Q6V);
OVRA_SAME_VALUE(RS_ROBOT_TYPE_Q8, ROBOT_TYPE_Q8);
OVRA_SAME_VALUE(RS_ROBOT_TYPE_Q9, ROBOT_TYPE_Q9);
OVRA_SAME_VALUE(RS_ROBOT_TYPE_Q9D, ROBOT_TYPE_Q9D);
OVRA_SAME_VALUE(RS_ROBOT_TYPE_H2, ROBOT_TYPE_H2);
OVRA_SAME_VALUE(RS_ROBOT_TYPE_H4, ROBOT_TYPE_H4);
OVRA_SAME_VALUE(RS_ROBOT_TYPE_Z7B, ROBOT_TYPE_Z7B);
OVRA_SAME_VALUE(RS_ROBOT_TYPE_Q3W, ROBOT_TYPE_Q3W);
OVRA_SAME_VALUE(RS_ROBOT_TYPE_Q3M_B, ROBOT_TYPE_Q3M_B);
OVRA_SAME_VALUE(RS_ROBOT_TYPE_Q3M_C, ROBOT_TYPE_Q3M_C);
OVRA_SAME_VALUE(RS_ROBOT_TYPE_Q9_L1, ROBOT_TYPE_Q9_L1);
OVRA_SAME_VALUE(RS_ROBOT_TYPE_Q9_L2A, ROBOT_TYPE_Q9_L2A);
static_assert(sizeof(rs_LOG_LEVEL) == sizeof(ovra_robot_namespace::LOG_LEVEL), "LOG_LEVEL");
OVRA_SAME_VALUE(RS_LOG_LEVEL_INFO, LOG_LEVEL_INFO);
OVRA_SAME_VALUE(RS_LOG_LEVEL_DEBUG, LOG_LEVEL_DEBUG);
OVRA_SAME_VALUE(RS_LOG_LEVEL_WARNING, LOG_LEVEL_WARNING);
OVRA_SAME_VALUE(RS_LOG_LEVEL_ERROR, LOG_LEVEL_ERROR);
OVRA_SAME_VALUE(RS_LOG_LEVEL_FATAL, LOG_LEVEL_FATAL);
// Error codes cross the boundary as plain numbers returned by the flat functions. A mismatch here
// would make a C caller read one error as another even though every record matches.
static_assert(sizeof(rs_RobotErrorCode) == sizeof(ovra_robot_namespace::RobotErrorCode), "RobotErrorCode");
OVRA_SAME_VALUE(RS_ERR_SUCCESS, ERR_SUCCESS);
OVRA_SAME_VALUE(RS_ERR_BASE, ERR_BASE);
OVRA_SAME_VALUE(RS_ERR_FAILED, ERR_FAILED);
OVRA_SAME_VALUE(RS_ERR_PARAMETER, ERR_PARAMETER);
OVRA_SAME_VALUE(RS_ERR_SOCKET_CONNECT, ERR_SOCKET_CONNECT);
OVRA_SAME_VALUE(RS_ERR_SOCKET_DISCONNECT, ERR_SOCKET_DISCONNECT);
OVRA_SAME_VALUE(RS_ERR_CREATE_REQUEST, ERR_CREATE_REQUEST);
OVRA_SAME_VALUE(RS_ERR_INTERNAL_VARIABLE, ERR_INTERNAL_VARIABLE);
OVRA_SAME_VALUE(RS_ERR_REQUEST_TIMEOUT, ERR_REQUEST_TIMEOUT);
OVRA_SAME_VALUE(RS_ERR_SEND_REQUEST, ERR_SEND_REQUEST);
OVRA_SAME_VALUE(RS_ERR_RESPONSE_NULL, ERR_RESPONSE_NULL);
OVRA_SAME_VALUE(RS_ERR_RESOLVE_RESPONSE, ERR_RESOLVE_RESPONSE);
OVRA_SAME_VALUE(RS_ERR_FORWARD_KIN, ERR_FORWARD_KIN);
OVRA_SAME_VALUE(RS_ERR_INVERSE_KIN, ERR_INVERSE_KIN);
OVRA_SAME_VALUE(RS_ERR_TOOL_CALIBRATION, ERR_TOOL_CALIBRATION);
OVRA_SAME_VALUE(RS_ERR_TOOL_CALIBRATION_PARAMETER, ERR_TOOL_CALIBRATION_PARAMETER);
OVRA_SAME_VALUE(RS_ERR_COORD_CALIBRATION, ERR_COORD_CALIBRATION);
OVRA_SAME_VALUE(RS_ERR_BASE_TO_USER, ERR_BASE_TO_USER);
OVRA_SAME_VALUE(RS_ERR_USER_TO_BASE, ERR_USER_TO_BASE);
OVRA_SAME_VALUE(RS_ERR_MOTION_VARIABLE, ERR_MOTION_VARIABLE);
OVRA_SAME_VALUE(RS_ERR_MOTION_REQUEST, ERR_MOTION_REQUEST);
OVRA_SAME_VALUE(RS_ERR_MOTION_CREATE_REQUEST, ERR_MOTION_CREATE_REQUEST);
OVRA_SAME_VALUE(RS_ERR_MOTION_INTERRUPTED, ERR_MOTION_INTERRUPTED);
OVRA_SAME_VALUE(RS_ERR_WAYPOINT_VECTOR_LENGTH, ERR_WAYPOINT_VECTOR_LENGTH);
OVRA_SAME_VALUE(RS_ERR_RESPONSE_ERROR_MESSAGE, ERR_RESPONSE_ERROR_MESSAGE);
OVRA_SAME_VALUE(RS_ERR_NO_REAL_ROBOT, ERR_NO_REAL_ROBOT);
OVRA_SAME_VALUE(RS_ERR_SLOW_STOP, ERR_SLOW_STOP);
OVRA_SAME_VALUE(RS_ERR_FAST_STOP, ERR_FAST_STOP);
OVRA_SAME_VALUE(RS_ERR_PAUSE, ERR_PAUSE);
OVRA_SAME_VALUE(RS_ERR_CONTINUE, ERR_CONTINUE);
OVRA_SAME_VALUE(RS_ERR_NOT_AT_TRACK_START, ERR_NOT_AT_TRACK_START);
OVRA_SAME_VALUE(RS_ERR_NO_IK_SOLUTION, ERR_NO_IK_SOLUTION);
OVRA_SAME_VALUE(RS_ERR_NOT_IMPLEMENTED, ERR_NOT_IMPLEMENTED);
// This and the following `sizeof` checks are split over two lines only for width; each pairs one C
// enumeration with its C++ one, as above.
static_assert(sizeof(rs_RobotControlCommand) == sizeof(ovra_robot_namespace::RobotControlCommand),
              "RobotControlCommand");
OVRA_SAME_VALUE(RS_ROBOT_CONTROL_RELEASE_BRAKE, ROBOT_CONTROL_RELEASE_BRAKE);
OVRA_SAME_VALUE(RS_ROBOT_CONTROL_POWER_OFF, ROBOT_CONTROL_POWER_OFF);
OVRA_SAME_VALUE(RS_ROBOT_CONTROL_FORCE_CONTROL_OFF, ROBOT_CONTROL_FORCE_CONTROL_OFF);
OVRA_SAME_VALUE(RS_ROBOT_CONTROL_FORCE_CONTROL_ON, ROBOT_CONTROL_FORCE_CONTROL_ON);
OVRA_SAME_VALUE(RS_ROBOT_CONTROL_SET_STARTUP_FLAG1, ROBOT_CONTROL_SET_STARTUP_FLAG1);
OVRA_SAME_VALUE(RS_ROBOT_CONTROL_CLEAR_STARTUP_FLAG1, ROBOT_CONTROL_CLEAR_STARTUP_FLAG1);
OVRA_SAME_VALUE(RS_ROBOT_CONTROL_SET_STARTUP_FLAG2, ROBOT_CONTROL_SET_STARTUP_FLAG2);
OVRA_SAME_VALUE(RS_ROBOT_CONTROL_CLEAR_STARTUP_FLAG2, ROBOT_CONTROL_CLEAR_STARTUP_FLAG2);
static_assert(sizeof(rs_ROBOT_SERVICE_STATE) == sizeof(ovra_robot_namespace::ROBOT_SERVICE_STATE),
              "ROBOT_SERVICE_STATE");
OVRA_SAME_VALUE(RS_ROBOT_SERVICE_READY, ROBOT_SERVICE_READY);
OVRA_SAME_VALUE(RS_ROBOT_SERVICE_STARTING, ROBOT_SERVICE_STARTING);
OVRA_SAME_VALUE(RS_ROBOT_SERVICE_WORKING, ROBOT_SERVICE_WORKING);
OVRA_SAME_VALUE(RS_ROBOT_SERVICE_POWER_OFF, ROBOT_SERVICE_POWER_OFF);
OVRA_SAME_VALUE(RS_ROBOT_SERVICE_NO_CONTROLLER, ROBOT_SERVICE_NO_CONTROLLER);
static_assert(sizeof(rs_RobotWorkMode) == sizeof(ovra_robot_namespace::RobotWorkMode), "RobotWorkMode");
OVRA_SAME_VALUE(RS_ROBOT_WORK_MODE_SIMULATED, ROBOT_WORK_MODE_SIMULATED);
OVRA_SAME_VALUE(RS_ROBOT_WORK_MODE_REAL, ROBOT_WORK_MODE_REAL);
static_assert(sizeof(rs_RobotState) == sizeof(ovra_robot_namespace::RobotState), "RobotState");
OVRA_SAME_VALUE(RS_ROBOT_STATE_STOPPED, ROBOT_STATE_STOPPED);
OVRA_SAME_VALUE(RS_ROBOT_STATE_RUNNING, ROBOT_STATE_RUNNING);
OVRA_SAME_VALUE(RS_ROBOT_STATE_PAUSED, ROBOT_STATE_PAUSED);
static_assert(sizeof(rs_RobotIoType) == sizeof(ovra_robot_namespace::RobotIoType), "RobotIoType");
OVRA_SAME_VALUE(RS_ROBOT_IO_CONFIGURABLE_INPUT, ROBOT_IO_CONFIGURABLE_INPUT);
OVRA_SAME_VALUE(RS_ROBOT_IO_CONFIGURABLE_OUTPUT, ROBOT_IO_CONFIGURABLE_OUTPUT);
OVRA_SAME_VALUE(RS_ROBOT_IO_RESERVED_2, ROBOT_IO_RESERVED_2);
OVRA_SAME_VALUE(RS_ROBOT_IO_RESERVED_3, ROBOT_IO_RESERVED_3);
OVRA_SAME_VALUE(RS_ROBOT_IO_STANDARD_DIGITAL_INPUT, ROBOT_IO_STANDARD_DIGITAL_INPUT);
OVRA_SAME_VALUE(RS_ROBOT_IO_STANDARD_DIGITAL_OUTPUT, ROBOT_IO_STANDARD_DIGITAL_OUTPUT);
OVRA_SAME_VALUE(RS_ROBOT_IO_STANDARD_ANALOG_INPUT, ROBOT_IO_STANDARD_ANALOG_INPUT);
OVRA_SAME_VALUE(RS_ROBOT_IO_STANDARD_ANALOG_OUTPUT, ROBOT_IO_STANDARD_ANALOG_OUTPUT);
OVRA_SAME_VALUE(RS_ROBOT_IO_TOOL_DIGITAL_INPUT, ROBOT_IO_TOOL_DIGITAL_INPUT);
OVRA_SAME_VALUE(RS_ROBOT_IO_TOOL_DIGITAL_OUTPUT, ROBOT_IO_TOOL_DIGITAL_OUTPUT);
OVRA_SAME_VALUE(RS_ROBOT_IO_TOOL_ANALOG_INPUT, ROBOT_IO_TOOL_ANALOG_INPUT);
static_assert(sizeof(rs_ToolPowerType) == sizeof(ovra_robot_namespace::ToolPowerType), "ToolPowerType");
OVRA_SAME_VALUE(RS_TOOL_POWER_OUT_0V, TOOL_POWER_OUT_0V);
OVRA_SAME_VALUE(RS_TOOL_POWER_OUT_12V, TOOL_POWER_OUT_12V);
OVRA_SAME_VALUE(RS_TOOL_POWER_OUT_24V, TOOL_POWER_OUT_24V);
static_assert(sizeof(rs_ToolIOType) == sizeof(ovra_robot_namespace::ToolIOType), "ToolIOType");
OVRA_SAME_VALUE(RS_TOOL_IO_INPUT, TOOL_IO_INPUT);
OVRA_SAME_VALUE(RS_TOOL_IO_OUTPUT, TOOL_IO_OUTPUT);
static_assert(sizeof(rs_ToolDigitalIOAddr) == sizeof(ovra_robot_namespace::ToolDigitalIOAddr),
              "ToolDigitalIOAddr");
OVRA_SAME_VALUE(RS_TOOL_DIGITAL_IO_0, TOOL_DIGITAL_IO_0);
OVRA_SAME_VALUE(RS_TOOL_DIGITAL_IO_1, TOOL_DIGITAL_IO_1);
OVRA_SAME_VALUE(RS_TOOL_DIGITAL_IO_2, TOOL_DIGITAL_IO_2);
OVRA_SAME_VALUE(RS_TOOL_DIGITAL_IO_3, TOOL_DIGITAL_IO_3);
static_assert(sizeof(rs_IO_STATUS) == sizeof(ovra_robot_namespace::IO_STATUS), "IO_STATUS");
OVRA_SAME_VALUE(RS_IO_STATUS_VALID, IO_STATUS_VALID);
OVRA_SAME_VALUE(RS_IO_STATUS_INVALID, IO_STATUS_INVALID);
static_assert(sizeof(rs_update_board_firmware_cmd) == sizeof(ovra_robot_namespace::update_board_firmware_cmd),
              "update_board_firmware_cmd");
OVRA_SAME_VALUE(RS_UPDATE_BOARD_FIRMWARE_MASTER, UPDATE_BOARD_FIRMWARE_MASTER);
OVRA_SAME_VALUE(RS_UPDATE_BOARD_FIRMWARE_SLAVE, UPDATE_BOARD_FIRMWARE_SLAVE);
static_assert(sizeof(rs_teach_mode) == sizeof(ovra_robot_namespace::teach_mode), "teach_mode");
OVRA_SAME_VALUE(RS_TEACH_NONE, TEACH_NONE);
OVRA_SAME_VALUE(RS_TEACH_JOINT1, TEACH_JOINT1);
OVRA_SAME_VALUE(RS_TEACH_JOINT2, TEACH_JOINT2);
OVRA_SAME_VALUE(RS_TEACH_JOINT3, TEACH_JOINT3);
OVRA_SAME_VALUE(RS_TEACH_JOINT4, TEACH_JOINT4);
OVRA_SAME_VALUE(RS_TEACH_JOINT5, TEACH_JOINT5);
OVRA_SAME_VALUE(RS_TEACH_JOINT6, TEACH_JOINT6);
OVRA_SAME_VALUE(RS_TEACH_MOV_X, TEACH_MOV_X);
OVRA_SAME_VALUE(RS_TEACH_MOV_Y, TEACH_MOV_Y);
OVRA_SAME_VALUE(RS_TEACH_MOV_Z, TEACH_MOV_Z);
OVRA_SAME_VALUE(RS_TEACH_ROT_X, TEACH_ROT_X);
OVRA_SAME_VALUE(RS_TEACH_ROT_Y, TEACH_ROT_Y);
OVRA_SAME_VALUE(RS_TEACH_ROT_Z, TEACH_ROT_Z);
static_assert(sizeof(rs_RobotMoveControlCommand) == sizeof(ovra_robot_namespace::RobotMoveControlCommand),
              "RobotMoveControlCommand");
OVRA_SAME_VALUE(RS_ROBOT_MOVE_STOP, ROBOT_MOVE_STOP);
OVRA_SAME_VALUE(RS_ROBOT_MOVE_PAUSE, ROBOT_MOVE_PAUSE);
OVRA_SAME_VALUE(RS_ROBOT_MOVE_CONTINUE, ROBOT_MOVE_CONTINUE);
// Written with the `enum` keyword, as the C type is named here by its tag rather than by a
// typedef.
static_assert(sizeof(enum rs_move_track) == sizeof(ovra_robot_namespace::move_track), "move_track");
OVRA_SAME_VALUE(RS_NO_TRACK, NO_TRACK);
OVRA_SAME_VALUE(RS_TRACK_LINE, TRACK_LINE);
OVRA_SAME_VALUE(RS_TRACK_SPLINE, TRACK_SPLINE);
OVRA_SAME_VALUE(RS_TRACK_ARC, TRACK_ARC);
OVRA_SAME_VALUE(RS_TRACK_CIRCLE, TRACK_CIRCLE);
// The enumeration's name is kept exactly as both headers spell it, since the check must name the
// same types the headers declare.
static_assert(sizeof(rs_ToolKinematicsOriCalibrateMathod) ==
                  sizeof(ovra_robot_namespace::ToolKinematicsOriCalibrateMathod),
              "ToolKinematicsOriCalibrateMathod");
OVRA_SAME_VALUE(RS_TOOL_ORI_CALIBRATE_XOY, TOOL_ORI_CALIBRATE_XOY);
OVRA_SAME_VALUE(RS_TOOL_ORI_CALIBRATE_YOZ, TOOL_ORI_CALIBRATE_YOZ);
OVRA_SAME_VALUE(RS_TOOL_ORI_CALIBRATE_ZOX, TOOL_ORI_CALIBRATE_ZOX);
static_assert(sizeof(rs_POSITION_ORIENTATION_TYPE) == sizeof(ovra_robot_namespace::POSITION_ORIENTATION_TYPE),
              "POSITION_ORIENTATION_TYPE");
OVRA_SAME_VALUE(RS_POSITION_QUATERNION, POSITION_QUATERNION);
OVRA_SAME_VALUE(RS_POSITION_RPY, POSITION_RPY);

#undef OVRA_SAME_FIELD
#undef OVRA_SAME_VALUE

// The header's own helper macros end with it: a program including it may use their names.
#ifdef RS_INT_ENUM
constexpr bool kHelperMacroLeft = true;
#else
// Reached when no included header leaves `RS_INT_ENUM` defined after its end. Keeping the result
// in a constant turns a leaked macro into one failing test rather than a build error, so the
// layout checks above still run.
constexpr bool kHelperMacroLeft = false;
#endif

// Fails only in the `#ifdef RS_INT_ENUM` branch above, that is, when an included header left the
// macro defined.
TEST(CapiLayout, TheHeaderLeavesNoHelperMacro) { EXPECT_FALSE(kHelperMacroLeft); }

// The checks above are the test; this one shows a record crossing the boundary as a copy, both
// ways, and an output written back once the call that took it has returned.
TEST(CapiLayout, EveryRecordHasOneLayoutInCAndCpp)
{
    using kest::legacy::capi::cpp;
    // Starts with every field zero, so the round trip below compares against known contents. Entry
    // 7 and joint 5 lie far from the record's start, where a copy that was truncated or shifted
    // would lose or move the values.
    rs_InverseKinSolutions solutions{};
    solutions.count = 3;
    solutions.solutions[7].joint_angles[5] = 0.25;
    // `cpp` gives the C++ record for a C record. Here it is read back by field, which proves the
    // mapped layout places `count` and the nested angles where the C side put them.
    const ovra_robot_namespace::InverseKinSolutions copy = cpp(solutions);
    EXPECT_EQ(copy.count, 3);
    EXPECT_EQ(copy.solutions[7].joint_angles[5], 0.25);
    // `back` is left uninitialised, so a matching `memcmp` against `solutions` depends on `toC`
    // having written all of it from `copy`.
    rs_InverseKinSolutions back;
    kest::legacy::capi::toC(copy, back);
    EXPECT_EQ(std::memcmp(&back, &solutions, sizeof back), 0);

    // Only `joint_angles[0]` is set, so the checks below can tell a field the caller supplied
    // (1.5) from one the callee writes (`position.z`, 0.75), and both from untouched zeros.
    rs_wayPoint_S target{};
    target.joint_angles[0] = 1.5;
    // Stands in for a service method taking a C++ output record. It sees the caller's input value
    // and writes its result into its own record, not into `target`.
    const auto write = [&](ovra_robot_namespace::wayPoint_S &wayPoint) {
        EXPECT_EQ(wayPoint.joint_angles[0], 1.5) << "the service sees the caller's values";
        wayPoint.position.z = 0.75;
        // Still 0.0 while the call runs: what `out` hands over is separate from `target` until the
        // call has returned.
        EXPECT_EQ(target.position.z, 0.0) << "the caller's record is written after the call";
    };
    // The object `out(target)` returns lives until the end of this full expression. It must be
    // destroyed before the next line for the write-back to be seen there, which is why it is
    // passed straight into the call and not kept in a named variable.
    write(kest::legacy::capi::out(target));
    // The 0.75 written inside the call has now reached the caller's record.
    EXPECT_EQ(target.position.z, 0.75);
    // The write-back copies the whole record, so a field the callee left alone keeps the caller's
    // value rather than going back to zero.
    EXPECT_EQ(target.joint_angles[0], 1.5);
}

} // namespace
