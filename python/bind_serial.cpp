// Serial: serial devices on the controller.

#include "bindings.h"

#include "ovra_sdk/serial.h"

namespace kest {
namespace pyovra {

using common_interface::Serial;

// Registers Serial on m, held through std::shared_ptr and without a constructor, so Python gets
// instances only from C++.
void bindSerial(py::module_ &m)
{
    // Each method runs with release, so a read that waits for bytes stalls only its calling Python
    // thread.
    py::class_<Serial, std::shared_ptr<Serial>>(m, "Serial")
        .def("serialOpen", &Serial::serialOpen, release)
        .def("serialClose", &Serial::serialClose, release)
        .def("serialReadByte", &Serial::serialReadByte, release)
        .def("serialReadByteList", &Serial::serialReadByteList, release)
        .def("serialReadString", &Serial::serialReadString, release)
        .def("serialSendByte", &Serial::serialSendByte, release)
        .def("serialSendInt", &Serial::serialSendInt, release)
        .def("serialSendLine", &Serial::serialSendLine, release)
        .def("serialSendString", &Serial::serialSendString, release)
        .def("serialSendAllString", &Serial::serialSendAllString, release);
}

} // namespace pyovra
} // namespace kest
