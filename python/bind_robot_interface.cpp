// RobotInterface: one robot's services.

#include "bindings.h"

#include "ovra_sdk/robot_interface.h"

namespace kest {
namespace pyovra {

using common_interface::RobotInterface;

// Registers RobotInterface on m. It binds no constructor, so Python gets one only as a value C++
// returns.
void bindRobotInterface(py::module_ &m)
{
    // Each getter's return type must also be registered on m by the time it is called, or pybind11
    // raises TypeError while converting the result.
    py::class_<RobotInterface, std::shared_ptr<RobotInterface>>(m, "RobotInterface")
        .def("getRobotConfig", &RobotInterface::getRobotConfig, release)
        .def("getMotionControl", &RobotInterface::getMotionControl, release)
        .def("getForceControl", &RobotInterface::getForceControl, release)
        .def("getIoControl", &RobotInterface::getIoControl, release)
        .def("getSyncMove", &RobotInterface::getSyncMove, release)
        .def("getRobotAlgorithm", &RobotInterface::getRobotAlgorithm, release)
        .def("getRobotManage", &RobotInterface::getRobotManage, release)
        .def("getRobotState", &RobotInterface::getRobotState, release)
        .def("getTrace", &RobotInterface::getTrace, release);
}

} // namespace pyovra
} // namespace kest
