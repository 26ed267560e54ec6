"""Signals during blocking calls, and the interpreter's exit while native threads are busy. Each
case runs in its own interpreter: a fault here hangs or kills the process."""

import socket

import pytest

from support import wait_for

SLOW = "rob1.IoControl.getStandardDigitalInputNum"
VERSION = "SystemInfo.getInterfaceVersionCode"

# Sends the signal from another thread while the main thread is in a blocking call, then reports
# how the call ended and after how long, and what AFTER prints. The signal goes `delay` seconds
# after the main thread stands on the call's blocking line (its last) and, when the call's request
# reaches the fake controller, that request is in the controller's log.
SIGNAL_DURING_CALL = """
    import os, signal, sys, threading, time, pyovra_sdk
    port, handler, log_path, arrived = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
    delay, other_port = float(sys.argv[5]), int(sys.argv[6])
    ran = []
    if handler == "exit":
        signal.signal(signal.SIGTERM, lambda *a: sys.exit(5))
        sent = signal.SIGTERM
    elif handler == "quiet":
        signal.signal(signal.SIGTERM, lambda *a: ran.append(1))
        sent = signal.SIGTERM
    else:
        sent = signal.SIGINT
    def call():
        CALL
    main = threading.get_ident()
    blocking_line = max(line for _, _, line in call.__code__.co_lines() if line is not None)
    def inside_call():
        frame = sys._current_frames().get(main)
        if frame is None or frame.f_code is not call.__code__ or frame.f_lineno != blocking_line:
            return False
        if not arrived:
            return True
        try:
            with open(log_path) as log:
                return arrived in log.read()
        except FileNotFoundError:
            return False
    def later():
        deadline = time.monotonic() + 10
        while not inside_call() and time.monotonic() < deadline:
            time.sleep(0.01)
        time.sleep(delay)
        os.kill(os.getpid(), sent)
    threading.Thread(target=later, daemon=True).start()
    start = time.monotonic()
    try:
        outcome = "returned %r" % (call(),)
    except BaseException as e:
        outcome = "raised " + type(e).__name__
    print(outcome, ran, time.monotonic() - start)
    AFTER
    """


def run_signal_during_call(run_isolated, call, port, handler, log_path, arrived, delay=0.0, other_port=0,
                           after=""):
    """The outcome line's three words, and the lines AFTER printed."""
    code = SIGNAL_DURING_CALL.replace("CALL", call).replace("AFTER", after)
    result = run_isolated(code, port, handler, log_path, arrived, delay, other_port)
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    return lines[0].rsplit(" ", 2), lines[1:]


RPC_CALL = """
        rpc = pyovra_sdk.RpcClient()
        rpc.setRequestTimeout(20000)
        assert rpc.connect("127.0.0.1", port) == 0
        rpc.login("u", "p")
        return rpc.getRobotInterface("rob1").getIoControl().getStandardDigitalInputNum()"""

# call, what the controller's log shows once the call waits ("": nothing is sent), handler,
# outcome, whether the handler ran
SIGNAL_CASES = [
    ("rpc", RPC_CALL, SLOW, "interrupt", "raised KeyboardInterrupt", []),
    ("rpc", RPC_CALL, SLOW, "exit", "raised SystemExit", []),
]


@pytest.mark.parametrize("call,arrived,handler,outcome,ran", [c[1:] for c in SIGNAL_CASES],
                         ids=["%s-%s" % (c[0], c[3]) for c in SIGNAL_CASES])
def test_a_signal_ends_a_blocking_call_with_its_handlers_exception(start_controller, run_isolated, call,
                                                                   arrived, handler, outcome, ran):
    controller = start_controller({"rpc": {"methods": {SLOW: {"result": 16, "delay_ms": 15000}}}})
    (text, handled, seconds), _ = run_signal_during_call(run_isolated, call, controller.rpc_port, handler,
                                                         controller.log_path, arrived)
    assert (text, handled) == (outcome, str(ran))
    assert float(seconds) < 7.5  # the reply is 15 s away


def test_a_signal_whose_handler_returns_lets_the_call_go_on(start_controller, run_isolated):
    controller = start_controller({"rpc": {"methods": {SLOW: {"result": 16, "delay_ms": 1500}}}})
    (text, handled, _), _ = run_signal_during_call(run_isolated, RPC_CALL, controller.rpc_port, "quiet",
                                                   controller.log_path, SLOW)
    assert (text, handled) == ("returned 16", "[1]")


@pytest.fixture
def unanswered_port():
    """A loopback port whose connects wait for an answer that does not come: its listener's queue
    is full (one connection, never accepted), so the system drops further connection requests."""
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(0)
    filler = socket.create_connection(listener.getsockname(), timeout=10)
    yield listener.getsockname()[1]
    filler.close()
    listener.close()


# A connect cut short, whichever wait it is in, leaves the client as one never connected: its
# login and requests are refused as then, and a new connect works.
CONNECT = {
    "rpc": """
        global client
        client = pyovra_sdk.RpcClient()
        client.setLogHandler(lambda *record: None)
        client.setRequestTimeout(20000)
        return client.connect("127.0.0.1", port)""",
    "rtde": """
        global client
        client = pyovra_sdk.RtdeClient()
        client.setLogHandler(lambda *record: None)
        return client.connect("127.0.0.1", port)""",
    "script": """
        global client
        client = pyovra_sdk.ScriptClient()
        client.setLogHandler(lambda *record: None)
        return client.connect("127.0.0.1", port)""",
}

AFTER_CONNECT = {
    "rpc": """
    def refusal(call):
        try:
            return "returned %r" % (call(),)
        except pyovra_sdk.OvraException as e:
            return str(e)
    print("connected", client.hasConnected())
    print("login", refusal(lambda: client.login("u", "p")))
    print("request", refusal(lambda: client.getSystemInfo().getInterfaceVersionCode()))
    print("reconnect", client.connect("127.0.0.1", other_port), client.hasConnected())""",
    "rtde": """
    print("connected", client.hasConnected())
    print("login", client.login("u", "p"))
    print("reconnect", client.connect("127.0.0.1", other_port), client.hasConnected())""",
    "script": """
    print("connected", client.hasConnected())
    print("login", client.login("u", "p"))
    print("reconnect", client.connect("127.0.0.1", other_port), client.hasConnected())""",
}

REFUSED_AFTER_CONNECT = {
    "rpc": ["connected False", "login getRobotNames-RPC client has not connected",
            "request getInterfaceVersionCode-RPC client has not connected", "reconnect 0 True"],
    "rtde": ["connected False", "login -1", "reconnect 0 True"],
    "script": ["connected False", "login -1", "reconnect 0 True"],
}

HELD_S = 10  # how long the controller holds the first version answer

# client, the wait and where the connect goes ("rpc": the controller's JSON-RPC service, whose
# first version answer it holds and which sends no real-time greeting; "unanswered": a port whose
# connects wait), what the controller's log shows once the connect waits, the signal's delay
# after that, and the port of the new connect
CUT_SHORT_CASES = [
    ("rpc", "version check at 0.3 s", "rpc", VERSION, 0.3, "rpc_port"),
    ("rpc", "version check at 1 s", "rpc", VERSION, 1.0, "rpc_port"),
    ("rpc", "connect", "unanswered", "", 0.3, "rpc_port"),
    ("rtde", "greeting", "rpc", "", 0.3, "rtde_port"),
    ("rtde", "connect", "unanswered", "", 0.3, "rtde_port"),
    ("script", "connect", "unanswered", "", 0.3, "script_port"),
]


@pytest.mark.parametrize("client,target,arrived,delay,other", [c[:1] + c[2:] for c in CUT_SHORT_CASES],
                         ids=["%s %s" % c[:2] for c in CUT_SHORT_CASES])
def test_a_connect_cut_short_leaves_the_client_disconnected(start_controller, run_isolated, unanswered_port,
                                                           client, target, arrived, delay, other):
    held = {VERSION: {"sequence": [{"result": 22003, "delay_ms": HELD_S * 1000}], "result": 22003}}
    controller = start_controller({"rpc": {"methods": held if arrived == VERSION else {}}})
    port = controller.rpc_port if target == "rpc" else unanswered_port
    (text, _, seconds), after = run_signal_during_call(
        run_isolated, CONNECT[client], port, "interrupt", controller.log_path, arrived, delay,
        controller.service_port(other), AFTER_CONNECT[client])
    assert text == "raised KeyboardInterrupt"
    assert float(seconds) < HELD_S * 0.75  # the answer, the greeting and the connect are 10 s away
    assert after == REFUSED_AFTER_CONNECT[client]


# The interpreter exits while a native thread is busy. A large heap and an object whose
# finalizer sleeps keep finalization going while the thread comes back.
EXIT_WHILE_BUSY = """
    import sys, threading, time, pyovra_sdk
    rpc_port, rtde_port, script_port = (int(a) for a in sys.argv[1:4])
    log_path = sys.argv[4]
    def logged(text):
        try:
            with open(log_path) as log:
                return text in log.read()
        except FileNotFoundError:
            return False
    class SlowFinalizer:
        def __del__(self, sleep=time.sleep):
            sleep(1.0)
    heap = [str(i) for i in range(1000000)]
    slow = SlowFinalizer()
    BUSY
    print("exiting")
    """

EXIT_CASES = {
    # A daemon thread inside a request whose reply arrives while the interpreter finalizes.
    "request": """
    rpc = pyovra_sdk.RpcClient()
    rpc.setRequestTimeout(20000)
    assert rpc.connect("127.0.0.1", rpc_port) == 0
    rpc.login("u", "p")
    io = rpc.getRobotInterface("rob1").getIoControl()
    threading.Thread(target=io.getStandardDigitalInputNum, daemon=True).start()
    deadline = time.monotonic() + 10
    while not logged("getStandardDigitalInputNum") and time.monotonic() < deadline:
        time.sleep(0.01)""",
    # Subscribers and script handlers that are still running when finalization starts.
    "subscriber": """
    rtde = pyovra_sdk.RtdeClient()
    rtde.setLogHandler(lambda *record: None)
    assert rtde.connect("127.0.0.1", rtde_port) == 0
    assert rtde.login("u", "p") == 0
    running = threading.Event()
    def busy(*args):
        running.set()
        while True:
            pass
    rtde.subscribe(rtde.setTopic(False, ["timestamp"], 200.0, 0), busy)
    running.wait(10)""",
    "script handler": """
    script = pyovra_sdk.ScriptClient()
    script.setLogHandler(lambda *record: None)
    assert script.connect("127.0.0.1", script_port) == 0
    assert script.login("u", "p") == 0
    running = threading.Event()
    def busy(*args):
        running.set()
        while True:
            pass
    script.subscribeVariableUpdate(busy)
    assert script.sendString("a = 1") == 0
    running.wait(10)""",
}


@pytest.mark.parametrize("busy", sorted(EXIT_CASES))
def test_interpreter_exit_while_a_native_thread_is_busy(start_controller, run_isolated, busy):
    controller = start_controller({"rpc": {"methods": {SLOW: {"result": 16, "delay_ms": 1500}}}})
    result = run_isolated(EXIT_WHILE_BUSY.replace("BUSY", EXIT_CASES[busy].strip()), controller.rpc_port,
                          controller.service_port("rtde_port"), controller.service_port("script_port"),
                          controller.log_path)
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == ["exiting"]
    assert "FATAL" not in result.stderr and "terminate" not in result.stderr


# Ctrl-C while a large script is being prepared: converted from the str, then scanned for the
# terminator, which takes time in proportion to its size. A timer's signal with Python's Ctrl-C
# handler comes at a set moment whatever the threads do: 2 ms after the call began, long before the
# 64 MiB could be ready. The send ends at once, nothing of it has left, and the link stays.
LARGE_SEND = """
    import signal, sys, time, pyovra_sdk
    client = pyovra_sdk.ScriptClient()
    client.setLogHandler(lambda *record: None)
    assert client.connect("127.0.0.1", int(sys.argv[1])) == 0
    assert client.login("u", "p") == 0
    text = "x = 1\\r\\n" * ((64 << 20) // 7)
    signal.signal(signal.SIGALRM, signal.default_int_handler)
    start = time.monotonic()
    signal.setitimer(signal.ITIMER_REAL, 0.002)
    try:
        outcome = "returned %r" % client.sendString(text)
    except KeyboardInterrupt:
        outcome = "raised KeyboardInterrupt"
    print(outcome, time.monotonic() - start < 0.5, client.hasConnected(), client.sendString("after = 1"))
    """


def test_ctrl_c_ends_a_large_script_send_while_it_is_prepared(controller, run_isolated):
    result = run_isolated(LARGE_SEND, controller.service_port("script_port"))
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == ["raised", "KeyboardInterrupt", "True", "True", "0"]
    assert wait_for(lambda: controller.received("script"))
    assert controller.received("script") == ["after = 1"]
