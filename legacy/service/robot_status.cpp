// Status readers: device information, the program's run state, joint values, diagnosis, the
// force sensor and the joint ranges.

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "legacy/service/controller_values.h"
#include "legacy/service/guard.h"
#include "legacy/service/output_sink.h"
#include "legacy/service/service_impl.h"
#include "legacy/service/value_groups.h"

using namespace ovra_robot_namespace;
using kest::common_interface::RobotInterface;
using kest::common_interface::RobotModeType;
using kest::common_interface::RuntimeState;
using kest::common_interface::SafetyModeType;
using kest::legacy::putText;
using kest::legacy::storeNarrowed;
using kest::legacy::storeTruncated;
using kest::legacy::Stream;
using kest::legacy::withRobot;
using kest::legacy::writeLine;

namespace {

// Every per-joint list here is read as six joints. A controller list shorter than that is treated
// as a bad response.
constexpr std::size_t kJoints = 6;

// The first six values of `values` into `out`; false when there are fewer.
bool firstSix(const std::vector<double> &values, double (&out)[kJoints])
{
    // Longer lists are accepted and cut down; for example, seven force values give the first six.
    // A short list copies nothing, so `out` keeps its old values.
    if (values.size() < kJoints)
        return false;
    std::copy(values.begin(), values.begin() + kJoints, out);
    return true;
}

// The joint lists of one status reading, as the controller gives them.
struct JointReadings
{
    // Each list is indexed by joint number. robotServiceGetRobotJointStatus checks that all eight
    // are long enough before putJoint indexes them.
    std::vector<double> current, speed, position, voltage, temperature, targetCurrent, targetSpeed,
        targetPosition;
};

// Joint i's readings into `joint`, no scaling: the currents and the speed truncated, the rest
// narrowed to float; the error code stays. False, with `joint` untouched, when one does not fit.
bool putJoint(const JointReadings &r, std::size_t i, JointStatus &joint)
{
    // The record is packed: its fields are assigned, never bound to references.
    std::int32_t current = 0, speed = 0, targetCurrent = 0;
    float position = 0.0f, voltage = 0.0f, temperature = 0.0f, targetSpeed = 0.0f, targetPosition = 0.0f;
    // All eight values are converted into locals before any field is written. If, say, the
    // temperature does not fit after current and speed have converted, the record is still wholly
    // unchanged.
    if (!storeTruncated(r.current[i], current) || !storeTruncated(r.speed[i], speed) ||
        !storeTruncated(r.targetCurrent[i], targetCurrent) || !storeNarrowed(r.position[i], position) ||
        !storeNarrowed(r.voltage[i], voltage) || !storeNarrowed(r.temperature[i], temperature) ||
        !storeNarrowed(r.targetSpeed[i], targetSpeed) || !storeNarrowed(r.targetPosition[i], targetPosition))
        return false;
    joint.current = current;
    joint.speed = speed;
    joint.position = position;
    joint.voltage = voltage;
    joint.temperature = temperature;
    joint.target_current = targetCurrent;
    joint.target_speed = targetSpeed;
    joint.target_position = targetPosition;
    return true;
}

// Pairs of minimum and maximum into the ranges; the leading field stays.
void putRanges(const double *minimum, const double *maximum, JointRangeOfMotion &range)
{
    // Both pointers must address at least six values. The callers pass six-element arrays or lists
    // already checked to hold six.
    for (std::size_t i = 0; i < kJoints; ++i)
        range.ranges[i] = JointRangeOfMotion::Range{minimum[i], maximum[i]};
}

} // namespace

int ServiceInterface::robotServiceGetRobotDevInfoService(RobotDevInfo &info)
{
    return withRobot(d_->robot, [&](RobotInterface &robot) {
        // The type is always 0 and the info text always "0". Neither depends on the controller.
        info.type = 0;
        const auto config = robot.getRobotConfig();
        const auto state = robot.getRobotState();
        config->getRobotType();
        config->getRobotSubType();
        const std::vector<int> firmware = state->getJointFirmwareVersions();
        const std::vector<int> hardware = state->getJointHardwareVersions();
        const int toolFirmware = state->getToolFirmwareVersion();
        const int toolHardware = state->getToolHardwareVersion();
        // The joint lists are checked for length, but the tool versions are single values and need
        // no check. A short list returns before any text field is written, so only type has been
        // set.
        if (firmware.size() < kJoints || hardware.size() < kJoints)
            return static_cast<int>(ERR_RESOLVE_RESPONSE);
        putText(info.info_text, "0");
        for (std::size_t i = 0; i < kJoints; ++i) {
            // Each version is written as its decimal digits; for example, 1042 becomes "1042".
            putText(info.joint_versions[i].hardware_version, std::to_string(hardware[i]));
            putText(info.joint_versions[i].firmware_version, std::to_string(firmware[i]));
        }
        putText(info.tool_hardware_version, std::to_string(toolHardware));
        putText(info.tool_firmware_version, std::to_string(toolFirmware));
        return static_cast<int>(ERR_SUCCESS);
    });
}

int ServiceInterface::robotServiceGetRobotCurrentState(RobotState &state)
{
    Impl &d = *d_;
    return withRobot(d.robot, [&](RobotInterface &) {
        // Eight runtime states fold into the three legacy ones. A value matching none of these
        // cases leaves `state` as it was and still reports success.
        switch (d.rpc->getRuntimeMachine()->getStatus()) {
        case RuntimeState::Running:
        case RuntimeState::Retracting:
        case RuntimeState::Pausing:
        case RuntimeState::Stepping:
            state = ROBOT_STATE_RUNNING;
            break;
        case RuntimeState::Paused:
        case RuntimeState::Stopping:
            state = ROBOT_STATE_PAUSED;
            break;
        case RuntimeState::Stopped:
        case RuntimeState::Aborting:
            state = ROBOT_STATE_STOPPED;
            break;
        }
        return static_cast<int>(ERR_SUCCESS);
    });
}

int ServiceInterface::robotServiceGetMacCommunicationStatus(bool &status)
{
    // This is answered locally: always true and success, with no controller call.
    status = true;
    return ERR_SUCCESS;
}

int ServiceInterface::robotServiceGetIsRealRobotExist(bool &exist)
{
    return withRobot(d_->robot, [&](RobotInterface &robot) {
        // Any robot mode other than Disconnected counts as a real arm being present.
        exist = robot.getRobotState()->getRobotModeType() != RobotModeType::Disconnected;
        return static_cast<int>(ERR_SUCCESS);
    });
}

int ServiceInterface::robotServiceGetJoint6Rotate360EnableFlag(bool &enabled)
{
    // The ranges are the ones stored by robotServiceSetJointRangeOfMotion, not the controller's.
    // The comparison is exact, so a stored range of -179.999 to 180 gives false.
    const auto ranges = kest::legacy::jointRanges(*d_);
    enabled = ranges.minimum[5] == -180.0 && ranges.maximum[5] == 180.0;
    return ERR_SUCCESS;
}

int ServiceInterface::robotServiceGetRobotJointStatus(JointStatus *jointStatus, int count)
{
    // Only a null array is refused; the caller's array must hold at least `count` records.
    if (!jointStatus)
        return -1;
    return withRobot(d_->robot, [&](RobotInterface &robot) {
        const auto state = robot.getRobotState();
        JointReadings r;
        r.current = state->getJointCurrents();
        r.speed = state->getJointSpeeds();
        r.position = state->getJointPositions();
        r.voltage = state->getJointVoltages();
        r.temperature = state->getJointTemperatures();
        r.targetCurrent = state->getJointTargetCurrents();
        r.targetSpeed = state->getJointTargetSpeeds();
        r.targetPosition = state->getJointTargetPositions();
        // A zero or negative count still reads every list but writes nothing and reports success.
        const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
        // Every list must hold `count` entries. With a count of 6 and five voltages, the call
        // fails before any record is written.
        for (const auto *list : {&r.current, &r.speed, &r.position, &r.voltage, &r.temperature,
                                 &r.targetCurrent, &r.targetSpeed, &r.targetPosition})
            if (list->size() < n)
                return static_cast<int>(ERR_RESOLVE_RESPONSE);
        // Records are filled in order. A value that does not fit at joint i leaves joints before i
        // written and joint i onwards untouched.
        for (std::size_t i = 0; i < n; ++i)
            if (!putJoint(r, i, jointStatus[i]))
                return static_cast<int>(ERR_RESOLVE_RESPONSE);
        return static_cast<int>(ERR_SUCCESS);
    });
}

int ServiceInterface::robotServiceGetRobotDiagnosisInfo(RobotDiagnosis &diagnosis)
{
    return withRobot(d_->robot, [&](RobotInterface &robot) {
        const auto state = robot.getRobotState();
        // Each value is written as soon as it is read; one that does not fit ends the reading.
        float current = 0.0f, voltage = 0.0f;
        // Each field is written right after its own conversion. A voltage that does not fit
        // therefore leaves robot_current already updated and the rest unchanged.
        if (!storeNarrowed(state->getRobotCurrent(), current))
            return static_cast<int>(ERR_RESOLVE_RESPONSE);
        diagnosis.robot_current = current;
        if (!storeNarrowed(state->getRobotVoltage(), voltage))
            return static_cast<int>(ERR_RESOLVE_RESPONSE);
        diagnosis.robot_voltage = voltage;
        std::uint8_t temperature = 0;
        if (!storeTruncated(state->getControlBoxTemperature(), temperature))
            return static_cast<int>(ERR_RESOLVE_RESPONSE);
        diagnosis.control_box_temperature = temperature;
        const SafetyModeType safety = state->getSafetyModeType();
        // Each emergency flag is 1 only for its own safety mode; every other mode gives 0 to both.
        diagnosis.robot_emergency_stop = safety == SafetyModeType::RobotEmergencyStop ? 1 : 0;
        diagnosis.system_emergency_stop = safety == SafetyModeType::SystemEmergencyStop ? 1 : 0;
        diagnosis.power_on = state->isPowerOn() ? 1 : 0;
        const RobotModeType mode = state->getRobotModeType();
        // Back-driving counts as running, as does Running itself.
        diagnosis.arm_running = mode == RobotModeType::BackDrive || mode == RobotModeType::Running ? 1 : 0;
        return static_cast<int>(ERR_SUCCESS);
    });
}

int ServiceInterface::robotServiceGetJointAngleInfo(JointParam &jointParam)
{
    return withRobot(d_->robot, [&](RobotInterface &robot) {
        // With fewer than six positions the angles stay untouched and the result is a resolve
        // error.
        const bool complete = firstSix(robot.getRobotState()->getJointPositions(), jointParam.joint_angles);
        return static_cast<int>(complete ? ERR_SUCCESS : ERR_RESOLVE_RESPONSE);
    });
}

int ServiceInterface::robotServiceGetCurrentWaypointInfo(wayPoint_S &wayPoint)
{
    // The joints and their kinematics come from the arm of one login.
    return kest::legacy::holdingRobot(d_->robot, [&] {
        JointParam joints{};
        // Whatever code the joint read gave, the caller sees ERR_INTERNAL_VARIABLE. A resolve
        // error, for example, becomes 10006, and a line goes to the standard output.
        if (robotServiceGetJointAngleInfo(joints) != ERR_SUCCESS) {
            writeLine(Stream::Out, "get joint angle error!");
            return static_cast<int>(ERR_INTERNAL_VARIABLE);
        }
        // The six angles go through forward kinematics, and that call's result is returned
        // unchanged.
        return robotServiceRobotFk(joints.joint_angles, static_cast<int>(kJoints), wayPoint);
    });
}

int ServiceInterface::robotServerGetToolForceSensorData(ForceSensorData &data)
{
    return withRobot(d_->robot, [&](RobotInterface &robot) {
        // Fewer than six force values leave `data` untouched and give a resolve error.
        const bool complete = firstSix(robot.getRobotState()->getTcpForceSensors(), data.values);
        return static_cast<int>(complete ? ERR_SUCCESS : ERR_RESOLVE_RESPONSE);
    });
}

int ServiceInterface::robotServiceSetJointRangeOfMotion(const JointRangeOfMotion &range)
{
    // The ranges are copied field by field into two arrays and stored in Impl as given. No
    // controller call is made, and the result is always success.
    std::array<double, kJoints> minimum{}, maximum{};
    for (std::size_t i = 0; i < kJoints; ++i) {
        minimum[i] = range.ranges[i].minimum;
        maximum[i] = range.ranges[i].maximum;
    }
    kest::legacy::setJointRanges(*d_, {minimum, maximum});
    return ERR_SUCCESS;
}

int ServiceInterface::robotServiceGetJointRangeOfMotion(JointRangeOfMotion &range)
{
    // This returns the stored ranges, not the controller's limits;
    // robotServiceGetJointPositionLimit reads those.
    const auto ranges = kest::legacy::jointRanges(*d_);
    putRanges(ranges.minimum.data(), ranges.maximum.data(), range);
    return ERR_SUCCESS;
}

int ServiceInterface::robotServiceGetJointPositionLimit(JointRangeOfMotion &range)
{
    return withRobot(d_->robot, [&](RobotInterface &robot) {
        const auto config = robot.getRobotConfig();
        const std::vector<double> minimum = config->getJointMinPositions();
        const std::vector<double> maximum = config->getJointMaxPositions();
        // If either list is short, `range` is left untouched; longer lists are cut to the first
        // six.
        if (minimum.size() < kJoints || maximum.size() < kJoints)
            return static_cast<int>(ERR_RESOLVE_RESPONSE);
        putRanges(minimum.data(), maximum.data(), range);
        return static_cast<int>(ERR_SUCCESS);
    });
}
