// InputParser: the record reader handed to a subscriber; it fails (OvraException) once the
// subscriber has returned.

#include "bindings.h"

#include "ovra_sdk/rtde_records.h"

namespace kest {
namespace pyovra {

using ovra_sdk::InputParser;

py::object toPython(InputParser &parser)
{
    return py::cast(InputParser(parser));
}

void bindInputParser(py::module_ &m)
{
    py::class_<InputParser>(m, "InputParser")
        .def("popInt32", &InputParser::popInt32)
        .def("popInt64", &InputParser::popInt64)
        .def("popDouble", &InputParser::popDouble)
        .def("popChar", &InputParser::popChar)
        .def("popVectorDouble", &InputParser::popVectorDouble)
        .def("popVectorJointStateType", &InputParser::popVectorJointStateType)
        .def("popRobotModeType", &InputParser::popRobotModeType)
        .def("popSafetyModeType", &InputParser::popSafetyModeType)
        .def("popRuntimeState", &InputParser::popRuntimeState)
        .def("popRobotMsgVector", &InputParser::popRobotMsgVector);
}

} // namespace pyovra
} // namespace kest
