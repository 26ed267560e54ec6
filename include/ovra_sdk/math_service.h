#pragma once

#include <array>
#include <tuple>
#include <vector>

#include "ovra_sdk/handle.h"

namespace kest {
namespace jsonrpc_client {
class MathImpl;
} // namespace jsonrpc_client

namespace common_interface {

/// Pose arithmetic computed by the controller.
///
/// Every method is one remote call, made on the caller's thread; it blocks until the reply
/// arrives or the client's request time-out passes, and throws OvraException on failure.
/// A pose is x, y, z in metres and rx, ry, rz in radians. Lengths are not checked here: lists go
/// to the controller as they are and come back as it answers. The int in a pair result is the
/// controller's return code (0 for success).
class OVRA_SDK_API Math : public Handle<jsonrpc_client::MathImpl>
{
public:
    using Handle::Handle;
    /// Sum of two poses.
    std::vector<double> poseAdd(const std::vector<double> &p1, const std::vector<double> &p2);
    /// Difference of two poses.
    std::vector<double> poseSub(const std::vector<double> &p1, const std::vector<double> &p2);
    /// The pose at fraction `alpha` from `p1` to `p2`.
    std::vector<double> interpolatePose(const std::vector<double> &p1, const std::vector<double> &p2,
                                        double alpha);
    /// Composes `pose_from` with `pose_from_to`.
    std::vector<double> poseTrans(const std::vector<double> &pose_from,
                                  const std::vector<double> &pose_from_to);
    /// The inverse form of poseTrans, with `pose_to_from`.
    std::vector<double> poseTransInv(const std::vector<double> &pose_from,
                                     const std::vector<double> &pose_to_from);
    /// Inverse of `pose`.
    std::vector<double> poseInverse(const std::vector<double> &pose);
    /// Distance between the positions of two poses.
    double poseDistance(const std::vector<double> &p1, const std::vector<double> &p2);
    /// Angle between the orientations of two poses.
    double poseAngleDistance(const std::vector<double> &p1, const std::vector<double> &p2);
    /// Whether the poses agree within `eps`.
    bool poseEqual(const std::vector<double> &p1, const std::vector<double> &p2, double eps);
    /// Transfers the vector `V_in_a` between reference frames; `type` is the controller's code.
    std::vector<double> transferRefFrame(const std::vector<double> &F_b_a_old,
                                         const std::array<double, 3> &V_in_a, int type);
    /// `pose` rotated by the rotation vector `rotv`.
    std::vector<double> poseRotation(const std::vector<double> &pose, const std::vector<double> &rotv);
    /// Quaternion of the roll, pitch and yaw angles `rpy`.
    std::vector<double> rpyToQuaternion(const std::vector<double> &rpy);
    /// Roll, pitch and yaw angles of the quaternion `quant`.
    std::vector<double> quaternionToRpy(const std::vector<double> &quant);
    /// The tool-centre-point offset identified from recorded poses, and the return code.
    std::tuple<std::vector<double>, int> tcpOffsetIdentify(const std::vector<std::vector<double>> &poses);
    /// The coordinate frame identified from recorded poses (`type` is the controller's method
    /// code), and the return code.
    std::tuple<std::vector<double>, int> calibrateCoordinate(const std::vector<std::vector<double>> &poses,
                                                             int type);
    /// The fourth point of the circle through p1, p2, p3 (`mode` is the controller's code), and
    /// the return code.
    std::tuple<std::vector<double>, int> calculateCircleFourthPoint(const std::vector<double> &p1,
                                                                    const std::vector<double> &p2,
                                                                    const std::vector<double> &p3, int mode);
};

} // namespace common_interface
} // namespace kest
