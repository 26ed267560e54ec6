// The functions whose result does not depend on the controller: they check the handle and answer
// a fixed result, and the error texts.

#include "legacy/capi/context_table.h"
#include "legacy/service/result_texts.h"
#include "ovra_sdk/legacy/capi.h"

namespace {

using kest::legacy::capi::Context;
using kest::legacy::capi::onContext;

/// `result` for a live handle, 1002 for an unknown one.
int answer(int16_t handle, int result)
{
    // The fixed result is returned only after the handle lookup, so every function here answers
    // 1002 for an unknown handle, whatever its fixed result.
    return onContext(handle, [&](Context &) { return result; });
}

constexpr int kNotImplemented = ovra_robot_namespace::ERR_NOT_IMPLEMENTED;

} // namespace

extern "C" {

// The other arguments are ignored; a live handle always answers 0.
int rs_enable_push_realtime_end_speed(int16_t handle, bool) { return answer(handle, 0); }
int rs_enable_push_realtime_joint_status(int16_t handle, bool) { return answer(handle, 0); }
int rs_enable_push_realtime_roadpoint(int16_t handle, bool) { return answer(handle, 0); }
int rs_set_reduce_para(int16_t handle, double, const double *, int) { return answer(handle, 0); }

// For a live handle these answer ERR_NOT_IMPLEMENTED without touching the service.
int rs_enable_force_control_mode(int16_t handle) { return answer(handle, kNotImplemented); }
int rs_get_force_control_mode_explore_force_param(int16_t handle) { return answer(handle, kNotImplemented); }
int rs_get_gravity_component(int16_t handle) { return answer(handle, kNotImplemented); }
int rs_get_realtime_force_data(int16_t handle) { return answer(handle, kNotImplemented); }
int rs_get_robot_refresh_robot_arm_paramter(int16_t handle) { return answer(handle, kNotImplemented); }
int rs_get_robot_safety_config(int16_t handle) { return answer(handle, kNotImplemented); }
int rs_get_robot_safety_status(int16_t handle) { return answer(handle, kNotImplemented); }
int rs_move_cached_track(int16_t handle) { return answer(handle, kNotImplemented); }
int rs_parse_file_as_roadpoint_collection(int16_t handle) { return answer(handle, kNotImplemented); }
int rs_parse_roadpoint_file_and_cache_result(int16_t handle) { return answer(handle, kNotImplemented); }
int rs_set_force_control_mode_explore_force_param(int16_t handle) { return answer(handle, kNotImplemented); }

// Answers as failure: false for a live handle and true for an unknown one, the reverse of the int
// functions' 0.
bool rs_enter_reduce_mode(int16_t handle) { return answer(handle, 0) != 0; }
bool rs_exit_reduce_mode(int16_t handle) { return answer(handle, 0) != 0; }

// The handle is never looked up, so the text is given for any handle, live or not.
const char *rs_get_error_information_by_errcode(int16_t, int code) { return kest::legacy::resultText(code); }

int rs_get_socket_status(int16_t handle, bool *connected)
{
    if (!connected)
        return kest::legacy::capi::kNoContext;
    // Writes true for any live handle without asking the service; an unknown handle leaves
    // *connected untouched.
    return onContext(handle, [&](Context &) {
        *connected = true;
        return 0;
    });
}

} // extern "C"
