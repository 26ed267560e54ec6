// errorCode2Str and returnValue2Str: the texts of controller message codes and return codes.

#include "bindings.h"

#include "foundation/error_texts.h"

namespace kest {
namespace pyovra {

using common_interface::errorCode2Str;
using common_interface::returnValue2Str;

void bindTextFunctions(py::module_ &m)
{
    py::options options;
    options.disable_function_signatures();
    m.def("errorCode2Str", &errorCode2Str, "Convert error code to string");
    m.def("returnValue2Str", &returnValue2Str, "Convert return value to string");
}

} // namespace pyovra
} // namespace kest
