// The demonstration: one pass over what an application does with the SDK, against a controller
// (scripts/demo.sh runs it against the fake controller on loopback). Exits 0 when every step
// worked and non-zero at the first one that did not.
//
//   demo <host> <rpc_port> <rtde_port> <script_port>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <iomanip>
#include <iostream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ovra_sdk/ovra_sdk.h"

using namespace kest::ovra_sdk;
using kest::common_interface::OvraException;

namespace {

// Throws std::runtime_error with `what` as its message, which main prints after "demo failed: ",
// so each message names the step that was expected to work.
void require(bool condition, const std::string &what)
{
    if (!condition)
        throw std::runtime_error(what);
}

// Formats values with three decimals, comma-separated in brackets: {0.1, 2} gives "[0.100,
// 2.000]", and an empty vector gives "[]".
std::string text(const std::vector<double> &values)
{
    std::ostringstream out;
    out << std::fixed << std::setprecision(3) << "[";
    for (std::size_t i = 0; i < values.size(); ++i)
        out << (i ? ", " : "") << values[i];
    return out.str() + "]";
}

// Polls `condition` until it holds or `seconds` pass.
template <typename Condition>
bool waitFor(Condition condition, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is checked before the deadline, so a condition that already holds returns true
    // even when `seconds` is 0. After the deadline passes it is checked once more before giving
    // up.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

void remoteCalls(const std::string &host, int port)
{
    RpcClient rpc;
    rpc.setRequestTimeout(1000); // the default 10 ms is tight for a demo under load
    // connect() also checks that the controller speaks an interface version this SDK supports.
    require(rpc.connect(host, port) == 0, "connect to the JSON-RPC service");
    require(rpc.login("user", "password") == 0, "log in");
    std::cout << "[rpc] connected; interface version code " << rpc.getSystemInfo()->getInterfaceVersionCode()
              << "\n";

    const auto names = rpc.getRobotNames();
    require(!names.empty(), "the controller has at least one robot");
    std::cout << "[rpc] robots:";
    for (const auto &name : names)
        std::cout << " " << name;
    std::cout << "\n";

    auto robot = rpc.getRobotInterface(names.front());
    auto state = robot->getRobotState();
    const auto before = state->getJointPositions();
    require(before.size() == 6, "six joint positions");
    std::cout << "[rpc] joint positions " << text(before) << "\n";

    // The target is the current position plus a per-joint step; a joint at 1.0 rad with step -0.4
    // goes to 0.6, and joint 4's step of 0.0 leaves it where it is.
    std::vector<double> target = before;
    const double step[6] = {0.3, -0.2, 0.15, 0.0, 0.25, -0.4};
    for (std::size_t j = 0; j < target.size(); ++j)
        target[j] += step[j];
    const int moved = robot->getMotionControl()->moveJoint(target, 1.5, 1.0, 0.0, 0.0);
    // The returned code goes into the failure message so a rejected move shows why.
    require(moved == 0, "moveJoint accepted (returned " + std::to_string(moved) + ")");
    std::cout << "[rpc] moveJoint to " << text(target) << "\n";
    // The end of the move is detected by polling isSteady() on the state object taken before the
    // move, every 20 ms for up to 10 s.
    require(waitFor([&] { return state->isSteady(); }, 10.0), "the move ends within 10 s");

    const auto after = state->getJointPositions();
    // The error is the largest absolute difference over all joints, and it must be below 1e-6 rad,
    // so the robot has to stop on the target rather than near it.
    double error = 0.0;
    for (std::size_t j = 0; j < after.size(); ++j)
        error = std::max(error, std::fabs(after[j] - target[j]));
    std::cout << "[rpc] joint positions " << text(after) << " (largest error " << error << " rad)\n";
    require(error < 1e-6, "the robot reached the target");

    rpc.logout();
    rpc.disconnect();
}

void realTime(const std::string &host, int rpcPort, int port)
{
    RtdeClient rtde;
    require(rtde.connect(host, port) == 0, "connect to the real-time service");
    require(rtde.login("user", "password") == 0, "log in to the real-time service");
    std::cout << "[rtde] protocol version " << rtde.getProtocolVersion() << "\n";

    // Records arrive on the client's polling thread: keep the subscriber short and guarded.
    std::mutex mutex;
    std::size_t received = 0;
    std::vector<double> lastQ;
    const double hz = 500.0;
    // A negative result means the topic was refused. The subscriber pops the fields in the order
    // declared here: the R1_actual_q vector, then the timestamp.
    const int output = rtde.setTopic(false, {"R1_actual_q", "timestamp"}, hz, 0);
    require(output >= 0, "declare the output topic");
    rtde.subscribe(output, [&](InputParser &parser) {
        // The record is parsed before taking the lock, so the lock covers only the two shared
        // writes.
        auto q = parser.popVectorDouble();
        parser.popDouble();
        std::lock_guard<std::mutex> lock(mutex);
        ++received;
        lastQ = std::move(q);
    });
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    rtde.removeTopic(false, output);
    // The rate uses the measured elapsed time, not the nominal 2 s. For example, 1000 records in
    // 2.0 s gives 500 Hz; the check needs more than 250 Hz.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    {
        // The counters are still read under the lock, because a callback may have been running
        // while the topic was removed.
        std::lock_guard<std::mutex> lock(mutex);
        const double rate = static_cast<double>(received) / seconds;
        std::cout << "[rtde] " << received << " records in " << std::setprecision(3) << seconds
                  << " s: " << rate << " Hz of " << hz << " requested; last R1_actual_q " << text(lastQ)
                  << "\n";
        require(rate > 0.5 * hz, "the output topic arrives at its frequency");
    }

    // Publishing: the controller takes the record's fields into its input registers.
    const int input = rtde.setTopic(true, {"input_int_registers_0"}, 50.0, 1);
    require(input >= 0, "declare the input topic");
    require(rtde.publish(input, [](OutputBuilder &builder) { builder.push(42); }) == 0, "publish a record");
    std::cout << "[rtde] published input_int_registers_0 = 42\n";

    RpcClient rpc;
    rpc.setRequestTimeout(1000);
    // A fresh RPC client is used here because the one in remoteCalls has already logged out and
    // disconnected.
    require(rpc.connect(host, rpcPort) == 0 && rpc.login("user", "password") == 0, "connect to read back");
    auto registers = rpc.getRegisterControl();
    // The published value reaches the register some time after publish() returns, so register 0 is
    // polled until it reads 42, for up to 5 s.
    require(waitFor([&] { return registers->getInt32Input(0) == 42; }, 5.0), "the register took the value");
    std::cout << "[rtde] controller reads int input register 0 = " << registers->getInt32Input(0) << "\n";
    rpc.logout();
    rpc.disconnect();
    rtde.disconnect();
}

void scripts(const std::string &host, int port)
{
    ScriptClient script;
    require(script.connect(host, port) == 0, "connect to the script service");
    require(script.login("user", "password") == 0, "log in to the script service");

    // Variable updates arrive on the client's polling thread.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<std::string, std::string>> updates;
    // Each update is appended under the mutex and waiters are notified. The wait's predicate also
    // covers updates that arrive before the wait starts.
    script.subscribeVariableUpdate([&](const std::string &name, const std::string &value) {
        std::lock_guard<std::mutex> lock(mutex);
        updates.emplace_back(name, value);
        changed.notify_all();
    });
    const int sent = script.send("demo_counter", [](ScriptWriter &writer) {
        writer.append("count = 3");
        writer.append("waypoint = {0.1, 0.2, 0.3}");
        return 0;
    });
    require(sent == 0, "send the named script");
    std::cout << "[script] sent the script demo_counter\n";

    std::unique_lock<std::mutex> lock(mutex);
    // The wait needs two updates before it passes, and it fails the step after 5 s without them.
    require(changed.wait_for(lock, std::chrono::seconds(5), [&] { return updates.size() >= 2; }),
            "the script's variable updates arrive");
    for (const auto &update : updates)
        std::cout << "[script] variable update: " << update.first << " = " << update.second << "\n";
    // The lock is released before logout, so a late callback is not left blocked on a mutex held
    // here while the client shuts down.
    lock.unlock();
    script.logout();
    script.disconnect();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::cerr << "usage: demo <host> <rpc_port> <rtde_port> <script_port>\n";
        return 2;
    }
    const std::string host = argv[1];
    try {
        // The steps run in order, and the first failed require or SDK exception ends the demo. The
        // RPC port is passed to realTime as well so it can read the register back.
        remoteCalls(host, std::stoi(argv[2]));
        realTime(host, std::stoi(argv[2]), std::stoi(argv[3]));
        scripts(host, std::stoi(argv[4]));
    } catch (const OvraException &e) {
        std::cerr << "demo failed: controller error " << e.code() << ": " << e.what() << "\n";
        return 1;
    } catch (const std::exception &e) {
        std::cerr << "demo failed: " << e.what() << "\n";
        return 1;
    }
    std::cout << "demo: every step passed\n";
    return 0;
}
