/*
 * Client-side stubs for the robot algorithm service. Each method sends a request named exactly as
 * the method, with a parameter object keyed by its argument names, and returns the reply read
 * through call<T> as the declared C++ type. RobotAlgorithmImpl inherits RemoteService's
 * constructors and holds no state of its own, so calls are independent of one another.
 * RobotAlgorithm1 joins these stubs to the common_interface::RobotAlgorithm interface through
 * ServiceObject.
 */
#pragma once

#include "jsonrpc/remote_call.h"
#include "ovra_sdk/robot_algorithm.h"
#include "remote/service_object.h"

namespace kest {
namespace jsonrpc_client {

// Tuple results are read by position (extra elements ignored, a short array fails).
class RobotAlgorithmImpl : public RemoteService
{
public:
    using RemoteService::RemoteService;
    using Vec = std::vector<double>;
    using Vecs = std::vector<std::vector<double>>;
    using Calibration = std::tuple<Vec, Vec, double, Vec>;
    using Calibration2 = std::tuple<Vec, Vec, double, Vec, double>;

    // forces and poses travel as arrays of number arrays. The reply fills Calibration by position:
    // a number array, a number array, a number, then a number array.
    Calibration calibrateTcpForceSensor(const Vecs &forces, const Vecs &poses) { return call<Calibration>("calibrateTcpForceSensor", {{"forces", forces}, {"poses", poses}}); }
    // Takes the same request shape as calibrateTcpForceSensor under its own method name. The reply
    // must also carry a fifth element, a number, to fill Calibration2.
    Calibration2 calibrateTcpForceSensor2(const Vecs &forces, const Vecs &poses) { return call<Calibration2>("calibrateTcpForceSensor2", {{"forces", forces}, {"poses", poses}}); }
    int payloadIdentify(const std::string &data_no_payload, const std::string &data_with_payload) { return call<int>("payloadIdentify", {{"data_no_payload", data_no_payload}, {"data_with_payload", data_with_payload}}); }
    int payloadCalculateFinished() { return call<int>("payloadCalculateFinished"); }
    // Read by position as a number followed by three number arrays, the same shape
    // RobotConfigImpl::Payload uses.
    std::tuple<double, Vec, Vec, Vec> getPayloadIdentifyResult() { return call<std::tuple<double, Vec, Vec, Vec>>("getPayloadIdentifyResult"); }
    // The record travels under its capitalised type name.
    int generatePayloadIdentifyTraj(const std::string &name, const common_interface::TrajConfig &traj_conf) { return call<int>("generatePayloadIdentifyTraj", {{"name", name}, {"TrajConfig", traj_conf}}); }
    int payloadIdentifyTrajGenFinished() { return call<int>("payloadIdentifyTrajGenFinished"); }
    // The four sample sets go as separate arrays of arrays under q, qd, qdd and temp. Nothing on
    // this side checks that their lengths agree.
    bool frictionModelIdentify(const Vecs &q, const Vecs &qd, const Vecs &qdd, const Vecs &temp) { return call<bool>("frictionModelIdentify", {{"q", q}, {"qd", qd}, {"qdd", qdd}, {"temp", temp}}); }
    // Every tuple result from here to inverseToolKinematicsAll pairs a value with an int in the
    // second position. That int is returned as read and is not checked here, so callers must
    // inspect it themselves.
    std::tuple<Vec, int> calibWorkpieceCoordinatePara(const Vecs &q, int type) { return call<std::tuple<Vec, int>>("calibWorkpieceCoordinatePara", {{"q", q}, {"type", type}}); }
    std::tuple<Vec, int> forwardDynamics(const Vec &q, const Vec &torqs) { return call<std::tuple<Vec, int>>("forwardDynamics", {{"q", q}, {"torqs", torqs}}); }
    std::tuple<Vec, int> forwardKinematics(const Vec &q) { return call<std::tuple<Vec, int>>("forwardKinematics", {{"q", q}}); }
    std::tuple<Vec, int> forwardToolKinematics(const Vec &q) { return call<std::tuple<Vec, int>>("forwardToolKinematics", {{"q", q}}); }
    std::tuple<Vec, int> inverseKinematics(const Vec &qnear, const Vec &pose) { return call<std::tuple<Vec, int>>("inverseKinematics", {{"qnear", qnear}, {"pose", pose}}); }
    // The first position is read as an array of number arrays rather than a single number array.
    std::tuple<Vecs, int> inverseKinematicsAll(const Vec &pose) { return call<std::tuple<Vecs, int>>("inverseKinematicsAll", {{"pose", pose}}); }
    std::tuple<Vec, int> inverseToolKinematics(const Vec &qnear, const Vec &pose) { return call<std::tuple<Vec, int>>("inverseToolKinematics", {{"qnear", qnear}, {"pose", pose}}); }
    std::tuple<Vecs, int> inverseToolKinematicsAll(const Vec &pose) { return call<std::tuple<Vecs, int>>("inverseToolKinematicsAll", {{"pose", pose}}); }
    // r1, r2 and d go as plain numbers beside the two joint arrays. The reply is read as an array
    // of number arrays.
    Vecs pathMovej(const Vec &q1, double r1, const Vec &q2, double r2, double d) { return call<Vecs>("pathMovej", {{"q1", q1}, {"r1", r1}, {"q2", q2}, {"r2", r2}, {"d", d}}); }
    Vecs pathBlend3Points(int type, const Vec &q_start, const Vec &q_via, const Vec &q_to, double r, double d) { return call<Vecs>("pathBlend3Points", {{"type", type}, {"q_start", q_start}, {"q_via", q_via}, {"q_to", q_to}, {"r", r}, {"d", d}}); }
};

using RobotAlgorithm1 = ServiceObject<common_interface::RobotAlgorithm, RobotAlgorithmImpl>;

} // namespace jsonrpc_client
} // namespace kest
