// The kinematics, frame conversion and tool functions.

#include <algorithm>
#include <iterator>
#include <vector>

#include "legacy/capi/function_helpers.h"
#include "ovra_sdk/legacy/capi.h"

namespace {

using kest::legacy::capi::anyNull;
using kest::legacy::capi::Context;
using kest::legacy::capi::cpp;
using kest::legacy::capi::kNoContext;
using kest::legacy::capi::onContext;
using kest::legacy::capi::out;
using kest::legacy::capi::readKept;
using kest::legacy::capi::toC;

// The tool-end and tool-kinematics setters both end here, so they make the same service call with
// the same null and handle checks.
int setToolKinematics(int16_t handle, const rs_ToolInEndDesc *tool)
{
    if (!tool)
        return kNoContext;
    return onContext(handle,
                     [&](Context &c) { return c.service.robotServiceSetToolKinematicsParam(cpp(*tool)); });
}

} // namespace

extern "C" {

int rs_forward_kin(int16_t handle, const double joint_angles[6], rs_wayPoint_S *waypoint)
{
    if (anyNull(joint_angles, waypoint))
        return kNoContext;
    // joint_angles is read as six values, and that count is passed alongside it.
    return onContext(
        handle, [&](Context &c) { return c.service.robotServiceRobotFk(joint_angles, 6, out(*waypoint)); });
}

int rs_inverse_kin(int16_t handle, const double reference_joint_angles[6], const rs_Pos *position,
                   const rs_Ori *orientation, rs_wayPoint_S *waypoint)
{
    if (anyNull(reference_joint_angles, position, orientation, waypoint))
        return kNoContext;
    return onContext(handle, [&](Context &c) {
        // All four pointers were checked first, so a null output never gets partly written.
        return c.service.robotServiceRobotIk(reference_joint_angles, cpp(*position), cpp(*orientation),
                                             out(*waypoint));
    });
}

int rs_inverse_kin_closed_form(int16_t handle, const rs_Pos *position, const rs_Ori *orientation,
                               rs_InverseKinSolutions *solutions)
{
    if (anyNull(position, orientation, solutions))
        return kNoContext;
    return onContext(handle, [&](Context &c) {
        std::vector<ovra_robot_namespace::wayPoint_S> all;
        // This overload takes no reference angles and returns every solution it finds in a vector.
        const int result = c.service.robotServiceRobotIk(cpp(*position), cpp(*orientation), all);
        // On a nonzero result, both the count and the solutions keep whatever the caller had in
        // them.
        if (result == 0) {
            // The record holds eight; further solutions are dropped, never written past it.
            const auto kept = std::min(all.size(), std::size(solutions->solutions));
            for (std::size_t i = 0; i < kept; ++i)
                toC(all[i], solutions->solutions[i]);
            // The count is at most the array size, so a caller can loop up to it without reading
            // past the record.
            solutions->count = static_cast<int32_t>(kept);
        }
        return result;
    });
}

int rs_base_to_user(int16_t handle, const rs_Pos *flange_position, const rs_Ori *flange_orientation,
                    const rs_CoordCalibrateByJointAngleAndTool *coord, const rs_ToolInEndDesc *tool,
                    rs_Pos *tool_end_position, rs_Ori *tool_end_orientation)
{
    // All six pointers are checked before the lookup; any null one answers kNoContext with no
    // output written.
    if (anyNull(flange_position, flange_orientation, coord, tool, tool_end_position, tool_end_orientation))
        return kNoContext;
    return onContext(handle, [&](Context &c) {
        // The frame and tool come from the arguments, not from the user frame stored in the
        // context.
        return c.service.baseToUserCoordinate(cpp(*flange_position), cpp(*flange_orientation), cpp(*coord),
                                              cpp(*tool), out(*tool_end_position),
                                              out(*tool_end_orientation));
    });
}

int rs_user_to_base(int16_t handle, const rs_Pos *tool_end_position, const rs_Ori *tool_end_orientation,
                    const rs_CoordCalibrateByJointAngleAndTool *coord, const rs_ToolInEndDesc *tool,
                    rs_Pos *flange_position, rs_Ori *flange_orientation)
{
    if (anyNull(tool_end_position, tool_end_orientation, coord, tool, flange_position, flange_orientation))
        return kNoContext;
    return onContext(handle, [&](Context &c) {
        // The reverse of rs_base_to_user: the tool-end pose in the given frame becomes the flange
        // pose, with the same null checks.
        return c.service.userToBaseCoordinate(cpp(*tool_end_position), cpp(*tool_end_orientation),
                                              cpp(*coord), cpp(*tool), out(*flange_position),
                                              out(*flange_orientation));
    });
}

int rs_base_to_base_additional_tool(int16_t handle, const rs_Pos *flange_position,
                                    const rs_Ori *flange_orientation, const rs_ToolInEndDesc *tool,
                                    rs_Pos *tool_end_position, rs_Ori *tool_end_orientation)
{
    if (anyNull(flange_position, flange_orientation, tool, tool_end_position, tool_end_orientation))
        return kNoContext;
    return onContext(handle, [&](Context &c) {
        // No frame is involved here, only the tool offset applied to the flange pose.
        return c.service.baseToBaseAdditionalTool(cpp(*flange_position), cpp(*flange_orientation), cpp(*tool),
                                                  out(*tool_end_position), out(*tool_end_orientation));
    });
}

int rs_get_target_waypoint_by_position(int16_t handle, const rs_wayPoint_S *source,
                                       const rs_CoordCalibrateByJointAngleAndTool *coord,
                                       const rs_Pos *tool_end_position, const rs_ToolInEndDesc *tool,
                                       rs_wayPoint_S *target)
{
    if (anyNull(source, coord, tool_end_position, tool, target))
        return kNoContext;
    return onContext(handle, [&](Context &c) {
        // The source waypoint, frame, position and tool are all converted from the caller's
        // records before the call.
        return c.service.getTargetWaypointByPosition(cpp(*source), cpp(*coord), cpp(*tool_end_position),
                                                     cpp(*tool), out(*target));
    });
}

int rs_rpy_to_quaternion(int16_t handle, const rs_Rpy *rpy, rs_Ori *orientation)
{
    if (anyNull(rpy, orientation))
        return kNoContext;
    // A static member, so the context goes unused; an unknown handle still answers kNoContext
    // because the lookup runs first.
    return onContext(
        handle, [&](Context &) { return ServiceInterface::RPYToQuaternion(cpp(*rpy), out(*orientation)); });
}

int rs_quaternion_to_rpy(int16_t handle, const rs_Ori *orientation, rs_Rpy *rpy)
{
    if (anyNull(orientation, rpy))
        return kNoContext;
    // Same as the conversion above: static, but still gated on a live handle.
    return onContext(
        handle, [&](Context &) { return ServiceInterface::quaternionToRPY(cpp(*orientation), out(*rpy)); });
}

int rs_set_tool_end_param(int16_t handle, const rs_ToolInEndDesc *tool)
{
    return setToolKinematics(handle, tool);
}

int rs_set_tool_kinematics_param(int16_t handle, const rs_ToolInEndDesc *tool)
{
    // This is the same call as rs_set_tool_end_param.
    return setToolKinematics(handle, tool);
}

int rs_set_none_tool_dynamics_param(int16_t handle)
{
    return onContext(handle, [](Context &c) { return c.service.robotServiceSetNoneToolDynamicsParam(); });
}

int rs_set_tool_dynamics_param(int16_t handle, const rs_ToolDynamicsParam *dynamics)
{
    if (!dynamics)
        return kNoContext;
    return onContext(handle,
                     [&](Context &c) { return c.service.robotServiceSetToolDynamicsParam(cpp(*dynamics)); });
}

int rs_get_tool_dynamics_param(int16_t handle, rs_ToolDynamicsParam *dynamics)
{
    // Reads the copy the service keeps in tool_dynamics instead of asking the controller.
    return readKept(handle, dynamics, &ServiceInterface::Impl::tool_dynamics);
}

int rs_set_none_tool_kinematics_param(int16_t handle)
{
    return onContext(handle, [](Context &c) { return c.service.robotServiceSetNoneToolKinematicsParam(); });
}

int rs_get_tool_kinematics_param(int16_t handle, rs_ToolInEndDesc *tool)
{
    // Reads the kept tool_kinematics copy in the same way, with 0 for a live handle.
    return readKept(handle, tool, &ServiceInterface::Impl::tool_kinematics);
}

} // extern "C"
