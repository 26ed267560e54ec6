#pragma once

// Records and enumerations of the legacy robot service (ServiceInterface and the rs_ functions).
//
// They cross the class and the flat function interfaces by pointer and by reference, so their
// fields, order and widths are fixed: plain data with natural alignment unless marked packed, no
// constructors, no default member values (a C program sees the same layout). Lengths are in
// metres, angles in radians unless a field says otherwise. Misspelt names keep their spelling.
// The layout checks at the end of this header fail the build when a record changes shape.

#include <cstddef>
#include <cstdint>

namespace ovra_robot_namespace {

// ---------------------------------------------------------------------------------------------
// Geometry and way points.

/// A Cartesian position.
struct Pos
{
    double x; ///< metres
    double y; ///< metres
    double z; ///< metres
};

/// An orientation as a quaternion, scalar first.
struct Ori
{
    double w; ///< scalar part
    double x; ///< first vector component
    double y; ///< second vector component
    double z; ///< third vector component
};

/// Roll, pitch and yaw in radians; the rotation is Rz(rz)·Ry(ry)·Rx(rx).
struct Rpy
{
    double rx; ///< roll
    double ry; ///< pitch
    double rz; ///< yaw
};

/// One way point: the flange pose and the six joint angles that reach it.
struct wayPoint_S
{
    Pos position;           ///< flange position in the base frame
    Ori orientation;        ///< flange orientation in the base frame
    double joint_angles[6]; ///< radians, joint 1 first
};

/// A position and a quaternion.
struct PositionAndQuaternion
{
    Pos position;    ///< position
    Ori orientation; ///< orientation
};

/// A relative offset applied to moves.
struct MoveRelative
{
    bool enabled;             ///< whether the global offset applies to the joint and line moves
    float position_offset[3]; ///< x, y, z in metres
    Ori orientation_offset;   ///< rotation of the offset
};

/// A tool: its end in the flange frame.
struct ToolInEndDesc
{
    Pos position;    ///< tool end position in the flange frame
    Ori orientation; ///< tool end orientation in the flange frame
};

/// A coordinate system: the base (frame_type 0), the flange (1), or a user frame (2) given by
/// three arm poses (their joint angles) and a tool.
struct CoordCalibrateByJointAngleAndTool
{
    std::int32_t frame_type;         ///< 0 base, 1 flange, 2 user frame
    std::int32_t calibration_method; ///< which axes the three points fix (user frames)
    double calibration_points[3][6]; ///< three sets of six joint angles
    ToolInEndDesc tool;              ///< the tool the points were taken with
};

/// Inertia tensor components, in the order the controller takes them.
struct ToolInertia
{
    double values[6]; ///< tensor components
};

/// Tool dynamics: centre of mass, mass and inertia.
struct ToolDynamicsParam
{
    Pos com;             ///< centre of mass x, y, z in metres
    double payload;      ///< mass in kilograms
    ToolInertia inertia; ///< inertia tensor
};

/// Six joint limits: velocities in degrees per second or accelerations in degrees per second
/// squared, converted to radians when sent to the controller.
struct JointVelcAccParam
{
    double values[6]; ///< joint 1 first
};

/// Six joint angles.
struct JointParam
{
    double joint_angles[6]; ///< radians, joint 1 first
};

/// The six values of the tool's force sensor, as the controller gives them.
struct ForceSensorData
{
    double values[6]; ///< forces and torques
};

/// Joint ranges of motion.
struct JointRangeOfMotion
{
    std::uint8_t reserved[8]; ///< never read or written by this library
    /// The range of one joint.
    struct Range
    {
        double minimum; ///< lower bound
        double maximum; ///< upper bound
    };
    Range ranges[6]; ///< joint 1 first
};

/// Denavit-Hartenberg parameters of the arm, per joint.
struct RobotDhPara
{
    double reserved[6]; ///< never written by this library
    double alpha[6];    ///< link twists
    double a[6];        ///< link lengths
    double d[6];        ///< link offsets
    double theta[6];    ///< joint angle offsets
};

/// A move profile given to a single call. Its joint limits are converted to radians when sent.
struct MoveProfile_t
{
    double joint_max_acc[6];                               ///< joint accelerations, degrees/s²
    double joint_max_velc[6];                              ///< joint velocities, degrees/s
    double end_max_line_acc;                               ///< end-line acceleration, m/s²
    double end_max_line_velc;                              ///< end-line velocity, m/s
    MoveRelative relative_move;                            ///< relative offset
    CoordCalibrateByJointAngleAndTool relative_move_coord; ///< frame of the relative offset
    double blend_radius;                                   ///< blend radius
    ToolInEndDesc tool;                                    ///< tool
};

// ---------------------------------------------------------------------------------------------
// Real-time status and events.

#pragma pack(push, 1)
/// One joint's status; always handled as an array of six. Packed: 34 bytes. The real-time function
/// gets it scaled; ServiceInterface::robotServiceGetRobotJointStatus writes the values as the
/// controller reads them. Whole numbers are truncated toward zero.
struct JointStatus
{
    std::int32_t current;        ///< amperes × 1000 (real-time), amperes (status query)
    std::int32_t speed;          ///< degrees (real-time), radians (status query) per second
    float position;              ///< radians
    float voltage;               ///< volts
    float temperature;           ///< degrees Celsius
    std::int32_t target_current; ///< like current
    float target_speed;          ///< like speed
    float target_position;       ///< radians
    std::int16_t error_code;     ///< 0 in real-time records; never written by the status query
};
#pragma pack(pop)

/// One robot event, made from a controller message.
struct RobotEventInfo
{
    std::int32_t event_type;   ///< the legacy event type of the message code
    std::int32_t event_code;   ///< the controller's message code
    const char *event_content; ///< the message text, valid during the callback only
};

// ---------------------------------------------------------------------------------------------
// Status and parameter records.

/// Device information: model and version texts (each NUL-terminated within its field).
struct RobotDevInfo
{
    std::uint8_t type;         ///< device type
    std::uint8_t reserved[32]; ///< never written by this library
    char info_text[16];        ///< device information
    /// Versions of one joint.
    struct JointVersions
    {
        char hardware_version[8];  ///< decimal text
        char firmware_version[16]; ///< decimal text
    };
    JointVersions joint_versions[6]; ///< joint 1 first
    char tool_hardware_version[8];   ///< decimal text
    char tool_firmware_version[16];  ///< decimal text
};

#pragma pack(push, 1)
/// Diagnosis values of the arm. Packed: each field directly follows the previous one.
struct RobotDiagnosis
{
    std::uint8_t reserved1;               ///< never written by this library
    float robot_current;                  ///< amperes
    float robot_voltage;                  ///< volts
    std::uint8_t power_on;                ///< 0 or 1
    std::uint8_t control_box_temperature; ///< degrees Celsius
    std::uint8_t reserved2[2];            ///< never written by this library
    std::uint8_t robot_emergency_stop;    ///< 0 or 1
    std::uint8_t system_emergency_stop;   ///< 0 or 1
    std::uint8_t reserved3[2];            ///< never written by this library
    std::uint8_t arm_running;             ///< 0 or 1
    float end_speed;                      ///< never written by this library
};

/// Common data of one joint; the caller passes an array. Packed: 60 bytes.
struct JointCommonData
{
    std::int16_t current;          ///< as read, truncated
    std::int16_t temperature;      ///< as read, truncated
    std::int16_t servo_mode;       ///< a servo mode value
    std::uint8_t reserved1[4];     ///< never written by this library
    std::int32_t target_current;   ///< as read, truncated
    std::int32_t target_speed;     ///< as read, truncated
    std::int32_t target_position;  ///< as read, truncated
    std::uint8_t reserved2[2];     ///< never written by this library
    std::int16_t max_speed;        ///< as read, truncated
    std::int16_t max_acceleration; ///< as read, truncated
    std::int32_t min_position;     ///< as read, truncated
    std::int32_t max_position;     ///< as read, truncated
    std::uint8_t reserved3[24];    ///< never written by this library
};
#pragma pack(pop)

/// One input or output of the controller board or the tool.
struct RobotIoDesc
{
    char io_id[32];       ///< 32 zero bytes (an empty text) in every entry listed: the IO have no id
    std::int32_t io_type; ///< a RobotIoType value
    char io_name[32];     ///< NUL-terminated name
    std::int32_t io_addr; ///< address
    double io_value;      ///< value (-1.0 in configuration lists)
};

/// Safety configuration of the arm.
struct RobotSafetyConfig
{
    std::uint16_t joint_speed_limits[6]; ///< joint 1 first
    std::uint32_t tcp_speed_limit;       ///< tool-centre-point speed limit
    std::uint32_t tcp_force_limit;       ///< tool-centre-point force limit
    std::uint32_t momentum_limit;        ///< momentum limit
    std::uint32_t power_limit;           ///< power limit
    std::uint8_t reserved;               ///< not read
    std::uint8_t operational_mode;       ///< 0 disabled, 1 automatic, 2 manual
};

/// Recognition parameters, kept for the caller (opaque).
struct RobotRecongnitionParam
{
    std::uint8_t data[258]; ///< the caller's
};

/// Seam-tracking parameters, kept for the caller (opaque).
struct SeamTracking
{
    std::uint8_t data[272]; ///< the caller's
};

/// Base parameters, kept for the caller (opaque).
struct RobotBaseParameters
{
    std::uint8_t data[1136]; ///< the caller's
};

/// Speed-regulation parameters, kept for the caller; only the reference speed is read.
struct RegulateSpeedModeParamConfig_t
{
    std::uint8_t reserved1[16]; ///< the caller's
    double reference_speed;     ///< reference speed of the speed regulation
    std::uint8_t reserved2[88]; ///< the caller's
};

/// Joint parameters, kept for the caller (opaque).
struct RobotJointsParameter
{
    std::uint8_t data[168]; ///< the caller's
};

// Records of operations that are not implemented; nothing reads their fields.

/// Admittance parameters of force control.
struct AdmittancePatam_t
{
    double mass[6];      ///< virtual masses
    double damp[6];      ///< damping
    double stiffness[6]; ///< stiffness
};

/// Safety status of the program runtime.
struct TesqSafetyStatus
{
    std::uint8_t status[8]; ///< status flags
};

/// Gravity component of the tool's force sensor.
struct RobotGravityComponent
{
    double x; ///< force along x
    double y; ///< force along y
    double z; ///< force along z
};

/// Zero offsets of the joints.
struct RobotJointOffset
{
    double offsets[6]; ///< joint 1 first
};

/// Weaving parameters of a move.
struct WeaveMove
{
    std::int32_t weave_type; ///< pattern
    double amplitude;        ///< metres
    double frequency;        ///< hertz
    double dwell[2];         ///< dwell times at both ends, seconds
};

/// Trajectory of a dynamics identification.
struct Robot_Dyn_identify_traj
{
    std::int32_t traj_type; ///< trajectory kind
    std::int32_t duration;  ///< seconds
    double joint_range[6];  ///< radians
};

// Records of the flat functions.

/// Way points of a tool calibration: up to four for the position, up to three for the
/// orientation.
struct ToolCalibrationWaypoints
{
    std::int32_t position_count;      ///< way points used of position_points
    wayPoint_S position_points[4];    ///< way points for the position
    std::int32_t orientation_count;   ///< way points used of orientation_points
    wayPoint_S orientation_points[3]; ///< way points for the orientation
    std::int32_t orientation_method;  ///< a ToolKinematicsOriCalibrateMathod value
};

/// Every inverse-kinematics solution of a pose, up to eight.
struct InverseKinSolutions
{
    wayPoint_S solutions[8]; ///< the first `count` are set
    std::int32_t count;      ///< number of solutions
};

// ---------------------------------------------------------------------------------------------
// Enumerations (int-sized; members carry a prefix since they share one namespace).

/// Model of the arm, as the extended login reports it.
enum RobotType : int
{
    ROBOT_TYPE_OVRA_Q3 = 0,
    ROBOT_TYPE_OVRA_Q4 = 1,
    ROBOT_TYPE_OVRA_Q6 = 2,
    ROBOT_TYPE_Q2V = 3,
    ROBOT_TYPE_Q2 = 4,
    ROBOT_TYPE_Q3V = 5,
    ROBOT_TYPE_Q3K = 6,
    ROBOT_TYPE_Q6V = 7,
    ROBOT_TYPE_Q8 = 8,
    ROBOT_TYPE_Q9 = 9,
    ROBOT_TYPE_Q9D = 10,
    ROBOT_TYPE_H2 = 11,
    ROBOT_TYPE_H4 = 12,
    ROBOT_TYPE_Z7B = 20,
    ROBOT_TYPE_Q3W = 501,
    ROBOT_TYPE_Q3M_B = 502,
    ROBOT_TYPE_Q3M_C = 503,
    ROBOT_TYPE_Q9_L1 = 901,
    ROBOT_TYPE_Q9_L2A = 902,
};

/// Level of a record given to the log function.
enum LOG_LEVEL : int
{
    LOG_LEVEL_INFO = 0,
    LOG_LEVEL_DEBUG = 1,
    LOG_LEVEL_WARNING = 2,
    LOG_LEVEL_ERROR = 3,
    LOG_LEVEL_FATAL = 4,
};

/// Results of the legacy operations (texts: ServiceInterface::getErrDescByCode).
enum RobotErrorCode : int
{
    ERR_SUCCESS = 0,
    ERR_BASE = 10000,
    ERR_FAILED = 10001,
    ERR_PARAMETER = 10002,
    ERR_SOCKET_CONNECT = 10003,
    ERR_SOCKET_DISCONNECT = 10004,
    ERR_CREATE_REQUEST = 10005,
    ERR_INTERNAL_VARIABLE = 10006,
    ERR_REQUEST_TIMEOUT = 10007,
    ERR_SEND_REQUEST = 10008,
    ERR_RESPONSE_NULL = 10009,
    ERR_RESOLVE_RESPONSE = 10010,
    ERR_FORWARD_KIN = 10011,
    ERR_INVERSE_KIN = 10012,
    ERR_TOOL_CALIBRATION = 10013,
    ERR_TOOL_CALIBRATION_PARAMETER = 10014,
    ERR_COORD_CALIBRATION = 10015,
    ERR_BASE_TO_USER = 10016,
    ERR_USER_TO_BASE = 10017,
    ERR_MOTION_VARIABLE = 10018,
    ERR_MOTION_REQUEST = 10019,
    ERR_MOTION_CREATE_REQUEST = 10020,
    ERR_MOTION_INTERRUPTED = 10021,
    ERR_WAYPOINT_VECTOR_LENGTH = 10022,
    ERR_RESPONSE_ERROR_MESSAGE = 10023,
    ERR_NO_REAL_ROBOT = 10024,
    ERR_SLOW_STOP = 11025,
    ERR_FAST_STOP = 11026,
    ERR_PAUSE = 11027,
    ERR_CONTINUE = 11028,
    ERR_NOT_AT_TRACK_START = 21007, ///< no text
    ERR_NO_IK_SOLUTION = 21104,     ///< no text
    ERR_NOT_IMPLEMENTED = 30000,    ///< no text
};

/// A command of the robot control operation.
enum RobotControlCommand : int
{
    ROBOT_CONTROL_RELEASE_BRAKE = 0,
    ROBOT_CONTROL_POWER_OFF = 1,
    ROBOT_CONTROL_FORCE_CONTROL_OFF = 4,
    ROBOT_CONTROL_FORCE_CONTROL_ON = 5,
    ROBOT_CONTROL_SET_STARTUP_FLAG1 = 8,
    ROBOT_CONTROL_CLEAR_STARTUP_FLAG1 = 9,
    ROBOT_CONTROL_SET_STARTUP_FLAG2 = 12,
    ROBOT_CONTROL_CLEAR_STARTUP_FLAG2 = 13,
};

/// State of the arm reported by the start-up.
enum ROBOT_SERVICE_STATE : int
{
    ROBOT_SERVICE_READY = 0,
    ROBOT_SERVICE_STARTING = 1,
    ROBOT_SERVICE_WORKING = 2,
    ROBOT_SERVICE_POWER_OFF = 4,
    ROBOT_SERVICE_NO_CONTROLLER = 7,
};

/// Whether the arm is simulated or real.
enum RobotWorkMode : int
{
    ROBOT_WORK_MODE_SIMULATED = 0,
    ROBOT_WORK_MODE_REAL = 1,
};

/// Run state of the controller's program.
enum RobotState : int
{
    ROBOT_STATE_STOPPED = 0,
    ROBOT_STATE_RUNNING = 1,
    ROBOT_STATE_PAUSED = 2,
};

/// Kind of a board or tool input or output.
enum RobotIoType : int
{
    ROBOT_IO_CONFIGURABLE_INPUT = 0,
    ROBOT_IO_CONFIGURABLE_OUTPUT = 1,
    ROBOT_IO_RESERVED_2 = 2,
    ROBOT_IO_RESERVED_3 = 3,
    ROBOT_IO_STANDARD_DIGITAL_INPUT = 4,
    ROBOT_IO_STANDARD_DIGITAL_OUTPUT = 5,
    ROBOT_IO_STANDARD_ANALOG_INPUT = 6,
    ROBOT_IO_STANDARD_ANALOG_OUTPUT = 7,
    ROBOT_IO_TOOL_DIGITAL_INPUT = 8,
    ROBOT_IO_TOOL_DIGITAL_OUTPUT = 9,
    ROBOT_IO_TOOL_ANALOG_INPUT = 10,
};

/// Supply voltage of the tool.
enum ToolPowerType : int
{
    TOOL_POWER_OUT_0V = 0,
    TOOL_POWER_OUT_12V = 1,
    TOOL_POWER_OUT_24V = 2,
};

/// Direction of a tool digital input or output (any value but 0 is an output).
enum ToolIOType : int
{
    TOOL_IO_INPUT = 0,
    TOOL_IO_OUTPUT = 1,
};

/// The four tool digital inputs and outputs.
enum ToolDigitalIOAddr : int
{
    TOOL_DIGITAL_IO_0 = 0,
    TOOL_DIGITAL_IO_1 = 1,
    TOOL_DIGITAL_IO_2 = 2,
    TOOL_DIGITAL_IO_3 = 3,
};

/// Level driven on a tool output: 0 drives it high, any other value low.
enum IO_STATUS : int
{
    IO_STATUS_VALID = 0,
    IO_STATUS_INVALID = 1,
};

/// Firmware update command; passed on without interpretation.
enum update_board_firmware_cmd : int
{
    UPDATE_BOARD_FIRMWARE_MASTER = 0,
    UPDATE_BOARD_FIRMWARE_SLAVE = 1,
};

/// Axis of a teach move: joints 1 to 6, translation along x, y, z, rotation about x, y, z.
enum teach_mode : int
{
    TEACH_NONE = 0,
    TEACH_JOINT1 = 1,
    TEACH_JOINT2 = 2,
    TEACH_JOINT3 = 3,
    TEACH_JOINT4 = 4,
    TEACH_JOINT5 = 5,
    TEACH_JOINT6 = 6,
    TEACH_MOV_X = 7,
    TEACH_MOV_Y = 8,
    TEACH_MOV_Z = 9,
    TEACH_ROT_X = 10,
    TEACH_ROT_Y = 11,
    TEACH_ROT_Z = 12,
};

/// Control of the controller's program.
enum RobotMoveControlCommand : int
{
    ROBOT_MOVE_STOP = 0,
    ROBOT_MOVE_PAUSE = 1,
    ROBOT_MOVE_CONTINUE = 2,
};

/// Kind of a track move through the global way points.
enum move_track : int
{
    NO_TRACK = 0,
    TRACK_LINE = 3,
    TRACK_SPLINE = 10,
    TRACK_ARC = 11,
    TRACK_CIRCLE = 12,
};

/// Orientation method of a tool calibration (not interpreted).
enum ToolKinematicsOriCalibrateMathod : int
{
    TOOL_ORI_CALIBRATE_XOY = 0,
    TOOL_ORI_CALIBRATE_YOZ = 1,
    TOOL_ORI_CALIBRATE_ZOX = 2,
};

/// How a file of poses describes orientations (not interpreted).
enum POSITION_ORIENTATION_TYPE : int
{
    POSITION_QUATERNION = 0,
    POSITION_RPY = 1,
};

// ---------------------------------------------------------------------------------------------
// Functions the application registers; each gets back the user argument given with it.

/// Receives the six joints' status (an array of `count`), 50 times a second. A record with fewer
/// than six values of a kind, one a float field cannot hold (beyond the float range, NaN or an
/// infinity), or one an integer field cannot take as
/// ServiceInterface::robotServiceGetRobotJointStatus takes it (NaN, an infinity, or a whole number
/// beyond 64 bits once scaled to amperes × 1000 or degrees per second; within 64 bits the low 32
/// bits are kept) is dropped: none of its functions is called.
using RealTimeJointStatusCallback = void (*)(const JointStatus *joint_status, int count, void *arg);
/// Receives the current way point, 50 times a second.
using RealTimeRoadPointCallback = void (*)(const wayPoint_S *way_point, void *arg);
/// Receives the end speed (never called).
using RealTimeEndSpeedCallback = void (*)(double speed, void *arg);
/// Receives each robot event.
using RobotEventCallback = void (*)(const RobotEventInfo *event, void *arg);
/// Receives the step number (0), 50 times a second.
using RealTimeMovepStepNumNotifyCallback = void (*)(int step, void *arg);
/// Receives each log record of the JSON-RPC client.
using RobotLogPrintCallback = void (*)(LOG_LEVEL level, const char *message, void *arg);

// ---------------------------------------------------------------------------------------------
// Layouts.

static_assert(sizeof(Pos) == 24 && sizeof(Ori) == 32 && sizeof(Rpy) == 24, "Pos, Ori, Rpy");
static_assert(sizeof(wayPoint_S) == 104 && offsetof(wayPoint_S, orientation) == 24 &&
                  offsetof(wayPoint_S, joint_angles) == 56,
              "wayPoint_S");
static_assert(sizeof(MoveRelative) == 48 && offsetof(MoveRelative, position_offset) == 4 &&
                  offsetof(MoveRelative, orientation_offset) == 16,
              "MoveRelative");
static_assert(sizeof(ToolInEndDesc) == 56 && offsetof(ToolInEndDesc, orientation) == 24, "ToolInEndDesc");
static_assert(sizeof(CoordCalibrateByJointAngleAndTool) == 208 &&
                  offsetof(CoordCalibrateByJointAngleAndTool, calibration_method) == 4 &&
                  offsetof(CoordCalibrateByJointAngleAndTool, calibration_points) == 8 &&
                  offsetof(CoordCalibrateByJointAngleAndTool, tool) == 152,
              "CoordCalibrateByJointAngleAndTool");
static_assert(sizeof(ToolInertia) == 48, "ToolInertia");
static_assert(sizeof(ToolDynamicsParam) == 80 && offsetof(ToolDynamicsParam, payload) == 24 &&
                  offsetof(ToolDynamicsParam, inertia) == 32,
              "ToolDynamicsParam");
static_assert(sizeof(JointVelcAccParam) == 48 && sizeof(JointParam) == 48 && sizeof(ForceSensorData) == 48,
              "six doubles");
static_assert(sizeof(JointRangeOfMotion) == 104 && offsetof(JointRangeOfMotion, ranges) == 8,
              "JointRangeOfMotion");
static_assert(sizeof(RobotDhPara) == 240 && offsetof(RobotDhPara, alpha) == 48 &&
                  offsetof(RobotDhPara, a) == 96 && offsetof(RobotDhPara, d) == 144 &&
                  offsetof(RobotDhPara, theta) == 192,
              "RobotDhPara");
static_assert(sizeof(MoveProfile_t) == 432 && offsetof(MoveProfile_t, end_max_line_acc) == 96 &&
                  offsetof(MoveProfile_t, end_max_line_velc) == 104 &&
                  offsetof(MoveProfile_t, relative_move) == 112 &&
                  offsetof(MoveProfile_t, relative_move_coord) == 160 &&
                  offsetof(MoveProfile_t, blend_radius) == 368 && offsetof(MoveProfile_t, tool) == 376,
              "MoveProfile_t");
static_assert(sizeof(JointStatus) == 34 && sizeof(JointStatus[6]) == 204 &&
                  offsetof(JointStatus, speed) == 4 && offsetof(JointStatus, position) == 8 &&
                  offsetof(JointStatus, voltage) == 12 && offsetof(JointStatus, temperature) == 16 &&
                  offsetof(JointStatus, target_current) == 20 && offsetof(JointStatus, target_speed) == 24 &&
                  offsetof(JointStatus, target_position) == 28 && offsetof(JointStatus, error_code) == 32,
              "JointStatus");
static_assert(sizeof(RobotEventInfo) == 16 && offsetof(RobotEventInfo, event_code) == 4 &&
                  offsetof(RobotEventInfo, event_content) == 8,
              "RobotEventInfo");
static_assert(sizeof(RobotDevInfo) == 217 && offsetof(RobotDevInfo, reserved) == 1 &&
                  offsetof(RobotDevInfo, info_text) == 33 && offsetof(RobotDevInfo, joint_versions) == 49 &&
                  offsetof(RobotDevInfo, tool_hardware_version) == 193 &&
                  offsetof(RobotDevInfo, tool_firmware_version) == 201,
              "RobotDevInfo");
static_assert(sizeof(RobotDiagnosis) == 22 && offsetof(RobotDiagnosis, robot_current) == 1 &&
                  offsetof(RobotDiagnosis, robot_voltage) == 5 && offsetof(RobotDiagnosis, power_on) == 9 &&
                  offsetof(RobotDiagnosis, control_box_temperature) == 10 &&
                  offsetof(RobotDiagnosis, robot_emergency_stop) == 13 &&
                  offsetof(RobotDiagnosis, system_emergency_stop) == 14 &&
                  offsetof(RobotDiagnosis, arm_running) == 17 && offsetof(RobotDiagnosis, end_speed) == 18,
              "RobotDiagnosis");
static_assert(sizeof(JointCommonData) == 60 && offsetof(JointCommonData, servo_mode) == 4 &&
                  offsetof(JointCommonData, target_current) == 10 &&
                  offsetof(JointCommonData, target_speed) == 14 &&
                  offsetof(JointCommonData, target_position) == 18 &&
                  offsetof(JointCommonData, max_speed) == 24 &&
                  offsetof(JointCommonData, max_acceleration) == 26 &&
                  offsetof(JointCommonData, min_position) == 28 &&
                  offsetof(JointCommonData, max_position) == 32,
              "JointCommonData");
static_assert(sizeof(RobotIoDesc) == 80 && offsetof(RobotIoDesc, io_type) == 32 &&
                  offsetof(RobotIoDesc, io_name) == 36 && offsetof(RobotIoDesc, io_addr) == 68 &&
                  offsetof(RobotIoDesc, io_value) == 72,
              "RobotIoDesc");
static_assert(sizeof(RobotSafetyConfig) == 32 && offsetof(RobotSafetyConfig, tcp_speed_limit) == 12 &&
                  offsetof(RobotSafetyConfig, power_limit) == 24 &&
                  offsetof(RobotSafetyConfig, operational_mode) == 29,
              "RobotSafetyConfig");
static_assert(sizeof(RobotRecongnitionParam) == 258 && sizeof(SeamTracking) == 272 &&
                  sizeof(RobotBaseParameters) == 1136 && sizeof(RobotJointsParameter) == 168,
              "kept parameter records");
static_assert(sizeof(RegulateSpeedModeParamConfig_t) == 112 &&
                  offsetof(RegulateSpeedModeParamConfig_t, reference_speed) == 16,
              "RegulateSpeedModeParamConfig_t");
static_assert(sizeof(ToolCalibrationWaypoints) == 752 &&
                  offsetof(ToolCalibrationWaypoints, position_points) == 8 &&
                  offsetof(ToolCalibrationWaypoints, orientation_count) == 424 &&
                  offsetof(ToolCalibrationWaypoints, orientation_points) == 432 &&
                  offsetof(ToolCalibrationWaypoints, orientation_method) == 744,
              "ToolCalibrationWaypoints");
static_assert(sizeof(InverseKinSolutions) == 840 && offsetof(InverseKinSolutions, count) == 832,
              "InverseKinSolutions");
static_assert(sizeof(RobotType) == 4 && sizeof(LOG_LEVEL) == 4 && sizeof(RobotErrorCode) == 4 &&
                  sizeof(RobotIoType) == 4 && sizeof(move_track) == 4,
              "int-sized enumerations");

} // namespace ovra_robot_namespace
