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

    /// Powers the arm on.
    int poweron();
    /// Starts the arm up.
    int startup();
    /// Powers the arm off.
    int poweroff();
    /// Switches back-drive on or off.
    int backdrive(bool enable);
    /// Switches free-drive on or off.
    int freedrive(bool enable);
    /// Switches simulation on or off.
    int setSim(bool enable);
    /// Sets the operational mode, sent as its text ("Disabled", "Automatic", "Manual").
    int setOperationalMode(OperationalModeType mode);
    /// The operational mode; a text that is not a mode name reads as Disabled.
    OperationalModeType getOperationalMode();
    /// The control mode; a text that is not a mode name reads as Unknown.
    RobotControlModeType getRobotControlMode();
    /// Whether simulation is on.
    bool isSimulationEnabled();
    /// Whether free-drive is on.
    bool isFreedriveEnabled();
    /// Whether back-drive is on.
    bool isBackdriveEnabled();
    /// Releases a protective stop.
    int setUnlockProtectiveStop();
    /// Starts recording into the file `file_name`.
    int startRecord(const std::string &file_name);
    /// Stops the recording.
    int stopRecord();
    /// Pauses (true) or resumes (false) the recording.
    int pauseRecord(bool pause);
    /// Restarts the interface board.
    int restartInterfaceBoard();
    /// Switches link mode on or off.
    int setLinkModeEnable(bool enable);
    /// Whether link mode is on.
    bool isLinkModeEnabled();
};

} // namespace common_interface
} // namespace kest
