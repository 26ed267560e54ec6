#pragma once

// Answers of the controller for the legacy robot control, status, board and tool IO and safety
// operations that the simulated robot (robot_model.h) leaves open. Commands are accepted (0);
// readers answer the values of Board and Status; the tool's IO directions, outputs and supply
// voltage, the collision class and the simulation switch keep what was last set; after
// setTcpOffset the program's execution status is ("FINISHED", "setTcpOffset"). Tests script
// refusals and sequences on the same RpcService (scripted answers go first).

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "rpc_service.h"

namespace fake {

/// Counts and masks of the controller board's inputs and outputs.
struct LegacyBoard
{
    int configurableInputs = 16;
    int configurableOutputs = 16;
    int staticLinkInputs = 8;
    int staticLinkOutputs = 8;
    std::uint32_t configurableInputMask = 0;
    std::uint32_t configurableOutputMask = 0;
    std::uint32_t staticLinkInputMask = 0;
    std::uint32_t staticLinkOutputMask = 0;
};
/// Values of the status readers.
struct LegacyStatus
{
    std::vector<int> jointHardwareVersions{1, 2, 3, 4, 5, 6};
    std::vector<int> jointFirmwareVersions{1001, 1002, 1003, 1004, 1005, 1006};
    int toolHardwareVersion = 21;
    int toolFirmwareVersion = 2001;
    int softwareVersionCode = 22003;
};

class LegacyControlAnswers
{
public:
    using Board = LegacyBoard;
    using Status = LegacyStatus;

    /// Installs the answers for the first robot named `robot` on `rpc`.
    explicit LegacyControlAnswers(RpcService &rpc, Board board = {}, Status status = {},
                                  const std::string &robot = "rob1");

    /// The tool's supply domain last set (0, 12 or 24).
    int toolVoltageDomain() const;
    /// Bit i: tool output i driven high.
    std::uint32_t toolOutputs() const;
    /// Bit i: tool IO i is an input.
    std::uint32_t toolInputDirections() const;
    /// Sets the tool's digital inputs (bit i: input i high) and analog inputs.
    void setToolInputs(std::uint32_t digital, std::vector<double> analog);

private:
    struct State;
    std::shared_ptr<State> state_;
};

/// Answers `method` with `results` in turn; the last one holds for every later call.
void answerInTurn(RpcService &rpc, const std::string &method, const std::vector<nlohmann::json> &results);

} // namespace fake
