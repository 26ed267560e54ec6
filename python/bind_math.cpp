// Math: pose arithmetic computed by the controller.

#include "bindings.h"

#include "ovra_sdk/math_service.h"

namespace kest {
namespace pyovra {

using common_interface::Math;

// Adds the Math type to module m. Run it only once, because pybind11 rejects a second registration
// of the same C++ type.
void bindMath(py::module_ &m)
{
    // Every method here is a call answered by the controller, even plain pose arithmetic, and
    // release drops the interpreter lock while it runs. A native OvraException reaches Python
    // through the module's translator as OvraException.
    py::class_<Math, std::shared_ptr<Math>>(m, "Math")
        .def("poseAdd", &Math::poseAdd, release)
        .def("poseSub", &Math::poseSub, release)
        .def("interpolatePose", &Math::interpolatePose, release)
        .def("poseTrans", &Math::poseTrans, release)
        .def("poseTransInv", &Math::poseTransInv, release)
        .def("poseInverse", &Math::poseInverse, release)
        .def("poseDistance", &Math::poseDistance, release)
        .def("poseAngleDistance", &Math::poseAngleDistance, release)
        .def("poseEqual", &Math::poseEqual, release)
        .def("transferRefFrame", &Math::transferRefFrame, release)
        .def("poseRotation", &Math::poseRotation, release)
        .def("rpyToQuaternion", &Math::rpyToQuaternion, release)
        .def("quaternionToRpy", &Math::quaternionToRpy, release)
        .def("tcpOffsetIdentify", &Math::tcpOffsetIdentify, release)
        .def("calibrateCoordinate", &Math::calibrateCoordinate, release)
        .def("calculateCircleFourthPoint", &Math::calculateCircleFourthPoint, release);
}

} // namespace pyovra
} // namespace kest
