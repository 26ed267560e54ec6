#pragma once

#include "script/script_channel.h"

namespace kest {
namespace ovra_sdk {

/// The script connector over TCP (IPv4, numeric addresses only).
class ConnectorScriptTcp final : public ScriptConnector
{
public:
    ConnectorScriptTcp();
};

} // namespace ovra_sdk
} // namespace kest
