// Registration of the application's functions: the five real-time callbacks and the log function.

#include <mutex>

#include "legacy/capi/context_table.h"
#include "ovra_sdk/legacy/capi.h"

namespace {

using kest::legacy::CallbackPair;
using kest::legacy::capi::Context;
using kest::legacy::capi::onContext;
namespace cpp = ovra_robot_namespace;

/// The C++ type of a C function pointer. Each C callback type has the C++ one's parameters: records
/// of one layout (records_view.h) by pointer, int-sized enumerations, int, double and void *, so a
/// call through the C++ type reaches the C function with the same arguments.
template <class Cpp, class C>
Cpp cppFunction(C function)
{
    static_assert(sizeof(Cpp) == sizeof(C), "function pointers of one size");
    return reinterpret_cast<Cpp>(function);
}

/// Stores the pair under callback_mutex, as the service's registrations do; a null function keeps
/// the one stored before. A context already ended stores nothing.
template <class Cpp, class C>
int store(int16_t handle, CallbackPair<Cpp> ServiceInterface::Impl::*pair, C function, void *arg)
{
    return onContext(handle, [&](Context &c) {
        if (!function)
            return 0;
        ServiceInterface::Impl &d = c.impl();
        std::lock_guard<std::mutex> lock(d.callback_mutex);
        if (c.ended)
            return int(kest::legacy::capi::kNoContext);
        (d.*pair).function = cppFunction<Cpp>(function);
        (d.*pair).arg = arg;
        return 0;
    });
}

} // namespace

extern "C" {

int rs_setcallback_realtime_roadpoint(int16_t handle, rs_RealTimeRoadPointCallback function, void *arg)
{
    return store(handle, &ServiceInterface::Impl::road_point_callback, function, arg);
}

int rs_setcallback_realtime_joint_status(int16_t handle, rs_RealTimeJointStatusCallback function, void *arg)
{
    return store(handle, &ServiceInterface::Impl::joint_status_callback, function, arg);
}

int rs_setcallback_realtime_end_speed(int16_t handle, rs_RealTimeEndSpeedCallback function, void *arg)
{
    return store(handle, &ServiceInterface::Impl::end_speed_callback, function, arg);
}

int rs_setcallback_robot_event(int16_t handle, rs_RobotEventCallback function, void *arg)
{
    return store(handle, &ServiceInterface::Impl::event_info_callback, function, arg);
}

int rs_setcallback_movep_step_num(int16_t handle, rs_RealTimeMovepStepNumNotifyCallback function, void *arg)
{
    return store(handle, &ServiceInterface::Impl::movep_step_num_callback, function, arg);
}

int rs_setcallback_robot_loginfo(int16_t handle, rs_RobotLogPrintCallback function, void *arg)
{
    return onContext(handle, [&](Context &c) {
        // Under callback_mutex too: the end of the context silences the log function there.
        std::lock_guard<std::mutex> lock(c.impl().callback_mutex);
        if (c.ended)
            return int(kest::legacy::capi::kNoContext);
        return c.service.robotServiceRegisterLogPrintCallback(
            cppFunction<cpp::RobotLogPrintCallback>(function), arg);
    });
}

} // extern "C"
