/*
 * Builds the simulated robot model, then a real-time (RTDE) service and a JSON-RPC service on a
 * base-port pair, and wires both to the model. RPC requests reach the model through its installed
 * handlers. Real-time records feed the model's inputs, and outgoing fields are read from it.
 * sendOn waits for a client to announce an output topic before sending a record on its channel.
 */
#include "legacy_controller.h"

#include <chrono>
#include <stdexcept>
#include <thread>

namespace fake {

namespace {
constexpr int kPortTries = 50;
constexpr std::chrono::seconds kAnnouncementWait{10};
} // namespace

LegacyController::LegacyController() : LegacyController(Options{}) {}

LegacyController::LegacyController(Options options) : options_(std::move(options))
{
    // Created first: the handlers and callbacks wired below all use model_.
    model_ = std::make_unique<RobotModel>(options_.robots);
    if (options_.basePort != 0) {
        base_ = options_.basePort;
        // With a fixed base port, a failure to listen propagates out of the constructor.
        rtde_ = std::make_unique<RtdeService>(RtdeService::Transport::Tcp, base_ + kRtdeOffset);
        rpc_ = std::make_unique<RpcService>(ListenAt::tcp(static_cast<std::uint16_t>(base_ + kRpcOffset)));
    } else {
        // Take any free port for the real-time service and try its P + 4 for JSON-RPC.
        for (int attempt = 0; attempt < kPortTries && !rpc_; ++attempt) {
            // Port 0 lets the service take any free port, and P is derived from it. E.g. real-time
            // on 40010 gives P = 40000, so JSON-RPC tries 40004.
            auto rtde = std::make_unique<RtdeService>(RtdeService::Transport::Tcp, 0);
            const int base = rtde->port() - kRtdeOffset;
            try {
                rpc_ = std::make_unique<RpcService>(
                    ListenAt::tcp(static_cast<std::uint16_t>(base + kRpcOffset)));
            } catch (const std::exception &) {
                // The unused rtde is destroyed at the end of this iteration, releasing its port
                // before the next try.
                continue; // taken: try another pair
            }
            rtde_ = std::move(rtde);
            base_ = static_cast<std::uint16_t>(base);
        }
        if (!rpc_)
            throw std::runtime_error("no free legacy base port");
    }
    rpc_->on("getRobotNames", RpcReply::withResult(options_.robots));
    model_->install(*rpc_);
    // The callbacks capture this, which is why the destructor stops the services before the model
    // can go.
    rtde_->setFieldSource([this](const std::string &name) { return model_->outputField(name); });
    rtde_->onRecord([this](const RtdeRecord &record) { model_->inputRecord(record.value); });
    rtde_->setAutoStream(options_.autoStream);
}

LegacyController::~LegacyController()
{
    // The services call the model from their threads: stop them first.
    rtde_->stop();
    rpc_->stop();
    // Resetting both services here destroys them before model_, whichever order the members are
    // declared in.
    rtde_.reset();
    rpc_.reset();
}

int LegacyController::announcedChannel(const std::string &segment) const
{
    int channel = -1;
    for (const auto &recipe : rtde_->announcements()) {
        // Only recipes whose "to_server" is exactly false count; a missing key gives null, which
        // is skipped. The key "chanel" is read as spelled.
        if (!recipe.is_object() || recipe.value("to_server", json()) != false ||
            !recipe.contains("segments") || !recipe.value("chanel", json()).is_number_integer())
            continue;
        const auto &segments = recipe["segments"];
        // Later matches overwrite earlier ones, so the last recipe naming the segment wins.
        for (const auto &name : segments)
            if (name == segment)
                channel = recipe["chanel"].get<int>();
    }
    return channel;
}

bool LegacyController::sendOn(const std::string &segment, const nlohmann::json &values)
{
    // The announcement travels on its own: give it time to arrive.
    const auto deadline = std::chrono::steady_clock::now() + kAnnouncementWait;
    int channel = announcedChannel(segment);
    // Polls every 2 ms until the 10 s deadline passes.
    while (channel < 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        channel = announcedChannel(segment);
    }
    if (channel < 0)
        return false;
    // Channel 3 with values [1.0, 2.0] gives the record [3, 1.0, 2.0].
    nlohmann::json record = nlohmann::json::array({channel});
    for (const auto &value : values)
        record.push_back(value);
    rtde_->sendRecord(record);
    return true;
}

} // namespace fake
