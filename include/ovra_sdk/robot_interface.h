#pragma once

#include <memory>

#include "ovra_sdk/force_control.h"
#include "ovra_sdk/handle.h"
#include "ovra_sdk/io_control.h"
#include "ovra_sdk/motion_control.h"
#include "ovra_sdk/robot_algorithm.h"
#include "ovra_sdk/robot_config.h"
#include "ovra_sdk/robot_manage.h"
#include "ovra_sdk/robot_state.h"
#include "ovra_sdk/sync_move.h"
#include "ovra_sdk/trace.h"

namespace kest {
namespace jsonrpc_client {
class RobotInterfaceImpl;
} // namespace jsonrpc_client

namespace common_interface {

/// The services of one robot arm of the controller. Each getter returns a new handle to the same
/// object every time; no remote call is made.
class OVRA_SDK_API RobotInterface : public Handle<jsonrpc_client::RobotInterfaceImpl>
{
public:
    /// Robot interfaces are made by login; a default-constructed one has no implementation.
    using Handle::Handle;

    /// Configuration: identity, limits, kinematics, tool, payload, safety settings.
    std::shared_ptr<RobotConfig> getRobotConfig();
    /// Motion commands: joint, linear, circular, spline, servo and speed moves.
    std::shared_ptr<MotionControl> getMotionControl();
    /// Force control.
    std::shared_ptr<ForceControl> getForceControl();
    /// Inputs and outputs of the robot.
    std::shared_ptr<IoControl> getIoControl();
    /// Synchronised motion of several robot tasks.
    std::shared_ptr<SyncMove> getSyncMove();
    /// Kinematics, calibration and identification computed by the controller.
    std::shared_ptr<RobotAlgorithm> getRobotAlgorithm();
    /// Power, start-up, drive modes and operational mode.
    std::shared_ptr<RobotManage> getRobotManage();
    /// Live state: modes, joint and tool measurements, hardware identities.
    std::shared_ptr<RobotState> getRobotState();
    /// Controller messages: alarms, pop-ups and the recent message log.
    std::shared_ptr<Trace> getTrace();
};

} // namespace common_interface
} // namespace kest
