"""The demonstration from Python: the same pass as examples/cpp/demo.cpp, through pyovra_sdk.
Exits 0 when every step worked and non-zero at the first one that did not.

    python3 demo.py <host> <rpc_port> <rtde_port> <script_port>
"""

import sys
import threading
import time

import pyovra_sdk


class StepFailed(Exception):
    pass


def require(condition, what):
    if not condition:
        raise StepFailed(what)


def wait_for(condition, seconds):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.02)
    return True


def text(values):
    return "[" + ", ".join("%.3f" % v for v in values) + "]"


def remote_calls(host, port):
    rpc = pyovra_sdk.RpcClient()
    rpc.setRequestTimeout(1000)  # the default 10 ms is tight for a demo under load
    # connect() also checks that the controller speaks an interface version this SDK supports.
    require(rpc.connect(host, port) == 0, "connect to the JSON-RPC service")
    require(rpc.login("user", "password") == 0, "log in")
    print("[rpc] connected; interface version code", rpc.getSystemInfo().getInterfaceVersionCode())

    names = rpc.getRobotNames()
    require(names, "the controller has at least one robot")
    print("[rpc] robots:", " ".join(names))

    robot = rpc.getRobotInterface(names[0])
    state = robot.getRobotState()
    before = state.getJointPositions()
    require(len(before) == 6, "six joint positions")
    print("[rpc] joint positions", text(before))

    target = [q + step for q, step in zip(before, [-0.3, 0.2, -0.15, 0.0, -0.25, 0.4])]
    moved = robot.getMotionControl().moveJoint(target, 1.5, 1.0, 0.0, 0.0)
    require(moved == 0, "moveJoint accepted (returned %d)" % moved)
    print("[rpc] moveJoint to", text(target))
    require(wait_for(state.isSteady, 10.0), "the move ends within 10 s")

    after = state.getJointPositions()
    error = max(abs(a - t) for a, t in zip(after, target))
    print("[rpc] joint positions %s (largest error %g rad)" % (text(after), error))
    require(error < 1e-6, "the robot reached the target")
    rpc.logout()
    rpc.disconnect()


def real_time(host, rpc_port, port):
    rtde = pyovra_sdk.RtdeClient()
    require(rtde.connect(host, port) == 0, "connect to the real-time service")
    require(rtde.login("user", "password") == 0, "log in to the real-time service")
    print("[rtde] protocol version", rtde.getProtocolVersion())

    # Records arrive on the client's polling thread; the parser is valid only during the call.
    lock = threading.Lock()
    seen = {"count": 0, "q": []}

    def on_record(parser):
        q = parser.popVectorDouble()
        parser.popDouble()
        with lock:
            seen["count"] += 1
            seen["q"] = q

    hz = 500.0
    output = rtde.setTopic(False, ["R1_actual_q", "timestamp"], hz, 0)
    require(output >= 0, "declare the output topic")
    rtde.subscribe(output, on_record)
    start = time.monotonic()
    time.sleep(2.0)
    rtde.removeTopic(False, output)
    seconds = time.monotonic() - start
    with lock:
        rate = seen["count"] / seconds
        print("[rtde] %d records in %.2f s: %.0f Hz of %.0f requested; last R1_actual_q %s"
              % (seen["count"], seconds, rate, hz, text(seen["q"])))
    require(rate > 0.5 * hz, "the output topic arrives at its frequency")

    # Publishing: the controller takes the record's fields into its input registers.
    inputs = rtde.setTopic(True, ["input_int_registers_0"], 50.0, 1)
    require(inputs >= 0, "declare the input topic")
    require(rtde.publish(inputs, lambda builder: builder.push(7)) == 0, "publish a record")
    print("[rtde] published input_int_registers_0 = 7")

    rpc = pyovra_sdk.RpcClient()
    rpc.setRequestTimeout(1000)
    require(rpc.connect(host, rpc_port) == 0 and rpc.login("user", "password") == 0, "connect to read back")
    registers = rpc.getRegisterControl()
    require(wait_for(lambda: registers.getInt32Input(0) == 7, 5.0), "the register took the value")
    print("[rtde] controller reads int input register 0 =", registers.getInt32Input(0))
    rpc.logout()
    rpc.disconnect()
    rtde.disconnect()


def scripts(host, port):
    script = pyovra_sdk.ScriptClient()
    require(script.connect(host, port) == 0, "connect to the script service")
    require(script.login("user", "password") == 0, "log in to the script service")

    # Variable updates arrive on the client's polling thread.
    updates = []
    arrived = threading.Condition()

    def on_update(name, value):
        with arrived:
            updates.append((name, value))
            arrived.notify_all()

    script.subscribeVariableUpdate(on_update)

    def body(writer):
        writer.append("count = 4")
        writer.append('greeting = "hello"')
        return 0

    require(script.send("demo_counter", body) == 0, "send the named script")
    print("[script] sent the script demo_counter")
    with arrived:
        require(arrived.wait_for(lambda: len(updates) >= 2, 5.0), "the script's variable updates arrive")
        for name, value in updates:
            print("[script] variable update: %s = %s" % (name, value))
    script.logout()
    script.disconnect()


def main(argv):
    if len(argv) != 5:
        print("usage: demo.py <host> <rpc_port> <rtde_port> <script_port>", file=sys.stderr)
        return 2
    host, rpc_port, rtde_port, script_port = argv[1], int(argv[2]), int(argv[3]), int(argv[4])
    try:
        remote_calls(host, rpc_port)
        real_time(host, rpc_port, rtde_port)
        scripts(host, script_port)
    except (StepFailed, pyovra_sdk.OvraException) as e:
        print("demo.py failed:", e, file=sys.stderr)
        return 1
    print("demo.py: every step passed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
