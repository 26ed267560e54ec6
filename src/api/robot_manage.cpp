/*
 * Forwards every RobotManage call to the object that impl() returns, passing arguments as given
 * and returning its result unchanged. No call here checks an argument, holds state or orders
 * calls, so any such rule lives behind impl().
 */
#include "ovra_sdk/robot_manage.h"

#include "remote/robot_manage_impl.h"

namespace kest {
namespace common_interface {

int RobotManage::poweron() { return impl().poweron(); }
int RobotManage::startup() { return impl().startup(); }
int RobotManage::poweroff() { return impl().poweroff(); }
// The bool reaches impl() untouched: this wrapper neither rejects a repeated enable nor tracks
// which drive mode is on.
int RobotManage::backdrive(bool enable) { return impl().backdrive(enable); }
int RobotManage::freedrive(bool enable) { return impl().freedrive(enable); }
int RobotManage::setSim(bool enable) { return impl().setSim(enable); }
int RobotManage::setOperationalMode(OperationalModeType mode) { return impl().setOperationalMode(mode); }
OperationalModeType RobotManage::getOperationalMode() { return impl().getOperationalMode(); }
RobotControlModeType RobotManage::getRobotControlMode() { return impl().getRobotControlMode(); }
bool RobotManage::isSimulationEnabled() { return impl().isSimulationEnabled(); }
bool RobotManage::isFreedriveEnabled() { return impl().isFreedriveEnabled(); }
bool RobotManage::isBackdriveEnabled() { return impl().isBackdriveEnabled(); }
int RobotManage::setUnlockProtectiveStop() { return impl().setUnlockProtectiveStop(); }
// file_name is passed by reference as received; an empty name is neither refused nor replaced
// here.
int RobotManage::startRecord(const std::string &file_name) { return impl().startRecord(file_name); }
int RobotManage::stopRecord() { return impl().stopRecord(); }
int RobotManage::pauseRecord(bool pause) { return impl().pauseRecord(pause); }
int RobotManage::restartInterfaceBoard() { return impl().restartInterfaceBoard(); }
int RobotManage::setLinkModeEnable(bool enable) { return impl().setLinkModeEnable(enable); }
bool RobotManage::isLinkModeEnabled() { return impl().isLinkModeEnabled(); }

} // namespace common_interface
} // namespace kest
