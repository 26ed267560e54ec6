/*
 * Hands out the shared service objects of a controller and of each named robot, and defines the
 * thrower used for a handle that has no implementation. Every getter returns a shared_ptr member
 * of impl(), or the result of an impl() call, by value. The caller therefore shares ownership, and
 * the object stays alive while the caller holds that pointer.
 */
#include "ovra_sdk/ovra_api.h"

#include "remote/api_root.h"
#include "ovra_sdk/ovra_exception.h"

namespace kest {
namespace common_interface {

// Always throws OvraException with code -1 and a fixed message, so it never returns normally.
void throwNoImplementation() { throw OvraException(-1, "The handle has no implementation"); }

std::shared_ptr<Math> OvraApi::getMath() { return impl().math; }
std::shared_ptr<Socket> OvraApi::getSocket() { return impl().socket; }
std::shared_ptr<Serial> OvraApi::getSerial() { return impl().serial; }
std::shared_ptr<SystemInfo> OvraApi::getSystemInfo() { return impl().systemInfo; }
std::shared_ptr<RuntimeMachine> OvraApi::getRuntimeMachine() { return impl().runtimeMachine; }
std::shared_ptr<RegisterControl> OvraApi::getRegisterControl() { return impl().registerControl; }
std::vector<std::string> OvraApi::getRobotNames() { return impl().robotNames(); }
std::shared_ptr<RobotInterface> OvraApi::getRobotInterface(const std::string &name)
{
    // The name is forwarded unchanged and this function does no lookup of its own; getRobotNames
    // supplies the list of names as strings.
    return impl().getRobotInterface(name);
}

std::shared_ptr<RobotConfig> RobotInterface::getRobotConfig() { return impl().robotConfig; }
std::shared_ptr<MotionControl> RobotInterface::getMotionControl() { return impl().motionControl; }
std::shared_ptr<ForceControl> RobotInterface::getForceControl() { return impl().forceControl; }
std::shared_ptr<IoControl> RobotInterface::getIoControl() { return impl().ioControl; }
std::shared_ptr<SyncMove> RobotInterface::getSyncMove() { return impl().syncMove; }
std::shared_ptr<RobotAlgorithm> RobotInterface::getRobotAlgorithm() { return impl().robotAlgorithm; }
std::shared_ptr<RobotManage> RobotInterface::getRobotManage() { return impl().robotManage; }
std::shared_ptr<RobotState> RobotInterface::getRobotState() { return impl().robotState; }
std::shared_ptr<Trace> RobotInterface::getTrace() { return impl().trace; }

} // namespace common_interface
} // namespace kest
