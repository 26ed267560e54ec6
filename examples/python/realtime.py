"""Real-time data exchange: receives the robot's joint positions as a stream at a fixed rate and
publishes a record the controller takes into its input registers.

    python3 realtime.py <host> <rpc_port> <rtde_port> [<script_port>]
"""

import sys
import threading
import time

import pyovra_sdk


def main(host, rpc_port, rtde_port):
    rtde = pyovra_sdk.RtdeClient()
    # connect() reads the service's greeting: the fields it can send and take.
    if rtde.connect(host, rtde_port) != 0 or rtde.login("user", "password") != 0:
        return "cannot reach the real-time service"
    print(len(rtde.getOutputMaps()), "output fields,", len(rtde.getInputMaps()), "input fields")

    # An output topic: these fields, 100 records a second, on channel 0 if it is free.
    chanel = rtde.setTopic(False, ["R1_actual_q", "R1_robot_mode", "timestamp"], 100.0, 0)
    if chanel < 0:
        return "setTopic failed: %d" % chanel
    lock = threading.Lock()
    seen = []

    # Runs on the client's polling thread, once per record; pops the fields in the topic's order.
    # The parser is valid only during the call.
    def on_record(parser):
        q, mode, clock = parser.popVectorDouble(), parser.popRobotModeType(), parser.popDouble()
        with lock:
            seen.append((q, mode, clock))

    rtde.subscribe(chanel, on_record)
    time.sleep(1.0)
    rtde.removeTopic(False, chanel)
    with lock:
        print(len(seen), "records in one second; last:", seen[-1] if seen else None)
        if len(seen) < 50 or seen[-1][1] != pyovra_sdk.RobotModeType.Running:
            return "too few records or the robot is not running"

    # An input topic: each publish sends one record whose values follow the topic's fields.
    inputs = rtde.setTopic(True, ["input_int_registers_0", "input_double_registers_0"], 0.0, 1)
    sent = rtde.publish(inputs, lambda builder: builder.push(23).push(1.5))
    print("published on channel", inputs, ":", sent)
    # Ending the link while the polling thread reads may log the Error record "doRead FAILED: RTDE
    # client has not connected": no failure (docs/errors.md, "Error records of an ordinary run").
    rtde.disconnect()
    if inputs < 0 or sent != 0:
        return "publish failed"

    # What the controller made of it, read over JSON-RPC.
    rpc = pyovra_sdk.RpcClient()
    rpc.setRequestTimeout(1000)
    if rpc.connect(host, rpc_port) != 0 or rpc.login("user", "password") != 0:
        return "cannot reach the controller"
    registers = rpc.getRegisterControl()
    deadline = time.monotonic() + 2.0
    while registers.getInt32Input(0) != 23 and time.monotonic() < deadline:
        time.sleep(0.02)
    values = (registers.getInt32Input(0), registers.getDoubleInput(0))
    print("input registers 0:", values)
    return 0 if values == (23, 1.5) else "the controller did not take the record"


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit("usage: realtime.py <host> <rpc_port> <rtde_port>")
    try:
        sys.exit(main(sys.argv[1], int(sys.argv[2]), int(sys.argv[3])))
    except pyovra_sdk.OvraException as e:
        sys.exit("error: %s" % e)
