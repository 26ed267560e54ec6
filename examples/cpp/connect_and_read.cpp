// Connects to a controller, checks its interface version, logs in, lists its robots and reads
// the first robot's state.
//
//   connect_and_read <host> <rpc_port> [<rtde_port> <script_port>]

#include <iostream>
#include <string>

#include "ovra_sdk/ovra_sdk.h"

using namespace kest::ovra_sdk;

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::cerr << "usage: connect_and_read <host> <rpc_port>\n";
        return 2;
    }
    RpcClient rpc;
    rpc.setRequestTimeout(1000); // the default of 10 ms suits a controller on the same network
    // connect() refuses a controller whose interface version this SDK does not support.
    if (int result = rpc.connect(argv[1], std::stoi(argv[2])); result != 0) {
        std::cerr << "connect failed: " << result << "\n";
        return 1;
    }
    try {
        rpc.login("user", "password"); // requests are allowed once logged in
        std::cout << "interface version code: " << rpc.getSystemInfo()->getInterfaceVersionCode() << "\n";
        const auto names = rpc.getRobotNames();
        for (const auto &name : names)
            std::cout << "robot: " << name << "\n";
        if (names.empty())
            return 1;

        auto state = rpc.getRobotInterface(names.front())->getRobotState();
        std::cout << "joint positions:";
        for (double q : state->getJointPositions())
            std::cout << " " << q;
        std::cout << "\ntool pose:";
        for (double p : state->getTcpPose())
            std::cout << " " << p;
        std::cout << "\nsteady: " << std::boolalpha << state->isSteady() << "\n";
    } catch (const kest::common_interface::OvraException &e) {
        std::cerr << "error " << e.code() << ": " << e.what() << "\n";
        return 1;
    }
    rpc.logout();
    rpc.disconnect();
    return 0;
}
