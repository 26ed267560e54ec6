// Socket: socket devices on the controller.

#include "bindings.h"

#include "ovra_sdk/socket.h"

namespace kest {
namespace pyovra {

using common_interface::Socket;

// Registers Socket on m, held through std::shared_ptr; no constructor is bound, so instances come
// only from C++.
void bindSocket(py::module_ &m)
{
    // Each call runs with release, so a read that waits for data, such as socketReadAllString,
    // blocks only its own Python thread.
    py::class_<Socket, std::shared_ptr<Socket>>(m, "Socket")
        .def("socketOpen", &Socket::socketOpen, release)
        .def("socketClose", &Socket::socketClose, release)
        .def("socketReadAsciiFloat", &Socket::socketReadAsciiFloat, release)
        .def("socketReadBinaryInteger", &Socket::socketReadBinaryInteger, release)
        .def("socketReadByteList", &Socket::socketReadByteList, release)
        .def("socketReadString", &Socket::socketReadString, release)
        .def("socketReadAllString", &Socket::socketReadAllString, release)
        .def("socketSendByte", &Socket::socketSendByte, release)
        .def("socketSendInt", &Socket::socketSendInt, release)
        .def("socketSendLine", &Socket::socketSendLine, release)
        .def("socketSendString", &Socket::socketSendString, release)
        .def("socketSendAllString", &Socket::socketSendAllString, release);
}

} // namespace pyovra
} // namespace kest
