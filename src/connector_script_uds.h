#pragma once

#include "script/script_channel.h"

namespace kest {
namespace ovra_sdk {

/// The script connector over a local stream socket (`ScriptClient` mode 1).
class ConnectorScriptUds final : public ScriptConnector
{
public:
    ConnectorScriptUds();
};

} // namespace ovra_sdk
} // namespace kest
