"""Connects to a controller, checks its interface version, logs in, lists its robots and reads
the first robot's state.

    python3 connect_and_read.py <host> <rpc_port> [<rtde_port> <script_port>]
"""

import sys

import pyovra_sdk


def main(host, rpc_port):
    rpc = pyovra_sdk.RpcClient()
    rpc.setRequestTimeout(1000)  # the default of 10 ms suits a controller on the same network
    # connect() refuses a controller whose interface version this module does not support.
    result = rpc.connect(host, rpc_port)
    if result != 0:
        print("connect failed:", result, file=sys.stderr)
        return 1
    rpc.login("user", "password")  # requests are allowed once logged in
    print("interface version code:", rpc.getSystemInfo().getInterfaceVersionCode())
    names = rpc.getRobotNames()
    for name in names:
        print("robot:", name)
    state = rpc.getRobotInterface(names[0]).getRobotState()
    print("joint positions:", state.getJointPositions())
    print("tool pose:", state.getTcpPose())
    print("steady:", state.isSteady())
    rpc.logout()
    rpc.disconnect()
    return 0


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit("usage: connect_and_read.py <host> <rpc_port>")
    try:
        sys.exit(main(sys.argv[1], int(sys.argv[2])))
    except pyovra_sdk.OvraException as e:  # every failed remote call raises it
        sys.exit("error: %s" % e)
