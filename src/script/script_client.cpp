/*
 * Wraps one script connector behind a handle whose copies all share a single Impl, so every copy
 * drives the same link and session. The connector is chosen once from the mode: 0 makes a TCP
 * connector, 1 a local-socket connector, and any other mode leaves it empty. Each public call
 * copies the connector pointer into a local before using it and returns -1 or false when it is
 * empty. The session is logged out, disconnected and closed only when the last copy goes.
 */
#include "ovra_sdk/script_client.h"

#include "connector_script_tcp.h"
#include "connector_script_uds.h"
#include "script/script_seams.h"

namespace kest {
namespace ovra_sdk {

// Every call holds the connector while it runs: a handler the call runs may destroy the client,
// and the connector then ends (joining its polling thread) when the call has let go of its locks,
// instead of inside the handler, where the call still holds them.

class ScriptClient::Impl
{
public:
    // Any mode other than 0 or 1 leaves `connector` empty. Nothing fails here; every later call
    // then reports -1 or false instead.
    explicit Impl(int clientMode) : mode(clientMode)
    {
        if (mode == 0)
            connector = std::make_shared<ConnectorScriptTcp>();
        else if (mode == 1)
            connector = std::make_shared<ConnectorScriptUds>();
    }

    // Runs when the last ScriptClient sharing this Impl is destroyed. Logout, disconnect and close
    // run in that order. A call still running keeps its own pointer, so the connector object
    // itself lasts until that call returns.
    ~Impl()
    {
        if (!connector)
            return;
        connector->logout();
        connector->disconnect();
        connector->close();
    }

    std::shared_ptr<ScriptConnector> connector; // empty for a mode other than 0 and 1
    int mode;
};

// The copy constructor and assignment copy `d_` only, so copies share one Impl and one connector
// rather than opening a second link.
ScriptClient::ScriptClient(int mode) : d_(std::make_shared<Impl>(mode)) {}
ScriptClient::ScriptClient(const ScriptClient &other) = default;
ScriptClient &ScriptClient::operator=(const ScriptClient &other) = default;
ScriptClient::~ScriptClient() = default;

void ScriptClient::setLogHandler(const LogHandler &handler)
{
    if (const auto connector = d_->connector)
        connector->setLogHandler(handler);
}

// Mode 1 ignores `host` and `port`. It reads the socket path at the moment of this call and passes
// port 0, so a path set before `connect` takes effect.
int ScriptClient::connect(const std::string &host, int port)
{
    const auto connector = d_->connector;
    if (d_->mode == 0 && connector)
        return connector->connect(host, port);
    if (d_->mode == 1 && connector)
        return connector->connect(detail::scriptSocketPath(), 0);
    return -1;
}

bool ScriptClient::hasConnected()
{
    const auto connector = d_->connector;
    return connector && connector->hasConnected();
}

int ScriptClient::login(const std::string &user, const std::string &password)
{
    const auto connector = d_->connector;
    return connector ? connector->login(user, password) : -1;
}

bool ScriptClient::hasLogined()
{
    const auto connector = d_->connector;
    return connector && connector->hasLogined();
}

int ScriptClient::logout()
{
    const auto connector = d_->connector;
    return connector ? connector->logout() : -1;
}

int ScriptClient::disconnect()
{
    const auto connector = d_->connector;
    return connector ? connector->disconnect() : -1;
}

int ScriptClient::sendFile(const std::string &path)
{
    const auto connector = d_->connector;
    return connector ? connector->sendFile(path) : -1;
}

int ScriptClient::sendString(const std::string &script)
{
    const auto connector = d_->connector;
    return connector ? connector->sendString(script) : -1;
}

int ScriptClient::send(const std::string &name, const ScriptBody &body)
{
    const auto connector = d_->connector;
    return connector ? connector->send(name, body) : -1;
}

int ScriptClient::subscribeVariableUpdate(const VariableUpdateHandler &handler)
{
    const auto connector = d_->connector;
    return connector ? connector->subscribeVariableUpdate(handler) : -1;
}

int ScriptClient::subscribeScriptError(const ScriptErrorHandler &handler)
{
    const auto connector = d_->connector;
    return connector ? connector->subscribeScriptError(handler) : -1;
}

int ScriptClient::subscribeScriptError2(const ScriptError2Handler &handler)
{
    const auto connector = d_->connector;
    return connector ? connector->subscribeScriptError2(handler) : -1;
}

int ScriptClient::setEventHandler(const EventHandler &handler)
{
    const auto connector = d_->connector;
    return connector ? connector->setEventHandler(handler) : -1;
}

} // namespace ovra_sdk
} // namespace kest
