// ForceControl: force control.

#include "bindings.h"

#include "ovra_sdk/force_control.h"

namespace kest {
namespace pyovra {

using common_interface::ForceControl;

// Adds the ForceControl type to module m. Run it only once, because pybind11 refuses to register
// the same C++ type a second time. Types named in these methods' signatures are looked up when a
// method is called, so their own bind functions may run before or after this one.
void bindForceControl(py::module_ &m)
{
    // The shared_ptr holder lets a handle returned as a shared_ptr keep its native object alive
    // for as long as Python refers to it. There is no py::init, so Python code cannot create a
    // ForceControl itself. Each method is bound by member pointer under its C++ name, so a member
    // that gains an overload would need py::overload_cast. Each method also takes release, so its
    // remote call runs without the interpreter lock.
    py::class_<ForceControl, std::shared_ptr<ForceControl>>(m, "ForceControl")
        .def("fcEnable", &ForceControl::fcEnable, release)
        .def("fcDisable", &ForceControl::fcDisable, release)
        .def("isFcEnabled", &ForceControl::isFcEnabled, release)
        .def("setTargetForce", &ForceControl::setTargetForce, release)
        .def("setDynamicModel", &ForceControl::setDynamicModel, release)
        .def("getDynamicModel", &ForceControl::getDynamicModel, release)
        .def("setCondForce", &ForceControl::setCondForce, release)
        .def("setCondOrient", &ForceControl::setCondOrient, release)
        .def("setCondPlane", &ForceControl::setCondPlane, release)
        .def("setCondCylinder", &ForceControl::setCondCylinder, release)
        .def("setCondSphere", &ForceControl::setCondSphere, release)
        .def("setCondTcpSpeed", &ForceControl::setCondTcpSpeed, release)
        .def("setCondActive", &ForceControl::setCondActive, release)
        .def("isCondFullfiled", &ForceControl::isCondFullfiled, release)
        .def("setSupvForce", &ForceControl::setSupvForce, release)
        .def("setSupvOrient", &ForceControl::setSupvOrient, release)
        .def("setSupvPosBox", &ForceControl::setSupvPosBox, release)
        .def("setSupvPosCylinder", &ForceControl::setSupvPosCylinder, release)
        .def("setSupvPosSphere", &ForceControl::setSupvPosSphere, release)
        .def("setSupvReoriSpeed", &ForceControl::setSupvReoriSpeed, release)
        .def("setSupvTcpSpeed", &ForceControl::setSupvTcpSpeed, release)
        .def("setLpFilter", &ForceControl::setLpFilter, release)
        .def("resetLpFilter", &ForceControl::resetLpFilter, release)
        .def("speedChangeTune", &ForceControl::speedChangeTune, release)
        .def("speedChangeEnable", &ForceControl::speedChangeEnable, release)
        .def("speedChangeDisable", &ForceControl::speedChangeDisable, release)
        .def("setDamping", &ForceControl::setDamping, release)
        .def("resetDamping", &ForceControl::resetDamping, release)
        .def("softFloatEnable", &ForceControl::softFloatEnable, release)
        .def("softFloatDisable", &ForceControl::softFloatDisable, release)
        .def("isSoftFloatEnabled", &ForceControl::isSoftFloatEnabled, release);
}

} // namespace pyovra
} // namespace kest
