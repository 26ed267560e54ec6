#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "jsonrpc/json_rpc_client.h"
#include "jsonrpc/result_readers.h"

namespace kest {
namespace jsonrpc_client {

/// Named parameters of one call; the object orders them by name on the wire.
using Params = json::object_t;

/// Base of every remote implementation object: turns one method call into one JSON-RPC request.
///
/// It sees only the engine, and only weakly: the API root owns the engine with its link, so a
/// call made after the client is gone fails cleanly instead of reaching freed memory.
///
/// Each method is one line: `return call<Result>("method", {{"name", value}, ...});`. Failures
/// come back as OvraException named by the bare method: a JSON-RPC error keeps its code, any
/// other failure (link, time-out, conversion) has code -1. A request that the calling thread's
/// RequestVeto refused throws RequestRefused as it is.
class RemoteService
{
public:
    /// `prefix` is "Math." for a controller-wide service, "<robot>.RobotState." for a robot's.
    RemoteService(std::weak_ptr<jsonrpccxx::JsonRpcClient> engine, std::string prefix);

    template <class T>
    using Reader = void (*)(const json &, T &);

    template <class T>
    T call(const char *method, Params params = {}) const
    {
        return call<T>(method, std::move(params), static_cast<Reader<T>>(&readResult));
    }

    /// The same with a named reader for an irregular result.
    template <class T>
    T call(const char *method, Params params, Reader<T> reader) const
    {
        T result{};
        invoke(method, std::move(params), [&](const json &value) { reader(value, result); });
        return result;
    }

    const std::string &prefix() const { return prefix_; }

private:
    void invoke(const char *method, Params &&params, const std::function<void(const json &)> &read) const;

    std::weak_ptr<jsonrpccxx::JsonRpcClient> engine_;
    std::string prefix_;
};

} // namespace jsonrpc_client
} // namespace kest
