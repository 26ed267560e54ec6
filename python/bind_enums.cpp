// The enumerations, in the order the module defines them. All but the last two also place their
// members in the module itself; where member names repeat, the enumeration exported last wins
// (pyovra_sdk.Running is JointStateType.Running).

#include "bindings.h"

#include "ovra_sdk/enums.h"
#include "ovra_sdk/error_codes.h"

namespace kest {
namespace pyovra {

using namespace common_interface;

// Every member's Python name is a string written here. Renaming a C++ enumerator therefore changes
// nothing Python sees, and a value not listed has no member name in Python. Moving one exported
// block changes which type a shared module-level name ends up with.
void bindEnums(py::module_ &m)
{
    // The bare C++ enumerators show this is the unscoped enumeration. Every OVRA_ name is unique
    // in the module, so each one, such as OVRA_TIMEOUT, stays reachable at module level.
    py::enum_<OvraErrorCodes>(m, "OvraErrorCodes")
        .value("OVRA_OK", OVRA_OK)
        .value("OVRA_BAD_STATE", OVRA_BAD_STATE)
        .value("OVRA_QUEUE_FULL", OVRA_QUEUE_FULL)
        .value("OVRA_BUSY", OVRA_BUSY)
        .value("OVRA_TIMEOUT", OVRA_TIMEOUT)
        .value("OVRA_INVL_ARGUMENT", OVRA_INVL_ARGUMENT)
        .value("OVRA_NOT_IMPLETEMENT", OVRA_NOT_IMPLETEMENT)
        .value("OVRA_NO_ACCESS", OVRA_NO_ACCESS)
        .value("OVRA_CONN_REFUSED", OVRA_CONN_REFUSED)
        .value("OVRA_CONN_RESET", OVRA_CONN_RESET)
        .value("OVRA_INPROGRESS", OVRA_INPROGRESS)
        .value("OVRA_EIO", OVRA_EIO)
        .value("OVRA_NOBUFFS", OVRA_NOBUFFS)
        .value("OVRA_REQUEST_IGNORE", OVRA_REQUEST_IGNORE)
        .value("OVRA_ALGORITHM_PLAN_FAILED", OVRA_ALGORITHM_PLAN_FAILED)
        .value("OVRA_VERSION_INCOMPAT", OVRA_VERSION_INCOMPAT)
        .value("OVRA_DIMENSION_ERR", OVRA_DIMENSION_ERR)
        .value("OVRA_SINGULAR_ERR", OVRA_SINGULAR_ERR)
        .value("OVRA_POS_BOUND_ERR", OVRA_POS_BOUND_ERR)
        .value("OVRA_INIT_POS_ERR", OVRA_INIT_POS_ERR)
        .value("OVRA_ELP_SETTING_ERR", OVRA_ELP_SETTING_ERR)
        .value("OVRA_TRAJ_GEN_FAIL", OVRA_TRAJ_GEN_FAIL)
        .value("OVRA_TRAJ_SELF_COLLISION", OVRA_TRAJ_SELF_COLLISION)
        .value("OVRA_IK_NO_CONVERGE", OVRA_IK_NO_CONVERGE)
        .value("OVRA_IK_OUT_OF_RANGE", OVRA_IK_OUT_OF_RANGE)
        .value("OVRA_IK_CONFIG_DISMATCH", OVRA_IK_CONFIG_DISMATCH)
        .value("OVRA_IK_JACOBIAN_FAILED", OVRA_IK_JACOBIAN_FAILED)
        .value("OVRA_IK_NO_SOLU", OVRA_IK_NO_SOLU)
        .value("OVRA_IK_UNKOWN_ERROR", OVRA_IK_UNKOWN_ERROR)
        .value("OVRA_ERR_UNKOWN", OVRA_ERR_UNKOWN)
        .export_values();

    // The module-level Running is replaced first by RobotModeType and finally by JointStateType.
    // Stopped stays this type's, because ForceControlState is not exported.
    py::enum_<RuntimeState>(m, "RuntimeState")
        .value("Running", RuntimeState::Running)
        .value("Retracting", RuntimeState::Retracting)
        .value("Pausing", RuntimeState::Pausing)
        .value("Paused", RuntimeState::Paused)
        .value("Stepping", RuntimeState::Stepping)
        .value("Stopping", RuntimeState::Stopping)
        .value("Stopped", RuntimeState::Stopped)
        .value("Aborting", RuntimeState::Aborting)
        .export_values();

    // At module level, Running and Idle end up as JointStateType's, and PowerOn and PowerOff as
    // StandardInputAction's. Error stays this type's, since TraceLevel.ERROR differs by case.
    py::enum_<RobotModeType>(m, "RobotModeType")
        .value("NoController", RobotModeType::NoController)
        .value("Disconnected", RobotModeType::Disconnected)
        .value("ConfirmSafety", RobotModeType::ConfirmSafety)
        .value("Booting", RobotModeType::Booting)
        .value("PowerOff", RobotModeType::PowerOff)
        .value("PowerOn", RobotModeType::PowerOn)
        .value("Idle", RobotModeType::Idle)
        .value("BrakeReleasing", RobotModeType::BrakeReleasing)
        .value("BackDrive", RobotModeType::BackDrive)
        .value("Running", RobotModeType::Running)
        .value("Maintaince", RobotModeType::Maintaince)
        .value("Error", RobotModeType::Error)
        .export_values();

    // Later exports take Fault, ReducedMode, SafeguardStop, SystemEmergencyStop and
    // RobotEmergencyStop. At module level only Undefined, Normal, Recovery, Violation and
    // ProtectiveStop remain this type's.
    py::enum_<SafetyModeType>(m, "SafetyModeType")
        .value("Undefined", SafetyModeType::Undefined)
        .value("Normal", SafetyModeType::Normal)
        .value("ReducedMode", SafetyModeType::ReducedMode)
        .value("Recovery", SafetyModeType::Recovery)
        .value("Violation", SafetyModeType::Violation)
        .value("ProtectiveStop", SafetyModeType::ProtectiveStop)
        .value("SafeguardStop", SafetyModeType::SafeguardStop)
        .value("SystemEmergencyStop", SafetyModeType::SystemEmergencyStop)
        .value("RobotEmergencyStop", SafetyModeType::RobotEmergencyStop)
        .value("Fault", SafetyModeType::Fault)
        .export_values();

    // All three names are unique, so each stays this type's at module level.
    py::enum_<OperationalModeType>(m, "OperationalModeType")
        .value("Disabled", OperationalModeType::Disabled)
        .value("Automatic", OperationalModeType::Automatic)
        .value("Manual", OperationalModeType::Manual)
        .export_values();

    // Unknown, Position and Torque are replaced by JointServoModeType at module level. Speed,
    // Servo, Freedrive, Force and Collision stay this type's.
    py::enum_<RobotControlModeType>(m, "RobotControlModeType")
        .value("Unknown", RobotControlModeType::Unknown)
        .value("Position", RobotControlModeType::Position)
        .value("Speed", RobotControlModeType::Speed)
        .value("Servo", RobotControlModeType::Servo)
        .value("Freedrive", RobotControlModeType::Freedrive)
        .value("Force", RobotControlModeType::Force)
        .value("Torque", RobotControlModeType::Torque)
        .value("Collision", RobotControlModeType::Collision)
        .export_values();

    // This type is the last to export Unknown, Position and Torque, and no later block reuses any
    // of its names.
    py::enum_<JointServoModeType>(m, "JointServoModeType")
        .value("Unknown", JointServoModeType::Unknown)
        .value("Open", JointServoModeType::Open)
        .value("Current", JointServoModeType::Current)
        .value("Velocity", JointServoModeType::Velocity)
        .value("Position", JointServoModeType::Position)
        .value("Torque", JointServoModeType::Torque)
        .export_values();

    // This type is the last to export Idle, Fault and Running, so those module-level names belong
    // here. Poweroff differs from StandardInputAction.PowerOff by case, so both exist.
    py::enum_<JointStateType>(m, "JointStateType")
        .value("Poweroff", JointStateType::Poweroff)
        .value("Idle", JointStateType::Idle)
        .value("Fault", JointStateType::Fault)
        .value("Running", JointStateType::Running)
        .value("Bootload", JointStateType::Bootload)
        .export_values();

    // None is a Python keyword, so StandardOutputRunState.None is a syntax error. Read it with
    // getattr(StandardOutputRunState, "None") or through __members__. export_values also sets a
    // module attribute named None, which only getattr can reach. RobotEmergencyStop stays this
    // type's, while SystemEmergencyStop and PowerOn are taken by later blocks.
    py::enum_<StandardOutputRunState>(m, "StandardOutputRunState")
        .value("None", StandardOutputRunState::None)
        .value("StopLow", StandardOutputRunState::StopLow)
        .value("StopHigh", StandardOutputRunState::StopHigh)
        .value("RunningHigh", StandardOutputRunState::RunningHigh)
        .value("PausedHigh", StandardOutputRunState::PausedHigh)
        .value("AtHome", StandardOutputRunState::AtHome)
        .value("Handguiding", StandardOutputRunState::Handguiding)
        .value("PowerOn", StandardOutputRunState::PowerOn)
        .value("RobotEmergencyStop", StandardOutputRunState::RobotEmergencyStop)
        .value("SystemEmergencyStop", StandardOutputRunState::SystemEmergencyStop)
        .value("InternalEmergencyStop", StandardOutputRunState::InternalEmergencyStop)
        .value("ExternalEmergencyStop", StandardOutputRunState::ExternalEmergencyStop)
        .export_values();

    // Wins PowerOn and PowerOff at module level. Handguide differs from SafetyInputAction's
    // HandGuide by case, so both names exist side by side.
    py::enum_<StandardInputAction>(m, "StandardInputAction")
        .value("Default", StandardInputAction::Default)
        .value("Handguide", StandardInputAction::Handguide)
        .value("GoHome", StandardInputAction::GoHome)
        .value("StartProgram", StandardInputAction::StartProgram)
        .value("StopProgram", StandardInputAction::StopProgram)
        .value("PauseProgram", StandardInputAction::PauseProgram)
        .value("PopupDismiss", StandardInputAction::PopupDismiss)
        .value("PowerOn", StandardInputAction::PowerOn)
        .value("PowerOff", StandardInputAction::PowerOff)
        .value("ResumeProgram", StandardInputAction::ResumeProgram)
        .value("SlowDown1", StandardInputAction::SlowDown1)
        .value("SlowDown2", StandardInputAction::SlowDown2)
        .value("SafeStop", StandardInputAction::SafeStop)
        .value("RunningGuard", StandardInputAction::RunningGuard)
        .value("MoveToFirstPoint", StandardInputAction::MoveToFirstPoint)
        .export_values();

    // SafeguardStop stays this type's at module level. Unassigned and ReducedMode are later
    // replaced by SafetyOutputRunState.
    py::enum_<SafetyInputAction>(m, "SafetyInputAction")
        .value("Unassigned", SafetyInputAction::Unassigned)
        .value("EmergencyStop", SafetyInputAction::EmergencyStop)
        .value("SafeguardStop", SafetyInputAction::SafeguardStop)
        .value("SafeguardReset", SafetyInputAction::SafeguardReset)
        .value("ThreePositionSwitch", SafetyInputAction::ThreePositionSwitch)
        .value("OperationalMode", SafetyInputAction::OperationalMode)
        .value("HandGuide", SafetyInputAction::HandGuide)
        .value("ReducedMode", SafetyInputAction::ReducedMode)
        .value("AutomaticModeSafeguardStop", SafetyInputAction::AutomaticModeSafeguardStop)
        .value("AutomaticModeSafeguardReset", SafetyInputAction::AutomaticModeSafeguardReset)
        .export_values();

    // This type is the last to export Unassigned, SystemEmergencyStop and ReducedMode, so those
    // module-level names belong here.
    py::enum_<SafetyOutputRunState>(m, "SafetyOutputRunState")
        .value("Unassigned", SafetyOutputRunState::Unassigned)
        .value("SystemEmergencyStop", SafetyOutputRunState::SystemEmergencyStop)
        .value("NotSystemEmergencyStop", SafetyOutputRunState::NotSystemEmergencyStop)
        .value("RobotMoving", SafetyOutputRunState::RobotMoving)
        .value("RobotNotMoving", SafetyOutputRunState::RobotNotMoving)
        .value("ReducedMode", SafetyOutputRunState::ReducedMode)
        .value("NotReducedMode", SafetyOutputRunState::NotReducedMode)
        .value("SafeHome", SafetyOutputRunState::SafeHome)
        .value("RobotNotStopping", SafetyOutputRunState::RobotNotStopping)
        .export_values();

    // NONE is upper case, so unlike the None members it is an ordinary attribute, and none of
    // these names collides.
    py::enum_<TaskFrameType>(m, "TaskFrameType")
        .value("NONE", TaskFrameType::NONE)
        .value("POINT_FORCE", TaskFrameType::POINT_FORCE)
        .value("FRAME_FORCE", TaskFrameType::FRAME_FORCE)
        .value("MOTION_FORCE", TaskFrameType::MOTION_FORCE)
        .export_values();

    // All names are upper case and collide with nothing, so ERROR and RobotModeType's Error both
    // exist at module level.
    py::enum_<TraceLevel>(m, "TraceLevel")
        .value("FATAL", TraceLevel::FATAL)
        .value("ERROR", TraceLevel::ERROR)
        .value("WARNING", TraceLevel::WARNING)
        .value("INFO", TraceLevel::INFO)
        .value("DEBUG", TraceLevel::DEBUG)
        .export_values();

    // Not exported, so its members are reached only through the class, as in
    // ForceControlState.Running. Its Running and Stopped leave the module-level names as the
    // earlier blocks set them.
    py::enum_<ForceControlState>(m, "ForceControlState")
        .value("Stopped", ForceControlState::Stopped)
        .value("Starting", ForceControlState::Starting)
        .value("Stropping", ForceControlState::Stropping)
        .value("Running", ForceControlState::Running);

    // Not exported, so the module-level None stays StandardOutputRunState's. This type's own None
    // member is read as getattr(RefFrameType, "None").
    py::enum_<RefFrameType>(m, "RefFrameType")
        .value("None", RefFrameType::None)
        .value("Tool", RefFrameType::Tool)
        .value("Path", RefFrameType::Path)
        .value("Base", RefFrameType::Base);
}

} // namespace pyovra
} // namespace kest
