#include "jsonrpc/remote_call.h"

#include "foundation/forced_unwind.h"
#include "foundation/request_veto.h"
#include "ovra_sdk/ovra_exception.h"

namespace kest {
namespace jsonrpc_client {

using common_interface::OvraException;

RemoteService::RemoteService(std::weak_ptr<jsonrpccxx::JsonRpcClient> engine, std::string prefix)
    : engine_(std::move(engine)), prefix_(std::move(prefix))
{
}

void RemoteService::invoke(const char *method, Params &&params,
                           const std::function<void(const json &)> &read) const
{
    try {
        const auto engine = engine_.lock();
        if (!engine)
            throw OvraException(-1, "RPC client has been destroyed");
        const auto reply =
            engine->call(jsonrpccxx::generateRequestId(), prefix_ + method, json(std::move(params)));
        read(reply.result);
    } catch (const jsonrpccxx::JsonRpcException &e) {
        throw OvraException(e.code(), method, e.what());
    } catch (const RequestRefused &) {
        throw; // the caller's own layer ends its call
    } catch (const std::exception &e) {
        throw OvraException(-1, method, e.what());
    } catch (const ForcedUnwind &) {
        throw;
    } catch (...) {
        throw OvraException(-1, method, "Unkown exception");
    }
}

} // namespace jsonrpc_client
} // namespace kest
