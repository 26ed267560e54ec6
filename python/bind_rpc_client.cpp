// RpcClient: the JSON-RPC client, an OvraApi made from Python.
//
// Deleted without the interpreter lock (its destructor logs out and disconnects); every call runs
// without it. The log handler it keeps takes part in garbage collection, and is not called once
// the client is going away (see kept_callables.h).

#include "bindings.h"
#include "kept_callables.h"

#include "ovra_sdk/ovra_api.h"
#include "ovra_sdk/rpc_client.h"

namespace kest {
namespace pyovra {

using common_interface::OvraApi;
using ovra_sdk::RpcClient;

void bindRpcClient(py::module_ &m)
{
    py::class_<PyClient<RpcClient>, OvraApi, std::shared_ptr<PyClient<RpcClient>>>(m, "RpcClient",
                                                                                   collectable<RpcClient>())
        .def(py::init([] { return makeClient<RpcClient>(0); }))
        .def("setLogHandler", keeping<&RpcClient::setLogHandler>, release)
        .def("connect", &RpcClient::connect, release)
        .def("disconnect", &RpcClient::disconnect, release)
        .def("hasConnected", &RpcClient::hasConnected, release)
        .def("login", &RpcClient::login, release)
        .def("logout", &RpcClient::logout, release)
        .def("hasLogined", &RpcClient::hasLogined, release)
        .def("setRequestTimeout", &RpcClient::setRequestTimeout, release);
}

} // namespace pyovra
} // namespace kest
