#pragma once

// The fake controller program's scenario file (its format is described at the top of main.cpp):
// read and checked whole before anything is bound.

#include <optional>
#include <string>
#include <vector>

#include "fake_controller/rpc_service.h"
#include "fake_controller/rtde_service.h"

namespace fake {
namespace program {

struct Scenario
{
    struct Method
    {
        std::string name;
        std::vector<RpcReply> sequence;
        std::optional<RpcReply> answer;
    };
    std::vector<Method> methods;
    bool autoStream = true;
    std::optional<std::string> greeting;
    std::vector<RtdeStream> streams;
    bool answerAssignments = true;
};

/// The scenario file at `path` (none: the defaults); refused (see refused()) whole when it cannot
/// be read or holds a key it does not know or a value of the wrong kind or range.
Scenario loadScenario(const std::string &path);

/// Installs the scenario's answers on `service`.
void applyMethods(RpcService &service, const Scenario &scenario);

} // namespace program
} // namespace fake
