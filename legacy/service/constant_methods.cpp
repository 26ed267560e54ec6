// Operations kept for older applications that do nothing but return a constant.

#include "ovra_sdk/legacy/service_interface.h"

using namespace ovra_robot_namespace;

// Each operation from here through robotSetReducePara ignores its arguments, does nothing and
// returns ERR_SUCCESS. A caller therefore sees success while nothing about the robot changes, and
// the clear operations report success whatever state the robot is in.
int ServiceInterface::robotServiceClearReducedModeError(std::uint8_t) { return ERR_SUCCESS; }
int ServiceInterface::robotServiceClearSystemEmergencyStop(std::uint8_t) { return ERR_SUCCESS; }
// The string argument is never written: it keeps whatever it held before the call, empty or not,
// even though ERR_SUCCESS is returned.
int ServiceInterface::robotServiceGetRobotEthernetDeviceName(std::string &) { return ERR_SUCCESS; }
int ServiceInterface::robotServiceRobotSafetyguardResetSucc(std::uint8_t) { return ERR_SUCCESS; }
// The three push switches accept true and false alike and change nothing.
int ServiceInterface::robotServiceSetRealTimeEndSpeedPush(bool) { return ERR_SUCCESS; }
int ServiceInterface::robotServiceSetRealTimeJointStatusPush(bool) { return ERR_SUCCESS; }
int ServiceInterface::robotServiceSetRealTimeRoadPointPush(bool) { return ERR_SUCCESS; }
// Any acceleration, zero or negative included, is accepted with ERR_SUCCESS.
int ServiceInterface::robotServiceSetRobotMaxACC(int) { return ERR_SUCCESS; }
// Neither the pointer nor the count is read, so a null pointer, or a count that does not match the
// buffer, also returns ERR_SUCCESS.
int ServiceInterface::robotServiceSetRobotTesqError(std::uint8_t *, int) { return ERR_SUCCESS; }
// Startup and stop both succeed, in any order and any number of times.
int ServiceInterface::robotServiceSetRobotProjectStartup() { return ERR_SUCCESS; }
int ServiceInterface::robotServiceSetRobotProjectStop() { return ERR_SUCCESS; }
// The pointer is never dereferenced; it is dropped along with the two doubles.
int ServiceInterface::robotSetReducePara(double, double *, int) { return ERR_SUCCESS; }
// From here to robotServiceSetWeaveMoveParameters every operation returns ERR_NOT_IMPLEMENTED and
// writes none of its outputs. A vector passed in keeps its elements and is neither cleared nor
// appended to, so a caller has to check the code before reading any output.
int ServiceInterface::HandlePosesFromFile(const char *, const double *, ToolInEndDesc &,
                                          std::vector<wayPoint_S> &)
{
    return ERR_NOT_IMPLEMENTED;
}
// The file name is neither opened nor read, and the single way point output stays as the caller
// left it.
int ServiceInterface::belmorRoadPointHandle(const char *, const double *, ToolInEndDesc &, wayPoint_S &)
{
    return ERR_NOT_IMPLEMENTED;
}
// Both track moves return at once with ERR_NOT_IMPLEMENTED, and no motion is started.
int ServiceInterface::moveCacheTrack() { return ERR_NOT_IMPLEMENTED; }
int ServiceInterface::moveBelmorTrack() { return ERR_NOT_IMPLEMENTED; }
// The POSITION_ORIENTATION_TYPE value is not examined, so every type gives the same code.
int ServiceInterface::parseFileAsRoadpointCollection(const char *, POSITION_ORIENTATION_TYPE, const double *,
                                                     const ToolInEndDesc &, std::vector<wayPoint_S> &)
{
    return ERR_NOT_IMPLEMENTED;
}
// The pose list is never iterated, so an empty list and a long one give the same result.
int ServiceInterface::parsePoseListeAsRoadpointCollection(const double *, const ToolInEndDesc &,
                                                          const std::vector<PositionAndQuaternion> &,
                                                          std::vector<wayPoint_S> &)
{
    return ERR_NOT_IMPLEMENTED;
}
int ServiceInterface::parseRoadPointFileAndCacheResult(const char *, const double *, ToolInEndDesc &,
                                                       wayPoint_S &)
{
    return ERR_NOT_IMPLEMENTED;
}
// Enabling and disabling give the same code.
int ServiceInterface::robotServicEnableForceControlModeService(bool) { return ERR_NOT_IMPLEMENTED; }
// No object is queued: the position, the orientation and the 32-bit number are all dropped.
int ServiceInterface::robotServiceAppendObject2ConveyorTrackQueue(const Pos &, const Ori &, std::uint32_t)
{
    return ERR_NOT_IMPLEMENTED;
}
int ServiceInterface::robotServiceEnableConveyorTrack() { return ERR_NOT_IMPLEMENTED; }
int ServiceInterface::robotServiceEnableForceControlPlan(bool) { return ERR_NOT_IMPLEMENTED; }
int ServiceInterface::robotServiceForceControlCalibrationZero() { return ERR_NOT_IMPLEMENTED; }
// The encoder reference is not written, so it keeps the value it had before the call.
int ServiceInterface::robotServiceGetConveyorEncoderVal(int &) { return ERR_NOT_IMPLEMENTED; }
// The admittance parameters stay as the caller left them.
int ServiceInterface::robotServiceGetForceControlModeAdmittancePatam(AdmittancePatam_t &)
{
    return ERR_NOT_IMPLEMENTED;
}
int ServiceInterface::robotServiceGetForceControlModeExploreForceParam(double &, double &)
{
    return ERR_NOT_IMPLEMENTED;
}
// The safety status output is not filled.
int ServiceInterface::robotServiceGetTesqSafetyStatus(TesqSafetyStatus &) { return ERR_NOT_IMPLEMENTED; }
// Nothing is written through the pointer, so a null or short buffer returns the same code as a
// full one.
int ServiceInterface::robotServiceGetRealtimeForceData(double *) { return ERR_NOT_IMPLEMENTED; }
int ServiceInterface::robotServiceGetRobotGravityComponent(RobotGravityComponent &)
{
    return ERR_NOT_IMPLEMENTED;
}
// The safety config is not filled, and the gravity component above is not filled either.
int ServiceInterface::robotServiceGetRobotSafetyConfig(RobotSafetyConfig &) { return ERR_NOT_IMPLEMENTED; }
int ServiceInterface::robotServiceJointPosRecover(bool) { return ERR_NOT_IMPLEMENTED; }
// The int and bool arguments of these operations are ignored, so no value is refused with a
// parameter error.
int ServiceInterface::robotServiceJointSaveDataFlash(int) { return ERR_NOT_IMPLEMENTED; }
int ServiceInterface::robotServiceRefreshRobotArmParamter() { return ERR_NOT_IMPLEMENTED; }
int ServiceInterface::robotServiceSetConveyorDir(int) { return ERR_NOT_IMPLEMENTED; }
int ServiceInterface::robotServiceSetConveyorEncoderReset() { return ERR_NOT_IMPLEMENTED; }
int ServiceInterface::robotServiceSetConveyorStartup() { return ERR_NOT_IMPLEMENTED; }
int ServiceInterface::robotServiceSetConveyorStop() { return ERR_NOT_IMPLEMENTED; }
int ServiceInterface::robotServiceSetConveyorTrackDownstream(double) { return ERR_NOT_IMPLEMENTED; }
int ServiceInterface::robotServiceSetConveyorVelc(double) { return ERR_NOT_IMPLEMENTED; }
int ServiceInterface::robotServiceSetEnableForceTeachWhenProjectIsRunning(bool)
{
    return ERR_NOT_IMPLEMENTED;
}
int ServiceInterface::robotServiceSetEncoderValPerMeter(const std::uint32_t &) { return ERR_NOT_IMPLEMENTED; }
// The force control setters from here through robotServiceSetForceMaxValue never read through
// their pointers, so a null pointer gives the same ERR_NOT_IMPLEMENTED as a valid array.
int ServiceInterface::robotServiceSetForceControlDamp(double *) { return ERR_NOT_IMPLEMENTED; }
int ServiceInterface::robotServiceSetForceControlMass(double *) { return ERR_NOT_IMPLEMENTED; }
int ServiceInterface::robotServiceSetForceControlModeAdmittancePatam(const AdmittancePatam_t &)
{
    return ERR_NOT_IMPLEMENTED;
}
int ServiceInterface::robotServiceSetForceControlModeExploreForceParam(double, double)
{
    return ERR_NOT_IMPLEMENTED;
}
int ServiceInterface::robotServiceSetForceControlStiffness(double *) { return ERR_NOT_IMPLEMENTED; }
int ServiceInterface::robotServiceSetForceDeviation(double *) { return ERR_NOT_IMPLEMENTED; }
int ServiceInterface::robotServiceSetForceMaxValue(double *) { return ERR_NOT_IMPLEMENTED; }
// The eleven joint parameter setters ignore both the joint index and the 16-bit value, so an index
// beyond the six joints gets ERR_NOT_IMPLEMENTED rather than a parameter error.
int ServiceInterface::robotServiceSetJointParam_CurrentID(int, std::uint16_t) { return ERR_NOT_IMPLEMENTED; }
int ServiceInterface::robotServiceSetJointParam_CurrentII(int, std::uint16_t) { return ERR_NOT_IMPLEMENTED; }
int ServiceInterface::robotServiceSetJointParam_CurrentIP(int, std::uint16_t) { return ERR_NOT_IMPLEMENTED; }
int ServiceInterface::robotServiceSetJointParam_PosD(int, std::uint16_t) { return ERR_NOT_IMPLEMENTED; }
int ServiceInterface::robotServiceSetJointParam_PosDS(int, std::uint16_t) { return ERR_NOT_IMPLEMENTED; }
int ServiceInterface::robotServiceSetJointParam_PosI(int, std::uint16_t) { return ERR_NOT_IMPLEMENTED; }
int ServiceInterface::robotServiceSetJointParam_PosP(int, std::uint16_t) { return ERR_NOT_IMPLEMENTED; }
int ServiceInterface::robotServiceSetJointParam_SpeedD(int, std::uint16_t) { return ERR_NOT_IMPLEMENTED; }
int ServiceInterface::robotServiceSetJointParam_SpeedDS(int, std::uint16_t) { return ERR_NOT_IMPLEMENTED; }
int ServiceInterface::robotServiceSetJointParam_SpeedI(int, std::uint16_t) { return ERR_NOT_IMPLEMENTED; }
int ServiceInterface::robotServiceSetJointParam_SpeedP(int, std::uint16_t) { return ERR_NOT_IMPLEMENTED; }
int ServiceInterface::robotServiceSetRobotAtOriginPose() { return ERR_NOT_IMPLEMENTED; }
int ServiceInterface::robotServiceSetRobotCameraCalib(const ToolInEndDesc &) { return ERR_NOT_IMPLEMENTED; }
int ServiceInterface::robotServiceSetRobotConveyorSystemDelay(double) { return ERR_NOT_IMPLEMENTED; }
int ServiceInterface::robotServiceSetRobotConveyorTrackMaxAcc(double) { return ERR_NOT_IMPLEMENTED; }
int ServiceInterface::robotServiceSetRobotConveyorTrackMaxVelc(double) { return ERR_NOT_IMPLEMENTED; }
// The offsets are taken by non-const reference yet are never written.
int ServiceInterface::robotServiceSetRobotJointOffset(RobotJointOffset &) { return ERR_NOT_IMPLEMENTED; }
int ServiceInterface::robotServiceSetRobotTool(const ToolInEndDesc &) { return ERR_NOT_IMPLEMENTED; }
int ServiceInterface::robotServiceSetStartWindowDownstream(double) { return ERR_NOT_IMPLEMENTED; }
int ServiceInterface::robotServiceSetStartWindowUpstream(double) { return ERR_NOT_IMPLEMENTED; }
int ServiceInterface::robotServiceSetWeaveMoveParameters(const WeaveMove &) { return ERR_NOT_IMPLEMENTED; }
// The two reduce mode operations answer with a bool rather than a code: false on every call,
// whether entering or leaving.
bool ServiceInterface::robotServiceEnterRobotReduceMode() { return false; }
bool ServiceInterface::robotServiceExitRobotReduceMode() { return false; }

// Each of these print helpers accepts its record and produces no output.
void print_move_relative_offset(const MoveRelative &) {}

void print_plan(const MoveProfile_t &) {}

void print_tool_dynamics(const ToolDynamicsParam &) {}

void print_waypoint(const wayPoint_S &) {}
