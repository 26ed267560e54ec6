// Registration of the application's functions, the two real-time topic handlers and the
// forwarding of the JSON-RPC client's log records.

#include "legacy/service/callbacks.h"

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/error_texts.h"
#include "foundation/fork_locks.h"
#include "foundation/json_forms.h"
#include "legacy/service/controller_values.h"
#include "legacy/service/guard.h"
#include "legacy/service/motion_call.h"
#include "rtde/record_access.h"

using namespace ovra_robot_namespace;

namespace kest {
namespace legacy {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr std::size_t kJoints = 6;

double degreesPerSecond(double radiansPerSecond) { return radiansPerSecond / kPi * 180.0; }

// The threads running a topic handler now (see onTopicHandler()). A list rather than a
// thread_local: the polling threads of a library unloaded with contexts open run on, and thread
// storage of an unloaded library is no place to keep state. Never destroyed: they run at exit too.
// Guarded by fork_locks::legacyHandlerThreads.
struct HandlerThreads
{
    std::vector<std::thread::id> ids;
};

HandlerThreads &handlerThreads()
{
    static HandlerThreads *const threads = new HandlerThreads;
    return *threads;
}

// Marks the calling thread as running a topic handler for the scope's life.
class HandlerScope
{
public:
    HandlerScope()
    {
        HandlerThreads &threads = handlerThreads();
        std::lock_guard<std::mutex> lock(fork_locks::legacyHandlerThreads);
        threads.ids.push_back(std::this_thread::get_id());
    }
    ~HandlerScope()
    {
        HandlerThreads &threads = handlerThreads();
        std::lock_guard<std::mutex> lock(fork_locks::legacyHandlerThreads);
        threads.ids.erase(std::find(threads.ids.begin(), threads.ids.end(), std::this_thread::get_id()));
    }
    HandlerScope(const HandlerScope &) = delete;
    HandlerScope &operator=(const HandlerScope &) = delete;
};

// A copy of `pair`, taken when a record's handler starts.
template <class Function>
CallbackPair<Function> copyOf(ServiceInterface::Impl &d, const CallbackPair<Function> &pair)
{
    std::lock_guard<std::mutex> lock(d.pairs_mutex);
    return pair;
}

// Calls the function of `pair`, unless none is set or an earlier callback of this record stopped
// the callbacks (it ended its context).
template <class Function, class... Args>
void call(const ServiceInterface::Impl &d, const CallbackPair<Function> &pair, Args... args)
{
    if (pair.function && !d.callbacks_stopped)
        pair.function(args..., pair.arg);
}

void stateRecord(ServiceInterface::Impl &d, ovra_sdk::InputParser &parser)
{
    std::lock_guard<std::mutex> lock(d.callback_mutex);
    const HandlerScope scope;
    StateRecord record;
    for (auto *list : {&record.actual_q, &record.actual_current, &record.target_q, &record.target_qd,
                       &record.joint_temperatures, &record.actual_TCP_pose, &record.actual_qd,
                       &record.actual_joint_voltage, &record.target_current})
        *list = parser.popVectorDouble();
    JointStatus joints[kJoints];
    wayPoint_S wayPoint;
    if (!convertState(record, joints, wayPoint))
        return;
    const auto jointStatus = copyOf(d, d.joint_status_callback);
    const auto roadPoint = copyOf(d, d.road_point_callback);
    const auto stepNumber = copyOf(d, d.movep_step_num_callback);
    call(d, jointStatus, static_cast<const JointStatus *>(joints), static_cast<int>(kJoints));
    call(d, roadPoint, static_cast<const wayPoint_S *>(&wayPoint));
    call(d, stepNumber, 0);
}

void messageRecord(ServiceInterface::Impl &d, ovra_sdk::InputParser &parser)
{
    std::lock_guard<std::mutex> lock(d.callback_mutex);
    const HandlerScope scope;
    const auto eventInfo = copyOf(d, d.event_info_callback);
    for (const auto &message : popMessages(parser)) {
        d.interrupted = -1;
        const std::string content = eventContent(message.code, message.args);
        RobotEventInfo event;
        event.event_type = eventTypeOf(message.code);
        event.event_code = message.code;
        event.event_content = content.c_str();
        call(d, eventInfo, static_cast<const RobotEventInfo *>(&event));
    }
}

// A record that cannot be read is dropped: the handlers report nothing, and nothing may leave
// the polling thread.
template <class Handler>
ovra_sdk::RtdeClient::Subscriber dropping(ServiceInterface::Impl &d, Handler handler)
{
    return [&d, handler](ovra_sdk::InputParser &parser) {
        try {
            handler(d, parser);
#if defined(__GLIBCXX__)
        } catch (abi::__forced_unwind &) {
            throw;
#endif
        } catch (...) {
        }
    };
}

} // namespace

ovra_sdk::RtdeClient::Subscriber stateHandler(ServiceInterface::Impl &d) { return dropping(d, stateRecord); }

int setLogForwarder(ServiceInterface::Impl &d, LogForwarder forward)
{
    return guarded([&] {
        std::lock_guard<std::mutex> lock(d.pairs_mutex);
        if (!d.callbacks_stopped)
            d.rpc->setLogHandler([forward](int level, const char *, int, const std::string &message) {
                // The application's own calls from its log function are not the logging call's: a
                // stop that ended that call keeps back none of them, nor decides their results.
                const MotionCall::Apart applications;
                forward(legacyLogLevel(level), message.c_str());
            });
        return static_cast<int>(ERR_SUCCESS);
    });
}

void stopCallbacks(ServiceInterface::Impl &d) noexcept
{
    CallbackPair<RealTimeJointStatusCallback> jointStatus;
    CallbackPair<RealTimeRoadPointCallback> roadPoint;
    CallbackPair<RealTimeEndSpeedCallback> endSpeed;
    CallbackPair<RobotEventCallback> eventInfo;
    CallbackPair<RealTimeMovepStepNumNotifyCallback> stepNumber;
    std::lock_guard<std::mutex> lock(d.pairs_mutex);
    d.callbacks_stopped = true;
    // Swapped out: what the pairs kept ends with this function, outside the lock.
    std::swap(d.joint_status_callback, jointStatus);
    std::swap(d.road_point_callback, roadPoint);
    std::swap(d.end_speed_callback, endSpeed);
    std::swap(d.event_info_callback, eventInfo);
    std::swap(d.movep_step_num_callback, stepNumber);
    try {
        d.rpc->setLogHandler([](int, const char *, int, const std::string &) {});
    } catch (...) {
        // No memory for the silent handler: the application's log function stays, and no
        // exception may leave the end of a context.
    }
}

bool onTopicHandler()
{
    HandlerThreads &threads = handlerThreads();
    std::lock_guard<std::mutex> lock(fork_locks::legacyHandlerThreads);
    return std::find(threads.ids.begin(), threads.ids.end(), std::this_thread::get_id()) != threads.ids.end();
}

void forgetOtherHandlerThreads() noexcept
{
    std::vector<std::thread::id> &ids = handlerThreads().ids;
    const auto self = std::this_thread::get_id();
    ids.erase(std::remove_if(ids.begin(), ids.end(), [&](std::thread::id id) { return id != self; }),
              ids.end());
}

ovra_sdk::RtdeClient::Subscriber messageHandler(ServiceInterface::Impl &d)
{
    return dropping(d, messageRecord);
}

bool convertState(const StateRecord &r, JointStatus (&joints)[6], wayPoint_S &wayPoint)
{
    for (const auto *list : {&r.actual_q, &r.actual_current, &r.target_q, &r.target_qd, &r.joint_temperatures,
                             &r.actual_TCP_pose, &r.actual_qd, &r.actual_joint_voltage, &r.target_current})
        if (list->size() < kJoints)
            return false;
    JointStatus converted[kJoints];
    for (std::size_t i = 0; i < kJoints; ++i) {
        // The record is packed: the values are converted into locals, then assigned. The whole
        // numbers follow the joint status query: beyond 64 bits is no reading, the low 32 bits stay.
        std::int32_t current = 0, speed = 0, targetCurrent = 0;
        float position = 0.0f, voltage = 0.0f, temperature = 0.0f, targetSpeed = 0.0f, targetPosition = 0.0f;
        if (!storeTruncated(r.actual_current[i] * 1000.0, current) ||
            !storeTruncated(degreesPerSecond(r.actual_qd[i]), speed) ||
            !storeTruncated(r.target_current[i] * 1000.0, targetCurrent) ||
            !storeNarrowed(r.actual_q[i], position) || !storeNarrowed(r.actual_joint_voltage[i], voltage) ||
            !storeNarrowed(r.joint_temperatures[i], temperature) ||
            !storeNarrowed(degreesPerSecond(r.target_qd[i]), targetSpeed) ||
            !storeNarrowed(r.target_q[i], targetPosition))
            return false;
        JointStatus &joint = converted[i];
        joint.current = current;
        joint.speed = speed;
        joint.position = position;
        joint.voltage = voltage;
        joint.temperature = temperature;
        joint.target_current = targetCurrent;
        joint.target_speed = targetSpeed;
        joint.target_position = targetPosition;
        joint.error_code = 0;
    }
    std::copy(converted, converted + kJoints, joints);
    const auto &pose = r.actual_TCP_pose;
    wayPoint.position = {pose[0], pose[1], pose[2]};
    ServiceInterface::RPYToQuaternion({pose[3], pose[4], pose[5]}, wayPoint.orientation);
    for (std::size_t i = 0; i < kJoints; ++i)
        wayPoint.joint_angles[i] = r.actual_q[i];
    return true;
}

std::int32_t eventTypeOf(int code)
{
    if (code >= 10001 && code <= 10022)
        return code - 7899;
    if (code >= 20001 && code <= 20007)
        return code - 17800;
    if (code >= 20008 && code <= 20014)
        return code - 17707;
    if (code >= 20015 && code <= 20018)
        return code - 17610;
    switch (code) {
    case 30001:
    case 30010:
        return 18;
    case 30020:
    case 30021:
    case 30033:
    case 30034:
    case 30040:
    case 30041:
        return 1101;
    case 30022:
        return 16;
    case 30023:
    case 30024:
    case 30025:
        return 1004;
    case 30047:
    case 30048:
        return 1102;
    case 30050:
        return 1006;
    case 30082:
    case 30084:
    case 30085:
        return 1104;
    default:
        break;
    }
    if ((code >= 30002 && code <= 30009) || (code >= 30011 && code <= 30016) || code == 30018 ||
        code == 30044)
        return 2402;
    return 10000;
}

std::string eventContent(int code, const std::vector<std::string> &args)
{
    std::string content = common_interface::errorCode2Str(code);
    for (const auto &arg : args) {
        if (content.size() < 2)
            break;
        const auto at = content.find("{}");
        if (at == std::string::npos)
            break;
        content.replace(at, 2, arg);
    }
    return content;
}

std::vector<common_interface::RobotMsg> popMessages(ovra_sdk::InputParser &parser)
{
    const nlohmann::json list = ovra_sdk::rtde::popJson(parser);
    std::vector<common_interface::RobotMsg> messages;
    if (!list.is_array())
        return messages;
    for (const auto &element : list) {
        try {
            messages.push_back(element.get<common_interface::RobotMsg>());
        } catch (const nlohmann::json::exception &) {
            // not a message: skipped, the others still count
        }
    }
    return messages;
}

LOG_LEVEL legacyLogLevel(int level)
{
    switch (level) {
    case 0:
        return LOG_LEVEL_FATAL;
    case 1:
        return LOG_LEVEL_ERROR;
    case 2:
        return LOG_LEVEL_WARNING;
    case 3:
        return LOG_LEVEL_INFO;
    default:
        return LOG_LEVEL_DEBUG;
    }
}

} // namespace legacy
} // namespace kest

namespace {
template <class Function>
int store(ServiceInterface::Impl &d, kest::legacy::CallbackPair<Function> ServiceInterface::Impl::*slot,
          Function function, void *arg)
{
    return kest::legacy::storeCallback(d, slot, kest::legacy::CallbackPair<Function>{function, arg, nullptr});
}
} // namespace

int ServiceInterface::robotServiceRegisterRealTimeJointStatusCallback(RealTimeJointStatusCallback function,
                                                                      void *arg)
{
    return store(*d_, &Impl::joint_status_callback, function, arg);
}

int ServiceInterface::robotServiceRegisterRealTimeRoadPointCallback(RealTimeRoadPointCallback function,
                                                                    void *arg)
{
    return store(*d_, &Impl::road_point_callback, function, arg);
}

int ServiceInterface::robotServiceRegisterRealTimeEndSpeedCallback(RealTimeEndSpeedCallback function,
                                                                   void *arg)
{
    return store(*d_, &Impl::end_speed_callback, function, arg);
}

int ServiceInterface::robotServiceRegisterRobotEventInfoCallback(RobotEventCallback function, void *arg)
{
    return store(*d_, &Impl::event_info_callback, function, arg);
}

int ServiceInterface::robotServiceRegisterMovepStepNumNotifyCallback(
    RealTimeMovepStepNumNotifyCallback function, void *arg)
{
    return store(*d_, &Impl::movep_step_num_callback, function, arg);
}

int ServiceInterface::robotServiceRegisterLogPrintCallback(RobotLogPrintCallback function, void *arg)
{
    if (!function)
        return ERR_PARAMETER;
    return kest::legacy::setLogForwarder(
        *d_, [function, arg](LOG_LEVEL level, const char *message) { function(level, message, arg); });
}
