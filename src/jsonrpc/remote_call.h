#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "jsonrpc/json_rpc_client.h"
#include "jsonrpc/result_readers.h"
#include "ovra_sdk/ovra_exception.h"

namespace kest {
namespace jsonrpc_client {

/// Named parameters of one call; the object orders them by name on the wire.
using Params = json::object_t;

/// One named parameter of a call, as the call's one line writes it: `{"name", value}`. It refers
/// to its value, which lives until the call returns, and is converted to JSON inside the call, so
/// that a conversion that fails (memory exhausted) fails the call like any other of its steps.
class Param
{
public:
    template <class T>
    Param(const char *name, const T &value) : name_(name), value_(&value), write_(&writeValue<T>)
    {
    }

    void addTo(Params &params) const { write_(value_, params[name_]); }

private:
    template <class T>
    static void writeValue(const void *value, json &out)
    {
        out = *static_cast<const T *>(value);
    }

    const char *name_;
    const void *value_;
    void (*write_)(const void *, json &);
};

/// Rethrows the exception being handled as the failure of the remote call `method`: a JSON-RPC
/// error keeps its code, a RequestRefused and a forced unwind pass as they are, any other failure
/// (the connector's OvraException, a conversion, memory exhausted) becomes OvraException -1 with
/// the method's name and the failure's text. Called from a catch handler only.
[[noreturn]] void rethrowAsCallFailure(const char *method);

/// Runs `body`, a step of the remote call `method` around its request (login's robot interfaces,
/// say): an OvraException passes as it is, any other failure becomes the call's (above).
template <class Body>
auto asStepOf(const char *method, Body &&body) -> decltype(body())
{
    try {
        return std::forward<Body>(body)();
    } catch (const common_interface::OvraException &) {
        throw;
    } catch (...) {
        rethrowAsCallFailure(method);
    }
}

/// Base of every remote implementation object: turns one method call into one JSON-RPC request.
///
/// It sees only the engine, and only weakly: the API root owns the engine with its link, so a
/// call made after the client is gone fails cleanly instead of reaching freed memory.
///
/// Each method is one line: `return call<Result>("method", {{"name", value}, ...});`. Failures
/// come back as OvraException named by the bare method: a JSON-RPC error keeps its code, any
/// other failure (link, time-out, conversion, memory) has code -1. A request that the calling
/// thread's RequestVeto refused throws RequestRefused as it is.
class RemoteService
{
public:
    /// `prefix` is "Math." for a controller-wide service, "<robot>.RobotState." for a robot's.
    RemoteService(std::weak_ptr<jsonrpccxx::JsonRpcClient> engine, std::string prefix);

    template <class T>
    using Reader = void (*)(const json &, T &);

    template <class T>
    T call(const char *method, std::initializer_list<Param> params = {}) const
    {
        return call<T>(method, params, static_cast<Reader<T>>(&readResult));
    }

    /// The same with a named reader for an irregular result.
    template <class T>
    T call(const char *method, std::initializer_list<Param> params, Reader<T> reader) const
    {
        T result{};
        try {
            reader(request(method, params), result);
        } catch (...) {
            rethrowAsCallFailure(method);
        }
        return result;
    }

    const std::string &prefix() const { return prefix_; }

private:
    /// Sends `method` with `params` and returns the reply's "result".
    json request(const char *method, std::initializer_list<Param> params) const;

    std::weak_ptr<jsonrpccxx::JsonRpcClient> engine_;
    std::string prefix_;
};

} // namespace jsonrpc_client
} // namespace kest
