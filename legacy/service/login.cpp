// Login over JSON-RPC and the real-time link, connection status, logout and the power-on
// hand-shake.

#include <atomic>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "legacy/service/callbacks.h"
#include "legacy/service/guard.h"
#include "legacy/service/login.h"
#include "legacy/service/output_sink.h"
#include "legacy/service/service_impl.h"
#include "legacy/service/time_seam.h"

using namespace ovra_robot_namespace;
using kest::common_interface::RobotInterface;
using kest::common_interface::RobotModeType;
using kest::legacy::Boundary;
using kest::legacy::Stream;
using kest::legacy::writeLine;

namespace {

using kest::legacy::kRpcPortOffset;
using kest::legacy::kRtdePortOffset;

constexpr int kLoginRequestTimeoutMs = 1000;
constexpr double kStateTopicHz = 50.0;
constexpr double kMessageTopicHz = 200.0;
constexpr double kReferenceTemperature = 20.0;
constexpr int kHandShakeTries = 10;
constexpr std::chrono::milliseconds kHandShakePause{1000};

// The names of the state topic, made for each login: a static list would be destroyed at exit
// while a login on another thread still reads it.
std::vector<std::string> stateTopicNames()
{
    return {"R1_actual_q",  "R1_actual_current",       "R1_target_q",
            "R1_target_qd", "R1_joint_temperatures",   "R1_actual_TCP_pose",
            "R1_actual_qd", "R1_actual_joint_voltage", "R1_target_current"};
}

std::string text(const char *value) { return value ? value : ""; }

// The result of a hand-shake whose arm never started: the refusal it had, or 10001 when power-on
// was accepted but the arm never reached Idle.
int notStarted(int r) { return r != 0 ? r : static_cast<int>(ERR_FAILED); }

// The robot types of the extended login, by the controller's model text.
bool robotTypeOf(const std::string &model, RobotType &type)
{
    static const struct
    {
        const char *text;
        RobotType type;
    } kTypes[] = {
        {"ovra_q3", ROBOT_TYPE_OVRA_Q3}, {"ovra_q4", ROBOT_TYPE_OVRA_Q4}, {"ovra_q6", ROBOT_TYPE_OVRA_Q6},
        {"Q2V", ROBOT_TYPE_Q2V},         {"Q2", ROBOT_TYPE_Q2},           {"Q3V", ROBOT_TYPE_Q3V},
        {"Q3W", ROBOT_TYPE_Q3W},         {"Q3M_B", ROBOT_TYPE_Q3M_B},     {"Q3M_C", ROBOT_TYPE_Q3M_C},
        {"Q3K", ROBOT_TYPE_Q3K},         {"Q6V", ROBOT_TYPE_Q6V},         {"Q8", ROBOT_TYPE_Q8},
        {"Q9", ROBOT_TYPE_Q9},           {"Q9_L1", ROBOT_TYPE_Q9_L1},     {"Q9_L2A", ROBOT_TYPE_Q9_L2A},
        {"Q9D", ROBOT_TYPE_Q9D},         {"H2", ROBOT_TYPE_H2},           {"H4", ROBOT_TYPE_H4},
        {"Z7B", ROBOT_TYPE_Z7B},
    };
    for (const auto &entry : kTypes) {
        if (model == entry.text) {
            type = entry.type;
            return true;
        }
    }
    return false;
}

// The real-time steps of a login: connect and log in (a link that is already up counts as
// connected), replace the topics of an earlier login, set up and subscribe the two topics.
// Returns -1 when the message topic cannot be set, else `result` unchanged.
int setUpRealtime(ServiceInterface::Impl &d, const std::string &host, int port, const std::string &user,
                  const std::string &password, int &result)
{
    auto &rtde = *d.rtde;
    int connected = -1;
    try {
        connected = rtde.connect(host, port + kRtdePortOffset);
    } catch (const std::exception &e) {
        // No socket to be had (descriptors exhausted) or a greeting that does not parse: the link
        // cannot be opened, as when nothing listens.
        kest::legacy::writeFailure(e.what());
    }
    if (connected != 0 && connected != 1)
        result = ERR_SOCKET_CONNECT;
    else
        result = rtde.login(user, password) == 0 ? ERR_SUCCESS : ERR_SOCKET_CONNECT;

    // The topics of an earlier login go first, so that logging in again never uses up channels.
    // Removing announces the removal, which needs the login above; a channel that cannot be
    // removed now is tried again at the next login.
    for (std::atomic<std::int32_t> *registered : {&d.registered_state_topic, &d.registered_message_topic})
        if (*registered >= 0 && rtde.removeTopic(false, *registered) == 0)
            *registered = -1;

    const std::int32_t stateTopic = rtde.setTopic(false, stateTopicNames(), kStateTopicHz, 0);
    d.state_topic = stateTopic;
    if (stateTopic >= 0)
        d.registered_state_topic = stateTopic;
    if (rtde.subscribe(stateTopic, kest::legacy::stateHandler(d)) != 0)
        writeLine(Stream::Out, "Subscribe to realtime state FAILED");

    const std::int32_t messageTopic = rtde.setTopic(false, {"R1_message"}, kMessageTopicHz, 0);
    d.message_topic = messageTopic;
    if (messageTopic >= 0)
        d.registered_message_topic = messageTopic;
    if (messageTopic < 0) {
        writeLine(Stream::Out, "Set message topic fail!");
        return -1;
    }
    if (rtde.subscribe(messageTopic, kest::legacy::messageHandler(d)) != 0)
        writeLine(Stream::Out, "Subscribe to realtime state FAILED");
    return result;
}

// The robot handle the service keeps: one of its own on `robot`, so that its use count is the
// member's plus one for each operation running on it (withRobot holds a copy for its run).
std::shared_ptr<RobotInterface> serviceHandle(std::shared_ptr<RobotInterface> robot)
{
    const auto owner = std::make_shared<std::shared_ptr<RobotInterface>>(std::move(robot));
    return std::shared_ptr<RobotInterface>(owner, owner->get());
}

// Takes the robot handle from the service unless an operation holds it, in one step under the
// handle's lock (where copies are made): an operation that holds it goes on seeing it in every step.
// The handle taken, or null (the service's stays).
std::shared_ptr<RobotInterface> releaseHandle(ServiceInterface::Impl &d)
{
    std::shared_ptr<RobotInterface> taken;
    d.robot.update([&](std::shared_ptr<RobotInterface> &kept) {
        if (kept.use_count() <= 1)
            taken = std::move(kept);
    });
    return taken;
}

// Readies the links for a login to `host` and base port `port`. Links a login opened to another
// address are ended first: one that is up would answer for the new address. False, with nothing
// changed, when they cannot be ended: an operation still runs on the robot of the other controller
// (its remaining steps would reach the new one's arm) or another thread's request holds the
// JSON-RPC link.
bool linksReadyFor(ServiceInterface::Impl &d, const std::string &host, int port)
{
    const auto wanted = std::make_pair(host, port);
    const auto previous = d.link_address.get();
    if (previous.second >= 0 && previous != wanted) {
        // No operation starts on the other controller's robot from now on.
        std::shared_ptr<RobotInterface> robot = releaseHandle(d);
        if (d.robot.get())
            return false; // an operation holds it
        if (d.rpc->disconnect() != 0) {
            d.robot = std::move(robot);
            return false;
        }
        d.rtde->disconnect(); // forgets its topics
        d.registered_state_topic = -1;
        d.registered_message_topic = -1;
    }
    d.link_address = wanted;
    return true;
}

// Marks a login of the service as running for the scope's life; `refused()` when another one
// runs already.
class LoginScope
{
public:
    explicit LoginScope(std::atomic<bool> &running) : running_(running), refused_(running.exchange(true)) {}
    ~LoginScope()
    {
        if (!refused_)
            running_ = false;
    }
    LoginScope(const LoginScope &) = delete;
    LoginScope &operator=(const LoginScope &) = delete;

    bool refused() const { return refused_; }

private:
    std::atomic<bool> &running_;
    const bool refused_;
};

// The steps of a login, run while no other login of the service runs.
int logIn(ServiceInterface::Impl &d, const std::string &address, int port, const std::string &user,
          const std::string &secret)
{
    return kest::legacy::guarded(
        [&] {
            if (!linksReadyFor(d, address, port))
                return static_cast<int>(ERR_SOCKET_CONNECT);
            auto &rpc = *d.rpc;
            rpc.setRequestTimeout(kLoginRequestTimeoutMs);
            const int connected = rpc.connect(address, port + kRpcPortOffset);
            const int loggedIn = connected == 0 ? rpc.login(user, secret) : connected;
            bool noRobot = false;
            if (loggedIn == 0) {
                const std::vector<std::string> names = rpc.getRobotNames();
                noRobot = names.empty();
                // A handle of these links that an operation holds stays (a login to the same address
                // keeps the links): the operations holding it are what keeps a login elsewhere out.
                if (noRobot)
                    releaseHandle(d);
                else if (!d.robot.get())
                    d.robot = serviceHandle(rpc.getRobotInterface(names.front()));
            }

            int result = ERR_SUCCESS;
            if (setUpRealtime(d, address, port, user, secret, result) < 0)
                return -1;
            if (connected != 0 || loggedIn != 0)
                return static_cast<int>(ERR_SOCKET_CONNECT);
            return noRobot ? static_cast<int>(ERR_SOCKET_DISCONNECT) : result;
        },
        Boundary::Login);
}

// Logs in and, when that succeeded, runs `then` (whose result is the call's) before another login
// of the service may start. Two logins at once could each connect a link to its own address and
// report the other's: the later one is refused.
template <class Then>
int logInThen(ServiceInterface::Impl &d, const char *host, int port, const char *userName,
              const char *password, Then &&then)
{
    if (!kest::legacy::validBasePort(port))
        return ERR_PARAMETER;
    const LoginScope login(d.login_running);
    if (login.refused() || d.ending)
        return ERR_SOCKET_CONNECT;
    const int result = logIn(d, text(host), port, text(userName), text(password));
    if (d.ending) {
        // The context ended while this login ran: its link stays closed to the calls still running.
        d.rpc->logout();
        return ERR_SOCKET_CONNECT;
    }
    return result != ERR_SUCCESS ? result : then();
}

} // namespace

int ServiceInterface::robotServiceLogin(const char *host, int port, const char *userName,
                                        const char *password)
{
    return logInThen(*d_, host, port, userName, password, [] { return static_cast<int>(ERR_SUCCESS); });
}

int ServiceInterface::robotServiceLogin(const char *host, int port, const char *userName,
                                        const char *password, RobotType &robotType, RobotDhPara &robotDhPara)
{
    // The parameters are read from the controller this login reached.
    return logInThen(*d_, host, port, userName, password, [&] {
        return kest::legacy::withRobot(
            d_->robot,
            [&](RobotInterface &robot) {
                const auto config = robot.getRobotConfig();
                const auto parameters = config->getKinematicsCompensate(kReferenceTemperature);
                const std::vector<double> *columns[4] = {};
                const char *names[4] = {"alpha", "a", "d", "theta"};
                for (int k = 0; k < 4; ++k) {
                    const auto found = parameters.find(names[k]);
                    if (found == parameters.end() || found->second.size() != 6)
                        return -1;
                    columns[k] = &found->second;
                }
                for (int i = 0; i < 6; ++i) {
                    robotDhPara.alpha[i] = (*columns[0])[i];
                    robotDhPara.a[i] = (*columns[1])[i];
                    robotDhPara.d[i] = (*columns[2])[i];
                    robotDhPara.theta[i] = (*columns[3])[i];
                }
                robotTypeOf(config->getRobotType(), robotType);
                return static_cast<int>(ERR_SUCCESS);
            },
            Boundary::Login);
    });
}

namespace kest {
namespace legacy {

void endRunningCalls(ServiceInterface::Impl &d) noexcept
{
    d.ending = true;
    guarded([&] { return d.rpc->logout(); });
}

} // namespace legacy
} // namespace kest

void ServiceInterface::robotServiceGetConnectStatus(bool &connectStatus)
{
    Impl &d = *d_;
    kest::legacy::guarded([&] {
        connectStatus = d.rpc->hasLogined();
        return 0;
    });
}

int ServiceInterface::robotServiceLogout()
{
    Impl &d = *d_;
    // Both links of one login are logged out.
    return kest::legacy::holdingRobot(d.robot, [&] {
        return kest::legacy::guarded([&] {
            d.rpc->logout();
            d.rtde->logout();
            return static_cast<int>(ERR_SUCCESS);
        });
    });
}

int ServiceInterface::robotServiceRobotHandShake(bool verbose)
{
    return kest::legacy::withRobot(d_->robot, [&](RobotInterface &robot) {
        const auto manage = robot.getRobotManage();
        const auto state = robot.getRobotState();
        const auto idle = [&] { return state->getRobotModeType() == RobotModeType::Idle; };
        int r = manage->poweron();
        if (!verbose) {
            for (int attempt = 0; attempt < kHandShakeTries; ++attempt) {
                if (r == 0 && idle())
                    return manage->startup();
                kest::legacy::sleepFor(kHandShakePause);
            }
            return notStarted(r);
        }
        for (int attempt = 0; attempt < kHandShakeTries; ++attempt) {
            if (r == 0 && idle()) {
                writeLine(Stream::Out, "power on success!");
                r = manage->startup();
                if (r == 0) {
                    writeLine(Stream::Out, "Robot start up success!");
                    return 0;
                }
                writeLine(Stream::Out, "Robot start up failed!");
            } else {
                writeLine(Stream::Out, "Robot power on failed!");
            }
            kest::legacy::sleepFor(kHandShakePause);
        }
        return notStarted(r);
    });
}
