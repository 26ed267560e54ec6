#pragma once

// The controller as a legacy application reaches it from one base port P: JSON-RPC on P + 4 and
// real-time TCP on P + 10, both answered by a simulated robot (robot_model.h). Tests script
// refusals and sequences on rpc() (scripted answers win over the model's), send real-time records
// on rtde(), and close a service to make its port refuse connections.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "robot_model.h"
#include "rpc_service.h"
#include "rtde_service.h"

namespace fake {

class LegacyController
{
public:
    struct Options
    {
        std::uint16_t basePort = 0; ///< 0: any P for which P + 4 and P + 10 are free
        std::vector<std::string> robots = {"rob1"};
        bool autoStream = true; ///< stream announced output topics from the model
    };

    static constexpr int kRpcOffset = 4;
    static constexpr int kRtdeOffset = 10;

    LegacyController();
    explicit LegacyController(Options options);
    ~LegacyController();
    LegacyController(const LegacyController &) = delete;
    LegacyController &operator=(const LegacyController &) = delete;

    std::uint16_t basePort() const { return base_; }
    RpcService &rpc() { return *rpc_; }
    RtdeService &rtde() { return *rtde_; }
    RobotModel &model() { return *model_; }

    /// Stops the JSON-RPC service: its port then refuses connections.
    void closeRpc() { rpc_->stop(); }
    /// Stops the real-time service: its port then refuses connections.
    void closeRtde() { rtde_->stop(); }

    /// The channel of the last output topic a client announced with `segment` among its
    /// segments, or -1.
    int announcedChannel(const std::string &segment) const;
    /// Sends one record [channel, values...] on the channel announced with `segment`, waiting up
    /// to 10 s for the announcement; false when no such topic was announced.
    bool sendOn(const std::string &segment, const nlohmann::json &values);

private:
    Options options_;
    std::uint16_t base_ = 0;
    std::unique_ptr<RobotModel> model_;
    std::unique_ptr<RpcService> rpc_;
    std::unique_ptr<RtdeService> rtde_;
};

} // namespace fake
