// Reads the first robot's standard inputs and sets its outputs.
//
//   inputs_outputs <host> <rpc_port> [<rtde_port> <script_port>]

#include <iostream>
#include <string>

#include "ovra_sdk/ovra_sdk.h"

using namespace kest::ovra_sdk;

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::cerr << "usage: inputs_outputs <host> <rpc_port>\n";
        return 2;
    }
    RpcClient rpc;
    rpc.setRequestTimeout(1000);
    // Login is attempted only when connect returned 0, because || short-circuits, and either
    // non-zero return code ends the run before any remote call.
    if (rpc.connect(argv[1], std::stoi(argv[2])) != 0 || rpc.login("user", "password") != 0) {
        std::cerr << "cannot reach the controller\n";
        return 1;
    }
    // Getters report failure by throwing OvraException rather than returning a code, so any failed
    // read below lands in the catch.
    try {
        auto io = rpc.getRobotInterface(rpc.getRobotNames().front())->getIoControl();
        const int inputs = io->getStandardDigitalInputNum();
        std::cout << inputs << " digital inputs, " << io->getStandardDigitalOutputNum()
                  << " digital outputs\n";
        // All digital inputs come back packed into one value, one bit per input, and std::dec
        // restores decimal printing for later numbers.
        std::cout << "digital inputs as bits: 0x" << std::hex << io->getStandardDigitalInputs() << std::dec
                  << "\n";
        for (int i = 0; i < inputs; ++i)
            if (io->getStandardDigitalInput(i))
                std::cout << "digital input " << i << " is high\n";
        std::cout << "analog input 0: " << io->getStandardAnalogInput(0) << "\n";

        // Setters answer 0 when the controller took the value.
        if (io->setStandardDigitalOutput(3, true) != 0 || io->setStandardAnalogOutput(1, 2.5) != 0) {
            std::cerr << "an output was refused\n";
            return 1;
        }
        const bool out3 = io->getStandardDigitalOutput(3);
        const double analog1 = io->getStandardAnalogOutput(1);
        std::cout << "digital output 3: " << out3 << ", analog output 1: " << analog1 << "\n";
        // The analog value is compared exactly with 2.5, so the controller must hand back the same
        // value it was given.
        if (!out3 || analog1 != 2.5)
            return 1;
        // The return code is ignored here; the combined read below still catches a refused reset.
        io->setStandardDigitalOutput(3, false);
        // This requires every digital output to be low, not just output 3, so any output already
        // high fails the run.
        if (io->getStandardDigitalOutputs() != 0) {
            std::cerr << "digital outputs still set\n";
            return 1;
        }
    } catch (const kest::common_interface::OvraException &e) {
        std::cerr << "error " << e.code() << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
