/*
 * Installs answers on an RpcService for the legacy robot's commands, fixed readers and a few
 * settings that read back what was set. Each stateful handler captures a copy of the shared_ptr to
 * one State, so the handlers and this object's accessors see the same values, and the State lives
 * as long as any handler holding it. Each of them locks the State's mutex around every read or
 * write. Robot-scoped methods get the "<robot>." prefix; the RuntimeMachine and SystemInfo methods
 * are registered without it.
 */
#include "legacy_control.h"

#include <map>

namespace fake {

using json = nlohmann::json;

struct LegacyControlAnswers::State
{
    // Mutable so the const accessors below can lock it.
    mutable std::mutex mutex;
    int collisionLevel = 6;
    bool simulation = false;
    // Reported by getExecutionStatus until setTcpOffset replaces it.
    std::string lastCommand = "moveJoint";
    int toolVoltageDomain = 0;
    std::uint32_t toolOutputs = 0;
    // Bit i set means tool IO i is an input; 0xf covers the kToolIo = 4 bits.
    std::uint32_t toolInputDirections = 0xf; // every tool IO an input
    // Changed only by setToolInputs; no RPC handler writes it.
    std::uint32_t toolInputs = 0;
    // Its size sets which indices getToolAnalogInput accepts: 0 and 1 here.
    std::vector<double> toolAnalogInputs{0.0, 0.0};
};

namespace {

// Tool IO indices run 0..3, so every shift by an index stays within the 32-bit masks.
constexpr int kToolIo = 4;

// A parameter of the request; null when it has none of that name.
json paramOf(const RpcRequest &request, const char *name)
{
    // Params that are not an object, such as a positional array, give null for every name, so each
    // caller's type check fails and it answers invalid params.
    if (!request.params.is_object() || !request.params.contains(name))
        return json();
    return request.params[name];
}

// The index parameter of a tool IO call, within 0..limit-1; -1 otherwise.
int toolIndex(const RpcRequest &request, int limit)
{
    const json index = paramOf(request, "index");
    // Examples with limit 4: index 4 gives -1, a float 2.0 gives -1 (not an integer), and 2 gives
    // 2.
    if (!index.is_number_integer() || index.get<int>() < 0 || index.get<int>() >= limit)
        return -1;
    return index.get<int>();
}

// -32602 is the JSON-RPC code for invalid method parameters.
RpcReply invalidParams() { return RpcReply::withError(-32602, "Invalid params"); }

} // namespace

LegacyControlAnswers::LegacyControlAnswers(RpcService &rpc, Board board, Status status,
                                           const std::string &robot)
    : state_(std::make_shared<State>())
{
    const std::string prefix = robot + ".";
    // A copy for the lambdas to capture, so they hold the State without holding this object.
    const auto state = state_;

    // Commands the controller accepts.
    for (const char *method :
         {"RobotManage.setUnlockProtectiveStop", "RobotManage.setOperationalMode", "ForceControl.fcEnable",
          "ForceControl.fcDisable", "RobotConfig.setToolInertial", "RobotConfig.confirmSafetyParameters",
          "RobotConfig.firmwareUpdate"})
        rpc.on(prefix + method, RpcReply::withResult(0));
    for (const char *method : {"RuntimeMachine.start", "RuntimeMachine.stop", "RuntimeMachine.pause"})
        rpc.on(method, RpcReply::withResult(0));

    // Fixed readers.
    const std::vector<double> six{0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    // Built only to register each entry in the loop below. Brace lists and vectors become JSON
    // arrays, and the Board and Status fields become JSON numbers, arrays or strings.
    const std::map<std::string, json> fixed = {
        {"RobotConfig.getRobotSubType", "B0"},
        {"RobotConfig.getJointMinPositions", {-6.28, -6.28, -6.28, -6.28, -6.28, -6.28}},
        {"RobotConfig.getJointMaxPositions", {6.28, 6.28, 6.28, 6.28, 6.28, 6.28}},
        {"RobotConfig.getJointMaxSpeeds", {3.14, 3.14, 3.14, 3.14, 3.14, 3.14}},
        {"RobotConfig.getJointMaxAccelerations", {10.0, 10.0, 10.0, 10.0, 10.0, 10.0}},
        {"RobotState.getJointHardwareVersions", status.jointHardwareVersions},
        {"RobotState.getJointFirmwareVersions", status.jointFirmwareVersions},
        {"RobotState.getToolHardwareVersion", status.toolHardwareVersion},
        {"RobotState.getToolFirmwareVersion", status.toolFirmwareVersion},
        {"RobotState.getJointCurrents", six},
        {"RobotState.getJointVoltages", {48.0, 48.0, 48.0, 48.0, 48.0, 48.0}},
        {"RobotState.getJointTemperatures", {30.0, 30.0, 30.0, 30.0, 30.0, 30.0}},
        {"RobotState.getJointTargetCurrents", six},
        {"RobotState.getJointTargetSpeeds", six},
        {"RobotState.getJointTargetPositions", six},
        {"RobotState.getJointServoMode",
         {"Position", "Position", "Position", "Position", "Position", "Position"}},
        {"RobotState.getTcpForceSensors", six},
        {"RobotState.getRobotCurrent", 1.5},
        {"RobotState.getRobotVoltage", 48.0},
        {"RobotState.getControlBoxTemperature", 35.0},
        {"RobotState.getSafetyModeType", "Normal"},
        {"RobotState.isPowerOn", true},
        {"IoControl.getConfigurableDigitalInputNum", board.configurableInputs},
        {"IoControl.getConfigurableDigitalOutputNum", board.configurableOutputs},
        {"IoControl.getStaticLinkInputNum", board.staticLinkInputs},
        {"IoControl.getStaticLinkOutputNum", board.staticLinkOutputs},
        {"IoControl.getConfigurableDigitalInputs", board.configurableInputMask},
        {"IoControl.getConfigurableDigitalOutputs", board.configurableOutputMask},
        {"IoControl.getStaticLinkInputs", board.staticLinkInputMask},
        {"IoControl.getStaticLinkOutputs", board.staticLinkOutputMask},
    };
    for (const auto &answer : fixed)
        rpc.on(prefix + answer.first, RpcReply::withResult(answer.second));
    rpc.on("SystemInfo.getControlSoftwareVersionCode", RpcReply::withResult(status.softwareVersionCode));

    // Settings read back.
    rpc.on(prefix + "RobotConfig.setCollisionLevel", [state](const RpcRequest &request) {
        const json level = paramOf(request, "level");
        // Any integer is stored, with no range check; a float such as 3.0 is refused as invalid
        // params.
        if (!level.is_number_integer())
            return invalidParams();
        std::lock_guard<std::mutex> lock(state->mutex);
        state->collisionLevel = level.get<int>();
        return RpcReply::withResult(0);
    });
    rpc.on(prefix + "RobotConfig.getCollisionLevel", [state](const RpcRequest &) {
        std::lock_guard<std::mutex> lock(state->mutex);
        return RpcReply::withResult(state->collisionLevel);
    });
    rpc.on(prefix + "RobotManage.setSim", [state](const RpcRequest &request) {
        const json enable = paramOf(request, "enable");
        if (!enable.is_boolean())
            return invalidParams();
        std::lock_guard<std::mutex> lock(state->mutex);
        state->simulation = enable.get<bool>();
        return RpcReply::withResult(0);
    });
    rpc.on(prefix + "RobotManage.isSimulationEnabled", [state](const RpcRequest &) {
        std::lock_guard<std::mutex> lock(state->mutex);
        return RpcReply::withResult(state->simulation);
    });
    rpc.on(prefix + "RobotConfig.setTcpOffset", [state](const RpcRequest &request) {
        const json offset = paramOf(request, "offset");
        // Only the count of six values is checked; the offset itself is not kept, only recorded as
        // the last command.
        if (!offset.is_array() || offset.size() != 6)
            return invalidParams();
        std::lock_guard<std::mutex> lock(state->mutex);
        state->lastCommand = "setTcpOffset";
        return RpcReply::withResult(0);
    });
    rpc.on("RuntimeMachine.getExecutionStatus", [state](const RpcRequest &) {
        std::lock_guard<std::mutex> lock(state->mutex);
        // A two-element array, e.g. ["FINISHED", "moveJoint"] before any setTcpOffset and
        // ["FINISHED", "setTcpOffset"] after one.
        return RpcReply::withResult({"FINISHED", state->lastCommand});
    });

    // The tool's IO.
    rpc.on(prefix + "IoControl.setToolVoltageOutputDomain", [state](const RpcRequest &request) {
        const json domain = paramOf(request, "domain");
        if (!domain.is_number_integer())
            return invalidParams();
        const int value = domain.get<int>();
        // Domain 5, for example, gets the result -3: a normal result rather than a JSON-RPC error,
        // and the stored domain stays unchanged.
        if (value != 0 && value != 12 && value != 24)
            return RpcReply::withResult(-3); // not a supply the tool offers
        std::lock_guard<std::mutex> lock(state->mutex);
        state->toolVoltageDomain = value;
        return RpcReply::withResult(0);
    });
    rpc.on(prefix + "IoControl.getToolVoltageOutputDomain", [state](const RpcRequest &) {
        std::lock_guard<std::mutex> lock(state->mutex);
        return RpcReply::withResult(state->toolVoltageDomain);
    });
    rpc.on(prefix + "IoControl.setToolIoInput", [state](const RpcRequest &request) {
        const int index = toolIndex(request, kToolIo);
        const json input = paramOf(request, "input");
        if (index < 0 || !input.is_boolean())
            return invalidParams();
        std::lock_guard<std::mutex> lock(state->mutex);
        const std::uint32_t bit = 1u << index;
        // Input true sets the bit (the IO becomes an input); false clears it, which lets
        // setToolDigitalOutput drive that index.
        state->toolInputDirections =
            input.get<bool>() ? (state->toolInputDirections | bit) : (state->toolInputDirections & ~bit);
        return RpcReply::withResult(0);
    });
    rpc.on(prefix + "IoControl.isToolIoInput", [state](const RpcRequest &request) {
        const int index = toolIndex(request, kToolIo);
        if (index < 0)
            return invalidParams();
        std::lock_guard<std::mutex> lock(state->mutex);
        return RpcReply::withResult(((state->toolInputDirections >> index) & 1u) != 0);
    });
    rpc.on(prefix + "IoControl.setToolDigitalOutput", [state](const RpcRequest &request) {
        const int index = toolIndex(request, kToolIo);
        const json value = paramOf(request, "value");
        if (index < 0 || !value.is_boolean())
            return invalidParams();
        std::lock_guard<std::mutex> lock(state->mutex);
        // With the default directions of 0xf, every output call answers -3 until
        // setToolIoInput(index, false) clears that bit.
        if ((state->toolInputDirections >> index) & 1u)
            return RpcReply::withResult(-3); // an input cannot be driven
        const std::uint32_t bit = 1u << index;
        state->toolOutputs = value.get<bool>() ? (state->toolOutputs | bit) : (state->toolOutputs & ~bit);
        return RpcReply::withResult(0);
    });
    rpc.on(prefix + "IoControl.getToolDigitalInput", [state](const RpcRequest &request) {
        const int index = toolIndex(request, kToolIo);
        if (index < 0)
            return invalidParams();
        std::lock_guard<std::mutex> lock(state->mutex);
        // Reports the level last given by setToolInputs, whatever the IO's direction.
        return RpcReply::withResult(((state->toolInputs >> index) & 1u) != 0);
    });
    rpc.on(prefix + "IoControl.getToolAnalogInput", [state](const RpcRequest &request) {
        // Locked before toolIndex because the valid range depends on the analog vector, which
        // setToolInputs may replace. After setToolInputs(0, {1.0}), index 1 becomes invalid
        // params.
        std::lock_guard<std::mutex> lock(state->mutex);
        const int index = toolIndex(request, static_cast<int>(state->toolAnalogInputs.size()));
        if (index < 0)
            return invalidParams();
        return RpcReply::withResult(state->toolAnalogInputs[static_cast<std::size_t>(index)]);
    });
}

int LegacyControlAnswers::toolVoltageDomain() const
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->toolVoltageDomain;
}

std::uint32_t LegacyControlAnswers::toolOutputs() const
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->toolOutputs;
}

std::uint32_t LegacyControlAnswers::toolInputDirections() const
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->toolInputDirections;
}

// The analog vector is replaced whole, so its new size becomes the range getToolAnalogInput
// accepts.
void LegacyControlAnswers::setToolInputs(std::uint32_t digital, std::vector<double> analog)
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->toolInputs = digital;
    state_->toolAnalogInputs = std::move(analog);
}

void answerInTurn(RpcService &rpc, const std::string &method, const std::vector<json> &results)
{
    // An empty list leaves the method's answers as they were.
    if (results.empty())
        return;
    // Every result but the last is registered with once and the last with on. For {a, b, c}, calls
    // are answered a, b, then c from then on.
    for (std::size_t i = 0; i + 1 < results.size(); ++i)
        rpc.once(method, RpcReply::withResult(results[i]));
    rpc.on(method, RpcReply::withResult(results.back()));
}

} // namespace fake
