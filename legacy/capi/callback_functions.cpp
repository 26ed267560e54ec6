// Registration of the application's functions: the five real-time callbacks and the log function.
//
// The service calls C++ functions with C++ records. A C function is registered as a forwarder of
// the C++ type that copies the records into C records and calls the C function through its own
// type (c_callback.h).

#include <algorithm>
#include <memory>

#include "legacy/capi/c_callback.h"
#include "legacy/capi/context_table.h"
#include "legacy/capi/records_view.h"
#include "legacy/service/callbacks.h"
#include "ovra_sdk/legacy/capi.h"

namespace {

namespace ovra = ovra_robot_namespace;
using kest::legacy::CallbackPair;
using kest::legacy::capi::CCallback;
using kest::legacy::capi::Context;
using kest::legacy::capi::cRecord;
using kest::legacy::capi::onContext;

// The C function and argument a forwarder was stored with.
template <class C>
const CCallback<C> &registered(void *callback)
{
    return *static_cast<const CCallback<C> *>(callback);
}

void forwardJointStatus(const ovra::JointStatus *joints, int count, void *callback)
{
    rs_JointStatus records[6];
    const int n = std::clamp(count, 0, 6);
    for (int i = 0; i < n; ++i)
        records[i] = cRecord<rs_JointStatus>(joints[i]);
    const auto &c = registered<rs_RealTimeJointStatusCallback>(callback);
    c.function(records, n, c.arg);
}

// Forwards one record: a C copy of it goes to the C function.
template <class CFunction, class C, class Cpp>
void forwardRecord(const Cpp *record, void *callback)
{
    const C copy = cRecord<C>(*record);
    const auto &c = registered<CFunction>(callback);
    c.function(&copy, c.arg);
}

// Forwards one number.
template <class CFunction, class Number>
void forwardNumber(Number value, void *callback)
{
    const auto &c = registered<CFunction>(callback);
    c.function(value, c.arg);
}

/// Stores the C function `function` through `forwarder`, as the service's registrations do (a
/// null function keeps the one stored before). A context already ended stores nothing.
template <class Cpp, class C>
int store(int16_t handle, CallbackPair<Cpp> ServiceInterface::Impl::*slot, Cpp forwarder, C function,
          void *arg)
{
    return onContext(handle, [&](Context &c) {
        if (!function)
            return 0;
        if (c.ended)
            return int(kest::legacy::capi::kNoContext);
        const auto target = std::make_shared<CCallback<C>>(CCallback<C>{function, arg});
        return kest::legacy::storeCallback(c.impl(), slot,
                                           CallbackPair<Cpp>{forwarder, target.get(), target});
    });
}

} // namespace

extern "C" {

int rs_setcallback_realtime_roadpoint(int16_t handle, rs_RealTimeRoadPointCallback function, void *arg)
{
    return store(handle, &ServiceInterface::Impl::road_point_callback,
                 &forwardRecord<rs_RealTimeRoadPointCallback, rs_wayPoint_S, ovra::wayPoint_S>, function,
                 arg);
}

int rs_setcallback_realtime_joint_status(int16_t handle, rs_RealTimeJointStatusCallback function, void *arg)
{
    return store(handle, &ServiceInterface::Impl::joint_status_callback, &forwardJointStatus, function, arg);
}

int rs_setcallback_realtime_end_speed(int16_t handle, rs_RealTimeEndSpeedCallback function, void *arg)
{
    return store(handle, &ServiceInterface::Impl::end_speed_callback,
                 &forwardNumber<rs_RealTimeEndSpeedCallback, double>, function, arg);
}

int rs_setcallback_robot_event(int16_t handle, rs_RobotEventCallback function, void *arg)
{
    return store(handle, &ServiceInterface::Impl::event_info_callback,
                 &forwardRecord<rs_RobotEventCallback, rs_RobotEventInfo, ovra::RobotEventInfo>, function,
                 arg);
}

int rs_setcallback_movep_step_num(int16_t handle, rs_RealTimeMovepStepNumNotifyCallback function, void *arg)
{
    return store(handle, &ServiceInterface::Impl::movep_step_num_callback,
                 &forwardNumber<rs_RealTimeMovepStepNumNotifyCallback, int>, function, arg);
}

int rs_setcallback_robot_loginfo(int16_t handle, rs_RobotLogPrintCallback function, void *arg)
{
    return onContext(handle, [&](Context &c) {
        if (c.ended)
            return int(kest::legacy::capi::kNoContext);
        if (!function)
            return int(ovra_robot_namespace::ERR_PARAMETER);
        return kest::legacy::setLogForwarder(c.impl(),
                                             [function, arg](ovra::LOG_LEVEL level, const char *message) {
                                                 function(static_cast<rs_LOG_LEVEL>(level), message, arg);
                                             });
    });
}

} // extern "C"
