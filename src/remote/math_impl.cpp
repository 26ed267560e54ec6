/*
 * Reads a pose-and-code result, turning any non-array reply into the JSON library's type error
 * 304.
 */
#include "remote/math_impl.h"

namespace kest {
namespace jsonrpc_client {

void readPoseAndCode(const json &j, std::tuple<std::vector<double>, int> &out)
{
    if (!j.is_array())
        throw json::type_error::create(304, std::string("cannot use at() with ") + j.type_name(), &j);
    readResult(j, out);
}

} // namespace jsonrpc_client
} // namespace kest
