// SystemInfo: versions and time of the controller software.

#include "bindings.h"

#include "ovra_sdk/system_info.h"

namespace kest {
namespace pyovra {

using common_interface::SystemInfo;

// Registers SystemInfo on m, held through std::shared_ptr and without a constructor.
void bindSystemInfo(py::module_ &m)
{
    // Each query maps directly to its C++ member and runs with release, without the interpreter
    // lock.
    py::class_<SystemInfo, std::shared_ptr<SystemInfo>>(m, "SystemInfo")
        .def("getControlSoftwareVersionCode", &SystemInfo::getControlSoftwareVersionCode, release)
        .def("getInterfaceVersionCode", &SystemInfo::getInterfaceVersionCode, release)
        .def("getControlSoftwareBuildDate", &SystemInfo::getControlSoftwareBuildDate, release)
        .def("getControlSoftwareVersionHash", &SystemInfo::getControlSoftwareVersionHash, release)
        .def("getControlSystemTime", &SystemInfo::getControlSystemTime, release);
}

} // namespace pyovra
} // namespace kest
