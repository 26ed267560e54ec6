"""The controller's registers (numbered boolean, integer and floating-point inputs and outputs,
shared with robot programs and field buses) and its named values.

    python3 registers.py <host> <rpc_port> [<rtde_port> <script_port>]
"""

import sys

import pyovra_sdk


def main(host, rpc_port):
    rpc = pyovra_sdk.RpcClient()
    rpc.setRequestTimeout(1000)
    if rpc.connect(host, rpc_port) != 0 or rpc.login("user", "password") != 0:
        return "cannot reach the controller"
    registers = rpc.getRegisterControl()  # controller-wide, not per robot
    registers.setInt32Output(9, 31000)
    registers.setDoubleOutput(9, -2.25)
    registers.setBoolOutput(9, True)
    values = (registers.getInt32Output(9), registers.getDoubleOutput(9), registers.getBoolOutput(9))
    print("output registers 9:", values)

    # A named value reads its default until something sets it.
    before = registers.getDouble("cycle_time", -1.0)
    registers.setDouble("cycle_time", 12.5)
    after = registers.getDouble("cycle_time", -1.0)
    print("cycle_time: %s -> %s" % (before, after))
    return 0 if values == (31000, -2.25, True) and after == 12.5 else "unexpected values"


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit("usage: registers.py <host> <rpc_port>")
    try:
        sys.exit(main(sys.argv[1], int(sys.argv[2])))
    except pyovra_sdk.OvraException as e:
        sys.exit("error: %s" % e)
