// RtdeRecipe: one real-time topic. List properties convert on every read: a read gives a new list,
// an assignment replaces the field.

#include "bindings.h"

#include "ovra_sdk/records.h"

namespace kest {
namespace pyovra {

using common_interface::RtdeRecipe;

void bindRtdeRecipe(py::module_ &m)
{
    py::class_<RtdeRecipe>(m, "RtdeRecipe")
        .def(py::init<>())
        .def_readwrite("to_server", &RtdeRecipe::to_server)
        .def_readwrite("chanel", &RtdeRecipe::chanel)
        .def_readwrite("frequency", &RtdeRecipe::frequency)
        .def_readwrite("trigger", &RtdeRecipe::trigger)
        .def_readwrite("segments", &RtdeRecipe::segments);
}

} // namespace pyovra
} // namespace kest
