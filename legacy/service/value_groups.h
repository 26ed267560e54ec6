#pragma once

// Members of the service that a setter writes together and an operation reads together, stored
// and copied as one value under Impl::groups_mutex: a move never sends one setting's offset in
// another setting's frame, nor one profile's acceleration with another's speed. Every write of a
// group member and every read of more than one goes through these; the lock is held for the copy
// only, never across a remote call.
//
//     const ProfileValues profile = profileValues(d);              // one consistent copy
//     changeProfile(d, [&](ProfileValues &p) { p.blendRadius = r; });

#include <array>
#include <functional>

#include "legacy/service/service_impl.h"
#include "ovra_sdk/legacy/records.h"

namespace kest {
namespace legacy {

/// The global move profile: its limits (joint limits in degrees per second and per second
/// squared, as their setters take them), blend radius and tool, and the relative offset with the
/// frame it is given in.
struct ProfileValues
{
    std::array<double, 6> jointAcc;
    std::array<double, 6> jointVelc;
    double lineAcc;
    double lineVelc;
    double angleAcc;
    double angleVelc;
    float blendRadius;
    ovra_robot_namespace::ToolInEndDesc tool;
    ovra_robot_namespace::MoveRelative relative;
    ovra_robot_namespace::CoordCalibrateByJointAngleAndTool relativeCoord;
};

/// A copy of the profile as it is now, taken as one value.
ProfileValues profileValues(const ServiceInterface::Impl &d);

/// Changes the profile as one value: `change` edits a copy, which is stored back whole before any
/// other thread reads or changes the profile.
void changeProfile(ServiceInterface::Impl &d, const std::function<void(ProfileValues &)> &change);

/// The joint ranges, lower and upper bounds together.
struct JointRanges
{
    std::array<double, 6> minimum;
    std::array<double, 6> maximum;
};

JointRanges jointRanges(const ServiceInterface::Impl &d);
void setJointRanges(ServiceInterface::Impl &d, const JointRanges &ranges);

} // namespace legacy
} // namespace kest
