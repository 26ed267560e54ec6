// OvraApi: the API root, the base class of RpcClient.

#include "bindings.h"

#include "ovra_sdk/ovra_api.h"

namespace kest {
namespace pyovra {

using common_interface::OvraApi;

// Adds OvraApi to module m. Run it only once, because pybind11 refuses a second registration of
// one C++ type.
void bindOvraApi(py::module_ &m)
{
    // Because OvraApi uses a shared_ptr holder, any class bound with OvraApi as its base must use
    // a compatible holder. Each getter is a remote call made without the interpreter lock.
    py::class_<OvraApi, std::shared_ptr<OvraApi>>(m, "OvraApi")
        .def("getMath", &OvraApi::getMath, release)
        .def("getSystemInfo", &OvraApi::getSystemInfo, release)
        .def("getRuntimeMachine", &OvraApi::getRuntimeMachine, release)
        .def("getRegisterControl", &OvraApi::getRegisterControl, release)
        .def("getRobotNames", &OvraApi::getRobotNames, release)
        .def("getRobotInterface", &OvraApi::getRobotInterface, release)
        .def("getSocket", &OvraApi::getSocket, release)
        .def("getSerial", &OvraApi::getSerial, release);
}

} // namespace pyovra
} // namespace kest
