#pragma once

// A first exchange with each of the fake controller program's stream services, as a plain client
// makes it: a JSON-RPC call, the real-time greeting, a script's variable update.

#include <string>

#include "fake_controller/rpc_service.h"
#include "fake_controller/script_service.h"
#include "support/plain_client.h"

namespace support {

/// Asks for the interface version: true when the answer is the default one, under the call's id.
inline bool versionAnswered(PlainClient &client)
{
    return client.send(
               fake::frame(R"({"id":"v","jsonrpc":"2.0","method":"SystemInfo.getInterfaceVersionCode"})")) &&
           client.frame() == R"({"id":"v","jsonrpc":"2.0","result":22003})";
}

/// Runs "x = 1": true when the variable's update comes back.
inline bool assignmentAnswered(PlainClient &client)
{
    const std::string event =
        fake::scriptEvent({{"event", "updateVariable"}, {"name", "x"}, {"type", "number"}, {"value", 1}});
    return client.send(std::string("x = 1") + fake::kScriptEnd) &&
           client.readUntil([&](const std::string &bytes) { return bytes.size() >= event.size(); }) == event;
}

} // namespace support
