#pragma once

// The C records of the flat functions and the service's C++ records have one layout (the layout
// test checks every field) but are distinct types: a record crosses the boundary as a copy of its
// bytes, never through a pointer of the other type.
//
//     c.service.robotServiceCheckUserCoordinate(cpp(*coord));    // a C++ copy of the caller's record
//     c.service.robotServiceRobotFk(angles, 6, out(*waypoint));  // written back after the call
//
// A C record without a C++ counterpart here does not compile.

#include <cstring>
#include <type_traits>

#include "ovra_sdk/legacy/capi.h"
#include "ovra_sdk/legacy/records.h"

namespace kest {
namespace legacy {
namespace capi {

/// The C++ record of the C record `C`.
template <class C>
struct CppRecord;

#define OVRA_CAPI_RECORD(name, cppName)                                                                      \
  template <>                                                                                                \
  struct CppRecord<rs_##name>                                                                                \
  {                                                                                                          \
    using type = ovra_robot_namespace::cppName;                                                              \
  };
OVRA_CAPI_RECORD(Pos, Pos)
OVRA_CAPI_RECORD(Ori, Ori)
OVRA_CAPI_RECORD(Rpy, Rpy)
OVRA_CAPI_RECORD(wayPoint_S, wayPoint_S)
OVRA_CAPI_RECORD(PositionAndQuaternion, PositionAndQuaternion)
OVRA_CAPI_RECORD(MoveRelative, MoveRelative)
OVRA_CAPI_RECORD(ToolInEndDesc, ToolInEndDesc)
OVRA_CAPI_RECORD(CoordCalibrateByJointAngleAndTool, CoordCalibrateByJointAngleAndTool)
OVRA_CAPI_RECORD(ToolInertia, ToolInertia)
OVRA_CAPI_RECORD(ToolDynamicsParam, ToolDynamicsParam)
OVRA_CAPI_RECORD(JointVelcAccParam, JointVelcAccParam)
OVRA_CAPI_RECORD(JointParam, JointParam)
OVRA_CAPI_RECORD(ForceSensorData, ForceSensorData)
OVRA_CAPI_RECORD(JointRange, JointRangeOfMotion::Range)
OVRA_CAPI_RECORD(JointRangeOfMotion, JointRangeOfMotion)
OVRA_CAPI_RECORD(RobotDhPara, RobotDhPara)
OVRA_CAPI_RECORD(MoveProfile_t, MoveProfile_t)
OVRA_CAPI_RECORD(JointStatus, JointStatus)
OVRA_CAPI_RECORD(RobotEventInfo, RobotEventInfo)
OVRA_CAPI_RECORD(JointVersions, RobotDevInfo::JointVersions)
OVRA_CAPI_RECORD(RobotDevInfo, RobotDevInfo)
OVRA_CAPI_RECORD(RobotDiagnosis, RobotDiagnosis)
OVRA_CAPI_RECORD(JointCommonData, JointCommonData)
OVRA_CAPI_RECORD(RobotIoDesc, RobotIoDesc)
OVRA_CAPI_RECORD(RobotSafetyConfig, RobotSafetyConfig)
OVRA_CAPI_RECORD(RobotRecongnitionParam, RobotRecongnitionParam)
OVRA_CAPI_RECORD(SeamTracking, SeamTracking)
OVRA_CAPI_RECORD(RobotBaseParameters, RobotBaseParameters)
OVRA_CAPI_RECORD(RegulateSpeedModeParamConfig_t, RegulateSpeedModeParamConfig_t)
OVRA_CAPI_RECORD(RobotJointsParameter, RobotJointsParameter)
OVRA_CAPI_RECORD(AdmittancePatam_t, AdmittancePatam_t)
OVRA_CAPI_RECORD(TesqSafetyStatus, TesqSafetyStatus)
OVRA_CAPI_RECORD(RobotGravityComponent, RobotGravityComponent)
OVRA_CAPI_RECORD(RobotJointOffset, RobotJointOffset)
OVRA_CAPI_RECORD(WeaveMove, WeaveMove)
OVRA_CAPI_RECORD(Robot_Dyn_identify_traj, Robot_Dyn_identify_traj)
OVRA_CAPI_RECORD(ToolCalibrationWaypoints, ToolCalibrationWaypoints)
OVRA_CAPI_RECORD(InverseKinSolutions, InverseKinSolutions)
#undef OVRA_CAPI_RECORD

/// The C++ record of the C record `C`.
template <class C>
using CppOf = typename CppRecord<C>::type;

/// A C++ copy of a C record.
template <class C>
CppOf<C> cpp(const C &record)
{
    static_assert(sizeof(C) == sizeof(CppOf<C>) && alignof(C) == alignof(CppOf<C>), "one layout");
    static_assert(std::is_trivially_copyable<C>::value && std::is_trivially_copyable<CppOf<C>>::value,
                  "plain records");
    CppOf<C> copy;
    std::memcpy(&copy, &record, sizeof copy);
    return copy;
}

/// Writes a C++ record into the caller's C record of its layout.
template <class C>
void toC(const CppOf<C> &from, C &to)
{
    static_assert(sizeof(C) == sizeof(CppOf<C>), "one layout");
    std::memcpy(&to, &from, sizeof to);
}

/// The C record of a C++ record: cRecord<rs_wayPoint_S>(wayPoint).
template <class C>
C cRecord(const CppOf<C> &from)
{
    C record;
    toC(from, record);
    return record;
}

/// A record the service writes (or reads and writes): a C++ copy of the caller's record, handed to
/// the service as the reference it takes and written back when the full expression that made it
/// ends, after the call. What the service leaves alone keeps its value.
template <class C>
class Out
{
public:
    explicit Out(C &record) : record_(record), copy_(cpp(record)) {}
    ~Out() { toC(copy_, record_); }
    Out(const Out &) = delete;
    Out &operator=(const Out &) = delete;

    operator CppOf<C> &() { return copy_; }

private:
    C &record_;
    CppOf<C> copy_;
};

/// The caller's record `record` as an output of a service method (see Out).
template <class C>
Out<C> out(C &record)
{
    return Out<C>(record);
}

} // namespace capi
} // namespace legacy
} // namespace kest
