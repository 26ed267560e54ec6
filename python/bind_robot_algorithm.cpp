// RobotAlgorithm: calibration, identification and kinematics.

#include "bindings.h"

#include "ovra_sdk/robot_algorithm.h"

namespace kest {
namespace pyovra {

using common_interface::RobotAlgorithm;

// Adds RobotAlgorithm to module m with a shared_ptr holder and no constructor, so Python gets
// instances only from native getters. pybind11 lets a C++ type be registered only once.
void bindRobotAlgorithm(py::module_ &m)
{
    // Each method is bound by member pointer under its C++ name, with release, so the remote call
    // runs without the interpreter lock. Paired names such as inverseKinematics and
    // inverseKinematicsAll are separate Python methods, not overloads. Their results are converted
    // to new Python objects on every call.
    py::class_<RobotAlgorithm, std::shared_ptr<RobotAlgorithm>>(m, "RobotAlgorithm")
        .def("calibrateTcpForceSensor", &RobotAlgorithm::calibrateTcpForceSensor, release)
        .def("calibrateTcpForceSensor2", &RobotAlgorithm::calibrateTcpForceSensor2, release)
        .def("payloadIdentify", &RobotAlgorithm::payloadIdentify, release)
        .def("payloadCalculateFinished", &RobotAlgorithm::payloadCalculateFinished, release)
        .def("getPayloadIdentifyResult", &RobotAlgorithm::getPayloadIdentifyResult, release)
        .def("generatePayloadIdentifyTraj", &RobotAlgorithm::generatePayloadIdentifyTraj, release)
        .def("payloadIdentifyTrajGenFinished", &RobotAlgorithm::payloadIdentifyTrajGenFinished, release)
        .def("frictionModelIdentify", &RobotAlgorithm::frictionModelIdentify, release)
        .def("calibWorkpieceCoordinatePara", &RobotAlgorithm::calibWorkpieceCoordinatePara, release)
        .def("forwardDynamics", &RobotAlgorithm::forwardDynamics, release)
        .def("forwardKinematics", &RobotAlgorithm::forwardKinematics, release)
        .def("forwardToolKinematics", &RobotAlgorithm::forwardToolKinematics, release)
        .def("inverseKinematics", &RobotAlgorithm::inverseKinematics, release)
        .def("inverseKinematicsAll", &RobotAlgorithm::inverseKinematicsAll, release)
        .def("inverseToolKinematics", &RobotAlgorithm::inverseToolKinematics, release)
        .def("inverseToolKinematicsAll", &RobotAlgorithm::inverseToolKinematicsAll, release)
        .def("pathMovej", &RobotAlgorithm::pathMovej, release)
        .def("pathBlend3Points", &RobotAlgorithm::pathBlend3Points, release);
}

} // namespace pyovra
} // namespace kest
