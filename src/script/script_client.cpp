#include "ovra_sdk/script_client.h"

#include "connector_script_tcp.h"
#include "connector_script_uds.h"
#include "script/script_seams.h"

namespace kest {
namespace ovra_sdk {

class ScriptClient::Impl
{
public:
    explicit Impl(int clientMode) : mode(clientMode)
    {
        if (mode == 0)
            connector = std::make_shared<ConnectorScriptTcp>();
        else if (mode == 1)
            connector = std::make_shared<ConnectorScriptUds>();
    }

    ~Impl()
    {
        if (!connector)
            return;
        connector->logout();
        connector->disconnect();
    }

    std::shared_ptr<ConnectorScript> connector; // empty for a mode other than 0 and 1
    int mode;
};

ScriptClient::ScriptClient(int mode) : d_(std::make_shared<Impl>(mode)) {}
ScriptClient::ScriptClient(const ScriptClient &other) = default;
ScriptClient &ScriptClient::operator=(const ScriptClient &other) = default;
ScriptClient::~ScriptClient() = default;

void ScriptClient::setLogHandler(const LogHandler &handler)
{
    if (d_->connector)
        d_->connector->setLogHandler(handler);
}

int ScriptClient::connect(const std::string &host, int port)
{
    if (d_->mode == 0 && d_->connector)
        return d_->connector->connect(host, port);
    if (d_->mode == 1 && d_->connector)
        return d_->connector->connect(detail::scriptSocketPath(), 0);
    return -1;
}

bool ScriptClient::hasConnected() { return d_->connector && d_->connector->hasConnected(); }

int ScriptClient::login(const std::string &user, const std::string &password)
{
    return d_->connector ? d_->connector->login(user, password) : -1;
}

bool ScriptClient::hasLogined() { return d_->connector && d_->connector->hasLogined(); }
int ScriptClient::logout() { return d_->connector ? d_->connector->logout() : -1; }
int ScriptClient::disconnect() { return d_->connector ? d_->connector->disconnect() : -1; }
int ScriptClient::sendFile(const std::string &path) { return d_->connector ? d_->connector->sendFile(path) : -1; }

int ScriptClient::sendString(const std::string &script)
{
    return d_->connector ? d_->connector->sendString(script) : -1;
}

int ScriptClient::send(const std::string &name, const ScriptBody &body)
{
    return d_->connector ? d_->connector->send(name, body) : -1;
}

int ScriptClient::subscribeVariableUpdate(const VariableUpdateHandler &handler)
{
    return d_->connector ? d_->connector->subscribeVariableUpdate(handler) : -1;
}

int ScriptClient::subscribeScriptError(const ScriptErrorHandler &handler)
{
    return d_->connector ? d_->connector->subscribeScriptError(handler) : -1;
}

int ScriptClient::subscribeScriptError2(const ScriptError2Handler &handler)
{
    return d_->connector ? d_->connector->subscribeScriptError2(handler) : -1;
}

int ScriptClient::setEventHandler(const EventHandler &handler)
{
    return d_->connector ? d_->connector->setEventHandler(handler) : -1;
}

} // namespace ovra_sdk
} // namespace kest
