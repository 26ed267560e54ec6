"""Signals during blocking calls, and the interpreter's exit while native threads are busy. Each
case runs in its own interpreter: a fault here hangs or kills the process."""

import pytest

SLOW = "rob1.IoControl.getStandardDigitalInputNum"

# Sends the signal from another thread while the main thread is in a blocking call, then reports
# how the call ended and after how long. The signal goes once the main thread stands on the call's
# blocking line (its last) and, when the call's request reaches the fake controller, that request is
# in the controller's log.
SIGNAL_DURING_CALL = """
    import os, signal, sys, threading, time, pyovra_sdk
    rpc_port, handler, log_path, arrived = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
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
        os.kill(os.getpid(), sent)
    threading.Thread(target=later, daemon=True).start()
    start = time.monotonic()
    try:
        outcome = "returned %r" % (call(),)
    except BaseException as e:
        outcome = "raised " + type(e).__name__
    print(outcome, ran, time.monotonic() - start)
    """

RPC_CALL = """
        rpc = pyovra_sdk.RpcClient()
        rpc.setRequestTimeout(20000)
        assert rpc.connect("127.0.0.1", rpc_port) == 0
        rpc.login("u", "p")
        return rpc.getRobotInterface("rob1").getIoControl().getStandardDigitalInputNum()"""

# The JSON-RPC service sends no greeting: the real-time connect waits for one (10 s).
RTDE_CONNECT = """
        rtde = pyovra_sdk.RtdeClient()
        rtde.setLogHandler(lambda *record: None)
        return rtde.connect("127.0.0.1", rpc_port)"""

# call, what the controller's log shows once the call waits ("": nothing is sent), handler,
# outcome, whether the handler ran
SIGNAL_CASES = [
    ("rpc", RPC_CALL, SLOW, "interrupt", "raised KeyboardInterrupt", []),
    ("rpc", RPC_CALL, SLOW, "exit", "raised SystemExit", []),
    ("rtde", RTDE_CONNECT, "", "interrupt", "raised KeyboardInterrupt", []),
]


@pytest.mark.parametrize("call,arrived,handler,outcome,ran", [c[1:] for c in SIGNAL_CASES],
                         ids=["%s-%s" % (c[0], c[3]) for c in SIGNAL_CASES])
def test_a_signal_ends_a_blocking_call_with_its_handlers_exception(start_controller, run_isolated, call,
                                                                   arrived, handler, outcome, ran):
    controller = start_controller({"rpc": {"methods": {SLOW: {"result": 16, "delay_ms": 15000}}}})
    result = run_isolated(SIGNAL_DURING_CALL.replace("CALL", call), controller.rpc_port, handler,
                          controller.log_path, arrived)
    assert result.returncode == 0, result.stderr
    text, handled, seconds = result.stdout.rsplit(" ", 2)
    assert (text, handled) == (outcome, str(ran))
    assert float(seconds) < 7.5  # the reply is 15 s away, the greeting 10 s


def test_a_signal_whose_handler_returns_lets_the_call_go_on(start_controller, run_isolated):
    controller = start_controller({"rpc": {"methods": {SLOW: {"result": 16, "delay_ms": 1500}}}})
    result = run_isolated(SIGNAL_DURING_CALL.replace("CALL", RPC_CALL), controller.rpc_port, "quiet",
                          controller.log_path, SLOW)
    assert result.returncode == 0, result.stderr
    text, handled, seconds = result.stdout.rsplit(" ", 2)
    assert (text, handled) == ("returned 16", "[1]")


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
