"""Reads the first robot's standard inputs and sets its outputs.

    python3 inputs_outputs.py <host> <rpc_port> [<rtde_port> <script_port>]
"""

import sys

import pyovra_sdk


def main(host, rpc_port):
    rpc = pyovra_sdk.RpcClient()
    rpc.setRequestTimeout(1000)
    if rpc.connect(host, rpc_port) != 0 or rpc.login("user", "password") != 0:
        return "cannot reach the controller"
    io = rpc.getRobotInterface(rpc.getRobotNames()[0]).getIoControl()
    inputs = io.getStandardDigitalInputNum()
    print(inputs, "digital inputs,", io.getStandardDigitalOutputNum(), "digital outputs")
    print("digital inputs as bits: %#x" % io.getStandardDigitalInputs())
    print("high inputs:", [i for i in range(inputs) if io.getStandardDigitalInput(i)])
    print("analog input 0:", io.getStandardAnalogInput(0))

    # Setters answer 0 when the controller took the value.
    if io.setStandardDigitalOutput(2, True) != 0 or io.setStandardAnalogOutput(0, 4.5) != 0:
        return "an output was refused"
    print("digital output 2:", io.getStandardDigitalOutput(2), "analog output 0:", io.getStandardAnalogOutput(0))
    if not io.getStandardDigitalOutput(2) or io.getStandardAnalogOutput(0) != 4.5:
        return "the outputs did not take the values"
    io.setStandardDigitalOutput(2, False)
    return 0 if io.getStandardDigitalOutputs() == 0 else "digital outputs still set"


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit("usage: inputs_outputs.py <host> <rpc_port>")
    try:
        sys.exit(main(sys.argv[1], int(sys.argv[2])))
    except pyovra_sdk.OvraException as e:
        sys.exit("error: %s" % e)
