#pragma once

// The private part of ServiceInterface, shared by its copies. The legacy operations and the rs_
// functions use its members by these names: reach it with ServiceInterface::Impl::of(service).

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "legacy/service/guard.h"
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

    // The members in their fixed order.
    std::shared_ptr<kest::ovra_sdk::RpcClient> rpc;
    std::shared_ptr<kest::ovra_sdk::RtdeClient> rtde;
    std::shared_ptr<kest::common_interface::RobotInterface> robot; ///< empty until a login succeeds
    std::int32_t state_topic{};
    std::int32_t message_topic{};
    std::mutex callback_mutex; ///< guards the five pairs; held while the topic handlers run
    kest::legacy::CallbackPair<ovra_robot_namespace::RealTimeJointStatusCallback> joint_status_callback;
    kest::legacy::CallbackPair<ovra_robot_namespace::RealTimeRoadPointCallback> road_point_callback;
    kest::legacy::CallbackPair<ovra_robot_namespace::RealTimeEndSpeedCallback> end_speed_callback;
    kest::legacy::CallbackPair<ovra_robot_namespace::RobotEventCallback> event_info_callback;
    kest::legacy::CallbackPair<ovra_robot_namespace::RealTimeMovepStepNumNotifyCallback>
        movep_step_num_callback;
    double joint_max_acc[6]{};
    double joint_max_velc[6]{};
    double end_max_line_acc = 1.0;
    double end_max_line_velc = 1.0;
    double end_max_angle_acc = 1.0;
    double end_max_angle_velc = 1.0;
    ovra_robot_namespace::ToolInEndDesc profile_tool{};
    double jerk_ratio{};
    float blend_radius{};
    double track_playback_cycle{};
    std::int32_t circular_loop_times{};
    std::mutex waypoint_mutex; ///< guards global_waypoints
    std::vector<ovra_robot_namespace::wayPoint_S> global_waypoints;
    ovra_robot_namespace::MoveRelative relative_move{};
    ovra_robot_namespace::CoordCalibrateByJointAngleAndTool relative_move_coord{};
    std::uint8_t arrival_ahead_mode = 0; ///< 0 none, 1 by distance
    double arrival_ahead_distance = 0.0;
    double arrival_ahead_time{};
    double arrival_ahead_blend_distance{};
    ovra_robot_namespace::CoordCalibrateByJointAngleAndTool teach_coord{};
    std::mutex offline_track_mutex; ///< guards offline_track
    std::vector<ovra_robot_namespace::wayPoint_S> offline_track;
    std::int32_t startup_arg = 1;
    std::int32_t teach_state = 0;
    bool startup_flag1 = true;
    bool startup_flag2 = true;
    std::atomic<bool> offline_track_running{true}; ///< may be cleared from another thread
    std::atomic<bool> tcp2canbus_mode{true};       ///< may be left from another thread
    ovra_robot_namespace::ToolDynamicsParam tool_dynamics{};
    ovra_robot_namespace::ToolInEndDesc tool_kinematics{};
    std::array<double, 6> joint_range_min{};
    std::array<double, 6> joint_range_max{};
    ovra_robot_namespace::RobotRecongnitionParam recognition_param{};
    ovra_robot_namespace::SeamTracking seam_tracking_param{};
    ovra_robot_namespace::RobotBaseParameters base_parameters{};
    ovra_robot_namespace::RegulateSpeedModeParamConfig_t regulate_speed_param{};
    ovra_robot_namespace::RobotJointsParameter joints_parameter{};
    /// Set to -1 by the message handler (polling thread), cleared and read by waitarrive.
    std::atomic<std::int32_t> interrupted{0};

    // Members the other legacy operations name, after the fixed ones.
    std::int32_t collision_class{}; ///< last collision class set or read

    // Members of this implementation.
    /// Channels of the topics a login registered and no later login has removed yet (-1: none).
    std::int32_t registered_state_topic = -1;
    std::int32_t registered_message_topic = -1;
    std::atomic<int> refs{1}; ///< copies of ServiceInterface sharing this part
};

namespace kest {
namespace legacy {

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
