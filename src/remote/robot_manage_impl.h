/*
 * Client-side stubs for robot power and mode management. Each method calls the remote method of
 * the same name with a parameter object keyed by its arguments and returns the reply read as its
 * declared type. The class inherits RemoteService's constructors and holds no state. As a result,
 * isFreedriveEnabled and the other queries always ask the service rather than remembering what
 * freedrive or backdrive last set. RobotManage1 binds the stubs to common_interface::RobotManage.
 */
#pragma once

#include <string>

#include "jsonrpc/remote_call.h"
#include "ovra_sdk/robot_manage.h"
#include "remote/service_object.h"

namespace kest {
namespace jsonrpc_client {

// The two mode results read through their text tables by the generic enumeration reader: an
// unknown text or a value that is no text gives the table's first entry, never a failure.
class RobotManageImpl : public RemoteService
{
public:
    using RemoteService::RemoteService;
    using OperationalModeType = common_interface::OperationalModeType;
    using RobotControlModeType = common_interface::RobotControlModeType;

    int poweron() { return call<int>("poweron"); }
    int startup() { return call<int>("startup"); }
    int poweroff() { return call<int>("poweroff"); }
    int backdrive(bool enable) { return call<int>("backdrive", {{"enable", enable}}); }
    int freedrive(bool enable) { return call<int>("freedrive", {{"enable", enable}}); }
    int setSim(bool enable) { return call<int>("setSim", {{"enable", enable}}); }
    // The mode goes under the key mode. getOperationalMode reads its answer back through the text
    // table.
    int setOperationalMode(OperationalModeType mode) { return call<int>("setOperationalMode", {{"mode", mode}}); }
    OperationalModeType getOperationalMode() { return call<OperationalModeType>("getOperationalMode"); }
    RobotControlModeType getRobotControlMode() { return call<RobotControlModeType>("getRobotControlMode"); }
    bool isSimulationEnabled() { return call<bool>("isSimulationEnabled"); }
    bool isFreedriveEnabled() { return call<bool>("isFreedriveEnabled"); }
    bool isBackdriveEnabled() { return call<bool>("isBackdriveEnabled"); }
    int setUnlockProtectiveStop() { return call<int>("setUnlockProtectiveStop"); }
    // file_name is sent as given and is not checked on this side.
    int startRecord(const std::string &file_name) { return call<int>("startRecord", {{"file_name", file_name}}); }
    int stopRecord() { return call<int>("stopRecord"); }
    // Pausing and unpausing share this one remote method; the direction is carried only by the
    // pause flag.
    int pauseRecord(bool pause) { return call<int>("pauseRecord", {{"pause", pause}}); }
    int restartInterfaceBoard() { return call<int>("restartInterfaceBoard"); }
    int setLinkModeEnable(bool enable) { return call<int>("setLinkModeEnable", {{"enable", enable}}); }
    bool isLinkModeEnabled() { return call<bool>("isLinkModeEnabled"); }
};

using RobotManage1 = ServiceObject<common_interface::RobotManage, RobotManageImpl>;

} // namespace jsonrpc_client
} // namespace kest
