// OutputBuilder: the record writer handed to a publish body; it fails (OvraException) once the
// body has returned.

#include "bindings.h"

#include "ovra_sdk/rtde_records.h"

namespace kest {
namespace pyovra {

using common_interface::RtdeRecipe;
using ovra_sdk::OutputBuilder;

py::object toPython(OutputBuilder &builder)
{
    return py::cast(OutputBuilder(builder));
}

namespace {

// The record writer returns itself, so pushes chain on the same Python object.
const auto self = py::return_value_policy::reference_internal;

} // namespace

void bindOutputBuilder(py::module_ &m)
{
    // Overloads in this order: the first whose argument converts wins, so a one-character str is
    // written as a text.
    py::class_<OutputBuilder>(m, "OutputBuilder")
        .def("push", py::overload_cast<int>(&OutputBuilder::push), self)
        .def("push", py::overload_cast<double>(&OutputBuilder::push), self)
        .def("push", py::overload_cast<const std::vector<double> &>(&OutputBuilder::push), self)
        .def("push", py::overload_cast<const std::string &>(&OutputBuilder::push), self)
        .def("push", py::overload_cast<char>(&OutputBuilder::push), self)
        .def("push", py::overload_cast<const RtdeRecipe &>(&OutputBuilder::push), self);
}

} // namespace pyovra
} // namespace kest
