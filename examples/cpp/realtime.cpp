// Real-time data exchange: receives the robot's joint positions as a stream at a fixed rate and
// publishes a record the controller takes into its input registers.
//
//   realtime <host> <rpc_port> <rtde_port> [<script_port>]

#include <atomic>
#include <chrono>
#include <iostream>
#include <string>
#include <thread>

#include "ovra_sdk/ovra_sdk.h"

using namespace kest::ovra_sdk;

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::cerr << "usage: realtime <host> <rpc_port> <rtde_port>\n";
        return 2;
    }
    const std::string host = argv[1];
    RtdeClient rtde; // TCP; RtdeClient(1) is the controller's local socket
    // connect() reads the service's greeting: the fields it can send and take.
    if (rtde.connect(host, std::stoi(argv[3])) != 0 || rtde.login("user", "password") != 0) {
        std::cerr << "cannot reach the real-time service\n";
        return 1;
    }
    std::cout << rtde.getOutputMaps().size() << " output fields, " << rtde.getInputMaps().size()
              << " input fields\n";

    // An output topic: these fields, 100 records a second, on channel 0 if it is free.
    const int chanel = rtde.setTopic(false, {"R1_actual_q", "R1_robot_mode", "timestamp"}, 100.0, 0);
    if (chanel < 0) {
        std::cerr << "setTopic failed: " << chanel << "\n";
        return 1;
    }
    // The subscriber runs on the client's polling thread, once per record; it pops the fields in
    // the order of the topic. The parser is valid only during the call.
    std::atomic<int> records{0};
    std::atomic<bool> running{false};
    rtde.subscribe(chanel, [&](InputParser &parser) {
        const auto q = parser.popVectorDouble();
        running = parser.popRobotModeType() == kest::common_interface::RobotModeType::Running;
        parser.popDouble(); // the controller's clock, in seconds
        if (q.size() == 6)
            ++records;
    });
    std::this_thread::sleep_for(std::chrono::seconds(1));
    rtde.removeTopic(false, chanel);
    std::cout << records << " records in one second; robot running: " << std::boolalpha << running << "\n";
    if (records < 50 || !running)
        return 1;

    // An input topic: each publish sends one record whose values follow the topic's fields.
    const int input = rtde.setTopic(true, {"input_int_registers_0", "input_double_registers_0"}, 0.0, 1);
    const int sent = rtde.publish(input, [](OutputBuilder &builder) { builder.push(17).push(0.5); });
    std::cout << "published on channel " << input << ": " << sent << "\n";
    // Ending the link while the polling thread reads may log the Error record "doRead FAILED: RTDE
    // client has not connected": no failure (docs/errors.md, "Error records of an ordinary run").
    rtde.disconnect();
    if (input < 0 || sent != 0)
        return 1;

    // What the controller made of it, read over JSON-RPC.
    RpcClient rpc;
    rpc.setRequestTimeout(1000);
    if (rpc.connect(host, std::stoi(argv[2])) != 0 || rpc.login("user", "password") != 0)
        return 1;
    auto registers = rpc.getRegisterControl();
    for (int attempt = 0; attempt < 100 && registers->getInt32Input(0) != 17; ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::cout << "input registers 0: " << registers->getInt32Input(0) << " " << registers->getDoubleInput(0)
              << "\n";
    return registers->getInt32Input(0) == 17 && registers->getDoubleInput(0) == 0.5 ? 0 : 1;
}
