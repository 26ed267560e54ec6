/*
 * Runs model-based computations for one robot: force sensor and workpiece calibration, payload and
 * friction identification, dynamics, forward and inverse kinematics, and path sampling. Each call
 * goes to impl() and its result comes back untouched. The kinematics, dynamics and workpiece
 * calibration calls return tuples whose trailing int comes from impl() together with the computed
 * values, so callers should check both parts.
 */
#include "ovra_sdk/robot_algorithm.h"

#include "remote/robot_algorithm_impl.h"

namespace kest {
namespace common_interface {

std::tuple<std::vector<double>, std::vector<double>, double, std::vector<double>> RobotAlgorithm::calibrateTcpForceSensor(const std::vector<std::vector<double>> &forces, const std::vector<std::vector<double>> &poses) { return impl().calibrateTcpForceSensor(forces, poses); }
// The second variant returns the same four element types in the same order plus a trailing double
// at index 4, so code switching from the first needs only the wider tuple type.
std::tuple<std::vector<double>, std::vector<double>, double, std::vector<double>, double> RobotAlgorithm::calibrateTcpForceSensor2(const std::vector<std::vector<double>> &forces, const std::vector<std::vector<double>> &poses) { return impl().calibrateTcpForceSensor2(forces, poses); }
// Payload identification is split across payloadIdentify, payloadCalculateFinished and
// getPayloadIdentifyResult, and the wrappers keep no state between those calls. The result tuple
// has the same double, vector, vector, vector shape as RobotConfig::getPayload.
int RobotAlgorithm::payloadIdentify(const std::string &data_no_payload, const std::string &data_with_payload) { return impl().payloadIdentify(data_no_payload, data_with_payload); }
int RobotAlgorithm::payloadCalculateFinished() { return impl().payloadCalculateFinished(); }
std::tuple<double, std::vector<double>, std::vector<double>, std::vector<double>> RobotAlgorithm::getPayloadIdentifyResult() { return impl().getPayloadIdentifyResult(); }
int RobotAlgorithm::generatePayloadIdentifyTraj(const std::string &name, const TrajConfig &traj_conf) { return impl().generatePayloadIdentifyTraj(name, traj_conf); }
int RobotAlgorithm::payloadIdentifyTrajGenFinished() { return impl().payloadIdentifyTrajGenFinished(); }
bool RobotAlgorithm::frictionModelIdentify(const std::vector<std::vector<double>> &q, const std::vector<std::vector<double>> &qd, const std::vector<std::vector<double>> &qdd, const std::vector<std::vector<double>> &temp) { return impl().frictionModelIdentify(q, qd, qdd, temp); }
std::tuple<std::vector<double>, int> RobotAlgorithm::calibWorkpieceCoordinatePara(const std::vector<std::vector<double>> &q, int type) { return impl().calibWorkpieceCoordinatePara(q, type); }
std::tuple<std::vector<double>, int> RobotAlgorithm::forwardDynamics(const std::vector<double> &q, const std::vector<double> &torqs) { return impl().forwardDynamics(q, torqs); }
std::tuple<std::vector<double>, int> RobotAlgorithm::forwardKinematics(const std::vector<double> &q) { return impl().forwardKinematics(q); }
std::tuple<std::vector<double>, int> RobotAlgorithm::forwardToolKinematics(const std::vector<double> &q) { return impl().forwardToolKinematics(q); }
std::tuple<std::vector<double>, int> RobotAlgorithm::inverseKinematics(const std::vector<double> &qnear, const std::vector<double> &pose) { return impl().inverseKinematics(qnear, pose); }
// The All variants take no qnear seed and return every solution impl() gives, as a vector of joint
// vectors, plus the int.
std::tuple<std::vector<std::vector<double>>, int> RobotAlgorithm::inverseKinematicsAll(const std::vector<double> &pose) { return impl().inverseKinematicsAll(pose); }
std::tuple<std::vector<double>, int> RobotAlgorithm::inverseToolKinematics(const std::vector<double> &qnear, const std::vector<double> &pose) { return impl().inverseToolKinematics(qnear, pose); }
std::tuple<std::vector<std::vector<double>>, int> RobotAlgorithm::inverseToolKinematicsAll(const std::vector<double> &pose) { return impl().inverseToolKinematicsAll(pose); }
// Both path helpers return sampled points as a vector of joint vectors, with no separate int
// beside them.
std::vector<std::vector<double>> RobotAlgorithm::pathMovej(const std::vector<double> &q1, double r1, const std::vector<double> &q2, double r2, double d) { return impl().pathMovej(q1, r1, q2, r2, d); }
std::vector<std::vector<double>> RobotAlgorithm::pathBlend3Points(int type, const std::vector<double> &q_start, const std::vector<double> &q_via, const std::vector<double> &q_to, double r, double d) { return impl().pathBlend3Points(type, q_start, q_via, q_to, r, d); }

} // namespace common_interface
} // namespace kest
