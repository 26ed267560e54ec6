// Trace: controller messages, alarms and pop-ups.

#include "bindings.h"

#include "ovra_sdk/trace.h"

namespace kest {
namespace pyovra {

using common_interface::Trace;

void bindTrace(py::module_ &m)
{
    py::class_<Trace, std::shared_ptr<Trace>>(m, "Trace")
        .def("alarm", &Trace::alarm, release)
        .def("popup", &Trace::popup, release)
        .def("textmsg", &Trace::textmsg, release)
        .def("peek", &Trace::peek, release);
}

} // namespace pyovra
} // namespace kest
