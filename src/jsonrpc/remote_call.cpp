#include "jsonrpc/remote_call.h"

#include <new>

#include "foundation/forced_unwind.h"
#include "foundation/request_veto.h"

namespace kest {
namespace jsonrpc_client {

using common_interface::OvraException;

namespace {

[[noreturn]] void throwFailure(int code, const char *method, const char *text)
{
    try {
        throw OvraException(code, method, text);
    } catch (const std::bad_alloc &) {
    }
    // Memory ran out for the text: that is the call's failure now. Its own text needs little
    // memory, and the last one none (it fits a string's own storage).
    try {
        throw OvraException(-1, method, "std::bad_alloc");
    } catch (const std::bad_alloc &) {
    }
    throw OvraException(-1, "std::bad_alloc");
}

} // namespace

void rethrowAsCallFailure(const char *method)
{
    try {
        throw;
    } catch (const jsonrpccxx::JsonRpcException &e) {
        throwFailure(e.code(), method, e.what());
    } catch (const RequestRefused &) {
        throw; // the caller's own layer ends its call
    } catch (const std::exception &e) {
        throwFailure(-1, method, e.what());
    } catch (const ForcedUnwind &) {
        throw;
    } catch (...) {
        throwFailure(-1, method, "Unkown exception");
    }
}

RemoteService::RemoteService(std::weak_ptr<jsonrpccxx::JsonRpcClient> engine, std::string prefix)
    : engine_(std::move(engine)), prefix_(std::move(prefix))
{
}

json RemoteService::request(const char *method, std::initializer_list<Param> params) const
{
    const auto engine = engine_.lock();
    if (!engine)
        throw OvraException(-1, "RPC client has been destroyed");
    Params named;
    for (const Param &param : params)
        param.addTo(named);
    return engine->call(jsonrpccxx::generateRequestId(), prefix_ + method, json(std::move(named))).result;
}

} // namespace jsonrpc_client
} // namespace kest
