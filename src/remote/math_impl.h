/*
 * Pose arithmetic and calibration done on the controller. Each member sends its poses as named
 * number lists and reads back a pose, a number, a bool, or a pose with an int code. No math runs
 * on the client, so every result costs one request and needs a working link.
 */
#pragma once

#include <array>
#include <tuple>
#include <vector>

#include "jsonrpc/remote_call.h"
#include "ovra_sdk/math_service.h"
#include "remote/service_object.h"

namespace kest {
namespace jsonrpc_client {

// Pose, Poses and PoseAndCode are plain vectors and a tuple, so no pose length is checked on this
// side.
class MathImpl : public RemoteService
{
public:
    using RemoteService::RemoteService;
    using Pose = std::vector<double>;
    using Poses = std::vector<std::vector<double>>;
    using PoseAndCode = std::tuple<std::vector<double>, int>;

    Pose poseAdd(const Pose &p1, const Pose &p2) { return call<Pose>("poseAdd", {{"p1", p1}, {"p2", p2}}); }
    Pose poseSub(const Pose &p1, const Pose &p2) { return call<Pose>("poseSub", {{"p1", p1}, {"p2", p2}}); }
    Pose interpolatePose(const Pose &p1, const Pose &p2, double alpha) { return call<Pose>("interpolatePose", {{"p1", p1}, {"p2", p2}, {"alpha", alpha}}); }
    Pose poseTrans(const Pose &pose_from, const Pose &pose_from_to) { return call<Pose>("poseTrans", {{"pose_from", pose_from}, {"pose_from_to", pose_from_to}}); }
    Pose poseTransInv(const Pose &pose_from, const Pose &pose_to_from) { return call<Pose>("poseTransInv", {{"pose_from", pose_from}, {"pose_to_from", pose_to_from}}); }
    Pose poseInverse(const Pose &pose) { return call<Pose>("poseInverse", {{"pose", pose}}); }
    double poseDistance(const Pose &p1, const Pose &p2) { return call<double>("poseDistance", {{"p1", p1}, {"p2", p2}}); }
    double poseAngleDistance(const Pose &p1, const Pose &p2) { return call<double>("poseAngleDistance", {{"p1", p1}, {"p2", p2}}); }
    // eps goes out with both poses, so the tolerance is applied remotely and never compared here.
    bool poseEqual(const Pose &p1, const Pose &p2, double eps) { return call<bool>("poseEqual", {{"p1", p1}, {"p2", p2}, {"eps", eps}}); }
    // V_in_a is fixed at three numbers by its type, while F_b_a_old may have any length. type is
    // an opaque int.
    Pose transferRefFrame(const Pose &F_b_a_old, const std::array<double, 3> &V_in_a, int type) { return call<Pose>("transferRefFrame", {{"F_b_a_old", F_b_a_old}, {"V_in_a", V_in_a}, {"type", type}}); }
    Pose poseRotation(const Pose &pose, const Pose &rotv) { return call<Pose>("poseRotation", {{"pose", pose}, {"rotv", rotv}}); }
    Pose rpyToQuaternion(const Pose &rpy) { return call<Pose>("rpyToQuaternion", {{"rpy", rpy}}); }
    // The entry key is quant. The controller reads that key string, not the C++ parameter name.
    Pose quaternionToRpy(const Pose &quant) { return call<Pose>("quaternionToRpy", {{"quant", quant}}); }
    // PoseAndCode returns a pose and an int code together in one tuple, so the reply must hold
    // both.
    PoseAndCode tcpOffsetIdentify(const Poses &poses) { return call<PoseAndCode>("tcpOffsetIdentify", {{"poses", poses}}); }
    PoseAndCode calibrateCoordinate(const Poses &poses, int type) { return call<PoseAndCode>("calibrateCoordinate", {{"poses", poses}, {"type", type}}); }
    // The three points go out as p1, p2 and p3. Because only their position in the argument list
    // maps them to keys, swapping arguments swaps the entries.
    PoseAndCode calculateCircleFourthPoint(const Pose &p1, const Pose &p2, const Pose &p3, int mode) { return call<PoseAndCode>("calculateCircleFourthPoint", {{"p1", p1}, {"p2", p2}, {"p3", p3}, {"mode", mode}}); }
};

using Math1 = ServiceObject<common_interface::Math, MathImpl>;

} // namespace jsonrpc_client
} // namespace kest
