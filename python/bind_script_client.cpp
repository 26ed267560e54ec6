// ScriptClient: the script channel, over TCP when made from Python.
//
// Deleted without the interpreter lock (its destructor joins the polling thread, which may be
// waiting for the lock to call a handler); every call runs without it. The handlers it keeps take
// part in garbage collection, and are not called once the client is going away (see
// kept_callables.h). A send body runs on the caller's thread: what it raises (or a result that is
// no int) is raised by send, and nothing is sent.

#include "bindings.h"
#include "kept_callables.h"

#include "ovra_sdk/script_client.h"

namespace kest {
namespace pyovra {

using ovra_sdk::ScriptClient;

void bindScriptClient(py::module_ &m)
{
    py::class_<PyClient<ScriptClient>, std::shared_ptr<PyClient<ScriptClient>>>(m, "ScriptClient",
                                                                                collectable<ScriptClient>())
        .def(py::init([] { return makeClient<ScriptClient>(0); }))
        .def("setLogHandler", keeping<&ScriptClient::setLogHandler>, release)
        .def("connect", &ScriptClient::connect, release)
        .def("disconnect", &ScriptClient::disconnect, release)
        .def("hasConnected", &ScriptClient::hasConnected, release)
        .def("login", &ScriptClient::login, release)
        .def("logout", &ScriptClient::logout, release)
        .def("hasLogined", &ScriptClient::hasLogined, release)
        .def("sendFile", &ScriptClient::sendFile, release)
        .def("sendString", &ScriptClient::sendString, release)
        .def("send", &ScriptClient::send, release)
        .def("subscribeVariableUpdate", keeping<&ScriptClient::subscribeVariableUpdate>, release)
        .def("subscribeScriptError", keeping<&ScriptClient::subscribeScriptError>, release)
        .def("subscribeScriptError2", keeping<&ScriptClient::subscribeScriptError2>, release);
}

} // namespace pyovra
} // namespace kest
