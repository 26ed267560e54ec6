/* The flat function interface of the legacy robot service, for C and C++ programs.
 *
 * A program creates a context (rs_create_context), logs it in to a controller (rs_login) and passes
 * the context's handle to every further function; rs_destory_context ends it. Nothing but a result
 * crosses into the caller: no function throws, ends the process or keeps a pointer it was given.
 * One limit: the functions run on the C++ clients, whose JSON values are freed through a list the
 * JSON library allocates in a destructor that may not throw; one allocation that fails while one
 * is freed ends the process with std::terminate, however much memory is left (docs/errors.md,
 * "Memory that runs out while JSON is freed").
 *
 * Results. Each function returns an int result code; five answer with a bool instead, true meaning
 * failure. A result is one of:
 *   0       success;
 *   1001    the context table is full (32 contexts);
 *   1002    no context has this handle, or a pointer the function needs is null; every function
 *           that looks a handle up can give it, and then reads and writes nothing;
 *   1003    an argument is out of its range (its comment says which);
 *   10001   a failure the library does not foresee (no memory), which every function that looks a
 *           handle up can give; or the failure its comment names;
 *   10002 and up, the legacy codes (texts: rs_get_error_information_by_errcode) its comment names;
 *   a failed remote call: a function marked "Remote." reaches the controller and also gives 10004
 *           (no link or no login, also before rs_login; no answer within the request time-out of
 *           1 s; the link held by another thread's call for over 100 ms; an answer of the wrong
 *           type), 10008 (the controller's error answer, or an answer that is no JSON-RPC reply),
 *           10010 (an answer too short or of the wrong shape where its comment says so) or 10021
 *           (a call that moves the arm, ended by a stop: see the blocking moves); a controller's
 *           error answer whose code is -1, -2, -3, -6 or -7 gives 10004, 10004, 10003, 10007 or
 *           10010 instead of 10008;
 *   the controller's result: a function whose comment says so returns the controller's own answer
 *           to its command unchanged: 0 for success, any other int (also a negative one) for failure;
 *   -1      where a function's comment says so;
 *   30000   not implemented.
 *
 * Threads and callbacks. Any thread may call any function, also for a context another thread uses
 * at the same time; each call sees whole records (a record set by one thread is never read half
 * old, half new by another). The real-time functions an application registers run on the
 * context's own polling thread, one record at a time; they may call any function of the library,
 * for their own context or another, without deadlocking: a registration there takes effect from
 * the next record, an end of a context (rs_destory_context, rs_uninitialize) returns without
 * waiting and its teardown finishes on a thread of the library. Blocking calls made from a
 * callback hold up that context's records until they return.
 *
 * Processes that fork. A child forked while contexts are open has only the thread that forked,
 * none of the contexts' threads: it must not use, end or uninitialise the parent's contexts. There
 * their handles are unknown (1002, also to rs_destory_context) and rs_uninitialize leaves them
 * alone: nothing of them is destroyed or sent on their links, so the parent's contexts go on as
 * they were. Contexts the child creates work as in any process. A child forked inside a function
 * the library called (a callback, the log function) must not return into the library: it execs or
 * calls _exit().
 *
 * Conventions:
 * - C99 or later, or C++; every declaration has C linkage.
 * - Handles are int16_t.
 * - Texts are const char * (zero-ended, UTF-8).
 * - Records are passed by pointer, const where the function only reads them; a list is a pointer
 *   to its first record and a count (and a capacity where the function writes a list). An array
 *   parameter of fixed length has it in its declaration (const double joint_angles[6]): the caller
 *   passes at least that many values.
 * - Lengths are in metres, angles in radians, speeds and accelerations in those per second and per
 *   second squared, unless a function or field says otherwise (the joint limits of the move profile
 *   are in degrees: see "Global move profile").
 * - Orientations (rs_Ori) are scaled to unit length before they are used. One that is zero or holds
 *   NaN or an infinity is no rotation: a conversion gives NaN angles for it, and a function that
 *   would send it to the controller (as a pose, an offset or a tool) returns 10002 with nothing sent.
 * - Every record has the layout of the C++ record of the same name in ovra_sdk/legacy/records.h
 *   (namespace ovra_robot_namespace); the C names carry the rs_ prefix, the enumeration members
 *   the RS_ prefix, so both can be used in one C++ program.
 */
#ifndef OVRA_SDK_LEGACY_CAPI_H
#define OVRA_SDK_LEGACY_CAPI_H

#if !defined(__cplusplus) && (!defined(__STDC_VERSION__) || __STDC_VERSION__ < 199901L)
#  error "ovra_sdk/legacy/capi.h needs C99 or later"
#endif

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
/// squared, converted to radians when sent to the controller.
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

/// A move profile given to a single call. Its joint limits are converted to radians when sent.
typedef struct rs_MoveProfile_t
{
    double joint_max_acc[6];                                  ///< joint accelerations, degrees/s²
    double joint_max_velc[6];                                 ///< joint velocities, degrees/s
    double end_max_line_acc;                                  ///< end-line acceleration, m/s²
    double end_max_line_velc;                                 ///< end-line velocity, m/s
    rs_MoveRelative relative_move;                            ///< relative offset
    rs_CoordCalibrateByJointAngleAndTool relative_move_coord; ///< frame of the relative offset
    double blend_radius;                                      ///< blend radius
    rs_ToolInEndDesc tool;                                    ///< tool
} rs_MoveProfile_t;

// ---------------------------------------------------------------------------------------------
// Real-time status and events.

#pragma pack(push, 1)
/// One joint's status; always handled as an array of six. Packed: 34 bytes. The real-time function
/// (rs_setcallback_realtime_joint_status) gets it scaled; rs_get_joint_status writes the values as
/// the controller reads them. Whole numbers are truncated toward zero.
typedef struct rs_JointStatus
{
    int32_t current;        ///< amperes × 1000 (real-time), amperes (rs_get_joint_status)
    int32_t speed;          ///< degrees (real-time), radians (rs_get_joint_status) per second
    float position;         ///< radians
    float voltage;          ///< volts
    float temperature;      ///< degrees Celsius
    int32_t target_current; ///< like current
    float target_speed;     ///< like speed
    float target_position;  ///< radians
    int16_t error_code;     ///< 0 in real-time records; never written by rs_get_joint_status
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
    float end_speed;                 ///< never written by this library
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
    char io_id[32];   ///< 32 zero bytes (an empty text) in every entry listed: the IO have no id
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
// Enumerations (int-sized; members carry the RS_ prefix). In C++ their type is int, so any int a
// C caller passes is a value of the enumeration.

#ifdef __cplusplus
#  define RS_INT_ENUM : int
#else
#  define RS_INT_ENUM
#endif

/// Model of the arm, as the extended login reports it.
typedef enum rs_RobotType RS_INT_ENUM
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
typedef enum rs_LOG_LEVEL RS_INT_ENUM
{
    RS_LOG_LEVEL_INFO = 0,
    RS_LOG_LEVEL_DEBUG = 1,
    RS_LOG_LEVEL_WARNING = 2,
    RS_LOG_LEVEL_ERROR = 3,
    RS_LOG_LEVEL_FATAL = 4,
} rs_LOG_LEVEL;

/// Results of the legacy operations (texts: rs_get_error_information_by_errcode).
typedef enum rs_RobotErrorCode RS_INT_ENUM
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
typedef enum rs_RobotControlCommand RS_INT_ENUM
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
typedef enum rs_ROBOT_SERVICE_STATE RS_INT_ENUM
{
    RS_ROBOT_SERVICE_READY = 0,
    RS_ROBOT_SERVICE_STARTING = 1,
    RS_ROBOT_SERVICE_WORKING = 2,
    RS_ROBOT_SERVICE_POWER_OFF = 4,
    RS_ROBOT_SERVICE_NO_CONTROLLER = 7,
} rs_ROBOT_SERVICE_STATE;

/// Whether the arm is simulated or real.
typedef enum rs_RobotWorkMode RS_INT_ENUM
{
    RS_ROBOT_WORK_MODE_SIMULATED = 0,
    RS_ROBOT_WORK_MODE_REAL = 1,
} rs_RobotWorkMode;

/// Run state of the controller's program.
typedef enum rs_RobotState RS_INT_ENUM
{
    RS_ROBOT_STATE_STOPPED = 0,
    RS_ROBOT_STATE_RUNNING = 1,
    RS_ROBOT_STATE_PAUSED = 2,
} rs_RobotState;

/// Kind of a board or tool input or output.
typedef enum rs_RobotIoType RS_INT_ENUM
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
typedef enum rs_ToolPowerType RS_INT_ENUM
{
    RS_TOOL_POWER_OUT_0V = 0,
    RS_TOOL_POWER_OUT_12V = 1,
    RS_TOOL_POWER_OUT_24V = 2,
} rs_ToolPowerType;

/// Direction of a tool digital input or output (any value but 0 is an output).
typedef enum rs_ToolIOType RS_INT_ENUM
{
    RS_TOOL_IO_INPUT = 0,
    RS_TOOL_IO_OUTPUT = 1,
} rs_ToolIOType;

/// The four tool digital inputs and outputs.
typedef enum rs_ToolDigitalIOAddr RS_INT_ENUM
{
    RS_TOOL_DIGITAL_IO_0 = 0,
    RS_TOOL_DIGITAL_IO_1 = 1,
    RS_TOOL_DIGITAL_IO_2 = 2,
    RS_TOOL_DIGITAL_IO_3 = 3,
} rs_ToolDigitalIOAddr;

/// Level driven on a tool output: 0 drives it high, any other value low.
typedef enum rs_IO_STATUS RS_INT_ENUM
{
    RS_IO_STATUS_VALID = 0,
    RS_IO_STATUS_INVALID = 1,
} rs_IO_STATUS;

/// Firmware update command; passed on without interpretation.
typedef enum rs_update_board_firmware_cmd RS_INT_ENUM
{
    RS_UPDATE_BOARD_FIRMWARE_MASTER = 0,
    RS_UPDATE_BOARD_FIRMWARE_SLAVE = 1,
} rs_update_board_firmware_cmd;

/// Axis of a teach move: joints 1 to 6, translation along x, y, z, rotation about x, y, z.
typedef enum rs_teach_mode RS_INT_ENUM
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
typedef enum rs_RobotMoveControlCommand RS_INT_ENUM
{
    RS_ROBOT_MOVE_STOP = 0,
    RS_ROBOT_MOVE_PAUSE = 1,
    RS_ROBOT_MOVE_CONTINUE = 2,
} rs_RobotMoveControlCommand;

/// Kind of a track move through the global way points. Named `enum rs_move_track` only: the plain
/// name is the function rs_move_track.
enum rs_move_track RS_INT_ENUM
{
    RS_NO_TRACK = 0,
    RS_TRACK_LINE = 3,
    RS_TRACK_SPLINE = 10,
    RS_TRACK_ARC = 11,
    RS_TRACK_CIRCLE = 12,
};

/// Orientation method of a tool calibration (not interpreted).
typedef enum rs_ToolKinematicsOriCalibrateMathod RS_INT_ENUM
{
    RS_TOOL_ORI_CALIBRATE_XOY = 0,
    RS_TOOL_ORI_CALIBRATE_YOZ = 1,
    RS_TOOL_ORI_CALIBRATE_ZOX = 2,
} rs_ToolKinematicsOriCalibrateMathod;

/// How a file of poses describes orientations (not interpreted).
typedef enum rs_POSITION_ORIENTATION_TYPE RS_INT_ENUM
{
    RS_POSITION_QUATERNION = 0,
    RS_POSITION_RPY = 1,
} rs_POSITION_ORIENTATION_TYPE;

// ---------------------------------------------------------------------------------------------
// Functions the application registers; each gets back the user argument given with it. What they
// are handed by pointer (records, arrays, texts) lives for the call only: copy what is kept.

/// Receives the six joints' status (an array of `count`), 50 times a second. A record with fewer
/// than six values of a kind, one a float field cannot hold (beyond the float range, NaN or an
/// infinity), or one an integer field cannot take as rs_get_joint_status takes it (NaN, an
/// infinity, or a whole number beyond 64 bits once scaled to amperes × 1000 or degrees per second;
/// within 64 bits the low 32 bits are kept) is dropped: none of its functions is called.
typedef void (*rs_RealTimeJointStatusCallback)(const rs_JointStatus *joint_status, int count, void *arg);
/// Receives the current way point, 50 times a second.
typedef void (*rs_RealTimeRoadPointCallback)(const rs_wayPoint_S *way_point, void *arg);
/// Receives the end speed (never called).
typedef void (*rs_RealTimeEndSpeedCallback)(double speed, void *arg);
/// Receives each robot event; its text lives for the call only.
typedef void (*rs_RobotEventCallback)(const rs_RobotEventInfo *event, void *arg);
/// Receives the step number (0), 50 times a second.
typedef void (*rs_RealTimeMovepStepNumNotifyCallback)(int step, void *arg);
/// Receives each log record of the JSON-RPC client; `message` lives for the call only.
typedef void (*rs_RobotLogPrintCallback)(rs_LOG_LEVEL level, const char *message, void *arg);

// ---------------------------------------------------------------------------------------------
// Library and contexts.

/// Returns 0; nothing to set up.
OVRA_SDK_API int rs_initialize(void);
/// Ends every context as rs_destory_context does (each logs out and disconnects, also when called
/// from a callback) and empties the table; handles keep counting from the last one given out. In a
/// forked child, the parent's contexts are not among them (see "Processes that fork"). Returns 0.
OVRA_SDK_API int rs_uninitialize(void);
/// Creates a context and writes its handle. Returns 0; 1001 when 32 contexts exist (handle
/// untouched); 1002 for a null handle pointer.
OVRA_SDK_API int rs_create_context(int16_t *handle);
/// Ends a context: its handle is gone at once (1002 from then on), no function registered with it
/// (the real-time functions and the log function) starts once this returns, and it logs out and
/// disconnects. A call on the context still running on another thread (or in a callback) keeps it
/// until that call returns, which it does at once: from this call on, none of its calls sends
/// anything more to the controller (a list or a track stops between two steps, a wait ends with
/// 10004; see the blocking moves).
/// - From an application thread: also waits for a real-time function of the context that is
///   running, so none runs once this returns; the context is destroyed before this returns unless
///   a call still keeps it.
/// - From a callback (of this context or another, on any polling thread): waits for nothing. The
///   callback that called it may go on; a real-time function of the ended context running on
///   another polling thread at that moment may still finish; the library destroys the context on
///   a thread of its own once the callbacks and calls that keep it have returned.
/// Returns 0, or 1002 when no context has this handle.
OVRA_SDK_API int rs_destory_context(int16_t handle);
/// Sets the login credential, a setting of the library: the text rs_login passes as user name and
/// password, for every context (default "KVTQ7R"). Safe from any thread; the text is copied and
/// never logged or printed. Returns 0, or 1002 for a null or empty text.
OVRA_SDK_API int rs_set_login_credential(const char *credential);
/// Connects and logs in to the controller at host (a numeric address) and base port: JSON-RPC on
/// port + 4, the real-time link on port + 10, then registers the real-time topics of the
/// callbacks. Links open to another host or base port (logged in or out) are closed first; a
/// login to the same host and base port reuses them. Remote.
/// Returns the first of these that applies:
/// - 1002 for a null host or an unknown handle;
/// - 1003 for a base port whose links are no TCP ports (below 0 or above 65525; nothing is
///   connected);
/// - 10003 while another login of the context runs, or, for another host or base port, while
///   another call of the context still runs on the open links, also one of several remote calls
///   (a list, a track, a wait): the context is left as it was, and that call ends on the
///   controller it began with;
/// - 10003 for a host that is no numeric address;
/// - the code of a failed remote call of the JSON-RPC login (such as 10008: refused);
/// - -1 when the real-time topics cannot be set, as whenever the real-time link cannot be opened
///   or logged in ("Set message topic fail!" goes to the standard output stream): an address where
///   nothing listens gives -1, not 10003, and so does a real-time socket that cannot be made
///   (descriptors exhausted) or a greeting that does not parse (its text goes to the standard
///   error stream);
/// - 10003 when the JSON-RPC link cannot be opened or logged in;
/// - 10004 when the controller names no robot;
/// - 10003 when the real-time login was not acknowledged in time, its topics set all the same;
/// - 0.
/// The JSON-RPC link stays logged in (rs_get_login_status reads true, and its remote calls work)
/// after 0, 10004, the 10003 of an unacknowledged real-time login, a -1 whose JSON-RPC login
/// succeeded, and a failed remote call of the robot names that left the link up (such as 10008);
/// after the other failures the context reads logged out (1003, and the 10003 of another running
/// login or call, leave it as it was).
/// Blocks while it waits for the controller: about 13 s against one that accepts the links but
/// never answers, 20 s against an address where no connection opens (10 s for each link), and
/// about 36 s at the very most (every step waiting for its deadline), unless the notices it
/// writes find their stream full (a pipe nobody reads): they wait for room.
OVRA_SDK_API int rs_login(int16_t handle, const char *host, int port);
/// Logs out; the links and topics stay open. A blocking move running on another thread then ends
/// with 10004 while the arm may still move (see the blocking moves). Returns 0.
OVRA_SDK_API int rs_logout(int16_t handle);
/// Writes whether the context is logged in. Returns 0.
OVRA_SDK_API int rs_get_login_status(int16_t handle, bool *connected);

// ---------------------------------------------------------------------------------------------
// Real-time callbacks.
//
// A registered function runs on the context's polling thread with the user argument given with
// it; a null function keeps the one registered before (result 0). Registered from a callback, a
// function takes effect from the next record. Each returns 0, or 1002 once the context has ended.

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
/// on the thread of the call that logs. It may call any function of the library, for its own
/// context or another, also while that call reads a long reply ("Read more ..."): its calls go out
/// behind that reply, and each call gets its own answer. Returns 0, or 10002 for a null function.
OVRA_SDK_API int rs_setcallback_robot_loginfo(int16_t handle, rs_RobotLogPrintCallback function, void *arg);
/// Returns 0: the end speed is not pushed.
OVRA_SDK_API int rs_enable_push_realtime_end_speed(int16_t handle, bool enable);
/// Returns 0: the joint status is pushed while a callback is registered.
OVRA_SDK_API int rs_enable_push_realtime_joint_status(int16_t handle, bool enable);
/// Returns 0: the way point is pushed while a callback is registered.
OVRA_SDK_API int rs_enable_push_realtime_roadpoint(int16_t handle, bool enable);

// ---------------------------------------------------------------------------------------------
// Global move profile, way points and moves.
//
// Units of the global profile and of rs_MoveProfile_t: the joint limits are degrees per second and
// degrees per second squared, converted to radians when sent (a joint move sends joint 1's limits,
// a joint teach the joint's velocity); the end-line limits are m/s and m/s²; the end-angle velocity
// is rad/s, the speed of a rotating teach; the end-angle acceleration is rad/s², the acceleration of
// a joint teach and of the joint stops (rs_teach_move_stop after a joint teach; rs_move_stop,
// rs_move_fast_stop and rs_stop_offline_track while no program runs).

/// Sets the global move profile to its start values (joint limits 25 degrees/s and degrees/s²,
/// end-line limits 3.0 m/s and m/s², no blend radius, no relative offset, no way points; the
/// end-angle limits stay). Returns 0.
OVRA_SDK_API int rs_init_global_move_profile(int16_t handle);
/// Sets the six joint accelerations of the global profile in degrees/s² (at most 180 each in
/// magnitude; 10018 and a notice on the standard output stream above that).
OVRA_SDK_API int rs_set_global_joint_maxacc(int16_t handle, const rs_JointVelcAccParam *max_acc);
/// Sets the six joint velocities of the global profile in degrees/s (at most 180 each in
/// magnitude; 10018 and a notice on the standard output stream above that).
OVRA_SDK_API int rs_set_global_joint_maxvelc(int16_t handle, const rs_JointVelcAccParam *max_velc);
/// Writes the joint accelerations of the global profile in degrees/s². Returns 0.
OVRA_SDK_API int rs_get_global_joint_maxacc(int16_t handle, rs_JointVelcAccParam *max_acc);
/// Writes the joint velocities of the global profile in degrees/s. Returns 0.
OVRA_SDK_API int rs_get_global_joint_maxvelc(int16_t handle, rs_JointVelcAccParam *max_velc);
/// Sets the end-line acceleration of the global profile in m/s² (at most 2 in magnitude; 10018
/// and a notice on the standard output stream above that).
OVRA_SDK_API int rs_set_global_end_max_line_acc(int16_t handle, double max_acc);
/// Sets the end-line velocity of the global profile in m/s (at most 2 in magnitude; 10018 and a
/// notice on the standard output stream above that).
OVRA_SDK_API int rs_set_global_end_max_line_velc(int16_t handle, double max_velc);
/// Writes the end-line acceleration of the global profile in m/s². Returns 0.
OVRA_SDK_API int rs_get_global_end_max_line_acc(int16_t handle, double *max_acc);
/// Writes the end-line velocity of the global profile in m/s. Returns 0.
OVRA_SDK_API int rs_get_global_end_max_line_velc(int16_t handle, double *max_velc);
/// Sets the end-angle acceleration of the global profile in rad/s² (at most 2 in magnitude; 10018
/// and a notice on the standard output stream above that).
OVRA_SDK_API int rs_set_global_end_max_angle_acc(int16_t handle, double max_acc);
/// Sets the end-angle velocity of the global profile in rad/s (at most 2 in magnitude; 10018 and
/// a notice on the standard output stream above that).
OVRA_SDK_API int rs_set_global_end_max_angle_velc(int16_t handle, double max_velc);
/// Writes the end-angle acceleration of the global profile in rad/s². Returns 0.
OVRA_SDK_API int rs_get_global_end_max_angle_acc(int16_t handle, double *max_acc);
/// Writes the end-angle velocity of the global profile in rad/s. Returns 0.
OVRA_SDK_API int rs_get_global_end_max_angle_velc(int16_t handle, double *max_velc);
/// Stores the range of each joint, joint 1 first (kept by the context, not sent). Returns 0.
OVRA_SDK_API int rs_set_robot_joint_motion_range(int16_t handle, double joint1_min, double joint1_max,
                                                 double joint2_min, double joint2_max, double joint3_min,
                                                 double joint3_max, double joint4_min, double joint4_max,
                                                 double joint5_min, double joint5_max, double joint6_min,
                                                 double joint6_max);
/* Blocking moves: rs_move_joint, rs_move_joint_ex, rs_move_line, rs_move_line_ex,
 * rs_move_rotate_to_waypoint, rs_move_rotate, rs_move_track, rs_move_line_to and rs_move_joint_to
 * with is_block true. While the links are up, once the controller has accepted a motion, or left
 * the command unanswered (its time-out) or answered it unreadably (it may have taken it), such a
 * call returns only when the arm stands: the controller's execution id shows the motion done, or,
 * for rs_move_line_ex, the joints are within 1e-4 rad of their target or have stood still short of
 * it for 2 s (10021; joints slower than about 2.5e-4 rad/s stand still; joints that move, also away
 * from their target as a line's may, are never cut short). The waits have no time limit while the controller reports
 * the motion running or the joints move. A step that fails after the motion (a refused or timed-out
 * path-offset disable, spline segment or closing arc, no joint target to follow, a failed remote
 * call) gives its code only after that wait; a motion command that timed out gives 10004 after it;
 * rs_move_line_ex with no joint target to follow stops the arm first. A reading of a wait that
 * fails, times out or has the wrong shape is not the end of the motion: it is read again, and only
 * readings failing without a break for 2 s end the wait, with their code (10008 for the
 * controller's error, 10004 for a time-out, 10010 for the wrong shape). A reading refused while a
 * stop of the context holds the link (see "A stop while the link is held") is no failed reading:
 * the wait reads again once the stop's requests are done, however long they take. The search of
 * rs_move_line_ex for the joints it waits for is part of its wait and reads the same way.
 *
 * What ends a blocking call early: rs_logout on another thread, and rs_destory_context or
 * rs_uninitialize (from any thread or a callback), end it within a poll with 10004 while the arm
 * may still move, since nothing can watch it once the links close; so does a lost link (the code
 * of the first failure, such as 10004). A controller message that comes while the motion starts
 * ends it with -1.
 *
 * A stop made on the context (rs_move_stop, rs_move_fast_stop, rs_stop_offline_track) ends each
 * call of the context that moves the arm (the moves above, rs_follow_mode_move_joint,
 * rs_teach_move_start, rs_set_waypoint_to_canbus, rs_set_waypoints_to_canbus,
 * rs_startup_offline_track) that has not sent its motion yet, while it prepares it (kinematics,
 * offsets, frames, the conversion of a list's sets, the loading of the offline track): the call
 * sends no motion and gives 10021. A call that sends several motions in turn (rs_move_track,
 * rs_set_waypoints_to_canbus, rs_startup_offline_track) ends at a stop whenever it comes: no
 * motion is sent after the stop, and the call gives 10021, once the arm stands when blocking. A
 * call of one motion whose motion went out before the stop waits for its end. A call that a stop
 * ended gives 10021 whatever its remaining steps would give and whatever its request in flight
 * brings (an answer, the controller's error, an answer late or of the wrong shape), in its own
 * conversions too (those of rs_set_waypoints_to_canbus, the pose reading of rs_move_line_to and
 * rs_move_joint_to), writes no failure text, and sends no further request of its preparation: it
 * returns as soon as its request in flight ends (a blocking one that sent motions once the arm
 * stands). Only what undoes a setting it made on the controller still goes out: the path offset
 * that rs_move_joint_ex with an offset in the base frame (and ServiceInterface's moves by a
 * relative offset) enabled is disabled, after the stop's own requests if need be, and never
 * refused as busy.
 *
 * That path offset is disabled again whenever its enable may have taken effect, with or without
 * a stop: also when the enable's answer came after the time-out, was lost or could not be read
 * (the call then gives that failure's code, 10004, or 10021 when stopped); only the controller's
 * refusal of the enable (its error answer or a non-zero result) needs no disable. */

/* A stop while the link is held: the context's requests go one at a time, and any other request
 * that waits more than 100 ms for another thread's fails (10004). The three stops are never
 * refused so while the links are up: a stop made while another call of the context waits for an
 * answer (a reading of a blocking move's wait, a step of a list or of the offline track's loading)
 * waits for that request to end, by its answer or its time-out, and then goes out before that
 * call's next request; its result is the controller's. Stops made at once on one context, from
 * any threads and any of the three functions, go out one after another, each with its own
 * requests, and none is refused as busy while the controller answers each request within the
 * request time-out: each returns its own result (0 when the controller accepted it).
 *
 * Once rs_destory_context or rs_uninitialize has been called for a context, none of its running
 * calls sends anything more to the controller (a list or a track stops between two steps) and
 * each returns at once with a failure code, usually 10004. */

/// Moves the joints to six joint angles with the global profile; with is_block true, returns once
/// the motion has ended. Remote. Returns 0; 10001 when the controller refuses the move; with the
/// global relative offset on, 10002 when its orientation is no rotation (nothing sent), 10011,
/// 21104 or 10010 when the kinematics of the offset target fails; blocking, -1 when a controller
/// message comes while the motion starts.
OVRA_SDK_API int rs_move_joint(int16_t handle, const double joint_angles[6], bool is_block);
/// As rs_move_joint with the profile's limits, blend radius, tool and relative offset (the limits,
/// blend radius and tool stay for later moves). Remote. Returns as rs_move_joint, and 10002 when the
/// profile's offset orientation is no rotation (nothing sent).
OVRA_SDK_API int rs_move_joint_ex(int16_t handle, const rs_MoveProfile_t *profile,
                                  const double joint_angles[6], bool is_block);
/// Makes the joints follow six joint angles (never waits). Remote; the controller's result.
OVRA_SDK_API int rs_follow_mode_move_joint(int16_t handle, const double joint_angles[6]);
/// Moves the flange along a line to the pose of six joint angles with the global profile. Remote.
/// Returns as rs_move_joint.
OVRA_SDK_API int rs_move_line(int16_t handle, const double joint_angles[6], bool is_block);
/// As rs_move_line with the profile's limits, blend radius, tool and relative offset. Remote.
/// Returns 0; 10001 when the controller refuses the move; 10002 when the profile's offset
/// orientation is no rotation (nothing sent); 10011 or 10010 when the kinematics of the target
/// fails; blocking, 21104 when no joint target can be found to wait for (the arm is stopped and
/// waited for), 10021 when the arm has stood still short of its target for 2 s.
OVRA_SDK_API int rs_move_line_ex(int16_t handle, const rs_MoveProfile_t *profile,
                                 const double joint_angles[6], bool is_block);
/// Writes to base_axis the axis user_axis turned by the orientation of a user frame. Returns 0, or
/// 10002 for an orientation that is no rotation.
OVRA_SDK_API int rs_get_rotateaxis_user_to_Base(int16_t handle, const rs_Ori *orientation,
                                                const double user_axis[3], double base_axis[3]);
/// Moves along a line to the joint angles of the way point. Remote. Returns as rs_move_line.
OVRA_SDK_API int rs_move_rotate_to_waypoint(int16_t handle, const rs_wayPoint_S *waypoint, bool is_block);
/// Writes to target the origin with its orientation fields holding the angle (w) and the three
/// values of the axis (x, y, z); no rotation is computed. Returns 0.
OVRA_SDK_API int rs_get_rotate_target_waypiont(int16_t handle, const rs_wayPoint_S *origin,
                                               const double rotate_axis[3], double rotate_angle,
                                               rs_wayPoint_S *target);
/// Turns the tool about an axis (in the frame of coord) through the tool-centre point by
/// rotate_angle radians. Remote. Returns 0; 10002 for an axis of no length or an angle that is no
/// number; the codes of the user frame of coord (see rs_check_user_coord); 10010; the controller's
/// result when it refuses the move; blocking, -1 when a controller message comes while the motion
/// starts.
OVRA_SDK_API int rs_move_rotate(int16_t handle, const rs_CoordCalibrateByJointAngleAndTool *coord,
                                const double rotate_axis[3], double rotate_angle, bool is_block);
/// Empties the global way-point list. Returns 0.
OVRA_SDK_API int rs_remove_all_waypoint(int16_t handle);
/// Appends the way point of six joint angles (its pose from the controller's forward kinematics)
/// to the global list. Remote. Returns 0, or 10001 when the kinematics fails (nothing appended).
OVRA_SDK_API int rs_add_waypoint(int16_t handle, const double joint_angles[6]);
/// Sets the blend radius of the global profile. Returns 0, or 1003 unless 0 < radius <= 0.05.
OVRA_SDK_API int rs_set_blend_radius(int16_t handle, float radius);
/// Sets how often a circle track goes round. Returns 0, or 1003 unless 1 <= times <= 1000.
OVRA_SDK_API int rs_set_circular_loop_times(int16_t handle, unsigned int times);
/// Makes coord the context's user frame, the frame of rs_move_line_to and rs_move_joint_to.
/// Returns 0.
OVRA_SDK_API int rs_set_user_coord(int16_t handle, const rs_CoordCalibrateByJointAngleAndTool *coord);
/// Makes the base frame the context's user frame. Returns 0.
OVRA_SDK_API int rs_set_base_coord(int16_t handle);
/// Checks that the three calibration points of coord make a user frame. Remote. Returns 0; 10002
/// unless coord is a user frame (type 2); 10015 when the points make no frame; 10011 or 10010
/// when their forward kinematics fails.
OVRA_SDK_API int rs_check_user_coord(int16_t handle, const rs_CoordCalibrateByJointAngleAndTool *coord);
/// The user frame of coord: the base origin in the user frame, the base orientation in the user
/// frame as a rotation matrix row by row and the user frame's origin in the base frame. Remote.
/// Returns as rs_check_user_coord; the outputs are written on 0 only.
OVRA_SDK_API int rs_user_coord_calibrate(int16_t handle, const rs_CoordCalibrateByJointAngleAndTool *coord,
                                         double base_origin_in_user[3], double base_rotation_in_user[9],
                                         double user_origin_in_base[3]);
/// Identifies the tool from the first position_count position and orientation_count orientation
/// way points of points. Remote. Returns the controller's result of the identification (0 when it
/// succeeded); 1003 for a count below 0 or above its array (4, 3); 10022 for more orientation than
/// position way points; 10002 when the orientation of an orientation way point is no rotation
/// (nothing sent); 10010 when the answer holds no tool.
OVRA_SDK_API int rs_tool_calibration(int16_t handle, const rs_ToolCalibrationWaypoints *points,
                                     rs_ToolInEndDesc *tool);
/// Sets the relative offset of the joint and line moves, in the base frame. Returns 0.
OVRA_SDK_API int rs_set_relative_offset_on_base(int16_t handle, const rs_MoveRelative *relative);
/// Sets the relative offset of the joint and line moves, in the frame of coord. Returns 0.
OVRA_SDK_API int rs_set_relative_offset_on_user(int16_t handle, const rs_MoveRelative *relative,
                                                const rs_CoordCalibrateByJointAngleAndTool *coord);
/// Moves arrive exactly. Returns 0.
OVRA_SDK_API int rs_set_no_arrival_ahead(int16_t handle);
/// Moves count as arrived within distance of their target. Returns 0.
OVRA_SDK_API int rs_set_arrival_ahead_distance(int16_t handle, double distance);
/// Stores the arrival-ahead time (the arrival mode stays). Returns 0.
OVRA_SDK_API int rs_set_arrival_ahead_time(int16_t handle, double time);
/// Stores the arrival-ahead blend distance (the arrival mode stays). Returns 0.
OVRA_SDK_API int rs_set_arrival_ahead_blend(int16_t handle, double distance);
/// Runs the global way points as lines, a spline, an arc or a circle (an enum rs_move_track value).
/// Remote. Returns 0; 30000 for another kind; 10002 for too few way points for the kind or a way
/// point whose orientation is no rotation (nothing sent); 10010; the controller's result when it
/// refuses a move or a check of the track; 10021 when a stop was made on the context while it ran
/// (nothing sent after the stop); blocking, -1 when a controller message comes while the motion
/// starts.
OVRA_SDK_API int rs_move_track(int16_t handle, enum rs_move_track sub_move_mode, bool is_block);
/// Moves the tool end along a line to target (in the context's user frame, see rs_set_user_coord)
/// keeping the current orientation. Remote. Returns the results of rs_move_line, and the codes of
/// the target: 10002 for a flange frame or a tool whose orientation is no rotation (nothing sent),
/// those of the user frame (see rs_check_user_coord), 10010, or the controller's result of its
/// inverse kinematics.
OVRA_SDK_API int rs_move_line_to(int16_t handle, const rs_Pos *target, const rs_ToolInEndDesc *tool,
                                 bool is_block);
/// As rs_move_line_to with a joint move (the results of rs_move_joint). Remote.
OVRA_SDK_API int rs_move_joint_to(int16_t handle, const rs_Pos *target, const rs_ToolInEndDesc *tool,
                                  bool is_block);
/// Stops the motion: reads whether the controller's program runs, then stops the program when it
/// runs, else the joints (with the end-angle acceleration). When the reading fails (the
/// controller's error, no answer in time, an answer that is no JSON-RPC reply) or names no state
/// it knows (an unknown or empty text, a number, null, an array: the program may run), it stops
/// both, the program first. The context's calls that move the arm send no motion after it, unless
/// theirs went out before it, and end as the blocking moves above say. Not refused while another
/// call or another stop of the context holds the link: it goes out once the requests before it
/// end (see "A stop while the link is held"). Remote; the controller's result of the stop it sent;
/// after a failed reading, 0 when the controller accepted either stop, else the reading's code
/// (10010 for a state it does not know).
OVRA_SDK_API int rs_move_stop(int16_t handle);
/// As rs_move_stop, aborting a running program instead of stopping it, also after a failed
/// reading. Not refused while another call or another stop of the context holds the link (see "A
/// stop while the link is held"). Remote; returns as rs_move_stop.
OVRA_SDK_API int rs_move_fast_stop(int16_t handle);
/// Pauses the controller's program. Remote; the controller's result.
OVRA_SDK_API int rs_move_pause(int16_t handle);
/// Resumes the controller's paused program. Remote; the controller's result.
OVRA_SDK_API int rs_move_continue(int16_t handle);

// ---------------------------------------------------------------------------------------------
// Teach mode, offline track and Tcp2Canbus.

/// Sets the frame of the teach moves. Returns 0.
OVRA_SDK_API int rs_set_teach_coord(int16_t handle, const rs_CoordCalibrateByJointAngleAndTool *coord);
/// Jogs one joint (at its velocity limit, with the end-angle acceleration) or along or about one
/// axis of the teach frame (at the end-line or the end-angle velocity, with the end-line
/// acceleration), in the positive direction when direction is true, until rs_teach_move_stop.
/// Remote; the controller's result, or, for a user teach frame that cannot be built, its code (see
/// rs_check_user_coord; "Failed to set teaching coordinate system" goes to the standard error
/// stream).
OVRA_SDK_API int rs_teach_move_start(int16_t handle, rs_teach_mode mode, bool direction);
/// Stops the jog of the last teach start: a joint jog with the end-angle acceleration, another with
/// the end-line acceleration. Remote; the controller's result.
OVRA_SDK_API int rs_teach_move_stop(int16_t handle);
/// Empties the offline track and frees the controller's path buffer. Remote; returns the
/// freeing's result.
OVRA_SDK_API int rs_clear_offline_track(int16_t handle);
/// Appends count sets of six joint angles to the offline track, each with its pose from the
/// controller's forward kinematics. Remote. Returns 0; 1003 for a count outside 0..3000; the code
/// of the first failed forward kinematics. Nothing is appended unless the result is 0.
/// joint_angles may be null when count is 0.
OVRA_SDK_API int rs_append_offline_track_waypoint(int16_t handle, const rs_JointParam *joint_angles,
                                                  int count);
/// Appends the way points of a text file to the offline track: one line of six joint angles
/// (radians) each, separated by one character such as a comma. Returns 0; 10002 for a file that
/// cannot be read or a line that is not six numbers (nothing appended); 10001 for a file without
/// way points.
OVRA_SDK_API int rs_append_offline_track_file(int16_t handle, const char *file_name);
/// Loads the offline track into the controller and plays it. Remote; the controller's result of
/// the first step it refuses (loading, evaluating, playing), 10019 when the loaded track never
/// becomes valid, or 10021 when a stop was made on the context while it loaded (nothing played).
OVRA_SDK_API int rs_startup_offline_track(int16_t handle);
/// Stops the offline track, as rs_move_stop stops the motion: its start-up plays nothing after it.
/// Not refused while another call or another stop of the context holds the link, also the track's
/// start-up loading it (see "A stop while the link is held"). Remote; returns as rs_move_stop.
OVRA_SDK_API int rs_stop_offline_track(int16_t handle);
/// Not implemented: writes a notice to the standard output stream and returns 30000. The arguments
/// are not read (traj may be null).
OVRA_SDK_API int rs_startup_excit_traj_track(int16_t handle, const char *traj_file,
                                             const rs_Robot_Dyn_identify_traj *traj, int index, bool dir);
/// Stores the track playback cycle. Returns 0.
OVRA_SDK_API int rs_set_track_playback_cycle(int16_t handle, double cycle);
/// Would write up to capacity results of a dynamics identification and their number; the
/// identification is not implemented (a notice goes to the standard output stream), so this
/// answers true (failure) and writes nothing.
OVRA_SDK_API bool rs_get_dynidentify_results(int16_t handle, int *results, int capacity, int *count);
/// Enters the Tcp2Canbus mode. Returns 0.
OVRA_SDK_API int rs_enter_tcp2canbus_mode(int16_t handle);
/// Leaves the Tcp2Canbus mode, also from another thread, ending a list being sent. Returns 0.
OVRA_SDK_API int rs_leave_tcp2canbus_mode(int16_t handle);
/// Sends six joint angles as a servo target. Remote; the controller's result.
OVRA_SDK_API int rs_set_waypoint_to_canbus(int16_t handle, const double joint_angles[6]);
/// Sends count sets of six joint angles in turn as servo targets, each with its pose from the
/// controller's forward kinematics, until one is refused or the mode is left. Remote. Returns 0;
/// 1003 for a negative count; the code of the first failed forward kinematics (then nothing is
/// sent); the controller's result for the target it refused; 10021 when a stop was made on the
/// context while it ran (nothing sent after the stop). joint_angles may be null when count is 0.
OVRA_SDK_API int rs_set_waypoints_to_canbus(int16_t handle, const rs_JointParam *joint_angles, int count);

// ---------------------------------------------------------------------------------------------
// Kinematics, frames and tools.

/// The way point of six joint angles: the flange pose of the controller's forward kinematics.
/// Remote. Returns 0, 10011 when the controller refuses, or 10010.
OVRA_SDK_API int rs_forward_kin(int16_t handle, const double joint_angles[6], rs_wayPoint_S *waypoint);
/// The joint angles nearest to six reference angles that put the flange at the pose. Remote. Returns
/// the controller's result of the inverse kinematics (0 when solved); 10002 for an orientation that
/// is no rotation (nothing sent); or 10010.
OVRA_SDK_API int rs_inverse_kin(int16_t handle, const double reference_joint_angles[6],
                                const rs_Pos *position, const rs_Ori *orientation, rs_wayPoint_S *waypoint);
/// Every joint solution of the flange pose. On 0 the record gets the first eight solutions the
/// controller gives and the number it kept; else it is untouched. Remote. Returns as
/// rs_inverse_kin (10002 for an orientation that is no rotation).
OVRA_SDK_API int rs_inverse_kin_closed_form(int16_t handle, const rs_Pos *position, const rs_Ori *orientation,
                                            rs_InverseKinSolutions *solutions);
/// The tool end in the frame of `coord` of a flange pose in the base frame. Returns 0; unless the
/// frame is the flange (1), 10002 when the flange's or the tool's orientation is no rotation; for a
/// frame type other than the base (0) and the flange (1), the results of rs_check_user_coord
/// (remote).
OVRA_SDK_API int rs_base_to_user(int16_t handle, const rs_Pos *flange_position,
                                 const rs_Ori *flange_orientation,
                                 const rs_CoordCalibrateByJointAngleAndTool *coord,
                                 const rs_ToolInEndDesc *tool, rs_Pos *tool_end_position,
                                 rs_Ori *tool_end_orientation);
/// The flange pose in the base frame of a tool end in the frame of `coord`. Returns 0; 10002 when
/// the tool end's or the tool's orientation is no rotation, or for a frame type other than the base
/// (0) and a user frame (2); for a user frame, the results of rs_check_user_coord (remote).
OVRA_SDK_API int rs_user_to_base(int16_t handle, const rs_Pos *tool_end_position,
                                 const rs_Ori *tool_end_orientation,
                                 const rs_CoordCalibrateByJointAngleAndTool *coord,
                                 const rs_ToolInEndDesc *tool, rs_Pos *flange_position,
                                 rs_Ori *flange_orientation);
/// The tool end in the base frame of a flange pose in the base frame. Returns 0.
OVRA_SDK_API int rs_base_to_base_additional_tool(int16_t handle, const rs_Pos *flange_position,
                                                 const rs_Ori *flange_orientation,
                                                 const rs_ToolInEndDesc *tool, rs_Pos *tool_end_position,
                                                 rs_Ori *tool_end_orientation);
/// The way point that brings the tool end to a position in the frame of `coord`, keeping the
/// source way point's flange orientation. Remote. Returns 10002 for a frame that is neither the base
/// (0) nor a user frame (2), and the results of rs_base_to_user, rs_user_to_base and rs_inverse_kin,
/// among them 10002 when the source's or the tool's orientation is no rotation (nothing sent).
OVRA_SDK_API int rs_get_target_waypoint_by_position(int16_t handle, const rs_wayPoint_S *source,
                                                    const rs_CoordCalibrateByJointAngleAndTool *coord,
                                                    const rs_Pos *tool_end_position,
                                                    const rs_ToolInEndDesc *tool, rs_wayPoint_S *target);
/// The quaternion of roll, pitch and yaw (not normalised), computed here: no login needed. Returns 0.
OVRA_SDK_API int rs_rpy_to_quaternion(int16_t handle, const rs_Rpy *rpy, rs_Ori *orientation);
/// Roll, pitch and yaw of a quaternion scaled to unit length, computed here: no login needed.
/// Returns 0, also for a zero quaternion or one holding NaN or an infinity, which gives NaN angles.
OVRA_SDK_API int rs_quaternion_to_rpy(int16_t handle, const rs_Ori *orientation, rs_Rpy *rpy);
/// Sends the tool as the controller's tool offset and keeps it. Remote. Returns 0; -1 when the
/// controller does not confirm it; 10002 when the tool's orientation is no rotation (nothing sent
/// or kept).
OVRA_SDK_API int rs_set_tool_end_param(int16_t handle, const rs_ToolInEndDesc *tool);
/// The same as rs_set_tool_end_param: returns 0, -1 or 10002 as it does.
OVRA_SDK_API int rs_set_tool_kinematics_param(int16_t handle, const rs_ToolInEndDesc *tool);
/// Sends a tool of no mass; the kept tool dynamics stay. Remote; the controller's result.
OVRA_SDK_API int rs_set_none_tool_dynamics_param(int16_t handle);
/// Keeps and sends the tool dynamics. Remote; the controller's result.
OVRA_SDK_API int rs_set_tool_dynamics_param(int16_t handle, const rs_ToolDynamicsParam *dynamics);
/// The tool dynamics last kept. Returns 0.
OVRA_SDK_API int rs_get_tool_dynamics_param(int16_t handle, rs_ToolDynamicsParam *dynamics);
/// Sends a tool offset of zero; the kept tool stays. Remote; the controller's result.
OVRA_SDK_API int rs_set_none_tool_kinematics_param(int16_t handle);
/// The tool last kept. Returns 0.
OVRA_SDK_API int rs_get_tool_kinematics_param(int16_t handle, rs_ToolInEndDesc *tool);

// ---------------------------------------------------------------------------------------------
// Robot control and status.

/// Powers the arm on, releases the brakes, waits for it to run, then sets the tool dynamics, the
/// collision class and the start-up values and writes the arm's state. The wait asks the arm's
/// mode up to 5,000 times, 1 ms apart: about 5 s of pauses plus the 5,000 answers, each within the
/// request time-out of 1 s (a request that fails ends the call with its code). Remote. Returns 0,
/// or 10001 when the brakes stay on or the arm never runs.
OVRA_SDK_API int rs_robot_startup(int16_t handle, const rs_ToolDynamicsParam *dynamics,
                                  uint8_t collision_class, bool startup_flag1, bool startup_flag2,
                                  int32_t startup_value, rs_ROBOT_SERVICE_STATE *state);
/// Stops the program and powers the arm off, waiting for the power to go: the wait asks the arm's
/// mode up to 10,000 times, 1 ms apart (about 10 s of pauses plus the answers, each within the
/// request time-out of 1 s; a request that fails ends the call with its code). Remote. Returns 0,
/// also when the power is still on after the last reading.
OVRA_SDK_API int rs_robot_shutdown(int16_t handle);
/// Recovers from a collision stop. Remote; the controller's result.
OVRA_SDK_API int rs_collision_recover(int16_t handle);
/// Writes the run state of the controller's program. Remote. Returns 0.
OVRA_SDK_API int rs_get_robot_state(int16_t handle, rs_RobotState *state);
/// Starts the controller's program. Remote. Returns true when that failed (any result but 0 of
/// the start) or the handle is unknown.
OVRA_SDK_API bool rs_project_startup(int16_t handle);
/// Stops the controller's program. Remote. Returns true when that failed or the handle is unknown.
OVRA_SDK_API bool rs_project_stop(int16_t handle);
/// Simulates the arm or drives the real one. Remote; the controller's result (0 without a call for
/// a mode that is neither).
OVRA_SDK_API int rs_set_work_mode(int16_t handle, rs_RobotWorkMode mode);
/// Writes whether the arm is simulated or real. Remote. Returns 0.
OVRA_SDK_API int rs_get_work_mode(int16_t handle, rs_RobotWorkMode *mode);
/// Sets the collision class. Remote; the controller's result.
OVRA_SDK_API int rs_set_collision_class(int16_t handle, int collision_class);
/// Sets the collision class `grade | (second_value << 5)`. Remote; the controller's result.
OVRA_SDK_API int rs_set_collision_class2(int16_t handle, int grade, int second_value);
/// Writes the collision class. Remote. Returns 0.
OVRA_SDK_API int rs_get_collision_class(int16_t handle, int *collision_class);
/// Writes the versions of the joints and the tool. Remote. Returns 0, or 10010.
OVRA_SDK_API int rs_get_device_info(int16_t handle, rs_RobotDevInfo *info);
/// Writes whether the controller reports an arm. Remote. Returns 0.
OVRA_SDK_API int rs_is_have_real_robot(int16_t handle, bool *exist);
/// Writes whether the online mode is on (link input CI00). Remote. Returns 0, or 10002 when the
/// controller has no such input.
OVRA_SDK_API int rs_is_online_mode(int16_t handle, bool *online);
/// Writes whether this controller is the online master (link input CI01); true when it cannot be
/// read. Remote. Returns as rs_is_online_mode.
OVRA_SDK_API int rs_is_online_master_mode(int16_t handle, bool *master);
/// Fills the six joint statuses as the controller reads them, in joint order, without scaling:
/// current, speed and target current truncated toward zero (keeping the low 32 bits), position,
/// voltage, temperature, target speed and target position as floats; error_code is not written
/// (it keeps the caller's bytes). Remote. Returns 0, or 10010 when the controller gives fewer than
/// six values of one kind, a whole number beyond 64 bits, or a value a float cannot hold (beyond
/// the float range, NaN or an infinity): the joints before the first such joint are written, it
/// and the joints after it keep the caller's bytes.
OVRA_SDK_API int rs_get_joint_status(int16_t handle, rs_JointStatus joint_status[6]);
/// Writes the way point of the current joint angles. Remote. Returns 0; 10006 when the joint
/// angles cannot be read ("get joint angle error!" goes to the standard output stream); 10011 or
/// 10010 when their forward kinematics fails.
OVRA_SDK_API int rs_get_current_waypoint(int16_t handle, rs_wayPoint_S *waypoint);
/// Writes the diagnosis values of the arm, each as soon as it is read: robot current, robot voltage,
/// control box temperature (truncated, low 8 bits), the emergency stops, power and whether the arm
/// runs. The reserved bytes and end_speed are not written (they keep the caller's bytes). Remote.
/// Returns 0, or 10010 when a current or voltage is one a float cannot hold (beyond the float
/// range, NaN or an infinity) or the temperature a whole number beyond 64 bits: the fields read
/// before it are written, it and the later ones keep the caller's bytes.
OVRA_SDK_API int rs_get_diagnosis_info(int16_t handle, rs_RobotDiagnosis *diagnosis);
/// Writes the end speed of the diagnosis (0: the controller does not report it) when it is read.
/// Remote. Returns as rs_get_diagnosis_info.
OVRA_SDK_API int rs_get_robot_end_speed(int16_t handle, float *end_speed);
/// Pauses the controller's program. Remote; the controller's result.
OVRA_SDK_API int rs_set_client_status_pause(int16_t handle);
/// Sends the controller's program the same pause request as rs_set_client_status_pause. Remote;
/// the controller's result.
OVRA_SDK_API int rs_set_client_status_continue(int16_t handle);
/// Stops the controller's program. Remote; the controller's result.
OVRA_SDK_API int rs_set_client_status_stop(int16_t handle);
/// Sends nothing and returns -1 (1002 for an unknown handle): the program command it asks for (2)
/// is not one the controller has.
OVRA_SDK_API int rs_set_client_status_run(int16_t handle);
/// Starts (0) or stops (1) the controller's program. Remote; the controller's result; -1 for
/// another command up to 255, 1003 for one outside 0..255 (nothing sent).
OVRA_SDK_API int rs_set_robot_tesq_stop(int16_t handle, int command);
/// Carries out a robot control command: releasing the brakes, powering off, switching force
/// control (remote; the controller's result), or setting and clearing the start-up flags (0).
/// Returns 0 without doing anything for another command up to 15, and -1 for one above 15.
OVRA_SDK_API int rs_robot_control(int16_t handle, rs_RobotControlCommand command);

// ---------------------------------------------------------------------------------------------
// Board and tool IO.

/// Lists the board IO of one kind (values -1.0) into `configs`: at most `capacity` entries, their
/// number in `count`. Each entry written has its kind, name (NUL-terminated, zero bytes after it),
/// address and value, and an empty io_id. Remote. Returns 0; 1003 for a negative capacity; 10002
/// for a kind without board IO or more than 256 IO of the kind; or the code of a count of the board
/// that cannot be read (10004, 10008, 10010 as for any remote call), with the entries listed before
/// it written and counted.
OVRA_SDK_API int rs_get_board_io_config(int16_t handle, rs_RobotIoType type, rs_RobotIoDesc *configs,
                                        int capacity, int *count);
/// Drives the standard digital or analog output of that name. Remote; the controller's result, or
/// 10002 for a name or kind that is no standard output.
OVRA_SDK_API int rs_set_board_io_status_by_name(int16_t handle, rs_RobotIoType type, const char *name,
                                                double value);
/// Drives the standard digital or analog output at an address. Remote; the controller's result, or
/// 10002 for a kind that is no standard output.
OVRA_SDK_API int rs_set_board_io_status_by_addr(int16_t handle, rs_RobotIoType type, int address,
                                                double value);
/// Reads the board IO of that name. Remote. Returns 0, or 10002 for a name the kind does not have.
OVRA_SDK_API int rs_get_board_io_status_by_name(int16_t handle, rs_RobotIoType type, const char *name,
                                                double *value);
/// Reads the board IO at an address. Remote. Returns 0, or 10002 for an address or kind the board
/// does not have.
OVRA_SDK_API int rs_get_board_io_status_by_addr(int16_t handle, rs_RobotIoType type, int address,
                                                double *value);
/// Supplies the tool with 0, 12 or 24 V. Remote; the controller's result.
OVRA_SDK_API int rs_set_tool_power_type(int16_t handle, rs_ToolPowerType type);
/// Writes the tool's supply. Remote. Returns 0.
OVRA_SDK_API int rs_get_tool_power_type(int16_t handle, rs_ToolPowerType *type);
/// Makes a tool digital IO an input or an output. Remote; the controller's result.
OVRA_SDK_API int rs_set_tool_io_type(int16_t handle, rs_ToolDigitalIOAddr address, rs_ToolIOType type);
/// Writes the tool's supply in volts. Remote. Returns 0.
OVRA_SDK_API int rs_get_tool_power_voltage(int16_t handle, double *voltage);
/// Reads the tool digital input of that name (T_DI/O_00 .. T_DI/O_03) as 1.0 or 0.0. Remote.
/// Returns 0, or 10002 for a name that is not nine characters long.
OVRA_SDK_API int rs_get_tool_io_status(int16_t handle, const char *name, double *value);
/// Drives the tool output of that name high (0) or low (other). Remote; the controller's result, or
/// 10002 for another name.
OVRA_SDK_API int rs_set_tool_do_status(int16_t handle, const char *name, rs_IO_STATUS status);

// ---------------------------------------------------------------------------------------------
// Safety, parameters and speed regulation.

/// Keeps the recognition parameters. Returns 0.
OVRA_SDK_API int rs_set_robot_recognition_param(int16_t handle, const rs_RobotRecongnitionParam *param);
/// The recognition parameters last kept (`unused` is not read). Returns 0.
OVRA_SDK_API int rs_get_robot_recognition_param(int16_t handle, int unused, rs_RobotRecongnitionParam *param);
/// Sends the safety limits and the operational mode. Remote. Returns 0, or 10001 when the
/// controller refuses them.
OVRA_SDK_API int rs_set_robot_safety_config(int16_t handle, const rs_RobotSafetyConfig *config);
/// Keeps the base parameters; nothing is sent. Returns 30000.
OVRA_SDK_API int rs_set_robot_base_parameters(int16_t handle, const rs_RobotBaseParameters *param);
/// The base parameters last kept. Returns 0.
OVRA_SDK_API int rs_get_robot_base_parameters(int16_t handle, rs_RobotBaseParameters *param);
/// Keeps the joint parameters. Returns 0.
OVRA_SDK_API int rs_set_robot_joints_parameter(int16_t handle, const rs_RobotJointsParameter *param);
/// The joint parameters last kept. Returns 0.
OVRA_SDK_API int rs_get_robot_joints_parameter(int16_t handle, rs_RobotJointsParameter *param);
/// Keeps the speed-regulation parameters, whose reference speed the regulation uses. Returns 0.
OVRA_SDK_API int rs_set_regulate_speed_param(int16_t handle, const rs_RegulateSpeedModeParamConfig_t *param);
/// The speed-regulation parameters last kept. Returns 0.
OVRA_SDK_API int rs_get_regulate_speed_param(int16_t handle, rs_RegulateSpeedModeParamConfig_t *param);
/// With `enable`, sets the speed fraction to the first joint's speed over the reference speed.
/// Remote. Returns 0 (also without `enable`, doing nothing), or 10002 when no fraction can be made
/// (no speed, or a reference speed that is not above the joint's).
OVRA_SDK_API int rs_enable_regulate_speed_mode(int16_t handle, bool enable);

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

#undef RS_INT_ENUM

#endif /* OVRA_SDK_LEGACY_CAPI_H */
