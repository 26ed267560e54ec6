#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "ovra_sdk/handle.h"
#include "ovra_sdk/records.h"

namespace kest {
namespace jsonrpc_client {
class RobotAlgorithmImpl;
} // namespace jsonrpc_client

namespace common_interface {

/// Kinematics, calibration and identification algorithms of one robot arm.
///
/// Every method is one remote call, made on the caller's thread; it blocks until the reply
/// arrives or the client's request time-out passes, and throws OvraException on failure.
/// All computing happens in the controller. The `int` that ends a tuple result is the
/// controller's code, 0 when it found a solution.
class OVRA_SDK_API RobotAlgorithm : public Handle<jsonrpc_client::RobotAlgorithmImpl>
{
public:
    using Handle::Handle;

    /// Calibrates a force sensor from the forces measured at the given poses.
    std::tuple<std::vector<double>, std::vector<double>, double, std::vector<double>>
    calibrateTcpForceSensor(const std::vector<std::vector<double>> &forces,
                            const std::vector<std::vector<double>> &poses);
    /// As calibrateTcpForceSensor, with a fifth member in the result.
    std::tuple<std::vector<double>, std::vector<double>, double, std::vector<double>, double>
    calibrateTcpForceSensor2(const std::vector<std::vector<double>> &forces,
                             const std::vector<std::vector<double>> &poses);
    /// Starts payload identification from the data recorded without and with the payload.
    int payloadIdentify(const std::string &data_no_payload, const std::string &data_with_payload);
    /// Whether the payload calculation finished (the controller's code).
    int payloadCalculateFinished();
    /// The identified payload as (mass, centre of gravity, aom, inertia), as
    /// RobotConfig::setPayload takes it.
    std::tuple<double, std::vector<double>, std::vector<double>, std::vector<double>>
    getPayloadIdentifyResult();
    /// Generates the identification trajectory `name` from `traj_conf`.
    int generatePayloadIdentifyTraj(const std::string &name, const TrajConfig &traj_conf);
    /// Whether the trajectory generation finished (the controller's code).
    int payloadIdentifyTrajGenFinished();
    /// Identifies the joint friction model from joint positions, speeds, accelerations and
    /// temperatures.
    bool frictionModelIdentify(const std::vector<std::vector<double>> &q,
                               const std::vector<std::vector<double>> &qd,
                               const std::vector<std::vector<double>> &qdd,
                               const std::vector<std::vector<double>> &temp);
    /// Workpiece coordinate frame calibrated from joint positions `q` (`type` is the controller's
    /// code).
    std::tuple<std::vector<double>, int>
    calibWorkpieceCoordinatePara(const std::vector<std::vector<double>> &q, int type);
    /// Forward dynamics of joint positions `q` and torques `torqs`.
    std::tuple<std::vector<double>, int> forwardDynamics(const std::vector<double> &q,
                                                         const std::vector<double> &torqs);
    /// Flange pose of the joint positions `q`.
    std::tuple<std::vector<double>, int> forwardKinematics(const std::vector<double> &q);
    /// Tool pose of the joint positions `q`.
    std::tuple<std::vector<double>, int> forwardToolKinematics(const std::vector<double> &q);
    /// The joint solution for `pose` closest to `qnear`.
    std::tuple<std::vector<double>, int> inverseKinematics(const std::vector<double> &qnear,
                                                           const std::vector<double> &pose);
    /// Every joint solution for `pose`.
    std::tuple<std::vector<std::vector<double>>, int> inverseKinematicsAll(const std::vector<double> &pose);
    /// As inverseKinematics for a tool pose.
    std::tuple<std::vector<double>, int> inverseToolKinematics(const std::vector<double> &qnear,
                                                               const std::vector<double> &pose);
    /// As inverseKinematicsAll for a tool pose.
    std::tuple<std::vector<std::vector<double>>, int>
    inverseToolKinematicsAll(const std::vector<double> &pose);
    /// Joint path points of a joint move from `q1` to `q2`; `r1`, `r2` and `d` as the controller
    /// takes them.
    std::vector<std::vector<double>> pathMovej(const std::vector<double> &q1, double r1,
                                               const std::vector<double> &q2, double r2, double d);
    /// Joint path points through `q_start`, `q_via` and `q_to`; `type`, `r` and `d` as the
    /// controller takes them.
    std::vector<std::vector<double>> pathBlend3Points(int type, const std::vector<double> &q_start,
                                                      const std::vector<double> &q_via,
                                                      const std::vector<double> &q_to, double r, double d);
};

} // namespace common_interface
} // namespace kest
