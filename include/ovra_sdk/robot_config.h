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
    /// Name of the arm.
    std::string getName();
    /// Period of the controller's control cycle.
    double getCycletime();
    /// Sets the speed fraction applied in slow-down level `level`.
    int setSlowDownFraction(int level, double fraction);
    /// Speed fraction applied in slow-down level `level`.
    double getSlowDownFraction(int level);
    /// Robot model key.
    std::string getRobotType();
    /// Robot sub-model key.
    std::string getRobotSubType();
    /// Control box model key.
    std::string getControlBoxType();
    /// Default tool acceleration.
    double getDefaultToolAcc();
    /// Default tool speed.
    double getDefaultToolSpeed();
    /// Default joint acceleration.
    double getDefaultJointAcc();
    /// Default joint speed.
    double getDefaultJointSpeed();
    /// How the arm is mounted, as a pose.
    int setMountingPose(const std::vector<double> &pose);
    /// How the arm is mounted, as a pose.
    std::vector<double> getMountingPose();
    /// Sets the collision sensitivity level (the controller's levels).
    int setCollisionLevel(int level);
    /// The collision sensitivity level.
    int getCollisionLevel();
    /// Sets how the arm stops after a collision (the controller's codes).
    int setCollisionStopType(int type);
    /// How the arm stops after a collision (the controller's code).
    int getCollisionStopType();
    /// Joint positions of the home position.
    int setHomePosition(const std::vector<double> &positions);
    /// Joint positions of the home position.
    std::vector<double> getHomePosition();
    /// Damping applied in free-drive.
    int setFreedriveDamp(const std::vector<double> &damp);
    /// Damping applied in free-drive.
    std::vector<double> getFreedriveDamp();
    /// Names of the tool-side force sensors the controller knows.
    std::vector<std::string> getTcpForceSensorNames();
    /// Selects the tool-side force sensor `name`.
    int selectTcpForceSensor(const std::string &name);
    /// Whether a tool-side force sensor is present.
    bool hasTcpForceSensor();
    /// Sets the offset of the tool-side force sensor.
    int setTcpForceOffset(const std::vector<double> &force_offset);
    /// Offset of the tool-side force sensor.
    std::vector<double> getTcpForceOffset();
    /// Names of the base-side force sensors the controller knows.
    std::vector<std::string> getBaseForceSensorNames();
    /// Selects the base-side force sensor `name`.
    int selectBaseForceSensor(const std::string &name);
    /// Whether a base-side force sensor is present.
    bool hasBaseForceSensor();
    /// Sets the offset of the base-side force sensor.
    int setBaseForceOffset(const std::vector<double> &force_offset);
    /// Offset of the base-side force sensor.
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
    /// Upper joint position limits, one per joint.
    std::vector<double> getJointMaxPositions();
    /// Lower joint position limits, one per joint.
    std::vector<double> getJointMinPositions();
    /// Joint speed limits, one per joint.
    std::vector<double> getJointMaxSpeeds();
    /// Joint acceleration limits, one per joint.
    std::vector<double> getJointMaxAccelerations();
    /// Speed limits of the tool centre point.
    std::vector<double> getTcpMaxSpeeds();
    /// Acceleration limits of the tool centre point.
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
    /// The gravity vector the controller uses.
    std::vector<double> getGravity();
    /// Sets the gravity vector.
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
    /// Pose of the tool-side force sensor.
    std::vector<double> getTcpForceSensorPose();
};

} // namespace common_interface
} // namespace kest
