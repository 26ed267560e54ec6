// Several application threads on one context while its callbacks read it: setters, readers,
// blocking moves of the simulated arm and logins again. Each call gives one of its results, the
// context ends up with what was set last, a move takes what one setter wrote together, a call of
// several steps reaches one controller, and (under ThreadSanitizer) no two threads race.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "capi_motion_fixture.h"
#include "support/watchdog.h"

using namespace legacy_test;

namespace capi_threads_test {

constexpr int kRounds = 12;

/// Results a call gave that it may not give, by call.
struct Unexpected
{
    void check(const char *call, long result, const std::set<long> &allowed)
    {
        if (allowed.count(result) == 0) {
            std::lock_guard<std::mutex> lock(mutex);
            found.push_back(std::string(call) + ": " + std::to_string(result));
        }
    }
    std::mutex mutex;
    std::vector<std::string> found;
};

// Local setters and readers answer 0; a call that reaches the controller may also meet a busy
// link (another thread's request) or a move that does not arrive while another one runs.
const std::set<long> kLocal = {0};
const std::set<long> kRemote = {0, 10004, 10007, 10008, 10021};

/// What the context's callbacks read, on its polling thread.
struct Readers
{
    std::int16_t handle = kUnknownHandle;
    Unexpected *unexpected = nullptr;
    std::atomic<int> calls{0};

    void read()
    {
        ++calls;
        rs_JointVelcAccParam limits;
        double value = 0.0;
        bool connected = false;
        rs_ToolDynamicsParam dynamics;
        rs_RobotRecongnitionParam recognition;
        unexpected->check("get joint accelerations (callback)", rs_get_global_joint_maxacc(handle, &limits),
                          kLocal);
        unexpected->check("get end-line velocity (callback)", rs_get_global_end_max_line_velc(handle, &value),
                          kLocal);
        unexpected->check("get tool dynamics (callback)", rs_get_tool_dynamics_param(handle, &dynamics),
                          kLocal);
        unexpected->check("get recognition (callback)",
                          rs_get_robot_recognition_param(handle, 0, &recognition), kLocal);
        unexpected->check("login status (callback)", rs_get_login_status(handle, &connected), kLocal);
    }
    static void onJoints(const rs_JointStatus *, int, void *arg) { static_cast<Readers *>(arg)->read(); }
    static void onWayPoint(const rs_wayPoint_S *, void *arg) { static_cast<Readers *>(arg)->read(); }
};

TEST(CapiThreads, SeveralThreadsAndCallbacksOnOneContext)
{
    Unexpected unexpected;
    Readers readers; // outlives the context, whose polling thread calls it
    MotionCapiFixture f;
    // The simulated arm moves in real time: let each poll of a blocking move wait a little.
    f.time.onSleep = [](std::size_t) { std::this_thread::sleep_for(std::chrono::milliseconds(2)); };
    const std::int16_t h = f.handle;
    readers.handle = h;
    readers.unexpected = &unexpected;
    ASSERT_EQ(rs_setcallback_realtime_joint_status(h, Readers::onJoints, &readers), 0);
    ASSERT_EQ(rs_setcallback_realtime_roadpoint(h, Readers::onWayPoint, &readers), 0);

    // Local calls run in tight loops for as long as the calls that reach the controller run.
    const std::vector<std::function<void(int)>> local = {
        [&](int round) { // the move profile and the relative offset
            const float radius = 0.01f + 0.001f * static_cast<float>(round % 10);
            unexpected.check("blend radius", rs_set_blend_radius(h, radius), kLocal);
            const double limit = 20 + round % 10;
            const rs_JointVelcAccParam limits = {{limit, limit, limit, limit, limit, limit}};
            unexpected.check("joint accelerations", rs_set_global_joint_maxacc(h, &limits), kLocal);
            unexpected.check("joint velocities", rs_set_global_joint_maxvelc(h, &limits), kLocal);
            unexpected.check("end-line acceleration", rs_set_global_end_max_line_acc(h, 1.0), kLocal);
            unexpected.check("end-angle velocity", rs_set_global_end_max_angle_velc(h, 1.5), kLocal);
            rs_MoveRelative relative{};
            relative.enabled = false;
            relative.position_offset[2] = 0.001f * static_cast<float>(round % 10);
            relative.orientation_offset.w = 1.0;
            const rs_CoordCalibrateByJointAngleAndTool frame = userFrame();
            unexpected.check("relative offset", rs_set_relative_offset_on_user(h, &relative, &frame), kLocal);
            unexpected.check("arrival ahead", rs_set_arrival_ahead_distance(h, 0.001 * (round % 10)), kLocal);
            unexpected.check("loop times", rs_set_circular_loop_times(h, 1 + round % 10), kLocal);
            unexpected.check("playback cycle", rs_set_track_playback_cycle(h, 0.01), kLocal);
        },
        [&](int round) { // frames, kept records and flags
            const rs_CoordCalibrateByJointAngleAndTool frame = userFrame();
            unexpected.check("user frame", round % 2 ? rs_set_user_coord(h, &frame) : rs_set_base_coord(h),
                             kLocal);
            unexpected.check("teach frame", rs_set_teach_coord(h, &frame), kLocal);
            rs_RobotRecongnitionParam recognition;
            std::memset(&recognition, round % 256, sizeof recognition);
            unexpected.check("recognition", rs_set_robot_recognition_param(h, &recognition), kLocal);
            unexpected.check("joint ranges",
                             rs_set_robot_joint_motion_range(h, -1, 1, -2, 2, -3, 3, -4, 4, -5, 5, -6, 6),
                             kLocal);
            unexpected.check("tcp2canbus",
                             round % 2 ? rs_enter_tcp2canbus_mode(h) : rs_leave_tcp2canbus_mode(h), kLocal);
            unexpected.check("start-up flag",
                             rs_robot_control(h, round % 2 ? RS_ROBOT_CONTROL_SET_STARTUP_FLAG1
                                                           : RS_ROBOT_CONTROL_CLEAR_STARTUP_FLAG1),
                             kLocal);
        },
        [&](int) { // readers: each record is whole, never part old and part new
            rs_JointVelcAccParam limits;
            double value = 0.0;
            rs_ToolInEndDesc tool;
            rs_RobotRecongnitionParam recognition;
            unexpected.check("get joint velocities", rs_get_global_joint_maxvelc(h, &limits), kLocal);
            unexpected.check("whole joint velocities",
                             std::count(std::begin(limits.values), std::end(limits.values), limits.values[0]),
                             {6});
            unexpected.check("get end-line acceleration", rs_get_global_end_max_line_acc(h, &value), kLocal);
            unexpected.check("get tool", rs_get_tool_kinematics_param(h, &tool), kLocal);
            unexpected.check("get recognition", rs_get_robot_recognition_param(h, 0, &recognition), kLocal);
            unexpected.check(
                "whole recognition",
                std::count(std::begin(recognition.data), std::end(recognition.data), recognition.data[0]),
                {static_cast<int>(sizeof recognition.data)});
        },
    };
    const std::vector<std::function<void(int)>> remote = {
        [&](int round) { // blocking moves, a move to a position in the user frame, a teach jog
            unexpected.check("joint move", rs_move_joint(h, round % 2 ? kJoints : kOtherJoints, true),
                             kRemote);
            const rs_Pos target = {0.3, 0.1, 0.4};
            const rs_ToolInEndDesc tool = {{0, 0, 0}, {1, 0, 0, 0}};
            const int toTarget = rs_move_line_to(h, &target, &tool, false);
            unexpected.check("line move to a position", toTarget == 21104 ? 0 : toTarget, kRemote);
            unexpected.check("teach start", rs_teach_move_start(h, RS_TEACH_JOINT2, true), kRemote);
            unexpected.check("teach stop", rs_teach_move_stop(h), kRemote);
        },
        [&](int round) { // a kept record that is also sent, a reader of the arm
            rs_ToolDynamicsParam dynamics{};
            dynamics.payload = 0.1 * round;
            unexpected.check("tool dynamics", rs_set_tool_dynamics_param(h, &dynamics), kRemote);
            rs_wayPoint_S wayPoint;
            unexpected.check("current way point", rs_get_current_waypoint(h, &wayPoint), kRemote);
        },
        [&](int round) { // logins again to the same controller, now and then
            if (round % 4 == 0)
                unexpected.check("login", rs_login(h, "127.0.0.1", f.controller.basePort()),
                                 {0, 10003, 10004});
        },
    };
    {
        const support::Watchdog watchdog("several threads on one context", std::chrono::seconds(120));
        std::atomic<int> remoteRunning{static_cast<int>(remote.size())};
        std::vector<std::thread> threads;
        for (const auto &job : remote)
            threads.emplace_back([&job, &remoteRunning] {
                for (int round = 0; round < kRounds; ++round)
                    job(round);
                --remoteRunning;
            });
        for (const auto &job : local)
            threads.emplace_back([&job, &remoteRunning] {
                for (int round = 0; round < kRounds || remoteRunning.load() > 0; ++round)
                    job(round);
            });
        for (auto &thread : threads)
            thread.join();
    }
    EXPECT_TRUE(unexpected.found.empty()) << testing::PrintToString(unexpected.found);
    EXPECT_TRUE(support::waitUntil([&] { return readers.calls.load() >= 2; }));

    // What was set last is what the context holds.
    ASSERT_EQ(rs_set_blend_radius(h, 0.02f), 0);
    const rs_JointVelcAccParam limits = {{1, 2, 3, 4, 5, 6}};
    ASSERT_EQ(rs_set_global_joint_maxacc(h, &limits), 0);
    rs_JointVelcAccParam read{};
    ASSERT_EQ(rs_get_global_joint_maxacc(h, &read), 0);
    EXPECT_EQ(std::memcmp(&read, &limits, sizeof read), 0);
    EXPECT_EQ(f.impl().blend_radius.load(), 0.02f);
}

// --- Values written together --------------------------------------------------------------------

// An enabled offset of `position` turned by `turn`.
rs_MoveRelative offsetBy(float x, float y, float z, const ovra_robot_namespace::Rpy &turn)
{
    ovra_robot_namespace::Ori q{};
    ServiceInterface::RPYToQuaternion(turn, q);
    rs_MoveRelative relative{};
    relative.enabled = true;
    relative.position_offset[0] = x;
    relative.position_offset[1] = y;
    relative.position_offset[2] = z;
    relative.orientation_offset = rs_Ori{q.w, q.x, q.y, q.z};
    return relative;
}

// The pose of an offset as the moves apply it: its position and the angles of its rotation.
std::vector<double> offsetPoseOf(const rs_MoveRelative &relative)
{
    const rs_Ori &o = relative.orientation_offset;
    ovra_robot_namespace::Rpy rpy{};
    ServiceInterface::quaternionToRPY(ovra_robot_namespace::Ori{o.w, o.x, o.y, o.z}, rpy);
    return {relative.position_offset[0],
            relative.position_offset[1],
            relative.position_offset[2],
            rpy.rx,
            rpy.ry,
            rpy.rz};
}

// Whether two poses are one: positions and angles (modulo a turn) within 1e-6.
bool samePose(const std::vector<double> &a, const std::vector<double> &b)
{
    if (a.size() != 6 || b.size() != 6)
        return false;
    for (std::size_t i = 0; i < 6; ++i) {
        const double difference = i < 3 ? a[i] - b[i] : std::remainder(a[i] - b[i], 2 * kPi);
        if (std::fabs(difference) > 1e-6)
            return false;
    }
    return true;
}

// One thread sets two relative offsets in turn, each with its own frame (the base, the flange),
// while another sends joint moves: every target that reaches the controller is that of one of the
// two settings, never one's offset applied in the other's frame.
TEST(CapiThreads, AMoveAppliesAnOffsetInTheFrameSetWithIt)
{
    constexpr int kMoves = 600;
    MotionCapiFixture f;
    const std::int16_t h = f.handle;
    const rs_MoveRelative onBase = offsetBy(0.02f, 0.0f, 0.01f, {0.0, 0.0, 0.3});
    const rs_MoveRelative onFlange = offsetBy(0.0f, 0.03f, -0.01f, {0.2, 0.0, 0.0});
    rs_CoordCalibrateByJointAngleAndTool flange{};
    flange.frame_type = 1;
    const auto pose = f.kinematics.forward(kJointList);
    const std::vector<double> targets[2] = {fake::LegacyKinematics::compose(offsetPoseOf(onBase), pose),
                                            fake::LegacyKinematics::compose(pose, offsetPoseOf(onFlange))};
    ASSERT_FALSE(samePose(fake::LegacyKinematics::compose(offsetPoseOf(onFlange), pose), targets[1]));

    ASSERT_EQ(rs_set_relative_offset_on_base(h, &onBase), 0);
    std::atomic<bool> moving{true};
    std::atomic<int> refusedSettings{0};
    std::vector<int> results;
    // Twice the setter stops after a setting of a given kind (1: on the base, 0: on the flange) for
    // one move, so that moves meet both settings however the threads are scheduled.
    std::mutex pinMutex;
    std::condition_variable pinChanged;
    int pinAfter = -1;
    bool pinned = false;
    bool pinMissed = false;
    {
        const support::Watchdog watchdog("offsets set while joint moves are sent", std::chrono::seconds(120));
        std::thread setter([&] {
            for (int i = 0; moving; ++i) {
                const int kind = i % 2;
                const int r = kind ? rs_set_relative_offset_on_base(h, &onBase)
                                   : rs_set_relative_offset_on_user(h, &onFlange, &flange);
                if (r != 0)
                    ++refusedSettings;
                std::unique_lock<std::mutex> lock(pinMutex);
                if (pinAfter == kind) {
                    pinAfter = -1;
                    pinned = true;
                    pinChanged.notify_all();
                    pinChanged.wait(lock, [&] { return !pinned; });
                }
            }
        });
        for (int i = 0; i < kMoves; ++i) {
            const bool pin = i == kMoves / 3 || i == 2 * kMoves / 3;
            if (pin) {
                std::unique_lock<std::mutex> lock(pinMutex);
                pinAfter = i == kMoves / 3 ? 0 : 1;
                if (!pinChanged.wait_for(lock, std::chrono::seconds(10), [&] { return pinned; })) {
                    pinAfter = -1;
                    pinMissed = true;
                }
            }
            results.push_back(rs_move_joint(h, kJoints, false));
            if (pin) {
                std::lock_guard<std::mutex> lock(pinMutex);
                pinned = false;
                pinChanged.notify_all();
            }
        }
        moving = false;
        setter.join();
    }
    EXPECT_FALSE(pinMissed) << "the setter did not stop after a setting within 10 s";
    EXPECT_EQ(std::count(results.begin(), results.end(), 0), kMoves);
    EXPECT_EQ(refusedSettings.load(), 0);

    int ofSetting[2] = {0, 0};
    std::vector<std::vector<double>> mixed;
    for (const auto &request : f.rpc().requests()) {
        if (request.method != kMoveJoint)
            continue;
        const auto reached = f.kinematics.forward(request.params.at("q").get<std::vector<double>>());
        if (samePose(reached, targets[0]))
            ++ofSetting[0];
        else if (samePose(reached, targets[1]))
            ++ofSetting[1];
        else
            mixed.push_back(reached);
    }
    EXPECT_TRUE(mixed.empty()) << mixed.size() << " of " << kMoves
                               << " targets that neither setting asked for, the first "
                               << testing::PrintToString(mixed.front());
    EXPECT_EQ(ofSetting[0] + ofSetting[1], kMoves);
    EXPECT_GT(ofSetting[0], 0);
    EXPECT_GT(ofSetting[1], 0);
}

// --- A login elsewhere while a call runs -----------------------------------------------------------

/// A context logged in to one controller, and another controller it may log in to.
struct TwoControllers : CapiFixture
{
    fake::LegacyController elsewhere;
    fake::LegacyKinematics elsewhereKinematics{elsewhere};
    fake::LegacyMotionAnswers elsewhereMotion{elsewhere, &elsewhereKinematics};
};

/// A call of several remote steps, made `runs` times while another thread tries logins elsewhere.
struct SeveralSteps
{
    const char *what;
    std::function<void(TwoControllers &)> prepare;
    std::function<int(TwoControllers &)> call;
    int expected;
    /// The last request the call sends, and how many of them it sends.
    std::string last;
    int lasts;
    int runs;
    /// Whether the call's steps are operations of their own (each takes the robot handle), between
    /// which a login is tried every time; otherwise only at the first request, and between the
    /// requests as the other thread's loop happens to.
    bool stepsAreOperations = true;
};

/// The logins another thread tries elsewhere while a call of a row runs. The call is under way from
/// its first request on until its last arrives: logins start only then, and the last request is
/// answered only once the login in progress has ended, so every login lies inside the call's run.
/// The call waits for a login that starts and ends meanwhile at its first request (whose answer is
/// held) and, where its steps are operations of their own, before each later step takes the robot
/// handle: there neither a request of the call holds the link nor a step the handle, so only the
/// call's hold of the robot refuses the login.
struct LoginsElsewhere
{
    static constexpr std::chrono::seconds kBound{10};

    std::mutex mutex;
    std::condition_variable changed;
    bool armed = false; // the next request is the first of a run
    bool underWay = false;
    bool finished = false;
    bool inLogin = false;
    int lasts = 0; // last requests of the current run that arrived
    int started = 0;
    int ended = 0;
    int betweenSteps = 0; // logins that ran while the call stood between two of its steps
    std::vector<int> results;
    std::vector<std::string> missed;

    void startRun()
    {
        std::lock_guard<std::mutex> lock(mutex);
        lasts = 0;
        armed = true;
    }
    void endRun()
    {
        std::lock_guard<std::mutex> lock(mutex);
        armed = false;
        underWay = false;
    }
    void finish()
    {
        std::lock_guard<std::mutex> lock(mutex);
        finished = true;
        changed.notify_all();
    }

    /// On the fake's I/O thread, before it answers `request`; the call's last request is the
    /// `lastCount`th of `last`.
    void onRequest(const fake::RpcRequest &request, const std::string &last, int lastCount)
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (armed) {
            armed = false;
            underWay = true;
            changed.notify_all();
            if (!waitForALogin(lock))
                missed.push_back("no login was tried while the call ran, within 10 s");
        }
        if (underWay && request.method == last && ++lasts == lastCount) {
            underWay = false;
            if (!changed.wait_for(lock, kBound, [&] { return !inLogin; }))
                missed.push_back("a login still ran when the call's last request was to be answered");
        }
    }

    /// On the call's thread, before one of its operations takes the robot handle.
    void beforeStep()
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (!underWay)
            return; // the call's first step: nothing to be between yet
        if (waitForALogin(lock))
            ++betweenSteps;
        else
            missed.push_back("no login was tried between two steps of the call, within 10 s");
    }

    /// Waits until a login that starts from now on has ended.
    bool waitForALogin(std::unique_lock<std::mutex> &lock)
    {
        const int before = started;
        return changed.wait_for(lock, kBound, [&] { return ended > before; });
    }

    /// The other thread: tries logins for as long as a call is under way, until finish().
    void tryLogins(const std::function<int()> &login)
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return finished || underWay; });
            if (finished)
                return;
            inLogin = true;
            ++started;
            lock.unlock();
            const int result = login();
            lock.lock();
            inLogin = false;
            ++ended;
            results.push_back(result);
            changed.notify_all();
        }
    }
};

/// Where the legacy layer's seam before each operation leads: to the logins of the test's call, on
/// the call's thread only.
struct StepSeam
{
    std::mutex mutex;
    std::thread::id thread;
    std::shared_ptr<LoginsElsewhere> logins;

    static StepSeam &instance()
    {
        static StepSeam seam;
        return seam;
    }
    static void beforeTakingRobot()
    {
        std::shared_ptr<LoginsElsewhere> logins;
        {
            StepSeam &seam = instance();
            std::lock_guard<std::mutex> lock(seam.mutex);
            if (std::this_thread::get_id() == seam.thread)
                logins = seam.logins;
        }
        if (logins)
            logins->beforeStep();
    }
};

/// For its scope, every operation this thread starts first waits as LoginsElsewhere::beforeStep says.
class BeforeEachStep
{
public:
    explicit BeforeEachStep(std::shared_ptr<LoginsElsewhere> logins)
    {
        StepSeam &seam = StepSeam::instance();
        {
            std::lock_guard<std::mutex> lock(seam.mutex);
            seam.thread = std::this_thread::get_id();
            seam.logins = std::move(logins);
        }
        kest::legacy::detail::beforeTakingRobot = &StepSeam::beforeTakingRobot;
    }
    ~BeforeEachStep()
    {
        kest::legacy::detail::beforeTakingRobot = nullptr;
        StepSeam &seam = StepSeam::instance();
        std::lock_guard<std::mutex> lock(seam.mutex);
        seam.thread = std::thread::id();
        seam.logins.reset();
    }
    BeforeEachStep(const BeforeEachStep &) = delete;
    BeforeEachStep &operator=(const BeforeEachStep &) = delete;
};

constexpr int kSets = 100;

std::vector<rs_JointParam> jointSets()
{
    std::vector<rs_JointParam> sets(kSets);
    for (int i = 0; i < kSets; ++i)
        for (int j = 0; j < 6; ++j)
            sets[i].joint_angles[j] = kJoints[j] + 0.001 * i;
    return sets;
}

std::vector<SeveralSteps> severalSteps()
{
    const auto sets = std::make_shared<std::vector<rs_JointParam>>(jointSets());
    // A position near the arm's, in a user frame.
    struct Target
    {
        rs_wayPoint_S source{};
        rs_CoordCalibrateByJointAngleAndTool frame = userFrame();
        rs_ToolInEndDesc tool = {{0, 0, 0}, {1, 0, 0, 0}};
        rs_Pos position{};
    };
    const auto target = std::make_shared<Target>();
    return {
        {"forward kinematics of each set, then the Tcp2Canbus list", nullptr,
         [sets](TwoControllers &s) { return rs_set_waypoints_to_canbus(s.handle, sets->data(), kSets); }, 0,
         kServo, kSets, 1},
        // One operation whose steps are bare servo requests.
        {"the Tcp2Canbus list", [](TwoControllers &s) { ASSERT_EQ(rs_enter_tcp2canbus_mode(s.handle), 0); },
         [sets](TwoControllers &s) {
             std::vector<ovra_robot_namespace::wayPoint_S> list(kSets);
             for (int i = 0; i < kSets; ++i)
                 std::copy(std::begin((*sets)[i].joint_angles), std::end((*sets)[i].joint_angles),
                           list[i].joint_angles);
             return s.context().service.robotServiceSetRobotPosData2Canbus(list);
         },
         0, kServo, kSets, 1, false},
        {"forward kinematics of each set, then the offline track", nullptr,
         [sets](TwoControllers &s) {
             return rs_append_offline_track_waypoint(s.handle, sets->data(), kSets);
         },
         0, kRpyToQuaternion, kSets, 1},
        {"the current way point", nullptr,
         [](TwoControllers &s) {
             rs_wayPoint_S w{};
             return rs_get_current_waypoint(s.handle, &w);
         },
         0, kRpyToQuaternion, 1, 10},
        {"a target way point in a user frame",
         [target](TwoControllers &s) {
             ASSERT_EQ(rs_forward_kin(s.handle, kJoints, &target->source), 0);
             rs_Ori orientation{};
             ASSERT_EQ(rs_base_to_user(s.handle, &target->source.position, &target->source.orientation,
                                       &target->frame, &target->tool, &target->position, &orientation),
                       0);
             target->position.x += 0.01;
         },
         [target](TwoControllers &s) {
             rs_wayPoint_S w{};
             return rs_get_target_waypoint_by_position(s.handle, &target->source, &target->frame,
                                                       &target->position, &target->tool, &w);
         },
         0, kIk, 1, 10},
        {"a teach start in a user frame",
         [](TwoControllers &s) {
             const rs_CoordCalibrateByJointAngleAndTool frame = userFrame();
             ASSERT_EQ(rs_set_teach_coord(s.handle, &frame), 0);
         },
         [](TwoControllers &s) { return rs_teach_move_start(s.handle, RS_TEACH_MOV_X, true); }, 0,
         "rob1.MotionControl.speedLine", 1, 10},
        {"a tool calibration", nullptr,
         [](TwoControllers &s) {
             rs_ToolCalibrationWaypoints points{};
             points.position_count = 3;
             points.orientation_count = 3;
             const double turn = std::sqrt(0.5);
             const rs_Ori turns[3] = {{1, 0, 0, 0}, {turn, turn, 0, 0}, {turn, 0, turn, 0}};
             for (int i = 0; i < 3; ++i) {
                 points.position_points[i].position = rs_Pos{0.4 + 0.01 * i, 0.1, 0.3};
                 points.orientation_points[i].orientation = turns[i];
             }
             rs_ToolInEndDesc tool{};
             return rs_tool_calibration(s.handle, &points, &tool);
         },
         0, kRpyToQuaternion, 1, 10, false},
        {"the tool's supply and IO types", nullptr,
         [](TwoControllers &s) {
             using namespace ovra_robot_namespace;
             return s.context().service.robotServiceSetToolPowerTypeAndDigitalIOType(
                 TOOL_POWER_OUT_24V, TOOL_IO_INPUT, TOOL_IO_OUTPUT, TOOL_IO_INPUT, TOOL_IO_OUTPUT);
         },
         30000, "rob1.IoControl.setToolIoInput", 4, 10},
    };
}

// A call of several remote steps takes the robot once and holds it for its whole run: every login
// to another controller tried meanwhile, between any two of its steps among them, is refused and
// changes nothing, the call's steps all reach the first controller and none the other.
TEST(CapiThreads, ALoginElsewhereWhileACallOfSeveralStepsRunsIsRefused)
{
    for (const SeveralSteps &row : severalSteps()) {
        SCOPED_TRACE(row.what);
        TwoControllers s;
        if (row.prepare)
            row.prepare(s);
        s.rpc().clearRequests();
        const auto logins = std::make_shared<LoginsElsewhere>();
        s.rpc().onRequest([logins, last = row.last, lasts = row.lasts](const fake::RpcRequest &request) {
            logins->onRequest(request, last, lasts);
        });
        std::vector<int> results;
        {
            const support::Watchdog watchdog(row.what, std::chrono::seconds(120));
            std::thread elsewhere([&] {
                logins->tryLogins([&] { return rs_login(s.handle, "127.0.0.1", s.elsewhere.basePort()); });
            });
            {
                const BeforeEachStep seam(logins);
                for (int run = 0; run < row.runs; ++run) {
                    logins->startRun();
                    results.push_back(row.call(s));
                    logins->endRun();
                }
            }
            logins->finish();
            elsewhere.join();
        }
        s.rpc().onRequest(nullptr);
        EXPECT_EQ(std::count(results.begin(), results.end(), row.expected), row.runs)
            << testing::PrintToString(results);
        std::lock_guard<std::mutex> lock(logins->mutex);
        EXPECT_TRUE(logins->missed.empty()) << testing::PrintToString(logins->missed);
        if (row.stepsAreOperations) {
            EXPECT_GE(logins->betweenSteps, row.runs) << "no login was tried between the steps of a call";
        }
        EXPECT_EQ(std::count(logins->results.begin(), logins->results.end(), 10003),
                  static_cast<std::ptrdiff_t>(logins->results.size()))
            << testing::PrintToString(logins->results);
        EXPECT_EQ(s.elsewhere.rpc().requestCount(), 0u)
            << testing::PrintToString(methodsOf(s.elsewhere.rpc()));
        bool connected = false;
        EXPECT_EQ(rs_get_login_status(s.handle, &connected), 0);
        EXPECT_TRUE(connected);
    }
}

} // namespace capi_threads_test
