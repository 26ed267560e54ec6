/* The flat function interface of the legacy robot service, for C and C++ programs.
 *
 * A program creates a context (rs_create_context), logs it in to a controller (rs_login) and passes
 * the context's handle to every further function; rs_destory_context ends it. Each function returns
 * a result code: 0 success, 1001 the context table is full (32 contexts), 1002 no context has this
 * handle or a required pointer is null, 1003 an argument is out of its range, 30000 not implemented,
 * else the legacy code of the operation (10000 and up, see rs_get_error_information_by_errcode).
 * Five functions answer with a bool instead: true means failure. Nothing else crosses into the
 * caller: no function throws, ends the process or keeps a pointer it was given.
 *
 * Conventions:
 * - C99; every declaration has C linkage.
 * - Handles are int16_t.
 * - Texts are const char * (zero-ended, UTF-8).
 * - Records are passed by pointer, const where the function only reads them; a list is a pointer
 *   to its first record and a count (and a capacity where the function writes a list).
 * - Lengths are in metres, angles in radians, unless a function says otherwise.
 * - Every record has the layout of the C++ record of the same name in ovra_sdk/legacy/records.h
 *   (namespace ovra_robot_namespace); the C names carry the rs_ prefix, the enumeration members
 *   the RS_ prefix, so both can be used in one C++ program.
 * - A context's functions may be called from several threads; the real-time callbacks run on the
 *   context's own polling thread.
 */
#ifndef OVRA_SDK_LEGACY_CAPI_H
#define OVRA_SDK_LEGACY_CAPI_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "ovra_sdk/export.h"

#ifdef __cplusplus
extern "C" {
#endif

// ---------------------------------------------------------------------------------------------
// Geometry and way points.

/// A Cartesian position.
typedef struct rs_Pos
{
    double x; ///< metres
    double y; ///< metres
    double z; ///< metres
} rs_Pos;

/// An orientation as a quaternion, scalar first.
typedef struct rs_Ori
{
    double w; ///< scalar part
    double x; ///< first vector component
    double y; ///< second vector component
    double z; ///< third vector component
} rs_Ori;

/// Roll, pitch and yaw in radians; the rotation is Rz(rz)·Ry(ry)·Rx(rx).
typedef struct rs_Rpy
{
    double rx; ///< roll
    double ry; ///< pitch
    double rz; ///< yaw
} rs_Rpy;

/// One way point: the flange pose and the six joint angles that reach it.
typedef struct rs_wayPoint_S
{
    rs_Pos position;        ///< flange position in the base frame
    rs_Ori orientation;     ///< flange orientation in the base frame
    double joint_angles[6]; ///< radians, joint 1 first
} rs_wayPoint_S;

/// A position and a quaternion.
typedef struct rs_PositionAndQuaternion
{
    rs_Pos position;    ///< position
    rs_Ori orientation; ///< orientation
} rs_PositionAndQuaternion;

/// A relative offset applied to moves.
typedef struct rs_MoveRelative
{
    bool enabled;              ///< whether the global offset applies to the joint and line moves
    float position_offset[3];  ///< x, y, z in metres
    rs_Ori orientation_offset; ///< rotation of the offset
} rs_MoveRelative;

/// A tool: its end in the flange frame.
typedef struct rs_ToolInEndDesc
{
    rs_Pos position;    ///< tool end position in the flange frame
    rs_Ori orientation; ///< tool end orientation in the flange frame
} rs_ToolInEndDesc;

/// A coordinate system: the base (frame_type 0), the flange (1), or a user frame (2) given by
/// three arm poses (their joint angles) and a tool.
typedef struct rs_CoordCalibrateByJointAngleAndTool
{
    int32_t frame_type;              ///< 0 base, 1 flange, 2 user frame
    int32_t calibration_method;      ///< which axes the three points fix (user frames)
    double calibration_points[3][6]; ///< three sets of six joint angles
    rs_ToolInEndDesc tool;           ///< the tool the points were taken with
} rs_CoordCalibrateByJointAngleAndTool;

/// Inertia tensor components, in the order the controller takes them.
typedef struct rs_ToolInertia
{
    double values[6]; ///< tensor components
} rs_ToolInertia;

/// Tool dynamics: centre of mass, mass and inertia.
typedef struct rs_ToolDynamicsParam
{
    rs_Pos com;             ///< centre of mass x, y, z in metres
    double payload;         ///< mass in kilograms
    rs_ToolInertia inertia; ///< inertia tensor
} rs_ToolDynamicsParam;

/// Six joint limits: velocities in degrees per second or accelerations in degrees per second
/// squared.
typedef struct rs_JointVelcAccParam
{
    double values[6]; ///< joint 1 first
} rs_JointVelcAccParam;

/// Six joint angles.
typedef struct rs_JointParam
{
    double joint_angles[6]; ///< radians, joint 1 first
} rs_JointParam;

/// The six values of the tool's force sensor, as the controller gives them.
typedef struct rs_ForceSensorData
{
    double values[6]; ///< forces and torques
} rs_ForceSensorData;

/// The range of one joint.
typedef struct rs_JointRange
{
    double minimum; ///< lower bound
    double maximum; ///< upper bound
} rs_JointRange;

/// Joint ranges of motion.
typedef struct rs_JointRangeOfMotion
{
    uint8_t reserved[8];     ///< never read or written by this library
    rs_JointRange ranges[6]; ///< joint 1 first
} rs_JointRangeOfMotion;

/// Denavit-Hartenberg parameters of the arm, per joint.
typedef struct rs_RobotDhPara
{
    double reserved[6]; ///< never written by this library
    double alpha[6];    ///< link twists
    double a[6];        ///< link lengths
    double d[6];        ///< link offsets
    double theta[6];    ///< joint angle offsets
} rs_RobotDhPara;

/// A move profile given to a single call.
typedef struct rs_MoveProfile_t
{
    double joint_max_acc[6];                                  ///< joint accelerations
    double joint_max_velc[6];                                 ///< joint velocities
    double end_max_line_acc;                                  ///< end-line acceleration
    double end_max_line_velc;                                 ///< end-line velocity
    rs_MoveRelative relative_move;                            ///< relative offset
    rs_CoordCalibrateByJointAngleAndTool relative_move_coord; ///< frame of the relative offset
    double blend_radius;                                      ///< blend radius
    rs_ToolInEndDesc tool;                                    ///< tool
} rs_MoveProfile_t;

// ---------------------------------------------------------------------------------------------
// Real-time status and events.

#pragma pack(push, 1)
/// One joint's real-time status; always handled as an array of six. Packed: 34 bytes.
typedef struct rs_JointStatus
{
    int32_t current;        ///< current × 1000 (real-time) or as read (status query)
    int32_t speed;          ///< degrees per second (real-time)
    float position;         ///< radians
    float voltage;          ///< volts
    float temperature;      ///< degrees Celsius
    int32_t target_current; ///< like current
    float target_speed;     ///< degrees per second (real-time)
    float target_position;  ///< radians
    int16_t error_code;     ///< 0 in real-time records
} rs_JointStatus;
#pragma pack(pop)

/// One robot event, made from a controller message.
typedef struct rs_RobotEventInfo
{
    int32_t event_type;        ///< the legacy event type of the message code
    int32_t event_code;        ///< the controller's message code
    const char *event_content; ///< the message text, valid during the callback only
} rs_RobotEventInfo;

// ---------------------------------------------------------------------------------------------
// Status and parameter records.

/// Versions of one joint.
typedef struct rs_JointVersions
{
    char hardware_version[8];  ///< decimal text
    char firmware_version[16]; ///< decimal text
} rs_JointVersions;

/// Device information: model and version texts (each NUL-terminated within its field).
typedef struct rs_RobotDevInfo
{
    uint8_t type;                       ///< device type
    uint8_t reserved[32];               ///< never written by this library
    char info_text[16];                 ///< device information
    rs_JointVersions joint_versions[6]; ///< joint 1 first
    char tool_hardware_version[8];      ///< decimal text
    char tool_firmware_version[16];     ///< decimal text
} rs_RobotDevInfo;

#pragma pack(push, 1)
/// Diagnosis values of the arm. Packed: each field directly follows the previous one.
typedef struct rs_RobotDiagnosis
{
    uint8_t reserved1;               ///< never written by this library
    float robot_current;             ///< amperes
    float robot_voltage;             ///< volts
    uint8_t power_on;                ///< 0 or 1
    uint8_t control_box_temperature; ///< degrees Celsius
    uint8_t reserved2[2];            ///< never written by this library
    uint8_t robot_emergency_stop;    ///< 0 or 1
    uint8_t system_emergency_stop;   ///< 0 or 1
    uint8_t reserved3[2];            ///< never written by this library
    uint8_t arm_running;             ///< 0 or 1
    float end_speed;                 ///< end speed
} rs_RobotDiagnosis;

/// Common data of one joint; the caller passes an array. Packed: 60 bytes.
typedef struct rs_JointCommonData
{
    int16_t current;          ///< as read, truncated
    int16_t temperature;      ///< as read, truncated
    int16_t servo_mode;       ///< a servo mode value
    uint8_t reserved1[4];     ///< never written by this library
    int32_t target_current;   ///< as read, truncated
    int32_t target_speed;     ///< as read, truncated
    int32_t target_position;  ///< as read, truncated
    uint8_t reserved2[2];     ///< never written by this library
    int16_t max_speed;        ///< as read, truncated
    int16_t max_acceleration; ///< as read, truncated
    int32_t min_position;     ///< as read, truncated
    int32_t max_position;     ///< as read, truncated
    uint8_t reserved3[24];    ///< never written by this library
} rs_JointCommonData;
#pragma pack(pop)

/// One input or output of the controller board or the tool.
typedef struct rs_RobotIoDesc
{
    char io_id[32];   ///< never written by this library
    int32_t io_type;  ///< a rs_RobotIoType value
    char io_name[32]; ///< NUL-terminated name
    int32_t io_addr;  ///< address
    double io_value;  ///< value (-1.0 in configuration lists)
} rs_RobotIoDesc;

/// Safety configuration of the arm.
typedef struct rs_RobotSafetyConfig
{
    uint16_t joint_speed_limits[6]; ///< joint 1 first
    uint32_t tcp_speed_limit;       ///< tool-centre-point speed limit
    uint32_t tcp_force_limit;       ///< tool-centre-point force limit
    uint32_t momentum_limit;        ///< momentum limit
    uint32_t power_limit;           ///< power limit
    uint8_t reserved;               ///< not read
    uint8_t operational_mode;       ///< 0 disabled, 1 automatic, 2 manual
} rs_RobotSafetyConfig;

/// Recognition parameters, kept for the caller (opaque).
typedef struct rs_RobotRecongnitionParam
{
    uint8_t data[258]; ///< the caller's
} rs_RobotRecongnitionParam;

/// Seam-tracking parameters, kept for the caller (opaque).
typedef struct rs_SeamTracking
{
    uint8_t data[272]; ///< the caller's
} rs_SeamTracking;

/// Base parameters, kept for the caller (opaque).
typedef struct rs_RobotBaseParameters
{
    uint8_t data[1136]; ///< the caller's
} rs_RobotBaseParameters;

/// Speed-regulation parameters, kept for the caller; only the reference speed is read.
typedef struct rs_RegulateSpeedModeParamConfig_t
{
    uint8_t reserved1[16];  ///< the caller's
    double reference_speed; ///< reference speed of the speed regulation
    uint8_t reserved2[88];  ///< the caller's
} rs_RegulateSpeedModeParamConfig_t;

/// Joint parameters, kept for the caller (opaque).
typedef struct rs_RobotJointsParameter
{
    uint8_t data[168]; ///< the caller's
} rs_RobotJointsParameter;

// Records of operations that are not implemented; nothing reads their fields.

/// Admittance parameters of force control.
typedef struct rs_AdmittancePatam_t
{
    double mass[6];      ///< virtual masses
    double damp[6];      ///< damping
    double stiffness[6]; ///< stiffness
} rs_AdmittancePatam_t;

/// Safety status of the program runtime.
typedef struct rs_TesqSafetyStatus
{
    uint8_t status[8]; ///< status flags
} rs_TesqSafetyStatus;

/// Gravity component of the tool's force sensor.
typedef struct rs_RobotGravityComponent
{
    double x; ///< force along x
    double y; ///< force along y
    double z; ///< force along z
} rs_RobotGravityComponent;

/// Zero offsets of the joints.
typedef struct rs_RobotJointOffset
{
    double offsets[6]; ///< joint 1 first
} rs_RobotJointOffset;

/// Weaving parameters of a move.
typedef struct rs_WeaveMove
{
    int32_t weave_type; ///< pattern
    double amplitude;   ///< metres
    double frequency;   ///< hertz
    double dwell[2];    ///< dwell times at both ends, seconds
} rs_WeaveMove;

/// Trajectory of a dynamics identification.
typedef struct rs_Robot_Dyn_identify_traj
{
    int32_t traj_type;     ///< trajectory kind
    int32_t duration;      ///< seconds
    double joint_range[6]; ///< radians
} rs_Robot_Dyn_identify_traj;

// Records of the flat functions.

/// Way points of a tool calibration: up to four for the position, up to three for the
/// orientation.
typedef struct rs_ToolCalibrationWaypoints
{
    int32_t position_count;              ///< way points used of position_points
    rs_wayPoint_S position_points[4];    ///< way points for the position
    int32_t orientation_count;           ///< way points used of orientation_points
    rs_wayPoint_S orientation_points[3]; ///< way points for the orientation
    int32_t orientation_method;          ///< a rs_ToolKinematicsOriCalibrateMathod value
} rs_ToolCalibrationWaypoints;

/// Every inverse-kinematics solution of a pose, up to eight.
typedef struct rs_InverseKinSolutions
{
    rs_wayPoint_S solutions[8]; ///< the first `count` are set
    int32_t count;              ///< number of solutions
} rs_InverseKinSolutions;

// ---------------------------------------------------------------------------------------------
// Enumerations (int-sized; members carry the RS_ prefix).

/// Model of the arm, as the extended login reports it.
typedef enum rs_RobotType
{
    RS_ROBOT_TYPE_OVRA_Q3 = 0,
    RS_ROBOT_TYPE_OVRA_Q4 = 1,
    RS_ROBOT_TYPE_OVRA_Q6 = 2,
    RS_ROBOT_TYPE_Q2V = 3,
    RS_ROBOT_TYPE_Q2 = 4,
    RS_ROBOT_TYPE_Q3V = 5,
    RS_ROBOT_TYPE_Q3K = 6,
    RS_ROBOT_TYPE_Q6V = 7,
    RS_ROBOT_TYPE_Q8 = 8,
    RS_ROBOT_TYPE_Q9 = 9,
    RS_ROBOT_TYPE_Q9D = 10,
    RS_ROBOT_TYPE_H2 = 11,
    RS_ROBOT_TYPE_H4 = 12,
    RS_ROBOT_TYPE_Z7B = 20,
    RS_ROBOT_TYPE_Q3W = 501,
    RS_ROBOT_TYPE_Q3M_B = 502,
    RS_ROBOT_TYPE_Q3M_C = 503,
    RS_ROBOT_TYPE_Q9_L1 = 901,
    RS_ROBOT_TYPE_Q9_L2A = 902,
} rs_RobotType;

/// Level of a record given to the log function.
typedef enum rs_LOG_LEVEL
{
    RS_LOG_LEVEL_INFO = 0,
    RS_LOG_LEVEL_DEBUG = 1,
    RS_LOG_LEVEL_WARNING = 2,
    RS_LOG_LEVEL_ERROR = 3,
    RS_LOG_LEVEL_FATAL = 4,
} rs_LOG_LEVEL;

/// Results of the legacy operations (texts: rs_get_error_information_by_errcode).
typedef enum rs_RobotErrorCode
{
    RS_ERR_SUCCESS = 0,
    RS_ERR_BASE = 10000,
    RS_ERR_FAILED = 10001,
    RS_ERR_PARAMETER = 10002,
    RS_ERR_SOCKET_CONNECT = 10003,
    RS_ERR_SOCKET_DISCONNECT = 10004,
    RS_ERR_CREATE_REQUEST = 10005,
    RS_ERR_INTERNAL_VARIABLE = 10006,
    RS_ERR_REQUEST_TIMEOUT = 10007,
    RS_ERR_SEND_REQUEST = 10008,
    RS_ERR_RESPONSE_NULL = 10009,
    RS_ERR_RESOLVE_RESPONSE = 10010,
    RS_ERR_FORWARD_KIN = 10011,
    RS_ERR_INVERSE_KIN = 10012,
    RS_ERR_TOOL_CALIBRATION = 10013,
    RS_ERR_TOOL_CALIBRATION_PARAMETER = 10014,
    RS_ERR_COORD_CALIBRATION = 10015,
    RS_ERR_BASE_TO_USER = 10016,
    RS_ERR_USER_TO_BASE = 10017,
    RS_ERR_MOTION_VARIABLE = 10018,
    RS_ERR_MOTION_REQUEST = 10019,
    RS_ERR_MOTION_CREATE_REQUEST = 10020,
    RS_ERR_MOTION_INTERRUPTED = 10021,
    RS_ERR_WAYPOINT_VECTOR_LENGTH = 10022,
    RS_ERR_RESPONSE_ERROR_MESSAGE = 10023,
    RS_ERR_NO_REAL_ROBOT = 10024,
    RS_ERR_SLOW_STOP = 11025,
    RS_ERR_FAST_STOP = 11026,
    RS_ERR_PAUSE = 11027,
    RS_ERR_CONTINUE = 11028,
    RS_ERR_NOT_AT_TRACK_START = 21007, ///< no text
    RS_ERR_NO_IK_SOLUTION = 21104,     ///< no text
    RS_ERR_NOT_IMPLEMENTED = 30000,    ///< no text
} rs_RobotErrorCode;

/// A command of the robot control operation.
typedef enum rs_RobotControlCommand
{
    RS_ROBOT_CONTROL_RELEASE_BRAKE = 0,
    RS_ROBOT_CONTROL_POWER_OFF = 1,
    RS_ROBOT_CONTROL_FORCE_CONTROL_OFF = 4,
    RS_ROBOT_CONTROL_FORCE_CONTROL_ON = 5,
    RS_ROBOT_CONTROL_SET_STARTUP_FLAG1 = 8,
    RS_ROBOT_CONTROL_CLEAR_STARTUP_FLAG1 = 9,
    RS_ROBOT_CONTROL_SET_STARTUP_FLAG2 = 12,
    RS_ROBOT_CONTROL_CLEAR_STARTUP_FLAG2 = 13,
} rs_RobotControlCommand;

/// State of the arm reported by the start-up.
typedef enum rs_ROBOT_SERVICE_STATE
{
    RS_ROBOT_SERVICE_READY = 0,
    RS_ROBOT_SERVICE_STARTING = 1,
    RS_ROBOT_SERVICE_WORKING = 2,
    RS_ROBOT_SERVICE_POWER_OFF = 4,
    RS_ROBOT_SERVICE_NO_CONTROLLER = 7,
} rs_ROBOT_SERVICE_STATE;

/// Whether the arm is simulated or real.
typedef enum rs_RobotWorkMode
{
    RS_ROBOT_WORK_MODE_SIMULATED = 0,
    RS_ROBOT_WORK_MODE_REAL = 1,
} rs_RobotWorkMode;

/// Run state of the controller's program.
typedef enum rs_RobotState
{
    RS_ROBOT_STATE_STOPPED = 0,
    RS_ROBOT_STATE_RUNNING = 1,
    RS_ROBOT_STATE_PAUSED = 2,
} rs_RobotState;

/// Kind of a board or tool input or output.
typedef enum rs_RobotIoType
{
    RS_ROBOT_IO_CONFIGURABLE_INPUT = 0,
    RS_ROBOT_IO_CONFIGURABLE_OUTPUT = 1,
    RS_ROBOT_IO_RESERVED_2 = 2,
    RS_ROBOT_IO_RESERVED_3 = 3,
    RS_ROBOT_IO_STANDARD_DIGITAL_INPUT = 4,
    RS_ROBOT_IO_STANDARD_DIGITAL_OUTPUT = 5,
    RS_ROBOT_IO_STANDARD_ANALOG_INPUT = 6,
    RS_ROBOT_IO_STANDARD_ANALOG_OUTPUT = 7,
    RS_ROBOT_IO_TOOL_DIGITAL_INPUT = 8,
    RS_ROBOT_IO_TOOL_DIGITAL_OUTPUT = 9,
    RS_ROBOT_IO_TOOL_ANALOG_INPUT = 10,
} rs_RobotIoType;

/// Supply voltage of the tool.
typedef enum rs_ToolPowerType
{
    RS_TOOL_POWER_OUT_0V = 0,
    RS_TOOL_POWER_OUT_12V = 1,
    RS_TOOL_POWER_OUT_24V = 2,
} rs_ToolPowerType;

/// Direction of a tool digital input or output (any value but 0 is an output).
typedef enum rs_ToolIOType
{
    RS_TOOL_IO_INPUT = 0,
    RS_TOOL_IO_OUTPUT = 1,
} rs_ToolIOType;

/// The four tool digital inputs and outputs.
typedef enum rs_ToolDigitalIOAddr
{
    RS_TOOL_DIGITAL_IO_0 = 0,
    RS_TOOL_DIGITAL_IO_1 = 1,
    RS_TOOL_DIGITAL_IO_2 = 2,
    RS_TOOL_DIGITAL_IO_3 = 3,
} rs_ToolDigitalIOAddr;

/// Level driven on a tool output: 0 drives it high, any other value low.
typedef enum rs_IO_STATUS
{
    RS_IO_STATUS_VALID = 0,
    RS_IO_STATUS_INVALID = 1,
} rs_IO_STATUS;

/// Firmware update command; passed on without interpretation.
typedef enum rs_update_board_firmware_cmd
{
    RS_UPDATE_BOARD_FIRMWARE_MASTER = 0,
    RS_UPDATE_BOARD_FIRMWARE_SLAVE = 1,
} rs_update_board_firmware_cmd;

/// Axis of a teach move: joints 1 to 6, translation along x, y, z, rotation about x, y, z.
typedef enum rs_teach_mode
{
    RS_TEACH_NONE = 0,
    RS_TEACH_JOINT1 = 1,
    RS_TEACH_JOINT2 = 2,
    RS_TEACH_JOINT3 = 3,
    RS_TEACH_JOINT4 = 4,
    RS_TEACH_JOINT5 = 5,
    RS_TEACH_JOINT6 = 6,
    RS_TEACH_MOV_X = 7,
    RS_TEACH_MOV_Y = 8,
    RS_TEACH_MOV_Z = 9,
    RS_TEACH_ROT_X = 10,
    RS_TEACH_ROT_Y = 11,
    RS_TEACH_ROT_Z = 12,
} rs_teach_mode;

/// Control of the controller's program.
typedef enum rs_RobotMoveControlCommand
{
    RS_ROBOT_MOVE_STOP = 0,
    RS_ROBOT_MOVE_PAUSE = 1,
    RS_ROBOT_MOVE_CONTINUE = 2,
} rs_RobotMoveControlCommand;

/// Kind of a track move through the global way points.
typedef enum rs_move_track
{
    RS_NO_TRACK = 0,
    RS_TRACK_LINE = 3,
    RS_TRACK_SPLINE = 10,
    RS_TRACK_ARC = 11,
    RS_TRACK_CIRCLE = 12,
} rs_move_track;

/// Orientation method of a tool calibration (not interpreted).
typedef enum rs_ToolKinematicsOriCalibrateMathod
{
    RS_TOOL_ORI_CALIBRATE_XOY = 0,
    RS_TOOL_ORI_CALIBRATE_YOZ = 1,
    RS_TOOL_ORI_CALIBRATE_ZOX = 2,
} rs_ToolKinematicsOriCalibrateMathod;

/// How a file of poses describes orientations (not interpreted).
typedef enum rs_POSITION_ORIENTATION_TYPE
{
    RS_POSITION_QUATERNION = 0,
    RS_POSITION_RPY = 1,
} rs_POSITION_ORIENTATION_TYPE;

// ---------------------------------------------------------------------------------------------
// Functions the application registers; each gets back the user argument given with it.

/// Receives the six joints' status (an array of `count`), 50 times a second.
typedef void (*rs_RealTimeJointStatusCallback)(const rs_JointStatus *joint_status, int count, void *arg);
/// Receives the current way point, 50 times a second.
typedef void (*rs_RealTimeRoadPointCallback)(const rs_wayPoint_S *way_point, void *arg);
/// Receives the end speed (never called).
typedef void (*rs_RealTimeEndSpeedCallback)(double speed, void *arg);
/// Receives each robot event.
typedef void (*rs_RobotEventCallback)(const rs_RobotEventInfo *event, void *arg);
/// Receives the step number (0), 50 times a second.
typedef void (*rs_RealTimeMovepStepNumNotifyCallback)(int step, void *arg);
/// Receives each log record of the JSON-RPC client.
typedef void (*rs_RobotLogPrintCallback)(rs_LOG_LEVEL level, const char *message, void *arg);

// ---------------------------------------------------------------------------------------------
// Library and contexts.

/// Returns 0; nothing to set up.
OVRA_SDK_API int rs_initialize(void);
/// Ends every context (each logs out and disconnects) and empties the table; handles keep counting
/// from the last one given out, and no callback runs once this returns. Not to be called from a
/// callback. Returns 0.
OVRA_SDK_API int rs_uninitialize(void);
/// Creates a context and writes its handle. Returns 0; 1001 when 32 contexts exist (handle
/// untouched); 1002 for a null handle pointer.
OVRA_SDK_API int rs_create_context(int16_t *handle);
/// Ends a context: it logs out and disconnects, and none of its callbacks runs after this returns.
/// A call on the context still running on another thread keeps it until that call returns. Not
/// to be called from a callback of the same context. Returns 0, or 1002 when no context has this
/// handle.
OVRA_SDK_API int rs_destory_context(int16_t handle);
/// Sets the login credential, a setting of the library: the text rs_login passes as user name and
/// password, for every context (default "KVTQ7R"). Safe from any thread; the text is copied and
/// never logged or printed. Returns 0, or 1002 for a null or empty text.
OVRA_SDK_API int rs_set_login_credential(const char *credential);
/// Connects and logs in to the controller at host (a numeric address) and base port.
OVRA_SDK_API int rs_login(int16_t handle, const char *host, int port);
/// Logs out; the links stay open.
OVRA_SDK_API int rs_logout(int16_t handle);
/// Writes whether the context is logged in.
OVRA_SDK_API int rs_get_login_status(int16_t handle, bool *connected);

// ---------------------------------------------------------------------------------------------
// Real-time callbacks.
//
// A registered function runs on the context's polling thread with the user argument given with
// it; a null function keeps the one registered before (result 0). A callback may call rs_
// functions, except the registrations and the end of its own context.

/// Registers the function that receives the current way point.
OVRA_SDK_API int rs_setcallback_realtime_roadpoint(int16_t handle, rs_RealTimeRoadPointCallback function,
                                                   void *arg);
/// Registers the function that receives the six joints' status.
OVRA_SDK_API int rs_setcallback_realtime_joint_status(int16_t handle, rs_RealTimeJointStatusCallback function,
                                                      void *arg);
/// Registers the function that receives the end speed (never called).
OVRA_SDK_API int rs_setcallback_realtime_end_speed(int16_t handle, rs_RealTimeEndSpeedCallback function,
                                                   void *arg);
/// Registers the function that receives each robot event.
OVRA_SDK_API int rs_setcallback_robot_event(int16_t handle, rs_RobotEventCallback function, void *arg);
/// Registers the function that receives the step number.
OVRA_SDK_API int rs_setcallback_movep_step_num(int16_t handle, rs_RealTimeMovepStepNumNotifyCallback function,
                                               void *arg);
/// Registers the function that receives the log records of the context's JSON-RPC client; it runs
/// on the thread of the call that logs. Returns 0, or 10002 for a null function.
OVRA_SDK_API int rs_setcallback_robot_loginfo(int16_t handle, rs_RobotLogPrintCallback function, void *arg);
/// Returns 0: the end speed is not pushed.
OVRA_SDK_API int rs_enable_push_realtime_end_speed(int16_t handle, bool enable);
/// Returns 0: the joint status is pushed while a callback is registered.
OVRA_SDK_API int rs_enable_push_realtime_joint_status(int16_t handle, bool enable);
/// Returns 0: the way point is pushed while a callback is registered.
OVRA_SDK_API int rs_enable_push_realtime_roadpoint(int16_t handle, bool enable);

// ---------------------------------------------------------------------------------------------
// Global move profile, way points and moves.

// ---------------------------------------------------------------------------------------------
// Teach mode, offline track and Tcp2Canbus.

// ---------------------------------------------------------------------------------------------
// Kinematics, frames and tools.

// ---------------------------------------------------------------------------------------------
// Robot control and status.

// ---------------------------------------------------------------------------------------------
// Board and tool IO.

// ---------------------------------------------------------------------------------------------
// Safety, parameters and speed regulation.

// ---------------------------------------------------------------------------------------------
// Operations that only check the handle.
//
// Unless its comment says otherwise, each returns its fixed result for a live handle and 1002 for
// an unknown one (the two bool functions: false, and true for an unknown handle), and reads or
// writes nothing else.

/// Returns 0; the arguments are not read.
OVRA_SDK_API int rs_set_reduce_para(int16_t handle, double ratio, const double *values, int count);
/// Not implemented: returns 30000.
OVRA_SDK_API int rs_enable_force_control_mode(int16_t handle);
/// Not implemented: returns 30000.
OVRA_SDK_API int rs_get_force_control_mode_explore_force_param(int16_t handle);
/// Not implemented: returns 30000.
OVRA_SDK_API int rs_get_gravity_component(int16_t handle);
/// Not implemented: returns 30000.
OVRA_SDK_API int rs_get_realtime_force_data(int16_t handle);
/// Not implemented: returns 30000.
OVRA_SDK_API int rs_get_robot_refresh_robot_arm_paramter(int16_t handle);
/// Not implemented: returns 30000.
OVRA_SDK_API int rs_get_robot_safety_config(int16_t handle);
/// Not implemented: returns 30000.
OVRA_SDK_API int rs_get_robot_safety_status(int16_t handle);
/// Not implemented: returns 30000.
OVRA_SDK_API int rs_move_cached_track(int16_t handle);
/// Not implemented: returns 30000.
OVRA_SDK_API int rs_parse_file_as_roadpoint_collection(int16_t handle);
/// Not implemented: returns 30000.
OVRA_SDK_API int rs_parse_roadpoint_file_and_cache_result(int16_t handle);
/// Not implemented: returns 30000.
OVRA_SDK_API int rs_set_force_control_mode_explore_force_param(int16_t handle);
/// Returns false (true for an unknown handle).
OVRA_SDK_API bool rs_enter_reduce_mode(int16_t handle);
/// Returns false (true for an unknown handle).
OVRA_SDK_API bool rs_exit_reduce_mode(int16_t handle);
/// The text of a result code ("" for a code without text), valid for the life of the library. The
/// handle is not checked.
OVRA_SDK_API const char *rs_get_error_information_by_errcode(int16_t handle, int code);
/// Writes true. Returns 0, or 1002 for a null pointer.
OVRA_SDK_API int rs_get_socket_status(int16_t handle, bool *connected);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* OVRA_SDK_LEGACY_CAPI_H */
