#pragma once

// Answers of the controller for the legacy moves that the simulated robot (robot_model.h) leaves
// open: line moves (which, given the kinematics, take the arm to the nearest joint solution of
// their pose as a joint move does), splines, circles, follow and servo moves, speeds and stops,
// the path offset, the path buffers and the program's run state. Commands are accepted (0); the
// path buffers are valid at once. Tests script refusals and sequences on the same RpcService
// (scripted answers go first).

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace fake {

class LegacyController;
class LegacyKinematics;

class LegacyMotionAnswers
{
public:
    /// Installs the answers on `controller`'s JSON-RPC service for its first robot; line moves
    /// move the arm only with `kinematics` (which must outlive the controller's service).
    explicit LegacyMotionAnswers(LegacyController &controller, const LegacyKinematics *kinematics = nullptr);

    /// The program's run state that RuntimeMachine.getStatus answers ("Stopped" at first).
    void setRuntimeState(const std::string &state);

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace fake
