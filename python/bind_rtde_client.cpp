// RtdeClient: the real-time data exchange client, over TCP when made from Python.
//
// Deleted without the interpreter lock (its destructor joins the polling thread, which may be
// waiting for the lock to call a subscriber); every call runs without it. The handler, the
// subscribers and the hasConnected1 callable it keeps take part in garbage collection, and are not
// called once the client is going away (see kept_callables.h). A publish body runs on the caller's
// thread: what it raises is raised by publish, and nothing is sent.

#include "bindings.h"
#include "kept_callables.h"

#include "ovra_sdk/rtde_client.h"

namespace kest {
namespace pyovra {

using ovra_sdk::RtdeClient;

void bindRtdeClient(py::module_ &m)
{
    py::class_<PyClient<RtdeClient>, std::shared_ptr<PyClient<RtdeClient>>>(m, "RtdeClient",
                                                                            collectable<RtdeClient>())
        .def(py::init([] { return makeClient<RtdeClient>(0); }))
        .def("setLogHandler", keeping<&RtdeClient::setLogHandler>, release)
        .def("connect", &RtdeClient::connect, release)
        .def("disconnect", &RtdeClient::disconnect, release)
        .def("hasConnected", &RtdeClient::hasConnected, release)
        .def("hasConnected1", keeping<&RtdeClient::hasConnected1>, release)
        .def("login", &RtdeClient::login, release)
        .def("logout", &RtdeClient::logout, release)
        .def("hasLogined", &RtdeClient::hasLogined, release)
        .def("getProtocolVersion", &RtdeClient::getProtocolVersion, release)
        .def("getInputMaps", &RtdeClient::getInputMaps, release)
        .def("getOutputMaps", &RtdeClient::getOutputMaps, release)
        .def("setTopic", &RtdeClient::setTopic, release)
        .def("removeTopic", &RtdeClient::removeTopic, release)
        .def("getRegisteredInputRecipe", &RtdeClient::getRegisteredInputRecipe, release)
        .def("getRegisteredOutputRecipe", &RtdeClient::getRegisteredOutputRecipe, release)
        .def("subscribe", keeping<&RtdeClient::subscribe>, release)
        .def("publish", &RtdeClient::publish, release);
}

} // namespace pyovra
} // namespace kest
