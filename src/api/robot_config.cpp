/*
 * Reads and changes one robot's configuration: identity, limits and defaults, mounting, collision
 * settings, force sensors, kinematics, safety checksums, payload, tool offset and firmware update.
 * Every method forwards once to impl() with unchanged arguments and returns its value. Setters
 * therefore give back impl()'s int rather than the applied value, and a caller who needs that
 * value must call the matching getter.
 */
#include "ovra_sdk/robot_config.h"

#include "remote/robot_config_impl.h"

namespace kest {
namespace common_interface {

int RobotConfig::getDof() { return impl().getDof(); }
std::string RobotConfig::getName() { return impl().getName(); }
double RobotConfig::getCycletime() { return impl().getCycletime(); }
// The slow down fraction is keyed by an int level in both directions, so the setter and getter
// must be given the same level to address the same entry.
int RobotConfig::setSlowDownFraction(int level, double fraction) { return impl().setSlowDownFraction(level, fraction); }
double RobotConfig::getSlowDownFraction(int level) { return impl().getSlowDownFraction(level); }
std::string RobotConfig::getRobotType() { return impl().getRobotType(); }
std::string RobotConfig::getRobotSubType() { return impl().getRobotSubType(); }
std::string RobotConfig::getControlBoxType() { return impl().getControlBoxType(); }
double RobotConfig::getDefaultToolAcc() { return impl().getDefaultToolAcc(); }
double RobotConfig::getDefaultToolSpeed() { return impl().getDefaultToolSpeed(); }
double RobotConfig::getDefaultJointAcc() { return impl().getDefaultJointAcc(); }
double RobotConfig::getDefaultJointSpeed() { return impl().getDefaultJointSpeed(); }
// Pairs such as mounting pose, home position, freedrive damp and force offsets take vectors in by
// const reference and return copies by value; the wrappers check no vector length.
int RobotConfig::setMountingPose(const std::vector<double> &pose) { return impl().setMountingPose(pose); }
std::vector<double> RobotConfig::getMountingPose() { return impl().getMountingPose(); }
int RobotConfig::setCollisionLevel(int level) { return impl().setCollisionLevel(level); }
int RobotConfig::getCollisionLevel() { return impl().getCollisionLevel(); }
int RobotConfig::setCollisionStopType(int type) { return impl().setCollisionStopType(type); }
int RobotConfig::getCollisionStopType() { return impl().getCollisionStopType(); }
int RobotConfig::setHomePosition(const std::vector<double> &positions) { return impl().setHomePosition(positions); }
std::vector<double> RobotConfig::getHomePosition() { return impl().getHomePosition(); }
int RobotConfig::setFreedriveDamp(const std::vector<double> &damp) { return impl().setFreedriveDamp(damp); }
std::vector<double> RobotConfig::getFreedriveDamp() { return impl().getFreedriveDamp(); }
// The tcp and base sensor families each have a name list, a select by name, a presence check and
// an offset setter and getter; names are forwarded as given.
std::vector<std::string> RobotConfig::getTcpForceSensorNames() { return impl().getTcpForceSensorNames(); }
int RobotConfig::selectTcpForceSensor(const std::string &name) { return impl().selectTcpForceSensor(name); }
bool RobotConfig::hasTcpForceSensor() { return impl().hasTcpForceSensor(); }
int RobotConfig::setTcpForceOffset(const std::vector<double> &force_offset) { return impl().setTcpForceOffset(force_offset); }
std::vector<double> RobotConfig::getTcpForceOffset() { return impl().getTcpForceOffset(); }
std::vector<std::string> RobotConfig::getBaseForceSensorNames() { return impl().getBaseForceSensorNames(); }
int RobotConfig::selectBaseForceSensor(const std::string &name) { return impl().selectBaseForceSensor(name); }
bool RobotConfig::hasBaseForceSensor() { return impl().hasBaseForceSensor(); }
int RobotConfig::setBaseForceOffset(const std::vector<double> &force_offset) { return impl().setBaseForceOffset(force_offset); }
std::vector<double> RobotConfig::getBaseForceOffset() { return impl().getBaseForceOffset(); }
int RobotConfig::setPersistentParameters(const std::string &param) { return impl().setPersistentParameters(param); }
// setKinematicsCompensate takes the same string-to-vector map type that getKinematicsCompensate
// returns, so a map that was read can be edited and written back. The real flag and the reference
// temperature are forwarded untouched.
int RobotConfig::setKinematicsCompensate(const std::unordered_map<std::string, std::vector<double>> &param) { return impl().setKinematicsCompensate(param); }
int RobotConfig::setHardwareCustomParameters(const std::string &param) { return impl().setHardwareCustomParameters(param); }
std::string RobotConfig::getHardwareCustomParameters(const std::string &param) { return impl().getHardwareCustomParameters(param); }
int RobotConfig::setRobotZero() { return impl().setRobotZero(); }
std::unordered_map<std::string, std::vector<double>> RobotConfig::getKinematicsParam(bool real) { return impl().getKinematicsParam(real); }
std::unordered_map<std::string, std::vector<double>> RobotConfig::getKinematicsCompensate(double ref_temperature) { return impl().getKinematicsCompensate(ref_temperature); }
// Both checksum calls return std::uint32_t, so a checksum computed from a
// RobotSafetyParameterRange can be compared directly with the one impl() reports before
// confirmSafetyParameters is called.
std::uint32_t RobotConfig::getSafetyParametersCheckSum() { return impl().getSafetyParametersCheckSum(); }
int RobotConfig::confirmSafetyParameters(const RobotSafetyParameterRange &parameters) { return impl().confirmSafetyParameters(parameters); }
std::uint32_t RobotConfig::calcSafetyParametersCheckSum(const RobotSafetyParameterRange &parameters) { return impl().calcSafetyParametersCheckSum(parameters); }
std::vector<double> RobotConfig::getJointMaxPositions() { return impl().getJointMaxPositions(); }
std::vector<double> RobotConfig::getJointMinPositions() { return impl().getJointMinPositions(); }
std::vector<double> RobotConfig::getJointMaxSpeeds() { return impl().getJointMaxSpeeds(); }
std::vector<double> RobotConfig::getJointMaxAccelerations() { return impl().getJointMaxAccelerations(); }
std::vector<double> RobotConfig::getTcpMaxSpeeds() { return impl().getTcpMaxSpeeds(); }
std::vector<double> RobotConfig::getTcpMaxAccelerations() { return impl().getTcpMaxAccelerations(); }
bool RobotConfig::toolSpaceInRange(const std::vector<double> &pose) { return impl().toolSpaceInRange(pose); }
// setPayload takes mass, cog, aom and inertia in the same order getPayload returns them, so
// std::get<0> through std::get<3> of that tuple map directly onto these four parameters.
int RobotConfig::setPayload(double m, const std::vector<double> &cog, const std::vector<double> &aom, const std::vector<double> &inertia) { return impl().setPayload(m, cog, aom, inertia); }
std::tuple<double, std::vector<double>, std::vector<double>, std::vector<double>> RobotConfig::getPayload() { return impl().getPayload(); }
std::vector<double> RobotConfig::getTcpOffset() { return impl().getTcpOffset(); }
std::vector<double> RobotConfig::getGravity() { return impl().getGravity(); }
int RobotConfig::setGravity(const std::vector<double> &gravity) { return impl().setGravity(gravity); }
int RobotConfig::setTcpOffset(const std::vector<double> &offset) { return impl().setTcpOffset(offset); }
int RobotConfig::setToolInertial(double m, const std::vector<double> &com, const std::vector<double> &inertial) { return impl().setToolInertial(m, com, inertial); }
// The firmware travels as one string, and getFirmwareUpdateProcess returns a string and double
// pair through a separate call; the wrapper does not wait between the two.
int RobotConfig::firmwareUpdate(const std::string &fw) { return impl().firmwareUpdate(fw); }
std::tuple<std::string, double> RobotConfig::getFirmwareUpdateProcess() { return impl().getFirmwareUpdateProcess(); }
int RobotConfig::setTcpForceSensorPose(const std::vector<double> &sensor_pose) { return impl().setTcpForceSensorPose(sensor_pose); }
std::vector<double> RobotConfig::getTcpForceSensorPose() { return impl().getTcpForceSensorPose(); }

} // namespace common_interface
} // namespace kest
