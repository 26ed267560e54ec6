// ScriptWriter: the writer handed to a send body; it fails (OvraException) once that send has
// returned.

#include "bindings.h"

#include "ovra_sdk/script_client.h"

namespace kest {
namespace pyovra {

using ovra_sdk::ScriptWriter;

py::object toPython(ScriptWriter &writer)
{
    return py::cast(ovra_sdk::shareScriptWriter(writer));
}

namespace {

/// A ScriptWriter method that returns the Python object it was called on, whatever writer the
/// native method returns.
template <auto Method, class... Args>
std::shared_ptr<ScriptWriter> chained(const std::shared_ptr<ScriptWriter> &writer, Args... args)
{
    ((*writer).*Method)(args...);
    return writer;
}

constexpr auto appendLine = static_cast<ScriptWriter &(ScriptWriter::*)(const std::string &)>(&ScriptWriter::append);
constexpr auto appendCount =
    static_cast<ScriptWriter &(ScriptWriter::*)(const std::string &, std::size_t)>(&ScriptWriter::append);

} // namespace

void bindScriptWriter(py::module_ &m)
{
    py::class_<ScriptWriter, std::shared_ptr<ScriptWriter>>(m, "ScriptWriter")
        .def("append", &chained<appendLine, const std::string &>)
        .def("append", &chained<appendCount, const std::string &, std::size_t>)
        .def("moveJoint", &chained<&ScriptWriter::moveJoint>)
        .def("moveLine", &chained<&ScriptWriter::moveLine>)
        .def("ifCondition", &chained<&ScriptWriter::ifCondition>)
        .def("elseCondition", &chained<&ScriptWriter::elseCondition>)
        .def("elseIfCondition", &chained<&ScriptWriter::elseIfCondition>)
        .def("whileCondition", &chained<&ScriptWriter::whileCondition>)
        .def("end", &chained<&ScriptWriter::end>);
}

} // namespace pyovra
} // namespace kest
