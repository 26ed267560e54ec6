#pragma once

// The private part of ServiceInterface, shared by its copies. The legacy operations and the rs_
// functions use its members by these names: reach it with ServiceInterface::Impl::of(service).

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "legacy/service/guard.h"
#include "legacy/service/guarded.h"
#include "ovra_sdk/legacy/records.h"
#include "ovra_sdk/legacy/service_interface.h"
#include "ovra_sdk/robot_interface.h"
#include "ovra_sdk/rpc_client.h"
#include "ovra_sdk/rtde_client.h"

namespace kest {
namespace legacy {

/// One registered function of the application and the user argument handed back with it.
template <class Function>
struct CallbackPair
{
    Function function = nullptr;
    void *arg = nullptr;
    /// Keeps alive what `arg` points to when the library made the pair (a forwarder to a function
    /// of another type): a handler's copy of the pair keeps it for the record it calls it in.
    std::shared_ptr<void> keep;
};

} // namespace legacy
} // namespace kest

struct ServiceInterface::Impl
{
    /// Makes the clients: the real-time client's polling thread starts here.
    Impl();
    /// Releases the real-time client first (its polling thread ends, so no handler runs during the
    /// rest), then the robot interface, then the JSON-RPC client (which logs out and disconnects).
    ~Impl();
    Impl(const Impl &) = delete;
    Impl &operator=(const Impl &) = delete;

    /// The private part of `service`.
    static Impl &of(ServiceInterface &service) { return *service.d_; }

    // The members in their fixed order. Any thread may use a service (flat functions of one context
    // on several application threads, callbacks on the polling thread): each member two threads can
    // reach is atomic, a Guarded copy, or under its own mutex.
    std::shared_ptr<kest::ovra_sdk::RpcClient> rpc;
    std::shared_ptr<kest::ovra_sdk::RtdeClient> rtde;
    /// Empty until a login succeeds; a later login replaces it while other threads copy it.
    kest::legacy::Guarded<std::shared_ptr<kest::common_interface::RobotInterface>> robot;
    std::atomic<std::int32_t> state_topic{};
    std::atomic<std::int32_t> message_topic{};
    std::mutex callback_mutex; ///< held while the topic handlers run (the pairs: pairs_mutex)
    kest::legacy::CallbackPair<ovra_robot_namespace::RealTimeJointStatusCallback> joint_status_callback;
    kest::legacy::CallbackPair<ovra_robot_namespace::RealTimeRoadPointCallback> road_point_callback;
    kest::legacy::CallbackPair<ovra_robot_namespace::RealTimeEndSpeedCallback> end_speed_callback;
    kest::legacy::CallbackPair<ovra_robot_namespace::RobotEventCallback> event_info_callback;
    kest::legacy::CallbackPair<ovra_robot_namespace::RealTimeMovepStepNumNotifyCallback>
        movep_step_num_callback;
    kest::legacy::Guarded<std::array<double, 6>> joint_max_acc;
    kest::legacy::Guarded<std::array<double, 6>> joint_max_velc;
    std::atomic<double> end_max_line_acc{1.0};
    std::atomic<double> end_max_line_velc{1.0};
    std::atomic<double> end_max_angle_acc{1.0};
    std::atomic<double> end_max_angle_velc{1.0};
    kest::legacy::Guarded<ovra_robot_namespace::ToolInEndDesc> profile_tool;
    std::atomic<double> jerk_ratio{};
    std::atomic<float> blend_radius{};
    std::atomic<double> track_playback_cycle{};
    std::atomic<std::int32_t> circular_loop_times{};
    std::mutex waypoint_mutex; ///< guards global_waypoints
    std::vector<ovra_robot_namespace::wayPoint_S> global_waypoints;
    kest::legacy::Guarded<ovra_robot_namespace::MoveRelative> relative_move;
    kest::legacy::Guarded<ovra_robot_namespace::CoordCalibrateByJointAngleAndTool> relative_move_coord;
    std::atomic<std::uint8_t> arrival_ahead_mode{0}; ///< 0 none, 1 by distance
    std::atomic<double> arrival_ahead_distance{0.0};
    std::atomic<double> arrival_ahead_time{};
    std::atomic<double> arrival_ahead_blend_distance{};
    kest::legacy::Guarded<ovra_robot_namespace::CoordCalibrateByJointAngleAndTool> teach_coord;
    std::mutex offline_track_mutex; ///< guards offline_track
    std::vector<ovra_robot_namespace::wayPoint_S> offline_track;
    std::atomic<std::int32_t> startup_arg{1};
    std::atomic<std::int32_t> teach_state{0};
    std::atomic<bool> startup_flag1{true};
    std::atomic<bool> startup_flag2{true};
    std::atomic<bool> offline_track_running{true}; ///< may be cleared from another thread
    std::atomic<bool> tcp2canbus_mode{true};       ///< may be left from another thread
    kest::legacy::Guarded<ovra_robot_namespace::ToolDynamicsParam> tool_dynamics;
    kest::legacy::Guarded<ovra_robot_namespace::ToolInEndDesc> tool_kinematics;
    kest::legacy::Guarded<std::array<double, 6>> joint_range_min;
    kest::legacy::Guarded<std::array<double, 6>> joint_range_max;
    kest::legacy::Guarded<ovra_robot_namespace::RobotRecongnitionParam> recognition_param;
    kest::legacy::Guarded<ovra_robot_namespace::SeamTracking> seam_tracking_param;
    kest::legacy::Guarded<ovra_robot_namespace::RobotBaseParameters> base_parameters;
    kest::legacy::Guarded<ovra_robot_namespace::RegulateSpeedModeParamConfig_t> regulate_speed_param;
    kest::legacy::Guarded<ovra_robot_namespace::RobotJointsParameter> joints_parameter;
    /// Set to -1 by the message handler (polling thread), cleared and read by waitarrive.
    std::atomic<std::int32_t> interrupted{0};

    // Members the other legacy operations name, after the fixed ones.
    std::atomic<std::int32_t> collision_class{}; ///< last collision class set or read

    // Members of this implementation.
    /// Channels of the topics a login registered and no later login has removed yet (-1: none).
    std::atomic<std::int32_t> registered_state_topic{-1};
    std::atomic<std::int32_t> registered_message_topic{-1};
    /// Guards the five callback pairs: each store, and the handlers' copy at the start of each
    /// record. Held for the copy only, so a callback may register functions of any service.
    std::mutex pairs_mutex;
    /// Set for good when the callbacks are stopped (a flat-function context ended): no handler
    /// calls a function of the application after that, nor is one stored.
    std::atomic<bool> callbacks_stopped{false};
    /// The host and base port a login last opened the links to (port -1: none yet).
    kest::legacy::Guarded<std::pair<std::string, int>> link_address{std::make_pair(std::string(), -1)};
    /// Set while a login runs: logins of one service never overlap.
    std::atomic<bool> login_running{false};
    /// Held while members written together are stored or copied (value_groups.h): the move
    /// profile with its relative offset, and the joint ranges. Nothing else is locked under it
    /// but those members' own locks.
    mutable std::mutex groups_mutex;
    /// Held while a call that moves the arm checks for a stop and sends one motion (sent_motions.h),
    /// so that none is sent after a stop: held across that one command, which a stop waits for.
    /// Recursive: the log function runs on the sending thread, and may stop or move.
    std::recursive_mutex motion_gate;
    /// Stops made on the service, each counted before it is sent, and those whose requests are
    /// done (motion_call.h).
    std::atomic<std::uint64_t> stops_made{0};
    std::atomic<std::uint64_t> stops_done{0};
    /// Set for good when the service's context ends: its running calls send nothing more.
    std::atomic<bool> ending{false};
    std::atomic<int> refs{1}; ///< copies of ServiceInterface sharing this part
};

namespace kest {
namespace legacy {

/// Six values as the joint limits of the profile keep them.
inline std::array<double, 6> sixOf(const double (&values)[6])
{
    std::array<double, 6> six{};
    std::copy(std::begin(values), std::end(values), six.begin());
    return six;
}

/// As withRobot(), for an operation on the controller's program: `body` takes the RuntimeMachine
/// of the JSON-RPC client; the robot's login is needed.
template <class Body>
int withRuntime(ServiceInterface::Impl &d, Body &&body)
{
    return withRobot(d.robot,
                     [&](common_interface::RobotInterface &) { return body(*d.rpc->getRuntimeMachine()); });
}

} // namespace legacy
} // namespace kest
