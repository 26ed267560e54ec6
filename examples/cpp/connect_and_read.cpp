// Connects to a controller, checks its interface version, logs in and lists its robots.
//
//   connect_and_read [host] [port]        (default 127.0.0.1 30004)

#include <iostream>
#include <string>

#include "ovra_sdk/ovra_sdk.h"

int main(int argc, char **argv)
{
    const std::string host = argc > 1 ? argv[1] : "127.0.0.1";
    const int port = argc > 2 ? std::stoi(argv[2]) : 30004;

    kest::ovra_sdk::RpcClient rpc;
    rpc.setRequestTimeout(1000); // the default of 10 ms suits a controller on the same network
    if (int result = rpc.connect(host, port); result != 0) {
        std::cerr << "connect failed: " << result << "\n";
        return 1;
    }
    try {
        rpc.login("user", "password"); // requests are allowed once logged in
        std::cout << "interface version code: " << rpc.getSystemInfo()->getInterfaceVersionCode() << "\n";
        for (const auto &name : rpc.getRobotNames())
            std::cout << "robot: " << name << "\n";
    } catch (const kest::common_interface::OvraException &e) {
        std::cerr << "error " << e.code() << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
