// RobotMsg: a controller message. List properties convert on every read: a read gives a new list,
// an assignment replaces the field.

#include "bindings.h"

#include "ovra_sdk/records.h"

namespace kest {
namespace pyovra {

using common_interface::RobotMsg;

void bindRobotMsg(py::module_ &m)
{
    py::class_<RobotMsg>(m, "RobotMsg")
        .def(py::init<>())
        .def_readwrite("timestamp", &RobotMsg::timestamp)
        .def_readwrite("code", &RobotMsg::code)
        .def_readwrite("source", &RobotMsg::source)
        .def_readwrite("args", &RobotMsg::args)
        .def_readwrite("level", &RobotMsg::level);
}

} // namespace pyovra
} // namespace kest
