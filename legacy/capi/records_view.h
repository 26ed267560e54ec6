#pragma once

// The C records of the flat functions are the service's C++ records under other names, with one
// layout (the layout test checks every field), so a C record is handed to the service as it is:
//
//     c.service.robotServiceRobotFk(angles, 6, cpp(*waypoint));   // rs_wayPoint_S *waypoint
//
// A C record without a C++ counterpart here does not compile.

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

/// The C++ view of a C record.
template <class C>
typename CppRecord<C>::type &cpp(C &record)
{
    using Cpp = typename CppRecord<C>::type;
    static_assert(sizeof(C) == sizeof(Cpp) && alignof(C) == alignof(Cpp), "one layout");
    return *reinterpret_cast<Cpp *>(&record);
}

/// The C++ view of a C record that is only read.
template <class C>
const typename CppRecord<C>::type &cpp(const C &record)
{
    return cpp(const_cast<C &>(record));
}

/// The C++ view of a C list of records (null stays null).
template <class C>
auto cppList(C *first) -> decltype(&cpp(*first))
{
    return first ? &cpp(*first) : nullptr;
}

} // namespace capi
} // namespace legacy
} // namespace kest
