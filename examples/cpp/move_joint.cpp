// Moves the first robot's joints, waits until it stands still, and checks where it ended;
// then starts a slower move and stops it on the way.
//
//   move_joint <host> <rpc_port> [<rtde_port> <script_port>]

#include <chrono>
#include <cmath>
#include <iostream>
#include <string>
#include <thread>

#include "ovra_sdk/ovra_sdk.h"

using namespace kest::ovra_sdk;

namespace {

// Polls isSteady(): a move command returns as soon as the controller accepted it.
bool waitUntilSteady(kest::common_interface::RobotState &state, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!state.isSteady()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::cerr << "usage: move_joint <host> <rpc_port>\n";
        return 2;
    }
    RpcClient rpc;
    rpc.setRequestTimeout(1000);
    if (rpc.connect(argv[1], std::stoi(argv[2])) != 0 || rpc.login("user", "password") != 0) {
        std::cerr << "cannot reach the controller\n";
        return 1;
    }
    try {
        auto robot = rpc.getRobotInterface(rpc.getRobotNames().front());
        auto state = robot->getRobotState();
        auto motion = robot->getMotionControl();

        auto target = state->getJointPositions();
        target[0] += 0.5;
        target[5] -= 0.5;
        // Joint positions in radians; acceleration rad/s^2, speed rad/s; no blending; the
        // controller plans the duration (0).
        if (int result = motion->moveJoint(target, 2.0, 1.5, 0.0, 0.0); result != 0) {
            std::cerr << "moveJoint refused: " << result << "\n";
            return 1;
        }
        if (!waitUntilSteady(*state, std::chrono::seconds(10))) {
            std::cerr << "the move did not end\n";
            return 1;
        }
        const auto reached = state->getJointPositions();
        for (std::size_t j = 0; j < reached.size(); ++j)
            if (std::fabs(reached[j] - target[j]) > 1e-6) {
                std::cerr << "joint " << j << " ended at " << reached[j] << ", not " << target[j] << "\n";
                return 1;
            }
        std::cout << "reached the target\n";

        // The speed fraction scales every later move; stopJoint ends a move early.
        motion->setSpeedFraction(0.2);
        target[0] -= 1.0;
        motion->moveJoint(target, 2.0, 1.5, 0.0, 0.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        motion->stopJoint(10.0);
        const double stoppedAt = state->getJointPositions()[0];
        std::cout << "stopped joint 0 at " << stoppedAt << " on the way to " << target[0] << "\n";
        motion->setSpeedFraction(1.0);
        if (!state->isSteady() || std::fabs(stoppedAt - target[0]) < 1e-6) {
            std::cerr << "the stop did not hold the robot short of its target\n";
            return 1;
        }
    } catch (const kest::common_interface::OvraException &e) {
        std::cerr << "error " << e.code() << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
