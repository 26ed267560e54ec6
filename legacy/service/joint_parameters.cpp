// The joints' common data and the parameter records kept for the caller.

#include <cstddef>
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

// Element `i` of a whole list read for one field, truncated to the field's type and copied to
// `field` (a field of a packed record: never bound to a reference of its type); false when the
// list is too short or the value does not convert.
template <class Field>
bool readInto(const std::vector<double> &list, std::size_t i, void *field)
{
    // Built as a local of the field's own type and copied only after storeTruncated accepts it, so
    // a rejected value never touches the record.
    Field value{};
    // The index is checked before the list is indexed; for example joint 6 against a six-entry
    // list returns false without reading.
    if (i >= list.size() || !storeTruncated(list[i], value))
        return false;
    // Copies sizeof(Field) bytes, two for std::int16_t and four for std::int32_t, which the record
    // member at that offset must match.
    std::memcpy(field, &value, sizeof value);
    return true;
}

} // namespace

// Fills the first `count` records, joint i from element i of each list, making ten remote reads
// per joint because each field reads its whole list again; the first failed field ends the fill
// with ERR_RESOLVE_RESPONSE.
int ServiceInterface::robotServiceGetJointCommonData(JointCommonData *data, int count)
{
    // A null array gives -1, checked before the login check inside withRobot.
    if (!data)
        return -1;
    return kest::legacy::withRobot(d_->robot, [&](RobotInterface &robot) {
        // Both accessors are fetched once and shared by every field of every joint.
        const auto state = robot.getRobotState();
        const auto config = robot.getRobotConfig();
        // The count > 0 test stops a negative count from converting to a huge size_t; zero or less
        // fills nothing.
        for (std::size_t i = 0; count > 0 && i < static_cast<std::size_t>(count); ++i) {
            // Each field is written as soon as its list is read, so the fields read before a
            // failure stay written.
            unsigned char *joint = reinterpret_cast<unsigned char *>(&data[i]);
            // Points at a member by byte offset within this joint's record, so no pointer of the
            // member's type is formed.
            const auto at = [joint](std::size_t offset) { return joint + offset; };
            // Run in array order, so a failure also leaves this joint's later fields and every
            // later joint as they were.
            const std::function<bool()> fields[] = {
                [&] {
                    return readInto<std::int16_t>(state->getJointCurrents(), i,
                                                  at(offsetof(JointCommonData, current)));
                },
                [&] {
                    return readInto<std::int16_t>(state->getJointTemperatures(), i,
                                                  at(offsetof(JointCommonData, temperature)));
                },
                [&] {
                    // Servo modes come as enum values, so the mode is cast straight to int16
                    // instead of going through readInto.
                    const std::vector<JointServoModeType> modes = state->getJointServoMode();
                    if (i >= modes.size())
                        return false;
                    const auto mode = static_cast<std::int16_t>(modes[i]);
                    std::memcpy(at(offsetof(JointCommonData, servo_mode)), &mode, sizeof mode);
                    return true;
                },
                [&] {
                    return readInto<std::int32_t>(state->getJointTargetCurrents(), i,
                                                  at(offsetof(JointCommonData, target_current)));
                },
                [&] {
                    return readInto<std::int32_t>(state->getJointTargetSpeeds(), i,
                                                  at(offsetof(JointCommonData, target_speed)));
                },
                [&] {
                    return readInto<std::int32_t>(state->getJointTargetPositions(), i,
                                                  at(offsetof(JointCommonData, target_position)));
                },
                [&] {
                    return readInto<std::int16_t>(config->getJointMaxSpeeds(), i,
                                                  at(offsetof(JointCommonData, max_speed)));
                },
                [&] {
                    return readInto<std::int16_t>(config->getJointMaxAccelerations(), i,
                                                  at(offsetof(JointCommonData, max_acceleration)));
                },
                [&] {
                    return readInto<std::int32_t>(config->getJointMinPositions(), i,
                                                  at(offsetof(JointCommonData, min_position)));
                },
                [&] {
                    return readInto<std::int32_t>(config->getJointMaxPositions(), i,
                                                  at(offsetof(JointCommonData, max_position)));
                },
            };
            for (const auto &field : fields)
                if (!field())
                    return static_cast<int>(ERR_RESOLVE_RESPONSE);
        }
        // Reached only when every field of every joint was read, or when count is zero or less;
        // both give ERR_NOT_IMPLEMENTED, with any records already written.
        return static_cast<int>(ERR_NOT_IMPLEMENTED);
    });
}

// These setters and getters keep the records in the service only: no remote call, no login needed,
// and each getter copies out what its setter last stored.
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
    // Stores the record like the other setters yet reports ERR_NOT_IMPLEMENTED; the getter still
    // returns it with ERR_SUCCESS.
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

// Same store-only pair; the joints parameter never reaches the controller from here.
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
