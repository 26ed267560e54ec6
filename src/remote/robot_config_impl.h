/*
 * Client-side stubs for the robot configuration service. Each method issues call<T> with the
 * remote method named as the C++ method and a parameter object keyed by the argument names, then
 * returns the reply read as T. Every set method returns the int the service answers.
 * RobotConfigImpl inherits RemoteService's constructors and keeps no state, so each getter fetches
 * afresh and nothing is cached between a set and a following get. RobotConfig1 binds these stubs
 * to common_interface::RobotConfig through ServiceObject.
 */
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "jsonrpc/remote_call.h"
#include "ovra_sdk/robot_config.h"
#include "remote/service_object.h"

namespace kest {
namespace jsonrpc_client {

// The irregular results read through the generic readers: getPayload and getFirmwareUpdateProcess
// as tuples by position (extra elements ignored, a short array fails), the kinematic maps as
// objects of number arrays, the checksums as range-checked uint32_t.
class RobotConfigImpl : public RemoteService
{
public:
    using RemoteService::RemoteService;
    using Safety = common_interface::RobotSafetyParameterRange;
    using NamedLists = std::unordered_map<std::string, std::vector<double>>;
    using Payload = std::tuple<double, std::vector<double>, std::vector<double>, std::vector<double>>;

    int getDof() { return call<int>("getDof"); }
    std::string getName() { return call<std::string>("getName"); }
    double getCycletime() { return call<double>("getCycletime"); }
    // level picks which entry fraction is stored under. getSlowDownFraction reads back the entry
    // for the same level.
    int setSlowDownFraction(int level, double fraction) { return call<int>("setSlowDownFraction", {{"level", level}, {"fraction", fraction}}); }
    double getSlowDownFraction(int level) { return call<double>("getSlowDownFraction", {{"level", level}}); }
    std::string getRobotType() { return call<std::string>("getRobotType"); }
    std::string getRobotSubType() { return call<std::string>("getRobotSubType"); }
    std::string getControlBoxType() { return call<std::string>("getControlBoxType"); }
    double getDefaultToolAcc() { return call<double>("getDefaultToolAcc"); }
    double getDefaultToolSpeed() { return call<double>("getDefaultToolSpeed"); }
    double getDefaultJointAcc() { return call<double>("getDefaultJointAcc"); }
    double getDefaultJointSpeed() { return call<double>("getDefaultJointSpeed"); }
    // The pose goes as a plain number array. Its length is not checked on this side, and the same
    // holds for the other vector setters below.
    int setMountingPose(const std::vector<double> &pose) { return call<int>("setMountingPose", {{"pose", pose}}); }
    std::vector<double> getMountingPose() { return call<std::vector<double>>("getMountingPose"); }
    int setCollisionLevel(int level) { return call<int>("setCollisionLevel", {{"level", level}}); }
    int getCollisionLevel() { return call<int>("getCollisionLevel"); }
    int setCollisionStopType(int type) { return call<int>("setCollisionStopType", {{"type", type}}); }
    int getCollisionStopType() { return call<int>("getCollisionStopType"); }
    int setHomePosition(const std::vector<double> &positions) { return call<int>("setHomePosition", {{"positions", positions}}); }
    std::vector<double> getHomePosition() { return call<std::vector<double>>("getHomePosition"); }
    int setFreedriveDamp(const std::vector<double> &damp) { return call<int>("setFreedriveDamp", {{"damp", damp}}); }
    std::vector<double> getFreedriveDamp() { return call<std::vector<double>>("getFreedriveDamp"); }
    std::vector<std::string> getTcpForceSensorNames() { return call<std::vector<std::string>>("getTcpForceSensorNames"); }
    int selectTcpForceSensor(const std::string &name) { return call<int>("selectTcpForceSensor", {{"name", name}}); }
    bool hasTcpForceSensor() { return call<bool>("hasTcpForceSensor"); }
    int setTcpForceOffset(const std::vector<double> &force_offset) { return call<int>("setTcpForceOffset", {{"force_offset", force_offset}}); }
    std::vector<double> getTcpForceOffset() { return call<std::vector<double>>("getTcpForceOffset"); }
    std::vector<std::string> getBaseForceSensorNames() { return call<std::vector<std::string>>("getBaseForceSensorNames"); }
    int selectBaseForceSensor(const std::string &name) { return call<int>("selectBaseForceSensor", {{"name", name}}); }
    bool hasBaseForceSensor() { return call<bool>("hasBaseForceSensor"); }
    int setBaseForceOffset(const std::vector<double> &force_offset) { return call<int>("setBaseForceOffset", {{"force_offset", force_offset}}); }
    std::vector<double> getBaseForceOffset() { return call<std::vector<double>>("getBaseForceOffset"); }
    // Both the persistent and the hardware custom parameters travel as one opaque string. No
    // parsing or validation happens here.
    int setPersistentParameters(const std::string &param) { return call<int>("setPersistentParameters", {{"param", param}}); }
    // NamedLists travels as a JSON object mapping each key to its number array. For example, a map
    // with key "a" holding {1, 2} is sent as {"a":[1,2]}.
    int setKinematicsCompensate(const NamedLists &param) { return call<int>("setKinematicsCompensate", {{"param", param}}); }
    int setHardwareCustomParameters(const std::string &param) { return call<int>("setHardwareCustomParameters", {{"param", param}}); }
    std::string getHardwareCustomParameters(const std::string &param) { return call<std::string>("getHardwareCustomParameters", {{"param", param}}); }
    int setRobotZero() { return call<int>("setRobotZero"); }
    // real is sent as a boolean. The reply must be an object whose values are number arrays,
    // giving the same NamedLists form that setKinematicsCompensate sends.
    NamedLists getKinematicsParam(bool real) { return call<NamedLists>("getKinematicsParam", {{"real", real}}); }
    NamedLists getKinematicsCompensate(double ref_temperature) { return call<NamedLists>("getKinematicsCompensate", {{"ref_temperature", ref_temperature}}); }
    std::uint32_t getSafetyParametersCheckSum() { return call<std::uint32_t>("getSafetyParametersCheckSum"); }
    // Both this call and calcSafetyParametersCheckSum send the whole Safety record under the
    // single key parameters.
    int confirmSafetyParameters(const Safety &parameters) { return call<int>("confirmSafetyParameters", {{"parameters", parameters}}); }
    std::uint32_t calcSafetyParametersCheckSum(const Safety &parameters) { return call<std::uint32_t>("calcSafetyParametersCheckSum", {{"parameters", parameters}}); }
    std::vector<double> getJointMaxPositions() { return call<std::vector<double>>("getJointMaxPositions"); }
    std::vector<double> getJointMinPositions() { return call<std::vector<double>>("getJointMinPositions"); }
    std::vector<double> getJointMaxSpeeds() { return call<std::vector<double>>("getJointMaxSpeeds"); }
    std::vector<double> getJointMaxAccelerations() { return call<std::vector<double>>("getJointMaxAccelerations"); }
    std::vector<double> getTcpMaxSpeeds() { return call<std::vector<double>>("getTcpMaxSpeeds"); }
    std::vector<double> getTcpMaxAccelerations() { return call<std::vector<double>>("getTcpMaxAccelerations"); }
    // Returns the service's boolean verdict for the pose exactly as sent.
    bool toolSpaceInRange(const std::vector<double> &pose) { return call<bool>("toolSpaceInRange", {{"pose", pose}}); }
    // m, cog, aom and inertia go under those names. getPayload reads its Payload tuple back with
    // positions of the same types: a number, then three number arrays.
    int setPayload(double m, const std::vector<double> &cog, const std::vector<double> &aom, const std::vector<double> &inertia) { return call<int>("setPayload", {{"m", m}, {"cog", cog}, {"aom", aom}, {"inertia", inertia}}); }
    Payload getPayload() { return call<Payload>("getPayload"); }
    std::vector<double> getTcpOffset() { return call<std::vector<double>>("getTcpOffset"); }
    std::vector<double> getGravity() { return call<std::vector<double>>("getGravity"); }
    int setGravity(const std::vector<double> &gravity) { return call<int>("setGravity", {{"gravity", gravity}}); }
    int setTcpOffset(const std::vector<double> &offset) { return call<int>("setTcpOffset", {{"offset", offset}}); }
    // The keys follow this method's own argument names, com and inertial, not the cog/aom/inertia
    // keys setPayload uses.
    int setToolInertial(double m, const std::vector<double> &com, const std::vector<double> &inertial) { return call<int>("setToolInertial", {{"m", m}, {"com", com}, {"inertial", inertial}}); }
    // The firmware is passed as one string under fw.
    int firmwareUpdate(const std::string &fw) { return call<int>("firmwareUpdate", {{"fw", fw}}); }
    // The progress reply is read by position as a text followed by a number.
    std::tuple<std::string, double> getFirmwareUpdateProcess() { return call<std::tuple<std::string, double>>("getFirmwareUpdateProcess"); }
    int setTcpForceSensorPose(const std::vector<double> &sensor_pose) { return call<int>("setTcpForceSensorPose", {{"sensor_pose", sensor_pose}}); }
    std::vector<double> getTcpForceSensorPose() { return call<std::vector<double>>("getTcpForceSensorPose"); }
};

using RobotConfig1 = ServiceObject<common_interface::RobotConfig, RobotConfigImpl>;

} // namespace jsonrpc_client
} // namespace kest
