// The API root, the three clients, and the script writer and record reader and writer handed to
// their callables.
//
// Clients made from Python are deleted without the interpreter lock (their destructors log out,
// disconnect and join polling threads that may be waiting for the lock), and every client call
// runs without it.

#include "bindings.h"

#include "ovra_sdk/ovra_api.h"
#include "ovra_sdk/rpc_client.h"
#include "ovra_sdk/rtde_client.h"
#include "ovra_sdk/rtde_records.h"
#include "ovra_sdk/script_client.h"

namespace kest {
namespace pyovra {

using common_interface::OvraApi;
using common_interface::RtdeRecipe;
using ovra_sdk::InputParser;
using ovra_sdk::OutputBuilder;
using ovra_sdk::RpcClient;
using ovra_sdk::RtdeClient;
using ovra_sdk::ScriptClient;
using ovra_sdk::ScriptWriter;

// A publisher or script body that raises sends nothing.
template <>
struct OnErrorOf<void(OutputBuilder &)>
{
    static constexpr OnError value = OnError::ReportAndAbort;
};

template <>
struct OnErrorOf<int(ScriptWriter &)>
{
    static constexpr OnError value = OnError::ReportAndAbort;
};

py::object toPython(InputParser &parser)
{
    return py::cast(InputParser(parser));
}

py::object toPython(OutputBuilder &builder)
{
    return py::cast(OutputBuilder(builder));
}

py::object toPython(ScriptWriter &writer)
{
    return py::cast(ovra_sdk::shareScriptWriter(writer));
}

namespace {

/// RtdeClient.publish: a publisher that raised has been reported; the record is not sent.
int publish(RtdeClient &client, int chanel, const RtdeClient::Publisher &publisher)
{
    try {
        return client.publish(chanel, publisher);
    } catch (const CallbackAborted &) {
        return -1;
    }
}

/// ScriptClient.send: a body that raised has been reported; the script is not sent.
int send(ScriptClient &client, const std::string &name, const ovra_sdk::ScriptBody &body)
{
    try {
        return client.send(name, body);
    } catch (const CallbackAborted &) {
        return -1;
    }
}

/// A ScriptWriter method that returns the Python object it was called on, whatever writer the
/// native method returns.
template <auto Method, class... Args>
std::shared_ptr<ScriptWriter> chained(const std::shared_ptr<ScriptWriter> &writer, Args... args)
{
    ((*writer).*Method)(args...);
    return writer;
}

constexpr auto appendLine = static_cast<ScriptWriter &(ScriptWriter::*)(const std::string &)>(&ScriptWriter::append);
constexpr auto appendCount =
    static_cast<ScriptWriter &(ScriptWriter::*)(const std::string &, std::size_t)>(&ScriptWriter::append);

// The record writer returns itself, so pushes chain on the same Python object.
const auto self = py::return_value_policy::reference_internal;

} // namespace

void bindClients(py::module_ &m)
{
    py::class_<OvraApi, std::shared_ptr<OvraApi>>(m, "OvraApi")
        .def("getMath", &OvraApi::getMath, release)
        .def("getSystemInfo", &OvraApi::getSystemInfo, release)
        .def("getRuntimeMachine", &OvraApi::getRuntimeMachine, release)
        .def("getRegisterControl", &OvraApi::getRegisterControl, release)
        .def("getRobotNames", &OvraApi::getRobotNames, release)
        .def("getRobotInterface", &OvraApi::getRobotInterface, release)
        .def("getSocket", &OvraApi::getSocket, release)
        .def("getSerial", &OvraApi::getSerial, release)
        ;

    py::class_<RpcClient, OvraApi, std::shared_ptr<RpcClient>>(m, "RpcClient")
        .def(py::init([] { return makeClient<RpcClient>(0); }))
        .def("setLogHandler", &RpcClient::setLogHandler, release)
        .def("connect", &RpcClient::connect, release)
        .def("disconnect", &RpcClient::disconnect, release)
        .def("hasConnected", &RpcClient::hasConnected, release)
        .def("login", &RpcClient::login, release)
        .def("logout", &RpcClient::logout, release)
        .def("hasLogined", &RpcClient::hasLogined, release)
        .def("setRequestTimeout", &RpcClient::setRequestTimeout, release)
        ;

    py::class_<RtdeClient, std::shared_ptr<RtdeClient>>(m, "RtdeClient")
        .def(py::init([] { return makeClient<RtdeClient>(0); }))
        .def("setLogHandler", &RtdeClient::setLogHandler, release)
        .def("connect", &RtdeClient::connect, release)
        .def("disconnect", &RtdeClient::disconnect, release)
        .def("hasConnected", &RtdeClient::hasConnected, release)
        .def("hasConnected1", &RtdeClient::hasConnected1, release)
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
        .def("subscribe", &RtdeClient::subscribe, release)
        .def("publish", &publish, release)
        ;

    py::class_<ScriptClient, std::shared_ptr<ScriptClient>>(m, "ScriptClient")
        .def(py::init([] { return makeClient<ScriptClient>(0); }))
        .def("setLogHandler", &ScriptClient::setLogHandler, release)
        .def("connect", &ScriptClient::connect, release)
        .def("disconnect", &ScriptClient::disconnect, release)
        .def("hasConnected", &ScriptClient::hasConnected, release)
        .def("login", &ScriptClient::login, release)
        .def("logout", &ScriptClient::logout, release)
        .def("hasLogined", &ScriptClient::hasLogined, release)
        .def("sendFile", &ScriptClient::sendFile, release)
        .def("sendString", &ScriptClient::sendString, release)
        .def("send", &send, release)
        .def("subscribeVariableUpdate", &ScriptClient::subscribeVariableUpdate, release)
        .def("subscribeScriptError", &ScriptClient::subscribeScriptError, release)
        .def("subscribeScriptError2", &ScriptClient::subscribeScriptError2, release)
        ;

    // The writer handed to a send body; it fails (OvraException) once that send has returned.
    py::class_<ScriptWriter, std::shared_ptr<ScriptWriter>>(m, "ScriptWriter")
        .def("append", &chained<appendLine, const std::string &>)
        .def("append", &chained<appendCount, const std::string &, std::size_t>)
        .def("moveJoint", &chained<&ScriptWriter::moveJoint>)
        .def("moveLine", &chained<&ScriptWriter::moveLine>)
        .def("ifCondition", &chained<&ScriptWriter::ifCondition>)
        .def("elseCondition", &chained<&ScriptWriter::elseCondition>)
        .def("elseIfCondition", &chained<&ScriptWriter::elseIfCondition>)
        .def("whileCondition", &chained<&ScriptWriter::whileCondition>)
        .def("end", &chained<&ScriptWriter::end>)
        ;

    py::class_<InputParser>(m, "InputParser")
        .def("popInt32", &InputParser::popInt32)
        .def("popInt64", &InputParser::popInt64)
        .def("popDouble", &InputParser::popDouble)
        .def("popChar", &InputParser::popChar)
        .def("popVectorDouble", &InputParser::popVectorDouble)
        .def("popVectorJointStateType", &InputParser::popVectorJointStateType)
        .def("popRobotModeType", &InputParser::popRobotModeType)
        .def("popSafetyModeType", &InputParser::popSafetyModeType)
        .def("popRuntimeState", &InputParser::popRuntimeState)
        .def("popRobotMsgVector", &InputParser::popRobotMsgVector)
        ;

    // Overloads in this order: the first whose argument converts wins, so a one-character str is
    // written as a text.
    py::class_<OutputBuilder>(m, "OutputBuilder")
        .def("push", py::overload_cast<int>(&OutputBuilder::push), self)
        .def("push", py::overload_cast<double>(&OutputBuilder::push), self)
        .def("push", py::overload_cast<const std::vector<double> &>(&OutputBuilder::push), self)
        .def("push", py::overload_cast<const std::string &>(&OutputBuilder::push), self)
        .def("push", py::overload_cast<char>(&OutputBuilder::push), self)
        .def("push", py::overload_cast<const RtdeRecipe &>(&OutputBuilder::push), self)
        ;
}

} // namespace pyovra
} // namespace kest
