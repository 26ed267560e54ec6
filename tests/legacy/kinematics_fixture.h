#pragma once

// A logged-in legacy service next to a fake controller that computes kinematics and the Math
// conversions (fake_controller/legacy_kinematics.h), and helpers for records and wire checks.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "fake_controller/legacy_kinematics.h"
#include "legacy_fixture.h"

namespace legacy_test {

struct KinematicsFixture : ServiceFixture
{
    KinematicsFixture()
    {
        EXPECT_EQ(login(), 0);
        controller.rpc().clearRequests();
    }
    fake::RpcService &rpc() { return controller.rpc(); }
    /// The remote names of the requests since the login.
    std::vector<std::string> calls() { return methodsOf(controller.rpc()); }

    fake::LegacyKinematics kinematics{controller};
};

inline const std::string kFk = "rob1.RobotAlgorithm.forwardKinematics";
inline const std::string kIk = "rob1.RobotAlgorithm.inverseKinematics";
inline const std::string kIkAll = "rob1.RobotAlgorithm.inverseKinematicsAll";
inline const std::string kTcpOffset = "rob1.RobotConfig.getTcpOffset";
inline const std::string kTcpPose = "rob1.RobotState.getTcpPose";
inline const std::string kJointPositions = "rob1.RobotState.getJointPositions";
inline const std::string kRpyToQuaternion = "Math.rpyToQuaternion";
inline const std::string kQuaternionToRpy = "Math.quaternionToRpy";
inline const std::string kTcpOffsetIdentify = "Math.tcpOffsetIdentify";
inline const std::string kPoseTrans = "Math.poseTrans";

/// Answers the next forward kinematics with these poses in turn (code 0).
inline void answerPoints(fake::RpcService &rpc, const std::vector<std::vector<double>> &points)
{
    for (const auto &point : points)
        rpc.once(kFk, fake::RpcReply::withResult({point, 0}));
}

/// Three flange points of a user frame at (0.1, 0.2, 0.3) turned a quarter about z.
inline const std::vector<std::vector<double>> kTurned = {
    {0.1, 0.2, 0.3, 0, 0, 0}, {0.1, 0.3, 0.3, 0, 0, 0}, {0.0, 0.2, 0.3, 0, 0, 0}};

/// Whether two records of one layout (a record and itself, or a C record and its C++ record) hold
/// the same bytes.
template <class A, class B>
bool sameBytes(const A &a, const B &b)
{
    static_assert(sizeof(A) == sizeof(B), "one layout");
    return std::memcmp(&a, &b, sizeof a) == 0;
}

/// Whether two relative offsets (C or C++ records) hold the same fields: their padding bytes mean
/// nothing, and a copy need not keep them.
template <class A, class B>
bool sameOffset(const A &a, const B &b)
{
    return a.enabled == b.enabled && sameBytes(a.position_offset, b.position_offset) &&
           sameBytes(a.orientation_offset, b.orientation_offset);
}

/// As sameBytes() above, for the record a member of the service keeps.
template <class A, class B>
bool sameBytes(const kest::legacy::Guarded<A> &a, const B &b)
{
    return sameBytes(a.get(), b);
}

/// A record filled with a recognisable pattern, to see that an operation left it untouched.
template <class Record>
Record marked()
{
    Record record;
    std::memset(&record, 0x5a, sizeof record);
    return record;
}

/// Every value of `actual` within `tolerance` of `expected` (and as many).
inline void expectNear(const std::vector<double> &actual, const std::vector<double> &expected,
                       double tolerance = 1e-9)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "value " << i;
}

inline std::vector<double> valuesOf(const ovra_robot_namespace::Pos &p) { return {p.x, p.y, p.z}; }
inline std::vector<double> valuesOf(const ovra_robot_namespace::Ori &o) { return {o.w, o.x, o.y, o.z}; }

/// The same rotation: q or -q.
inline void expectSameRotation(const ovra_robot_namespace::Ori &actual, const std::vector<double> &expected,
                               double tolerance = 1e-9)
{
    const double dot =
        actual.w * expected[0] + actual.x * expected[1] + actual.y * expected[2] + actual.z * expected[3];
    EXPECT_NEAR(std::fabs(dot), 1.0, tolerance);
}

} // namespace legacy_test
