#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "ovra_sdk/handle.h"
#include "ovra_sdk/safety_parameters.h"

namespace kest {
namespace jsonrpc_client {
class RobotConfigImpl;
} // namespace jsonrpc_client

namespace common_interface {

/// Configuration of one robot arm: identity, limits, kinematics, tool, payload and safety settings.
///
/// Every method is one remote call, made on the caller's thread; it blocks until the reply
/// arrives or the client's request time-out passes, and throws OvraException on failure.
/// Values go to the controller unchecked and come back as it sends them: lengths, units and
/// valid ranges are the controller's. Setters return the controller's integer result unchanged.
class OVRA_SDK_API RobotConfig : public Handle<jsonrpc_client::RobotConfigImpl>
{
public:
    using Handle::Handle;

    /// Number of joints.
    int getDof();
    std::string getName();
    /// Period of the controller's control cycle.
    double getCycletime();
    /// Sets the speed fraction applied in slow-down level `level`.
    int setSlowDownFraction(int level, double fraction);
    double getSlowDownFraction(int level);
    /// Robot model key.
    std::string getRobotType();
    /// Robot sub-model key.
    std::string getRobotSubType();
    std::string getControlBoxType();
    double getDefaultToolAcc();
    double getDefaultToolSpeed();
    double getDefaultJointAcc();
    double getDefaultJointSpeed();
    /// How the arm is mounted, as a pose.
    int setMountingPose(const std::vector<double> &pose);
    std::vector<double> getMountingPose();
    int setCollisionLevel(int level);
    int getCollisionLevel();
    int setCollisionStopType(int type);
    int getCollisionStopType();
    /// Joint positions of the home position.
    int setHomePosition(const std::vector<double> &positions);
    std::vector<double> getHomePosition();
    /// Damping applied in free-drive.
    int setFreedriveDamp(const std::vector<double> &damp);
    std::vector<double> getFreedriveDamp();
    /// Names of the tool-side force sensors the controller knows.
    std::vector<std::string> getTcpForceSensorNames();
    int selectTcpForceSensor(const std::string &name);
    bool hasTcpForceSensor();
    int setTcpForceOffset(const std::vector<double> &force_offset);
    std::vector<double> getTcpForceOffset();
    /// Names of the base-side force sensors the controller knows.
    std::vector<std::string> getBaseForceSensorNames();
    int selectBaseForceSensor(const std::string &name);
    bool hasBaseForceSensor();
    int setBaseForceOffset(const std::vector<double> &force_offset);
    std::vector<double> getBaseForceOffset();
    /// Stores controller parameters given as text; the text is passed on as it is.
    int setPersistentParameters(const std::string &param);
    /// Sets the compensation of the kinematic parameters, one list per parameter name.
    int setKinematicsCompensate(const std::unordered_map<std::string, std::vector<double>> &param);
    /// Sets hardware-specific parameters given as text; the text is passed on as it is.
    int setHardwareCustomParameters(const std::string &param);
    /// Reads the hardware-specific parameters that `param` names, as text.
    std::string getHardwareCustomParameters(const std::string &param);
    /// Zeroes the arm.
    int setRobotZero();
    /// Kinematic parameters by name, one list per parameter; `real` goes out as true or false.
    std::unordered_map<std::string, std::vector<double>> getKinematicsParam(bool real);
    /// Compensated kinematic parameters by name ("a", "d", "alpha", "theta", ...) at the
    /// reference temperature `ref_temperature`.
    std::unordered_map<std::string, std::vector<double>> getKinematicsCompensate(double ref_temperature);
    /// Checksum of the safety parameters in force.
    std::uint32_t getSafetyParametersCheckSum();
    /// Hands a complete safety parameter set to the controller; `crc32` is sent as set.
    int confirmSafetyParameters(const RobotSafetyParameterRange &parameters);
    /// The controller's checksum of `parameters`.
    std::uint32_t calcSafetyParametersCheckSum(const RobotSafetyParameterRange &parameters);
    std::vector<double> getJointMaxPositions();
    std::vector<double> getJointMinPositions();
    std::vector<double> getJointMaxSpeeds();
    std::vector<double> getJointMaxAccelerations();
    std::vector<double> getTcpMaxSpeeds();
    std::vector<double> getTcpMaxAccelerations();
    /// Whether the tool pose `pose` is in the arm's range.
    bool toolSpaceInRange(const std::vector<double> &pose);
    /// Sets the payload: mass `m`, centre of gravity `cog`, `aom` and `inertia`.
    int setPayload(double m, const std::vector<double> &cog, const std::vector<double> &aom,
                   const std::vector<double> &inertia);
    /// The payload as (m, cog, aom, inertia), the arguments of setPayload.
    std::tuple<double, std::vector<double>, std::vector<double>, std::vector<double>> getPayload();
    /// Tool-centre-point offset (x, y, z, rx, ry, rz).
    std::vector<double> getTcpOffset();
    std::vector<double> getGravity();
    int setGravity(const std::vector<double> &gravity);
    /// Sets the tool-centre-point offset (x, y, z, rx, ry, rz).
    int setTcpOffset(const std::vector<double> &offset);
    /// Sets the tool's mass `m`, centre of mass `com` and inertia `inertial`.
    int setToolInertial(double m, const std::vector<double> &com, const std::vector<double> &inertial);
    /// Starts a firmware update from `fw`, passed on as it is.
    int firmwareUpdate(const std::string &fw);
    /// Progress of the firmware update as the controller reports it: a text and a number.
    std::tuple<std::string, double> getFirmwareUpdateProcess();
    /// Pose of the tool-side force sensor.
    int setTcpForceSensorPose(const std::vector<double> &sensor_pose);
    std::vector<double> getTcpForceSensorPose();
};

} // namespace common_interface
} // namespace kest
