// The joints' common data and the parameter records kept for the caller.

#include <cstring>
#include <functional>
#include <vector>

#include "legacy/service/controller_values.h"
#include "legacy/service/guard.h"
#include "legacy/service/service_impl.h"

using namespace ovra_robot_namespace;
using kest::common_interface::JointServoModeType;
using kest::common_interface::RobotInterface;
using kest::legacy::storeTruncated;

namespace {

// Element `i` of a whole list read for one field, truncated into `field`; false when the list is
// too short or the value does not convert.
template <class Field>
bool readInto(const std::vector<double> &list, std::size_t i, Field &field)
{
    return i < list.size() && storeTruncated(list[i], field);
}

} // namespace

int ServiceInterface::robotServiceGetJointCommonData(JointCommonData *data, int count)
{
    if (!data)
        return -1;
    return kest::legacy::withRobot(d_->robot, [&](RobotInterface &robot) {
        const auto state = robot.getRobotState();
        const auto config = robot.getRobotConfig();
        for (std::size_t i = 0; count > 0 && i < static_cast<std::size_t>(count); ++i) {
            // The record is packed: fill a copy field by field and put it back after each field,
            // so that the fields read before a failure stay written.
            JointCommonData joint;
            std::memcpy(&joint, &data[i], sizeof joint);
            const auto store = [&] { std::memcpy(&data[i], &joint, sizeof joint); };
            const std::function<bool()> fields[] = {
                [&] { return readInto(state->getJointCurrents(), i, joint.current); },
                [&] { return readInto(state->getJointTemperatures(), i, joint.temperature); },
                [&] {
                    const std::vector<JointServoModeType> modes = state->getJointServoMode();
                    if (i >= modes.size())
                        return false;
                    joint.servo_mode = static_cast<std::int16_t>(modes[i]);
                    return true;
                },
                [&] { return readInto(state->getJointTargetCurrents(), i, joint.target_current); },
                [&] { return readInto(state->getJointTargetSpeeds(), i, joint.target_speed); },
                [&] { return readInto(state->getJointTargetPositions(), i, joint.target_position); },
                [&] { return readInto(config->getJointMaxSpeeds(), i, joint.max_speed); },
                [&] { return readInto(config->getJointMaxAccelerations(), i, joint.max_acceleration); },
                [&] { return readInto(config->getJointMinPositions(), i, joint.min_position); },
                [&] { return readInto(config->getJointMaxPositions(), i, joint.max_position); },
            };
            for (const auto &field : fields) {
                if (!field())
                    return static_cast<int>(ERR_RESOLVE_RESPONSE);
                store();
            }
        }
        return static_cast<int>(ERR_NOT_IMPLEMENTED);
    });
}

int ServiceInterface::robotServiceSetRobotRecognitionParam(const RobotRecongnitionParam &param)
{
    d_->recognition_param = param;
    return ERR_SUCCESS;
}

int ServiceInterface::robotServiceGetRobotRecognitionParam(int, RobotRecongnitionParam &param)
{
    param = d_->recognition_param;
    return ERR_SUCCESS;
}

int ServiceInterface::robotServiceSetSeamTrackingParameters(const SeamTracking &param)
{
    d_->seam_tracking_param = param;
    return ERR_SUCCESS;
}

int ServiceInterface::robotServiceGetSeamTrackingParameters(SeamTracking &param)
{
    param = d_->seam_tracking_param;
    return ERR_SUCCESS;
}

int ServiceInterface::robotServiceSetRobotBaseParameters(const RobotBaseParameters &param)
{
    d_->base_parameters = param;
    return ERR_NOT_IMPLEMENTED;
}

int ServiceInterface::robotServiceGetRobotBaseParameters(RobotBaseParameters &param)
{
    param = d_->base_parameters;
    return ERR_SUCCESS;
}

int ServiceInterface::robotServiceSetRegulateSpeedModeParam(const RegulateSpeedModeParamConfig_t &param)
{
    d_->regulate_speed_param = param;
    return ERR_SUCCESS;
}

int ServiceInterface::robotServiceGetRegulateSpeedModeParam(RegulateSpeedModeParamConfig_t &param)
{
    param = d_->regulate_speed_param;
    return ERR_SUCCESS;
}

int ServiceInterface::robotServiceSetRobotJointsParameter(const RobotJointsParameter &param)
{
    d_->joints_parameter = param;
    return ERR_SUCCESS;
}

int ServiceInterface::robotServiceGetRobotJointsParameter(RobotJointsParameter &param)
{
    param = d_->joints_parameter;
    return ERR_SUCCESS;
}
