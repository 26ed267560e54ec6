#pragma once

#include <string>

#include "ovra_sdk/handlers.h"
#include "ovra_sdk/script_client.h"

namespace kest {
namespace ovra_sdk {

/// The link of a `ScriptClient`: TCP (`ConnectorScriptTcp`) or the local socket
/// (`ConnectorScriptUds`). Results as `ScriptClient` documents them.
class ConnectorScript
{
public:
    virtual ~ConnectorScript();

    /// An empty handler leaves the stored one in place.
    virtual void setLogHandler(const LogHandler &handler) = 0;
    virtual int connect(const std::string &host, int port) = 0;
    virtual bool hasConnected() = 0;
    virtual int login(const std::string &user, const std::string &password) = 0;
    virtual bool hasLogined() = 0;
    virtual int logout() = 0;
    virtual int disconnect() = 0;
    /// Decodes one event text with this connector's handlers and log records.
    virtual int handleMessage(std::string text) = 0;
    virtual int sendFile(const std::string &path) = 0;
    virtual int sendString(const std::string &script) = 0;
    virtual int send(const std::string &name, const ScriptBody &body) = 0;
    /// The handler setters replace (an empty callable clears) and return 0.
    virtual int subscribeVariableUpdate(const VariableUpdateHandler &handler) = 0;
    virtual int subscribeScriptError2(const ScriptError2Handler &handler) = 0;
    virtual int subscribeScriptError(const ScriptErrorHandler &handler) = 0;
    virtual int setEventHandler(const EventHandler &handler) = 0;

protected:
    ConnectorScript() = default;
    ConnectorScript(const ConnectorScript &) = delete;
    ConnectorScript &operator=(const ConnectorScript &) = delete;
};

} // namespace ovra_sdk
} // namespace kest
