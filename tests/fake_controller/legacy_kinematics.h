#pragma once

// The controller's kinematics and pose arithmetic as a legacy application reaches them: forward
// and inverse kinematics of the simulated arm (robot_model.h) at a configurable tool-centre-point
// offset, the offset and the current tool pose, and the Math conversions the legacy service uses
// (rpyToQuaternion, quaternionToRpy, poseTrans, tcpOffsetIdentify). Computed independently of the
// library's own pose arithmetic. Tests script other answers on the RpcService as usual (queued
// answers win).

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fake {

class LegacyController;

class LegacyKinematics
{
public:
    using json = nlohmann::json;

    /// The code of an inverse kinematics without a solution.
    static constexpr int kNoSolution = 21104;
    /// The code of a tool identification from fewer than three distinct poses.
    static constexpr int kIdentifyFailed = 6;

    /// Installs the answers on `controller`'s JSON-RPC service for its first robot.
    explicit LegacyKinematics(LegacyController &controller);
    LegacyKinematics(const LegacyKinematics &) = delete;
    LegacyKinematics &operator=(const LegacyKinematics &) = delete;

    void setTcpOffset(std::vector<double> offset);
    std::vector<double> tcpOffset() const;

    /// Pose arithmetic of the fake: `b` in the frame of `a`, the inverse, rpy <-> quaternion.
    static std::vector<double> compose(const std::vector<double> &a, const std::vector<double> &b);
    static std::vector<double> invert(const std::vector<double> &pose);
    /// [w, x, y, z] of Rz(rz)*Ry(ry)*Rx(rx).
    static std::vector<double> quaternionOf(const std::vector<double> &rpy);
    static std::vector<double> rpyOf(const std::vector<double> &quaternion);

    /// The TCP pose of six joint angles at the current offset.
    std::vector<double> forward(const std::vector<double> &q) const;
    /// Every joint solution (up to four) that puts the TCP at `pose`.
    std::vector<std::vector<double>> inverseAll(const std::vector<double> &pose) const;

    /// As forward() and inverseAll(), at the TCP offset `offset`.
    static std::vector<double> forwardAt(const std::vector<double> &q, const std::vector<double> &offset);
    static std::vector<std::vector<double>> inverseAt(const std::vector<double> &pose,
                                                      const std::vector<double> &offset);

private:
    /// Shared with the installed answers, which may outlive this object.
    struct State
    {
        mutable std::mutex mutex;
        std::vector<double> offset = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
        std::vector<double> get() const;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace fake
