"""The robot API from Python against the fake controller: reachability, every binding's remote
name, failures, the interpreter lock and lifetimes."""

import json
import re
import sys
import threading
import time

import pytest

import pyovra_sdk

# Getter of each handle class, from the client or from its robot interface, and the number of
# methods (overloads counted) the class binds.
SERVICES = [
    ("RuntimeMachine", "rpc", "getRuntimeMachine", 34),
    ("SystemInfo", "rpc", "getSystemInfo", 5),
    ("Math", "rpc", "getMath", 16),
    ("Serial", "rpc", "getSerial", 10),
    ("Socket", "rpc", "getSocket", 12),
    ("RegisterControl", "rpc", "getRegisterControl", 54),
    ("RobotConfig", "robot", "getRobotConfig", 60),
    ("MotionControl", "robot", "getMotionControl", 62),
    ("ForceControl", "robot", "getForceControl", 31),
    ("IoControl", "robot", "getIoControl", 74),
    ("SyncMove", "robot", "getSyncMove", 9),
    ("RobotAlgorithm", "robot", "getRobotAlgorithm", 18),
    ("RobotManage", "robot", "getRobotManage", 19),
    ("RobotState", "robot", "getRobotState", 54),
    ("Trace", "robot", "getTrace", 4),
]

# Methods the fake controller answers by default.
ANSWERED = {("SystemInfo", "getInterfaceVersionCode")}

# Methods whose record argument has no Python class: bound, but no value converts.
UNCALLABLE = {
    ("RobotConfig", "confirmSafetyParameters"),
    ("RobotConfig", "calcSafetyParametersCheckSum"),
    ("MotionControl", "moveCircle2"),
    ("RobotAlgorithm", "generatePayloadIdentifyTraj"),
}


def methods_of(cls):
    """(name, [signature, ...]) of every method a bound class defines itself."""
    found = []
    for name, value in vars(cls).items():
        if name.startswith("_") or not callable(value):
            continue
        doc = value.__doc__ or ""
        if doc.startswith("Overloaded function."):
            signatures = re.findall(r"^\d+\. (.*)$", doc, re.M)
        else:
            signatures = [doc.splitlines()[0]]
        found.append((name, signatures))
    return found


def split_top(text):
    parts, depth, current = [], 0, ""
    for ch in text:
        if ch in "[(":
            depth += 1
        elif ch in "])":
            depth -= 1
        if ch == "," and depth == 0:
            parts.append(current.strip())
            current = ""
        else:
            current += ch
    if current.strip():
        parts.append(current.strip())
    return parts


class NoPythonValue(Exception):
    pass


def sample(type_text):
    """A value of the Python type a signature names (the controller never sees its meaning)."""
    t = type_text.strip()
    simple = {"int": 0, "float": 0.0, "bool": False, "str": "a"}
    if t in simple:
        return simple[t]
    fixed = re.fullmatch(r"List\[(.*)\[(\d+)\]\]", t)
    if fixed:
        return [sample(fixed.group(1))] * int(fixed.group(2))
    if t.startswith("List["):
        return []
    if t.startswith("Dict["):
        return {}
    if t.startswith("Set["):
        return set()
    if t.startswith("Tuple["):
        return tuple(sample(p) for p in split_top(t[len("Tuple["):-1]))
    if t == "Callable":
        return lambda *args: None
    name = t.split("::")[-1].split(".")[-1]
    value = getattr(pyovra_sdk, name, None)
    if isinstance(value, type) and hasattr(value, "__entries"):
        return next(iter(value.__members__.values()))
    if isinstance(value, type):
        return value()
    raise NoPythonValue(t)


def arguments(signature):
    inside = signature[signature.index("(") + 1:signature.rindex(") ->")]
    params = split_top(inside)[1:]  # drop self
    return [sample(p.split(":", 1)[1]) for p in params]


def service_of(rpc, via, getter):
    owner = rpc if via == "rpc" else rpc.getRobotInterface("rob1")
    return getattr(owner, getter)()


def test_client_is_an_api_root(rpc):
    assert isinstance(rpc, pyovra_sdk.OvraApi)
    assert rpc.getRobotNames() == ["rob1"]
    assert not hasattr(rpc, "setEventHandler")


@pytest.mark.parametrize("cls,via,getter,count", SERVICES, ids=[s[0] for s in SERVICES])
def test_every_class_is_reachable_and_binds_its_methods(rpc, cls, via, getter, count):
    service = service_of(rpc, via, getter)
    assert type(service) is getattr(pyovra_sdk, cls)
    assert sum(len(s) for _, s in methods_of(type(service))) == count


@pytest.mark.parametrize("cls,via,getter,count", SERVICES, ids=[s[0] for s in SERVICES])
def test_every_method_makes_its_remote_call(rpc, controller, cls, via, getter, count):
    # The fake controller answers every unknown method with "Method not found": each binding must
    # reach the native method of its own name, which names itself in the exception text.
    service = service_of(rpc, via, getter)

    def remote():
        return [p for p in controller.received("rpc") if '"rob1.%s.' % cls in p or '"%s.' % cls in p]

    before = len(remote())
    called = 0
    for name, signatures in methods_of(type(service)):
        for signature in signatures:
            if (cls, name) in UNCALLABLE:
                with pytest.raises(NoPythonValue):
                    arguments(signature)
                with pytest.raises(TypeError):
                    getattr(service, name)(object())
                continue
            if (cls, name) in ANSWERED:
                getattr(service, name)(*arguments(signature))
                called += 1
                continue
            with pytest.raises(pyovra_sdk.OvraException) as failure:
                getattr(service, name)(*arguments(signature))
            assert str(failure.value) == name + "--32601: Method not found"
            called += 1
    assert len(remote()) - before == called


def test_robot_interface_getters(rpc):
    robot = rpc.getRobotInterface("rob1")
    assert type(robot) is pyovra_sdk.RobotInterface
    for cls, via, getter, _ in SERVICES:
        if via == "robot":
            assert type(getattr(robot, getter)()) is getattr(pyovra_sdk, cls)


@pytest.mark.parametrize("cls", [s[0] for s in SERVICES] + ["RobotInterface", "OvraApi"])
def test_handles_cannot_be_made_from_python(cls):
    with pytest.raises(TypeError):
        getattr(pyovra_sdk, cls)()


def test_unknown_robot_raises(rpc):
    with pytest.raises(pyovra_sdk.OvraException, match="^No candidate robot names$"):
        rpc.getRobotInterface("rob2")


ERROR_CASES = [
    ({"code": -32000, "message": "m"}, "getStandardDigitalInputNum--32000: m"),
    ({"code": -5, "message": "no access"}, "getStandardDigitalInputNum--5: no access"),
]


@pytest.mark.parametrize("error,text", ERROR_CASES)
def test_failing_remote_call_raises_with_the_specified_text(start_controller, error, text):
    controller = start_controller({"rpc": {"methods": {"rob1.IoControl.getStandardDigitalInputNum": {"error": error}}}})
    client = pyovra_sdk.RpcClient()
    client.setRequestTimeout(2000)
    assert client.connect("127.0.0.1", controller.rpc_port) == 0
    client.login("u", "p")
    io = client.getRobotInterface("rob1").getIoControl()
    with pytest.raises(Exception) as failure:
        io.getStandardDigitalInputNum()
    assert type(failure.value) is pyovra_sdk.OvraException
    assert failure.value.args == (text,)
    assert str(failure.value) == text


def test_results_convert(start_controller):
    controller = start_controller({"rpc": {"methods": {
        "rob1.IoControl.getStandardDigitalInputNum": {"result": 16},
        "rob1.IoControl.getStandardDigitalInputAction": {"result": "PowerOn"},
        "rob1.IoControl.getStandardDigitalInputs": {"result": 4294967295},
    }}})
    client = pyovra_sdk.RpcClient()
    client.setRequestTimeout(2000)
    assert client.connect("127.0.0.1", controller.rpc_port) == 0
    client.login("u", "p")
    io = client.getRobotInterface("rob1").getIoControl()
    assert io.getStandardDigitalInputNum() == 16
    assert io.getStandardDigitalInputAction(0) is not None
    assert io.getStandardDigitalInputAction(0) == pyovra_sdk.StandardInputAction.PowerOn
    assert io.getStandardDigitalInputs() == 4294967295
    with pytest.raises(TypeError):
        io.setStandardDigitalInputAction(0, 7)  # an int is no enumeration member


def test_connect_failures(controller):
    client = pyovra_sdk.RpcClient()
    with pytest.raises(RuntimeError):
        client.connect("localhost", controller.rpc_port)  # host names are not resolved
    # Only an empty host with port 0 means the local socket: any other host goes over TCP, where a
    # path is no address and port 0 is refused.
    with pytest.raises(RuntimeError):
        client.connect("/nonexistent/rpc.socket", 0)
    assert client.connect("127.0.0.1", 0) == -8
    assert not client.hasConnected()


def test_requests_of_a_handler_during_the_version_check_are_refused(start_controller):
    # The first version try fails: its record reaches the log handler while connect checks.
    controller = start_controller({"rpc": {"methods": {"SystemInfo.getInterfaceVersionCode": {
        "sequence": [{"error": {"code": -32000, "message": "not ready"}}], "result": 22003}}}})
    client = pyovra_sdk.RpcClient()
    client.setRequestTimeout(2000)
    system = client.getSystemInfo()
    outcomes = []

    def handler(level, file, line, message):
        if message.startswith("SDK getInterfaceVersionCode error") and not outcomes:
            try:
                outcomes.append(system.getInterfaceVersionCode())
            except pyovra_sdk.OvraException as e:
                outcomes.append(str(e))

    client.setLogHandler(handler)
    assert client.connect("127.0.0.1", controller.rpc_port) == 0
    assert outcomes == ["getInterfaceVersionCode-RPC client has not logined"]
    methods = [json.loads(payload)["method"] for payload in controller.received("rpc")]
    assert methods == ["SystemInfo.getInterfaceVersionCode"] * 2  # the check's two tries alone
    assert client.login("user", "password") == 0
    assert system.getInterfaceVersionCode() == 22003


def test_log_handler_gets_invalid_utf8_replaced():
    records = []
    client = pyovra_sdk.RpcClient()
    client.setLogHandler(lambda level, file, line, message: records.append((level, file, line, message)))
    # The host is logged as given: the scope of an IPv6 address, which the conversion passes over,
    # holds bytes that are not UTF-8.
    assert client.connect(b"::1%\xff\xfe", 1) == -8
    failed = [r for r in records if "FAILED" in r[3]]
    assert failed, records
    level, file, line, message = failed[0]
    assert isinstance(level, int) and isinstance(file, str) and isinstance(line, int) and line > 0
    assert message.startswith("Connect to ::1%\ufffd\ufffd:1 FAILED: ")


def test_raising_log_handler_is_reported_and_the_call_goes_on(monkeypatch):
    reported = []
    monkeypatch.setattr(sys, "unraisablehook", lambda info: reported.append(info))

    def handler(level, file, line, message):
        raise ValueError("handler fails")

    client = pyovra_sdk.RpcClient()
    client.setLogHandler(handler)
    assert client.connect("127.0.0.1", 0) == -8
    assert reported and isinstance(reported[0].exc_value, ValueError)
    assert reported[0].object is handler


def test_wrong_arguments_raise_type_error(rpc):
    with pytest.raises(TypeError):
        rpc.connect("127.0.0.1")
    with pytest.raises(TypeError):
        rpc.setLogHandler(5)
    with pytest.raises(TypeError):
        rpc.getRobotInterface("rob1").getIoControl().setToolIoInput(index=0, input=True)


def test_requests_run_without_the_interpreter_lock(start_controller):
    controller = start_controller({"rpc": {"methods": {
        "rob1.IoControl.getStandardDigitalInputNum": {"result": 16, "delay_ms": 600}}}})
    client = pyovra_sdk.RpcClient()
    client.setRequestTimeout(5000)
    assert client.connect("127.0.0.1", controller.rpc_port) == 0
    client.login("u", "p")
    io = client.getRobotInterface("rob1").getIoControl()
    results = []
    worker = threading.Thread(target=lambda: results.append(io.getStandardDigitalInputNum()))

    def in_flight():
        return not results and any("getStandardDigitalInputNum" in p for p in controller.received("rpc"))

    # This thread runs Python while the other waits for its reply: it counts its turns while the
    # request is at the controller and unanswered. Were the interpreter lock held across the call,
    # this thread could only run once the call returned, one turn at most before its result is in.
    ticks = 0
    worker.start()
    while worker.is_alive():
        if in_flight():
            ticks += 1
        time.sleep(0.01)
    worker.join()
    assert results == [16]
    assert ticks >= 2


def test_handles_fail_cleanly_after_the_client_is_deleted(controller, run_isolated):
    result = run_isolated("""
        import sys, pyovra_sdk
        rpc = pyovra_sdk.RpcClient()
        rpc.setRequestTimeout(2000)
        assert rpc.connect("127.0.0.1", int(sys.argv[1])) == 0
        rpc.login("u", "p")
        robot = rpc.getRobotInterface("rob1")
        io = robot.getIoControl()
        info = rpc.getSystemInfo()
        del rpc
        for call in (io.getStandardDigitalInputNum, info.getInterfaceVersionCode,
                     lambda: robot.getRobotState()):
            try:
                call()
            except pyovra_sdk.OvraException as e:
                print("raised", e)
        print("done")
        """, controller.rpc_port)
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    assert lines[0] == "raised getStandardDigitalInputNum-RPC client has been destroyed"
    assert lines[1] == "raised getInterfaceVersionCode-RPC client has been destroyed"
    assert lines[-1] == "done"


def test_concurrent_requests_with_a_python_log_handler_do_not_deadlock(start_controller, run_isolated):
    # One thread waits for a slow reply while others queue for the link; the connector logs through
    # a Python handler meanwhile. Holding the interpreter lock in a request would stall them all.
    controller = start_controller({"rpc": {"methods": {
        "rob1.IoControl.getStandardDigitalInputNum": {"result": 16, "delay_ms": 300}}}})
    result = run_isolated("""
        import sys, threading, pyovra_sdk
        rpc = pyovra_sdk.RpcClient()
        logged = []
        rpc.setLogHandler(lambda *record: logged.append(record))
        rpc.setRequestTimeout(3000)
        assert rpc.connect("127.0.0.1", int(sys.argv[1])) == 0
        rpc.login("u", "p")
        io = rpc.getRobotInterface("rob1").getIoControl()
        outcomes = []
        def call():
            try:
                outcomes.append(io.getStandardDigitalInputNum())
            except pyovra_sdk.OvraException as e:
                outcomes.append(str(e))
        threads = [threading.Thread(target=call) for _ in range(4)]
        for t in threads: t.start()
        for _ in range(20): rpc.hasConnected()
        for t in threads: t.join()
        del rpc
        print(len(outcomes), 16 in outcomes, len(logged) > 0)
        """, controller.rpc_port)
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == ["4", "True", "True"]


def test_exception_texts_with_bytes_that_are_not_utf8_keep_their_message(start_controller):
    # The reply is no JSON; the parser quotes the first byte of "é" alone, which is no UTF-8.
    controller = start_controller({"rpc": {"methods": {"rob1.IoControl.getStandardDigitalInputNum": {"payload": "é"}}}})
    client = pyovra_sdk.RpcClient()
    client.setRequestTimeout(2000)
    assert client.connect("127.0.0.1", controller.rpc_port) == 0
    client.login("u", "p")
    with pytest.raises(pyovra_sdk.OvraException) as failure:
        client.getRobotInterface("rob1").getIoControl().getStandardDigitalInputNum()
    (text,) = failure.value.args
    assert str(failure.value) == text
    assert text.startswith("getStandardDigitalInputNum--32700: invalid JSON response from server: ")
    assert "\ufffd" in text


def test_a_logout_from_the_log_handler_during_login_ends_the_login(start_controller, run_isolated):
    # The robot names come in pieces over 1 KiB: login logs "Read more ..." while it reads them.
    controller = start_controller({"rpc": {"methods": {"getRobotNames": {
        "result": ["rob1", "r" * 3000], "piece_bytes": 1024, "gap_ms": 50}}}})
    result = run_isolated("""
        import sys, pyovra_sdk
        rpc = pyovra_sdk.RpcClient()
        rpc.setRequestTimeout(5000)
        assert rpc.connect("127.0.0.1", int(sys.argv[1])) == 0
        logouts = []
        def handler(level, file, line, message):
            if message == "Read more ..." and not logouts:
                logouts.append(rpc.logout())
        rpc.setLogHandler(handler)
        try:
            rpc.login("u", "p")
            outcome = "returned"
        except pyovra_sdk.OvraException as e:
            outcome = "raised " + str(e)
        print(outcome, logouts, rpc.hasLogined(), rpc.getRobotNames())
        """, controller.rpc_port, timeout=30)
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "raised getRobotNames-RPC client has not logined [0] False []"


def test_the_call_after_one_interrupted_mid_reply_gets_its_own_answer(start_controller):
    # The reply's first 1 KiB comes at once; its rest, which holds "SOFTWARE", comes 800 ms later.
    name = "a" * 1100 + " SOFTWARE " + "b" * 300
    controller = start_controller({"rpc": {"methods": {"rob1.RobotConfig.getName": {
        "result": name, "piece_bytes": 1024, "gap_ms": 800}}}})
    rpc = pyovra_sdk.RpcClient()
    rpc.setRequestTimeout(5000)
    assert rpc.connect("127.0.0.1", controller.rpc_port) == 0
    rpc.login("u", "p")
    config = rpc.getRobotInterface("rob1").getRobotConfig()

    def interrupt(level, file, line, message):
        if message == "Read more ...":
            raise KeyboardInterrupt

    rpc.setLogHandler(interrupt)
    with pytest.raises(KeyboardInterrupt):
        config.getName()
    rpc.setLogHandler(lambda *record: None)
    assert rpc.getSystemInfo().getInterfaceVersionCode() == 22003
    rpc.disconnect()
