// How failures reach an application: return codes of connect and of commands the controller
// refuses, and OvraException for calls that cannot give an answer.
//
//   error_handling <host> <rpc_port> [<rtde_port> <script_port>]

#include <iostream>
#include <string>

#include "ovra_sdk/ovra_sdk.h"

using namespace kest::ovra_sdk;
using kest::common_interface::OvraException;

namespace {

// Runs `call` and returns the code of the OvraException it throws, or 1 when it throws none.
template <typename Call>
int codeOf(const char *what, Call call)
{
    try {
        call();
    } catch (const OvraException &e) {
        // code(): the controller's JSON-RPC error code, or -1 for a link, time-out or conversion
        // failure; what(): "<method>-<message>".
        std::cout << what << ": OvraException " << e.code() << " \"" << e.what() << "\"\n";
        return e.code();
    }
    std::cout << what << ": no exception\n";
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::cerr << "usage: error_handling <host> <rpc_port>\n";
        return 2;
    }
    RpcClient rpc;
    rpc.setRequestTimeout(1000);

    // Connection failures are return codes (nothing listens on port 1 of the host).
    const int refused = rpc.connect(argv[1], 1);
    std::cout << "connect to a closed port: " << refused << "\n";
    if (rpc.connect(argv[1], std::stoi(argv[2])) != 0)
        return 1;

    // Before login, every remote call fails with code -1.
    const int early = codeOf("call before login", [&] { rpc.getSystemInfo()->getControlSystemTime(); });
    rpc.login("user", "password");
    auto robot = rpc.getRobotInterface(rpc.getRobotNames().front());

    // A command the controller refuses answers a non-zero return code (16: wrong dimension).
    const int dimension = robot->getMotionControl()->moveJoint({0.0, 0.1}, 1.0, 1.0, 0.0, 0.0);
    std::cout << "moveJoint with two joints: " << dimension << "\n";

    // Controller errors keep their JSON-RPC code.
    const int badIndex =
        codeOf("digital output 99", [&] { robot->getIoControl()->getStandardDigitalOutput(99); });

    // After disconnect, calls fail with -1; handles stay safe to use even once their client is
    // destroyed.
    auto io = robot->getIoControl();
    rpc.disconnect();
    const int afterDisconnect = codeOf("call after disconnect", [&] { io->getStandardDigitalInputs(); });

    const bool expected =
        refused != 0 && early == -1 && dimension == 16 && badIndex == -32602 && afterDisconnect == -1;
    std::cout << (expected ? "every failure was reported as expected\n" : "unexpected results\n");
    return expected ? 0 : 1;
}
