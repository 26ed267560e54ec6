// Tool calibration: the controller identifies the tool-centre-point offset at the flange from
// flange poses that touch one point. The remote calls are not guarded: their failures reach the
// caller.

#include <tuple>

#include "legacy/service/guard.h"
#include "legacy/service/kinematics.h"
#include "legacy/service/service_impl.h"

using namespace ovra_robot_namespace;

namespace {

constexpr std::size_t kOneListCapacity = 24;
constexpr std::size_t kTwoListCapacity = 6;

// Entry i of the identification's `capacity` poses is the position of positions[i] with the
// orientation of orientations[i]; unused entries go out empty.
int identifyTool(kest::common_interface::Math &math, const std::vector<wayPoint_S> &positions,
                 const std::vector<wayPoint_S> &orientations, std::size_t capacity, ToolInEndDesc &tool)
{
    if (orientations.size() > capacity || positions.size() < orientations.size())
        return ERR_WAYPOINT_VECTOR_LENGTH;
    if (!kest::legacy::allRotations(orientations))
        return ERR_PARAMETER;
    std::vector<std::vector<double>> poses(capacity);
    for (std::size_t i = 0; i < orientations.size(); ++i) {
        const auto rpy =
            math.quaternionToRpy(kest::legacy::unitQuaternionValues(orientations[i].orientation));
        if (rpy.size() < 3)
            return ERR_RESOLVE_RESPONSE;
        const Pos &p = positions[i].position;
        poses[i] = {p.x, p.y, p.z, rpy[0], rpy[1], rpy[2]};
    }
    std::vector<double> offset;
    int code = 0;
    std::tie(offset, code) = math.tcpOffsetIdentify(poses);
    // A refusal keeps its code whatever its list holds; a short list of a success is no offset.
    const int shortAnswer = code != 0 ? code : static_cast<int>(ERR_RESOLVE_RESPONSE);
    if (offset.size() < 6)
        return shortAnswer;
    tool.position = Pos{offset[0], offset[1], offset[2]};
    if (!kest::legacy::controllerQuaternion(math, {offset[3], offset[4], offset[5]}, tool.orientation))
        return shortAnswer;
    return code;
}

// identifyTool on the controller of the service's login: every conversion and the identification
// reach one controller.
int calibrateTool(ServiceInterface::Impl &d, const std::vector<wayPoint_S> &positions,
                  const std::vector<wayPoint_S> &orientations, std::size_t capacity, ToolInEndDesc &tool)
{
    return kest::legacy::holdingRobot(
        d.robot, [&] { return identifyTool(*d.rpc->getMath(), positions, orientations, capacity, tool); });
}

} // namespace

int ServiceInterface::robotServiceToolCalibration(const std::vector<wayPoint_S> &wayPoints, char /*method*/,
                                                  ToolInEndDesc &tool)
{
    return calibrateTool(*d_, wayPoints, wayPoints, kOneListCapacity, tool);
}

int ServiceInterface::robotServiceToolCalibration(const std::vector<wayPoint_S> &positions,
                                                  const std::vector<wayPoint_S> &orientations,
                                                  ToolKinematicsOriCalibrateMathod /*method*/,
                                                  ToolInEndDesc &tool)
{
    return calibrateTool(*d_, positions, orientations, kTwoListCapacity, tool);
}
