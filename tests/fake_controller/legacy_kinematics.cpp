/*
 * Answers the legacy kinematics and Math calls from a closed-form model of the simulated arm: a
 * base rotation, a two-link shoulder and elbow in a vertical plane, and three joints taken
 * directly as the flange's roll, pitch and yaw. Poses are [x, y, z, rx, ry, rz] with rotation
 * Rz*Ry*Rx. transformOf and poseOf turn them into and out of Eigen isometries, and compose and
 * invert build on those two. The constructor installs one handler per method. The handlers hold
 * the shared State, so they read the TCP offset that setTcpOffset last stored, under its mutex,
 * even after this object is gone.
 */
#include "legacy_kinematics.h"

#include <cmath>
#include <limits>

#include <Eigen/Dense>
#include <Eigen/Geometry>

#include "legacy_controller.h"
#include "robot_model.h"
#include "rpc_service.h"

namespace fake {

namespace {

using json = nlohmann::json;

// Result codes sent beside each answer's value as [value, code]; kDimensionError answers a joint
// or pose list that is present but not six long.
constexpr int kOk = 0;
constexpr int kDimensionError = 16;
// Link lengths and shoulder height of the two-link arm that inverseAt solves with the law of
// cosines.
constexpr double kUpperArm = 0.425;
constexpr double kForearm = 0.392;
constexpr double kShoulderHeight = 0.163;
constexpr double kPi = 3.141592653589793;

// A list of `size` numbers under `name` (any size when `size` is 0).
std::vector<double> doubles(const json &params, const char *name, std::size_t size = 0)
{
    // Absent params arrive as null (see answering), which fails the object test and throws, so a
    // call without params is refused instead of being read as empty.
    if (!params.is_object() || !params.contains(name) || !params.at(name).is_array())
        throw InvalidParams(std::string("missing list ") + name);
    const json &list = params.at(name);
    if (size != 0 && list.size() != size)
        throw InvalidParams(std::string("wrong length: ") + name);
    std::vector<double> values;
    for (const auto &value : list) {
        if (!value.is_number())
            throw InvalidParams(std::string("not a number in ") + name);
        values.push_back(value.get<double>());
    }
    return values;
}

// Turns about X by rx first, then about Y, then about Z, each about the fixed axes.
Eigen::Matrix3d rotationOf(double rx, double ry, double rz)
{
    return (Eigen::AngleAxisd(rz, Eigen::Vector3d::UnitZ()) *
            Eigen::AngleAxisd(ry, Eigen::Vector3d::UnitY()) * Eigen::AngleAxisd(rx, Eigen::Vector3d::UnitX()))
        .toRotationMatrix();
}

Eigen::Isometry3d transformOf(const std::vector<double> &pose)
{
    Eigen::Isometry3d t = Eigen::Isometry3d::Identity();
    t.linear() = rotationOf(pose.at(3), pose.at(4), pose.at(5));
    t.translation() = Eigen::Vector3d(pose.at(0), pose.at(1), pose.at(2));
    return t;
}

std::vector<double> poseOf(const Eigen::Isometry3d &t)
{
    const Eigen::Matrix3d &r = t.linear();
    // Inverse of rotationOf: ry comes from the third row's first entry over the length of the
    // first column's x and y, which keeps ry within [-pi/2, pi/2]; rz and rx come from the rest of
    // the first column and the third row.
    const double ry = std::atan2(-r(2, 0), std::hypot(r(0, 0), r(1, 0)));
    const double rz = std::atan2(r(1, 0), r(0, 0));
    const double rx = std::atan2(r(2, 1), r(2, 2));
    const Eigen::Vector3d p = t.translation();
    return {p.x(), p.y(), p.z(), rx, ry, rz};
}

// Brings an angle into (-pi, pi] through its sine and cosine, e.g. 3*pi/2 becomes -pi/2.
double wrap(double angle) { return std::atan2(std::sin(angle), std::cos(angle)); }

// Answers a method from its params; refused params throw, which the service answers with the
// JSON-RPC error -32602.
RpcHandler answering(std::function<json(const json &)> method)
{
    return [method = std::move(method)](const RpcRequest &request) {
        return RpcReply::withResult(method(request.hasParams ? request.params : json()));
    };
}

// The tool offset that keeps the TCP on one point in every flange pose: R_i t - P = -p_i, in the
// least-squares sense, from the poses of six values.
json identifyTcpOffset(const json &params)
{
    if (!params.is_object() || !params.contains("poses") || !params.at("poses").is_array())
        throw InvalidParams("missing poses");
    std::vector<Eigen::Isometry3d> poses;
    for (const auto &entry : params.at("poses")) {
        if (!entry.is_array())
            throw InvalidParams("a pose that is no list");
        // Entries of six numbers are used, and lists of any other length are skipped without
        // error, so they count neither towards the three poses nor towards the rank.
        if (entry.size() == 6)
            poses.push_back(transformOf(entry.get<std::vector<double>>()));
    }
    // Each pose adds three rows: columns 0 to 2 multiply the tool offset t, and columns 3 to 5
    // multiply the fixed point P.
    Eigen::MatrixXd a(3 * poses.size(), 6);
    Eigen::VectorXd b(3 * poses.size());
    for (std::size_t i = 0; i < poses.size(); ++i) {
        a.block<3, 3>(3 * i, 0) = poses[i].linear();
        a.block<3, 3>(3 * i, 3) = -Eigen::Matrix3d::Identity();
        b.segment<3>(3 * i) = -poses[i].translation();
    }
    // Fewer than three poses, or rotations that cannot pin down t and P (all alike, or all about
    // one axis, which lets t and P shift together along it), leave the system rank-deficient and
    // answer kIdentifyFailed.
    if (poses.size() < 3 || Eigen::FullPivLU<Eigen::MatrixXd>(a).rank() < 6)
        return json::array({json::array(), LegacyKinematics::kIdentifyFailed});
    const Eigen::VectorXd x = a.colPivHouseholderQr().solve(b);
    // Only the position of the offset is identified; its rotation is answered as zeros.
    return json::array({json::array({x(0), x(1), x(2), 0.0, 0.0, 0.0}), kOk});
}

} // namespace

LegacyKinematics::LegacyKinematics(LegacyController &controller)
{
    RpcService &rpc = controller.rpc();
    RobotModel &model = controller.model();
    // Robot methods carry the first robot's name as a prefix; the Math methods below have none.
    const std::string robot = model.robots().front() + ".";
    // The handlers capture a copy of the pointer and not this, so they keep the State alive and
    // stay valid if this object is destroyed first.
    const std::shared_ptr<State> state = state_;

    rpc.on(robot + "RobotAlgorithm.forwardKinematics", answering([state](const json &p) {
               const auto q = doubles(p, "q");
               // A list of the wrong length is answered with kDimensionError as a result, while a
               // missing or non-numeric list throws and becomes a JSON-RPC error.
               if (q.size() != 6)
                   return json::array({json::array(), kDimensionError});
               return json::array({forwardAt(q, state->get()), kOk});
           }));
    rpc.on(robot + "RobotAlgorithm.inverseKinematics", answering([state](const json &p) {
               const auto near = doubles(p, "qnear");
               const auto pose = doubles(p, "pose");
               if (near.size() != 6 || pose.size() != 6)
                   return json::array({json::array(), kDimensionError});
               const auto all = inverseAt(pose, state->get());
               if (all.empty())
                   return json::array({json::array(), kNoSolution});
               // Picks the least squared joint distance to qnear without wrapping angles, so -3.1
               // and 3.1 count as 6.2 apart; the strict < keeps the first of equally near
               // solutions.
               const std::vector<double> *best = nullptr;
               double bestDistance = std::numeric_limits<double>::infinity();
               for (const auto &q : all) {
                   double distance = 0.0;
                   for (int j = 0; j < 6; ++j)
                       distance += (q[j] - near[j]) * (q[j] - near[j]);
                   if (distance < bestDistance) {
                       bestDistance = distance;
                       best = &q;
                   }
               }
               return json::array({*best, kOk});
           }));
    rpc.on(robot + "RobotAlgorithm.inverseKinematicsAll", answering([state](const json &p) {
               const auto pose = doubles(p, "pose");
               if (pose.size() != 6)
                   return json::array({json::array(), kDimensionError});
               const auto all = inverseAt(pose, state->get());
               // An unreachable pose is answered with an empty list and kNoSolution.
               return json::array({all, all.empty() ? kNoSolution : kOk});
           }));
    rpc.on(robot + "RobotConfig.getTcpOffset",
           answering([state](const json &) { return json(state->get()); }));
    // The model is captured by reference and must outlive the service; the pose follows the joint
    // positions the model reports, at the current offset.
    rpc.on(robot + "RobotState.getTcpPose", answering([state, &model, robot](const json &) {
               const auto q =
                   model.call(robot + "RobotState.getJointPositions", json()).get<std::vector<double>>();
               return json(forwardAt(q, state->get()));
           }));
    rpc.on("Math.rpyToQuaternion",
           answering([](const json &p) { return json(quaternionOf(doubles(p, "rpy", 3))); }));
    rpc.on("Math.quaternionToRpy",
           answering([](const json &p) { return json(rpyOf(doubles(p, "quant", 4))); }));
    rpc.on("Math.poseTrans", answering([](const json &p) {
               return json(compose(doubles(p, "pose_from", 6), doubles(p, "pose_from_to", 6)));
           }));
    rpc.on("Math.tcpOffsetIdentify", answering(identifyTcpOffset));
}

std::vector<double> LegacyKinematics::State::get() const
{
    // Returns a copy taken under the lock, so a reader never sees an offset half replaced by
    // setTcpOffset.
    std::lock_guard<std::mutex> lock(mutex);
    return offset;
}

void LegacyKinematics::setTcpOffset(std::vector<double> offset)
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->offset = std::move(offset);
}

std::vector<double> LegacyKinematics::tcpOffset() const { return state_->get(); }

std::vector<double> LegacyKinematics::compose(const std::vector<double> &a, const std::vector<double> &b)
{
    // Applies b in the frame of a: the position is a's position plus b's position turned by a's
    // rotation.
    return poseOf(transformOf(a) * transformOf(b));
}

std::vector<double> LegacyKinematics::invert(const std::vector<double> &pose)
{
    return poseOf(transformOf(pose).inverse());
}

std::vector<double> LegacyKinematics::quaternionOf(const std::vector<double> &rpy)
{
    const Eigen::Quaterniond q(rotationOf(rpy.at(0), rpy.at(1), rpy.at(2)));
    // Reordered from Eigen's quaternion into [w, x, y, z].
    return {q.w(), q.x(), q.y(), q.z()};
}

std::vector<double> LegacyKinematics::rpyOf(const std::vector<double> &quaternion)
{
    const Eigen::Quaterniond q(quaternion.at(0), quaternion.at(1), quaternion.at(2), quaternion.at(3));
    Eigen::Isometry3d t = Eigen::Isometry3d::Identity();
    // The quaternion is normalized first, so [2, 0, 0, 0] gives the same angles as [1, 0, 0, 0],
    // all zeros.
    t.linear() = q.normalized().toRotationMatrix();
    const auto pose = poseOf(t);
    return {pose[3], pose[4], pose[5]};
}

std::vector<double> LegacyKinematics::forward(const std::vector<double> &q) const
{
    return forwardAt(q, tcpOffset());
}

std::vector<std::vector<double>> LegacyKinematics::inverseAll(const std::vector<double> &pose) const
{
    return inverseAt(pose, tcpOffset());
}

std::vector<double> LegacyKinematics::forwardAt(const std::vector<double> &q,
                                                const std::vector<double> &offset)
{
    // The model's flange pose with the tool offset applied in the flange's frame.
    return compose(RobotModel::armPose(q), offset);
}

std::vector<std::vector<double>> LegacyKinematics::inverseAt(const std::vector<double> &pose,
                                                             const std::vector<double> &offset)
{
    // Removes the tool offset as flange = pose * offset^-1, undoing forwardAt's composition.
    const auto flange = compose(pose, invert(offset));
    // Places the wrist in the arm's vertical plane: its height above the shoulder and its
    // horizontal distance from the base axis.
    const double h = flange[2] - kShoulderHeight;
    const double planar = std::hypot(flange[0], flange[1]);
    std::vector<std::vector<double>> solutions;
    // Side +1 faces the wrist. Side -1 turns the base half a turn and reaches backwards with a
    // negative r. Both give the same r*r, so they are reachable together or not at all.
    for (const double side : {1.0, -1.0}) {
        const double base =
            side > 0 ? std::atan2(flange[1], flange[0]) : wrap(std::atan2(flange[1], flange[0]) + kPi);
        const double r = side * planar;
        // Law of cosines for the elbow. Worked: a flange at (0.817, 0, 0.163) gives h = 0 and
        // planar = kUpperArm + kForearm, so c = 1 and the elbow is 0, with q1 = 0 on side +1 and
        // pi on side -1.
        const double c =
            (r * r + h * h - kUpperArm * kUpperArm - kForearm * kForearm) / (2 * kUpperArm * kForearm);
        // Outside [-1, 1] the wrist is beyond reach; the 1e-12 margin lets rounding at full
        // stretch through, and the clamp keeps acos defined there.
        if (std::fabs(c) > 1.0 + 1e-12)
            continue;
        const double elbow = std::acos(std::max(-1.0, std::min(1.0, c)));
        // Elbow up and elbow down. At an elbow of 0 or pi both are the same angle, so a pose at
        // full stretch yields duplicates among its four solutions.
        for (const double q2 : {elbow, -elbow}) {
            // Shoulder angle: the direction to the wrist minus the angle the forearm adds at this
            // elbow.
            const double q1 =
                std::atan2(h, r) - std::atan2(kForearm * std::sin(q2), kUpperArm + kForearm * std::cos(q2));
            // Joints four to six are the flange's rx, ry, rz as poseOf gives them, so every
            // solution shares them.
            solutions.push_back({base, wrap(q1), q2, flange[3], flange[4], flange[5]});
        }
    }
    return solutions;
}

} // namespace fake
