"""Signal handlers that use the client whose request the main thread is waiting in. Python runs a
signal's handler inside the library's wait, so the handler may close or replace the very link the
request waits on, let another socket take its descriptor's number, or make a request of its own.
The waiting request must then read nothing that is not its own link's, end at once when its link
is gone, and get its own reply when the handler's request read it.

The controllers here are small scripted peers in the test's interpreter, so that each reply
arrives exactly when the case needs it: the waiting request's reply is held until the handler's
request arrives, and then both go out together."""

import pytest

# Runs one case in a fresh interpreter and prints what happened, one "key value" line each.
SCRIPT = """
    import json, os, signal, socket, struct, sys, threading, time, pyovra_sdk

    case = sys.argv[1]
    WAITING = "SystemInfo.getControlSoftwareBuildDate"  # the request the main thread waits in
    NESTED = "SystemInfo.getControlSystemTime"          # the request a handler makes

    def frame(payload):
        data = json.dumps(payload).encode()
        return b"SOF\\x01" + struct.pack(">I", len(data)) + data

    def reply(request_id, result):
        return frame({"id": request_id, "jsonrpc": "2.0", "result": result})

    class Peer:
        '''A controller on loopback: answers the version check and the robot names, and whatever
        `answer(peer, connection, request)` returns for the rest (bytes to write, or None).'''

        def __init__(self, answer, greeting=b""):
            self.answer, self.greeting = answer, greeting
            self.listener = socket.socket()
            self.listener.bind(("127.0.0.1", 0))
            self.listener.listen(4)
            self.port = self.listener.getsockname()[1]
            self.client_address = None
            threading.Thread(target=self.serve, daemon=True).start()

        def serve(self):
            while True:
                connection, address = self.listener.accept()
                self.client_address = address
                threading.Thread(target=self.talk, args=(connection,), daemon=True).start()

        def talk(self, connection):
            connection.sendall(self.greeting() if callable(self.greeting) else self.greeting)
            data = b""
            while True:
                chunk = connection.recv(65536)
                if not chunk:
                    return
                data += chunk
                while len(data) >= 8 and len(data) >= 8 + struct.unpack(">I", data[4:8])[0]:
                    length = struct.unpack(">I", data[4:8])[0]
                    request = json.loads(data[8:8 + length])
                    data = data[8 + length:]
                    if request["method"] == "SystemInfo.getInterfaceVersionCode":
                        out = reply(request["id"], 22003)
                    elif request["method"] == "getRobotNames":
                        out = reply(request["id"], ["rob1"])
                    else:
                        out = self.answer(self, connection, request)
                    if out:
                        connection.sendall(out)

    waiting_id = []
    main = threading.main_thread().ident

    def hold_and_signal(peer, connection, request):
        '''The waiting request's reply is held; the handler's request gets both replies.'''
        if request["method"] == WAITING:
            waiting_id.append(request["id"])
            signal.pthread_kill(main, signal.SIGUSR1)
            return None
        return reply(waiting_id[0], "waiting's own") + reply(request["id"], 7)

    first = Peer(hold_and_signal)
    # The other controller greets every client with a frame that carries the waiting request's id.
    elsewhere = Peer(lambda peer, connection, request: reply(request["id"], 8),
                     greeting=lambda: reply(waiting_id[0], "a foreign reply"))

    client = pyovra_sdk.RpcClient()
    client.setLogHandler(lambda *record: None)
    client.setRequestTimeout(20000)
    assert client.connect("127.0.0.1", first.port) == 0
    assert client.login("u", "p") == 0
    system = client.getSystemInfo()

    def descriptor_of(address):
        '''The descriptor of this process's socket whose own address is `address`.'''
        for name in os.listdir("/proc/self/fd"):
            try:
                probe = socket.socket(fileno=os.dup(int(name)))
            except OSError:
                continue
            try:
                if probe.getsockname() == address:
                    return int(name)
            except OSError:
                pass
            finally:
                probe.close()
        return None

    handled = {}
    foreign = []

    def on_signal(signum, stack):
        if case == "disconnect":
            fd = descriptor_of(first.client_address)
            handled["disconnect"] = client.disconnect()
            # Another socket takes the request's descriptor number, with bytes waiting on it.
            mine, other = socket.socketpair()
            taken = mine.detach()  # the lowest free number: often fd itself
            if taken != fd:
                os.dup2(taken, fd)
                os.close(taken)
            other.sendall(b"x" * 112)
            foreign.extend([fd, other])
        elif case == "reconnect":
            handled["disconnect"] = client.disconnect()
            handled["connect"] = client.connect("127.0.0.1", elsewhere.port)
        elif case == "request":
            handled["request"] = system.getControlSystemTime()

    signal.signal(signal.SIGUSR1, on_signal)
    start = time.monotonic()
    try:
        outcome = "returned %s" % system.getControlSoftwareBuildDate()
    except pyovra_sdk.OvraException as e:
        outcome = "raised " + str(e)
    print("outcome", outcome)
    print("quick", time.monotonic() - start < 10)  # the request's time-out is 20 s
    print("handled", json.dumps(handled, sort_keys=True))
    if foreign:
        fd, other = foreign
        os.set_blocking(fd, False)
        try:
            print("left unread", len(os.read(fd, 1000)))
        except BlockingIOError:
            print("left unread", 0)
        os.close(fd)
    print("connected", client.hasConnected())
    if case == "reconnect":
        assert client.login("u", "p") == 0
        print("next", system.getControlSystemTime())
    """

TIMED_OUT = "raised getControlSoftwareBuildDate-RPC request timeout."

# case, what the handler did, the lines after it
CASES = [
    ("disconnect", {"disconnect": 0}, [TIMED_OUT, "quick True", "left unread 112", "connected False"]),
    ("reconnect", {"connect": 0, "disconnect": 0}, [TIMED_OUT, "quick True", "connected True", "next 8"]),
    ("request", {"request": 7}, ["returned waiting's own", "quick True", "connected True"]),
]


@pytest.mark.parametrize("case,handled,lines", CASES, ids=[c[0] for c in CASES])
def test_a_signal_handler_that_uses_the_waiting_client(run_isolated, case, handled, lines):
    import json

    result = run_isolated(SCRIPT, case)
    assert result.returncode == 0, result.stderr
    out = result.stdout.splitlines()
    assert out[0] == "outcome " + lines[0]
    assert out[2] == "handled " + json.dumps(handled, sort_keys=True)
    assert [out[1]] + out[3:] == lines[1:]
