// RobotManage: power, modes and program control of the robot.

#include "bindings.h"

#include "ovra_sdk/robot_manage.h"

namespace kest {
namespace pyovra {

using common_interface::RobotManage;

// Registers RobotManage on m under the same name. No constructor is bound, so Python holds only
// instances that C++ returns, shared with C++ through std::shared_ptr.
void bindRobotManage(py::module_ &m)
{
    // Each name maps straight to the C++ member with release, so a call such as poweron or startup
    // runs without the interpreter lock, and other Python threads run meanwhile. This layer adds
    // no checks and no ordering of its own: whatever sequence the calls need, and what each
    // returns or raises, comes from RobotManage.
    py::class_<RobotManage, std::shared_ptr<RobotManage>>(m, "RobotManage")
        .def("poweron", &RobotManage::poweron, release)
        .def("startup", &RobotManage::startup, release)
        .def("poweroff", &RobotManage::poweroff, release)
        .def("backdrive", &RobotManage::backdrive, release)
        .def("freedrive", &RobotManage::freedrive, release)
        .def("setSim", &RobotManage::setSim, release)
        .def("setOperationalMode", &RobotManage::setOperationalMode, release)
        .def("getOperationalMode", &RobotManage::getOperationalMode, release)
        .def("getRobotControlMode", &RobotManage::getRobotControlMode, release)
        .def("isSimulationEnabled", &RobotManage::isSimulationEnabled, release)
        .def("isFreedriveEnabled", &RobotManage::isFreedriveEnabled, release)
        .def("isBackdriveEnabled", &RobotManage::isBackdriveEnabled, release)
        .def("setUnlockProtectiveStop", &RobotManage::setUnlockProtectiveStop, release)
        .def("startRecord", &RobotManage::startRecord, release)
        .def("stopRecord", &RobotManage::stopRecord, release)
        .def("pauseRecord", &RobotManage::pauseRecord, release)
        .def("restartInterfaceBoard", &RobotManage::restartInterfaceBoard, release)
        .def("setLinkModeEnable", &RobotManage::setLinkModeEnable, release)
        .def("isLinkModeEnabled", &RobotManage::isLinkModeEnabled, release);
}

} // namespace pyovra
} // namespace kest
