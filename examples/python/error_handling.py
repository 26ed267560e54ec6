"""How failures reach a Python application: return codes of connect and of commands the
controller refuses, and pyovra_sdk.OvraException for calls that cannot give an answer.

    python3 error_handling.py <host> <rpc_port> [<rtde_port> <script_port>]
"""

import sys

import pyovra_sdk


def message_of(what, call):
    """Runs `call` and returns the text of the OvraException it raises (None when none)."""
    try:
        call()
    except pyovra_sdk.OvraException as e:
        # The text reads "<method>-<code>: <message>" for a controller error.
        print("%s: OvraException %s" % (what, e))
        return str(e)
    print("%s: no exception" % what)
    return None


def main(host, rpc_port):
    rpc = pyovra_sdk.RpcClient()
    rpc.setRequestTimeout(1000)
    # Connection failures are return codes (nothing listens on port 1 of the host).
    refused = rpc.connect(host, 1)
    print("connect to a closed port:", refused)
    if rpc.connect(host, rpc_port) != 0:
        return "cannot reach the controller"

    early = message_of("call before login", lambda: rpc.getSystemInfo().getControlSystemTime())
    rpc.login("user", "password")
    robot = rpc.getRobotInterface(rpc.getRobotNames()[0])

    # A command the controller refuses answers a non-zero return code; the text explains it.
    dimension = robot.getMotionControl().moveJoint([0.0, 0.1], 1.0, 1.0, 0.0, 0.0)
    print("moveJoint with two joints: %d (%s)" % (dimension, pyovra_sdk.returnValue2Str(dimension)))

    # Controller errors keep their JSON-RPC code in the text.
    bad_index = message_of("digital output 99", lambda: robot.getIoControl().getStandardDigitalOutput(99))

    # After disconnect, calls raise; handles stay safe to use even once their client is gone.
    io = robot.getIoControl()
    rpc.disconnect()
    after = message_of("call after disconnect", lambda: io.getStandardDigitalInputs())

    expected = (refused != 0 and early is not None and dimension == 16 and bad_index is not None
                and "-32602" in bad_index and after is not None)
    print("every failure was reported as expected" if expected else "unexpected results")
    return 0 if expected else 1


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit("usage: error_handling.py <host> <rpc_port>")
    sys.exit(main(sys.argv[1], int(sys.argv[2])))
