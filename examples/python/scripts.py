"""Robot scripts: sends a named script built through a writer and a script text, and receives
the variable updates and script errors they cause.

    python3 scripts.py <host> <rpc_port> <rtde_port> <script_port>
"""

import sys
import threading

import pyovra_sdk


def main(host, script_port):
    script = pyovra_sdk.ScriptClient()
    if script.connect(host, script_port) != 0 or script.login("user", "password") != 0:
        return "cannot reach the script service"

    # Events arrive on the client's polling thread; an exception raised in a handler is reported
    # as unraisable and does not reach this thread.
    events = []
    arrived = threading.Condition()

    def note(event):
        with arrived:
            events.append(event)
            arrived.notify_all()

    script.subscribeVariableUpdate(lambda name, value: note("update %s = %s" % (name, value)))
    script.subscribeScriptError2(lambda data, traceback: note("error %s" % data))

    # A named script: "def place() ", what the body writes, "end". A body that raises sends nothing.
    def body(writer):
        writer.append("slot = 4")
        writer.append("offsets = {0.01, -0.02}")
        return 0

    result = script.send("place", body)
    # A script text; it must not hold the end-of-script terminator itself.
    if result == 0:
        result = script.sendString('error("slot occupied")')
    if result != 0:
        return "send failed: %d" % result
    with arrived:
        complete = arrived.wait_for(lambda: len(events) >= 3, 5.0)
        for event in events:
            print(event)
    return 0 if complete else "not every event arrived"


if __name__ == "__main__":
    if len(sys.argv) < 5:
        sys.exit("usage: scripts.py <host> <rpc_port> <rtde_port> <script_port>")
    sys.exit(main(sys.argv[1], int(sys.argv[4])))
