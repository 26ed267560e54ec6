#pragma once

namespace kest {
namespace common_interface {

// Enumerations of the robot API. Several share member names (Running, PowerOn, Unknown, None, ...),
// so they are all scoped. The values are fixed by the controller; misspelt members keep the
// controller's spelling. The return codes live in "ovra_sdk/error_codes.h".

/// Severity of a controller message.
enum class TraceLevel : int
{
    FATAL = 0,
    ERROR = 1,
    WARNING = 2,
    INFO = 3,
    DEBUG = 4,
};

/// State of the controller's program runtime.
enum class RuntimeState : int
{
    Running = 0,
    Retracting = 1,
    Pausing = 2,
    Paused = 3,
    Stepping = 4,
    Stopping = 5,
    Stopped = 6,
    Aborting = 7,
};

/// Mode of the arm.
enum class RobotModeType : int
{
    NoController = -1,
    Disconnected = 0,
    ConfirmSafety = 1,
    Booting = 2,
    PowerOff = 3,
    PowerOn = 4,
    Idle = 5,
    BrakeReleasing = 6,
    BackDrive = 7,
    Running = 8,
    Maintaince = 9,
    Error = 10,
};

/// Mode of the safety system.
enum class SafetyModeType : int
{
    Undefined = 0,
    Normal = 1,
    ReducedMode = 2,
    Recovery = 3,
    Violation = 4,
    ProtectiveStop = 5,
    SafeguardStop = 6,
    SystemEmergencyStop = 7,
    RobotEmergencyStop = 8,
    Fault = 9,
};

/// Operational mode of the controller.
enum class OperationalModeType : int
{
    Disabled = 0,
    Automatic = 1,
    Manual = 2,
};

/// How the controller drives the arm.
enum class RobotControlModeType : int
{
    Unknown = 0,
    Position = 1,
    Speed = 2,
    Servo = 3,
    Freedrive = 4,
    Force = 5,
    Torque = 6,
    Collision = 7,
};

/// Servo mode of one joint.
enum class JointServoModeType : int
{
    Unknown = -1,
    Open = 0,
    Current = 1,
    Velocity = 2,
    Position = 3,
    Torque = 4,
};

/// State of one joint (no state has the value 1).
enum class JointStateType : int
{
    Poweroff = 0,
    Idle = 2,
    Fault = 3,
    Running = 4,
    Bootload = 5,
};

/// What a standard output reports. The values 8 and 9 each have two names.
enum class StandardOutputRunState : int
{
    None = 0,
    StopLow = 1,
    StopHigh = 2,
    RunningHigh = 3,
    PausedHigh = 4,
    AtHome = 5,
    Handguiding = 6,
    PowerOn = 7,
    RobotEmergencyStop = 8,
    SystemEmergencyStop = 9,
    InternalEmergencyStop = 8,
    ExternalEmergencyStop = 9,
};

/// What a standard input triggers.
enum class StandardInputAction : int
{
    Default = 0,
    Handguide = 1,
    GoHome = 2,
    StartProgram = 3,
    StopProgram = 4,
    PauseProgram = 5,
    PopupDismiss = 6,
    PowerOn = 7,
    PowerOff = 8,
    ResumeProgram = 9,
    SlowDown1 = 10,
    SlowDown2 = 11,
    SafeStop = 12,
    RunningGuard = 13,
    MoveToFirstPoint = 14,
};

/// Frame in which a force-control target is given.
enum class TaskFrameType : int
{
    NONE = 0,
    POINT_FORCE = 1,
    FRAME_FORCE = 2,
    MOTION_FORCE = 3,
};

/// What a safety input triggers.
enum class SafetyInputAction : int
{
    Unassigned = 0,
    EmergencyStop = 1,
    SafeguardStop = 2,
    SafeguardReset = 3,
    ThreePositionSwitch = 4,
    OperationalMode = 5,
    HandGuide = 6,
    ReducedMode = 7,
    AutomaticModeSafeguardStop = 8,
    AutomaticModeSafeguardReset = 9,
};

/// What a safety output reports.
enum class SafetyOutputRunState : int
{
    Unassigned = 0,
    SystemEmergencyStop = 1,
    NotSystemEmergencyStop = 2,
    RobotMoving = 3,
    RobotNotMoving = 4,
    ReducedMode = 5,
    NotReducedMode = 6,
    SafeHome = 7,
    RobotNotStopping = 8,
};

/// State of force control.
enum class ForceControlState : int
{
    Stopped = 0,
    Starting = 1,
    Stropping = 2,
    Running = 3,
};

/// Reference frame of a motion.
enum class RefFrameType : int
{
    None = 0,
    Tool = 1,
    Path = 2,
    Base = 3,
};

} // namespace common_interface
} // namespace kest
