/*
 * Exposes pose arithmetic, frame transfer, rotation conversion and calibration routines as Math
 * member functions. Each one is a single-line forward to impl(), passing its arguments in the same
 * order and returning the result unchanged. No state is held or checked here, so rules on pose
 * length, units or error handling are not applied by this file.
 */
#include "ovra_sdk/math_service.h"

#include "remote/math_impl.h"

namespace kest {
namespace common_interface {

namespace {
using Pose = std::vector<double>;
using Poses = std::vector<std::vector<double>>;
using PoseAndCode = std::tuple<std::vector<double>, int>;
} // namespace

Pose Math::poseAdd(const Pose &p1, const Pose &p2) { return impl().poseAdd(p1, p2); }
Pose Math::poseSub(const Pose &p1, const Pose &p2) { return impl().poseSub(p1, p2); }
Pose Math::interpolatePose(const Pose &p1, const Pose &p2, double alpha) { return impl().interpolatePose(p1, p2, alpha); }
Pose Math::poseTrans(const Pose &pose_from, const Pose &pose_from_to) { return impl().poseTrans(pose_from, pose_from_to); }
Pose Math::poseTransInv(const Pose &pose_from, const Pose &pose_to_from) { return impl().poseTransInv(pose_from, pose_to_from); }
Pose Math::poseInverse(const Pose &pose) { return impl().poseInverse(pose); }
double Math::poseDistance(const Pose &p1, const Pose &p2) { return impl().poseDistance(p1, p2); }
double Math::poseAngleDistance(const Pose &p1, const Pose &p2) { return impl().poseAngleDistance(p1, p2); }
bool Math::poseEqual(const Pose &p1, const Pose &p2, double eps) { return impl().poseEqual(p1, p2, eps); }
// transferRefFrame takes a fixed three-element std::array rather than a Pose vector, so the length
// of V_in_a is fixed by its type rather than by a runtime check.
Pose Math::transferRefFrame(const Pose &F_b_a_old, const std::array<double, 3> &V_in_a, int type) { return impl().transferRefFrame(F_b_a_old, V_in_a, type); }
Pose Math::poseRotation(const Pose &pose, const Pose &rotv) { return impl().poseRotation(pose, rotv); }
Pose Math::rpyToQuaternion(const Pose &rpy) { return impl().rpyToQuaternion(rpy); }
Pose Math::quaternionToRpy(const Pose &quant) { return impl().quaternionToRpy(quant); }
// PoseAndCode pairs a pose vector with the int that impl() returns alongside it; callers can
// unpack both, for example with std::get<0> and std::get<1> or with structured bindings.
PoseAndCode Math::tcpOffsetIdentify(const Poses &poses) { return impl().tcpOffsetIdentify(poses); }
PoseAndCode Math::calibrateCoordinate(const Poses &poses, int type) { return impl().calibrateCoordinate(poses, type); }
PoseAndCode Math::calculateCircleFourthPoint(const Pose &p1, const Pose &p2, const Pose &p3, int mode) { return impl().calculateCircleFourthPoint(p1, p2, p3, mode); }

} // namespace common_interface
} // namespace kest
