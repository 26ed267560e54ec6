// The two plain records, the exception and the two text functions.

#include "bindings.h"

#include "foundation/error_texts.h"
#include "ovra_sdk/ovra_exception.h"
#include "ovra_sdk/records.h"

namespace kest {
namespace pyovra {

using namespace common_interface;

void bindRecordsAndFunctions(py::module_ &m)
{
    // List properties convert on every read: a read gives a new list, an assignment replaces the
    // field.
    py::class_<RobotMsg>(m, "RobotMsg")
        .def(py::init<>())
        .def_readwrite("timestamp", &RobotMsg::timestamp)
        .def_readwrite("code", &RobotMsg::code)
        .def_readwrite("source", &RobotMsg::source)
        .def_readwrite("args", &RobotMsg::args)
        .def_readwrite("level", &RobotMsg::level);

    py::class_<RtdeRecipe>(m, "RtdeRecipe")
        .def(py::init<>())
        .def_readwrite("to_server", &RtdeRecipe::to_server)
        .def_readwrite("chanel", &RtdeRecipe::chanel)
        .def_readwrite("frequency", &RtdeRecipe::frequency)
        .def_readwrite("trigger", &RtdeRecipe::trigger)
        .def_readwrite("segments", &RtdeRecipe::segments);

    // Raised with the native what() text as its one argument.
    py::register_exception<OvraException>(m, "OvraException", PyExc_Exception);

    py::options options;
    options.disable_function_signatures();
    m.def("errorCode2Str", &errorCode2Str, "Convert error code to string");
    m.def("returnValue2Str", &returnValue2Str, "Convert return value to string");
}

} // namespace pyovra
} // namespace kest
