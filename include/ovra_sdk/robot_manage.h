#pragma once

#include <string>

#include "ovra_sdk/enums.h"
#include "ovra_sdk/handle.h"

namespace kest {
namespace jsonrpc_client {
class RobotManageImpl;
} // namespace jsonrpc_client

namespace common_interface {

/// Power, start-up, operational mode and other management of one robot arm.
///
/// Every method is one remote call, made on the caller's thread; it blocks until the reply
/// arrives or the client's request time-out passes, and throws OvraException on failure.
/// The commands return the controller's result code (0: accepted).
class OVRA_SDK_API RobotManage : public Handle<jsonrpc_client::RobotManageImpl>
{
public:
    using Handle::Handle;

    int poweron();
    int startup();
    int poweroff();
    int backdrive(bool enable);
    int freedrive(bool enable);
    /// Switches simulation on or off.
    int setSim(bool enable);
    int setOperationalMode(OperationalModeType mode);
    /// The operational mode; a text that is not a mode name reads as Disabled.
    OperationalModeType getOperationalMode();
    /// The control mode; a text that is not a mode name reads as Unknown.
    RobotControlModeType getRobotControlMode();
    bool isSimulationEnabled();
    bool isFreedriveEnabled();
    bool isBackdriveEnabled();
    /// Releases a protective stop.
    int setUnlockProtectiveStop();
    /// Starts recording into the file `file_name`.
    int startRecord(const std::string &file_name);
    int stopRecord();
    /// Pauses (true) or resumes (false) the recording.
    int pauseRecord(bool pause);
    int restartInterfaceBoard();
    int setLinkModeEnable(bool enable);
    bool isLinkModeEnabled();
};

} // namespace common_interface
} // namespace kest
