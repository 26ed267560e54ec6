/*
 * Reply readers for the runtime service's two tuple results. Each rejects a non-array reply with
 * the json type_error (id 304) that at() raises, then reads the reply by position.
 */
#include "remote/runtime_machine_impl.h"

namespace kest {
namespace jsonrpc_client {

namespace {
void requireArray(const json &j)
{
    if (!j.is_array())
        throw json::type_error::create(304, std::string("cannot use at() with ") + j.type_name(), &j);
}
} // namespace

void readPlanContext(const json &j, std::tuple<int, int, std::string> &out)
{
    requireArray(j);
    readResult(j, out);
}

void readExecutionStatus(const json &j, std::tuple<std::string, std::string> &out)
{
    requireArray(j);
    readResult(j, out);
}

} // namespace jsonrpc_client
} // namespace kest
