// The controller's registers (numbered boolean, integer and floating-point inputs and outputs,
// shared with robot programs and field buses) and its named values.
//
//   registers <host> <rpc_port> [<rtde_port> <script_port>]

#include <iostream>
#include <string>

#include "ovra_sdk/ovra_sdk.h"

using namespace kest::ovra_sdk;

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::cerr << "usage: registers <host> <rpc_port>\n";
        return 2;
    }
    RpcClient rpc;
    rpc.setRequestTimeout(1000);
    if (rpc.connect(argv[1], std::stoi(argv[2])) != 0 || rpc.login("user", "password") != 0) {
        std::cerr << "cannot reach the controller\n";
        return 1;
    }
    try {
        // Registers are controller-wide, not per robot.
        auto registers = rpc.getRegisterControl();
        registers->setInt32Output(5, -1200);
        registers->setDoubleOutput(5, 0.75);
        registers->setBoolOutput(5, true);
        const int i = registers->getInt32Output(5);
        const double d = registers->getDoubleOutput(5);
        const bool b = registers->getBoolOutput(5);
        std::cout << "output registers 5: " << i << " " << d << " " << std::boolalpha << b << "\n";

        // A named value reads its default until something sets it.
        const int before = registers->getInt32("parts_done", -1);
        registers->setInt32("parts_done", before < 0 ? 1 : before + 1);
        const int after = registers->getInt32("parts_done", -1);
        std::cout << "parts_done: " << before << " -> " << after << "\n";

        if (i != -1200 || d != 0.75 || !b || after != (before < 0 ? 1 : before + 1))
            return 1;
    } catch (const kest::common_interface::OvraException &e) {
        std::cerr << "error " << e.code() << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
