// Robot scripts: sends a named script built through a writer and a script text, and receives the
// variable updates and script errors they cause.
//
//   scripts <host> <rpc_port> <rtde_port> <script_port>

#include <chrono>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "ovra_sdk/ovra_sdk.h"

using namespace kest::ovra_sdk;

int main(int argc, char **argv)
{
    if (argc < 5) {
        std::cerr << "usage: scripts <host> <rpc_port> <rtde_port> <script_port>\n";
        return 2;
    }
    ScriptClient script; // TCP; ScriptClient(1) is the controller's local socket
    if (script.connect(argv[1], std::stoi(argv[4])) != 0 || script.login("user", "password") != 0) {
        std::cerr << "cannot reach the script service\n";
        return 1;
    }

    // Events arrive on the client's polling thread.
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::string> events;
    const auto note = [&](const std::string &event) {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(event);
        arrived.notify_all();
    };
    script.subscribeVariableUpdate(
        [&](const std::string &name, const std::string &value) { note("update " + name + " = " + value); });
    // The error handler with the traceback wins over the one without.
    script.subscribeScriptError2([&](const std::string &data, const std::string &traceback) {
        note("error " + data + ", traceback " + traceback);
    });

    // A named script: "def pick() ", what the body writes, "end". A body that returns non-zero
    // or throws sends nothing.
    int result = script.send("pick", [](ScriptWriter &writer) {
        writer.append("local attempts = 2");
        writer.append("gripper_closed = true");
        return 0;
    });
    // A script text; it must not hold the end-of-script terminator "\r\n\r\n" itself.
    if (result == 0)
        result = script.sendString("error(\"no part in the gripper\")");
    if (result != 0) {
        std::cerr << "send failed: " << result << "\n";
        return 1;
    }

    std::unique_lock<std::mutex> lock(mutex);
    const bool all = arrived.wait_for(lock, std::chrono::seconds(5), [&] { return events.size() >= 3; });
    for (const auto &event : events)
        std::cout << event << "\n";
    return all ? 0 : 1;
}
