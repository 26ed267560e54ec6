/*
 * Copies two groups of Impl members, the move profile and the joint range bounds, in and out as
 * whole values, each copy taken under groups_mutex. changeProfile keeps that lock across its read,
 * the caller's edit and the write-back, so no other thread can change the profile between those
 * steps.
 */
#include "legacy/service/value_groups.h"

#include <mutex>

namespace kest {
namespace legacy {

namespace {

// The profile's members, read while groups_mutex is held.
ProfileValues readProfile(const ServiceInterface::Impl &d)
{
    return {d.joint_max_acc,     d.joint_max_velc,     d.end_max_line_acc, d.end_max_line_velc,
            d.end_max_angle_acc, d.end_max_angle_velc, d.blend_radius,     d.profile_tool,
            d.relative_move,     d.relative_move_coord};
}

} // namespace

ProfileValues profileValues(const ServiceInterface::Impl &d)
{
    std::lock_guard<std::mutex> lock(d.groups_mutex);
    return readProfile(d);
}

void changeProfile(ServiceInterface::Impl &d, const std::function<void(ProfileValues &)> &change)
{
    std::lock_guard<std::mutex> lock(d.groups_mutex);
    ProfileValues p = readProfile(d);
    // change runs while this thread holds groups_mutex, so it must not call any function here,
    // because locking the same std::mutex again is undefined. If change throws, the lock is
    // released and no member of d has been written yet.
    change(p);
    d.joint_max_acc = p.jointAcc;
    d.joint_max_velc = p.jointVelc;
    d.end_max_line_acc = p.lineAcc;
    d.end_max_line_velc = p.lineVelc;
    d.end_max_angle_acc = p.angleAcc;
    d.end_max_angle_velc = p.angleVelc;
    d.blend_radius = p.blendRadius;
    d.profile_tool = p.tool;
    d.relative_move = p.relative;
    d.relative_move_coord = p.relativeCoord;
}

JointRanges jointRanges(const ServiceInterface::Impl &d)
{
    std::lock_guard<std::mutex> lock(d.groups_mutex);
    return {d.joint_range_min, d.joint_range_max};
}

void setJointRanges(ServiceInterface::Impl &d, const JointRanges &ranges)
{
    std::lock_guard<std::mutex> lock(d.groups_mutex);
    d.joint_range_min = ranges.minimum;
    d.joint_range_max = ranges.maximum;
}

} // namespace legacy
} // namespace kest
