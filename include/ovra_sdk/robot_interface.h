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
    using Handle::Handle;

    std::shared_ptr<RobotConfig> getRobotConfig();
    std::shared_ptr<MotionControl> getMotionControl();
    std::shared_ptr<ForceControl> getForceControl();
    std::shared_ptr<IoControl> getIoControl();
    std::shared_ptr<SyncMove> getSyncMove();
    std::shared_ptr<RobotAlgorithm> getRobotAlgorithm();
    std::shared_ptr<RobotManage> getRobotManage();
    std::shared_ptr<RobotState> getRobotState();
    std::shared_ptr<Trace> getTrace();
};

} // namespace common_interface
} // namespace kest
