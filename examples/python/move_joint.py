"""Moves the first robot's joints, waits until it stands still and checks where it ended; then
starts a slower move and stops it on the way.

    python3 move_joint.py <host> <rpc_port> [<rtde_port> <script_port>]
"""

import sys
import time

import pyovra_sdk


def wait_until_steady(state, seconds):
    # A move command returns as soon as the controller accepted it.
    deadline = time.monotonic() + seconds
    while not state.isSteady():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.02)
    return True


def main(host, rpc_port):
    rpc = pyovra_sdk.RpcClient()
    rpc.setRequestTimeout(1000)
    if rpc.connect(host, rpc_port) != 0 or rpc.login("user", "password") != 0:
        return "cannot reach the controller"
    robot = rpc.getRobotInterface(rpc.getRobotNames()[0])
    state, motion = robot.getRobotState(), robot.getMotionControl()

    target = state.getJointPositions()
    target[1] += 0.4
    target[2] -= 0.4
    # Radians; acceleration rad/s^2 and speed rad/s; no blending; the controller plans the duration.
    result = motion.moveJoint(target, 2.0, 1.5, 0.0, 0.0)
    if result != 0:
        return "moveJoint refused: %d" % result
    if not wait_until_steady(state, 10.0):
        return "the move did not end"
    reached = state.getJointPositions()
    if max(abs(r - t) for r, t in zip(reached, target)) > 1e-6:
        return "ended at %s, not %s" % (reached, target)
    print("reached", reached)

    # The speed fraction scales every later move; stopJoint ends a move early.
    motion.setSpeedFraction(0.2)
    target[1] -= 1.0
    motion.moveJoint(target, 2.0, 1.5, 0.0, 0.0)
    time.sleep(0.1)
    motion.stopJoint(10.0)
    stopped_at = state.getJointPositions()[1]
    motion.setSpeedFraction(1.0)
    print("stopped joint 1 at %.3f on the way to %.3f" % (stopped_at, target[1]))
    if not state.isSteady() or abs(stopped_at - target[1]) < 1e-6:
        return "the stop did not hold the robot short of its target"
    return 0


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit("usage: move_joint.py <host> <rpc_port>")
    try:
        sys.exit(main(sys.argv[1], int(sys.argv[2])))
    except pyovra_sdk.OvraException as e:
        sys.exit("error: %s" % e)
