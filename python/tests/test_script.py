"""The script client from Python against the fake controller: sending through a writer, the
service's events on the polling thread, raising callables and lifetimes."""

import sys
import time

import pytest

import pyovra_sdk
from support import logged_in, wait_for


@pytest.fixture
def script_port(controller):
    return controller.service_port("script_port")


def connected(port):
    return logged_in(pyovra_sdk.ScriptClient(), port)


def test_client_shape():
    client = pyovra_sdk.ScriptClient()
    assert not hasattr(client, "setEventHandler")
    assert not client.hasConnected() and not client.hasLogined()
    with pytest.raises(TypeError):
        pyovra_sdk.ScriptWriter()


def body_then(result, write=lambda w: w.append("x = 1").end()):
    def body(writer):
        write(writer)
        return result
    return body


# body, the script the service receives (without the terminator)
SEND_CASES = [
    (body_then(0), "def prog() \nx = 1\nend\nend\n"),
    (body_then(0, lambda w: w.append("abcdef", 3)), "def prog() \nabcend\n"),
    (body_then(0, lambda w: w.moveJoint().moveLine().ifCondition().elseCondition().elseIfCondition()
               .whileCondition()), "def prog() \nend\n"),
    (body_then(5, lambda w: None), "def prog() \nend\n"),
    (body_then(True, lambda w: None), "def prog() \nend\n"),
]


@pytest.mark.parametrize("body,script", SEND_CASES)
def test_send_writes_into_the_script_being_sent(script_port, controller, body, script):
    client = connected(script_port)
    assert client.send("prog", body) == 0
    assert wait_for(lambda: controller.received("script"))
    assert controller.received("script")[-1] == script


def test_writer_calls_chain_on_the_same_object_and_end_after_send(script_port):
    client = connected(script_port)
    kept = []

    def body(writer):
        kept.append(writer)
        assert writer.append("a") is writer
        assert writer.end() is writer
        return 0

    assert client.send("prog", body) == 0
    with pytest.raises(pyovra_sdk.OvraException):
        kept[0].append("too late")


def test_send_string_and_file(script_port, controller, tmp_path):
    client = connected(script_port)
    assert client.sendString("y = 2") == 0
    path = tmp_path / "prog.script"
    path.write_text("z = 3\n")
    assert client.sendFile(str(path)) == 0
    assert wait_for(lambda: len(controller.received("script")) >= 2)
    assert controller.received("script")[-2:] == ["y = 2", "z = 3\n"]


# A body runs on the caller's thread: what it raises reaches the caller of send, and so does a
# result that is no int; nothing is sent.
FAILING_BODIES = [
    ("raises", body_then(0, lambda w: w.nope()), AttributeError),
    ("KeyboardInterrupt", body_then(0, lambda w: (_ for _ in ()).throw(KeyboardInterrupt())), KeyboardInterrupt),
    ("SystemExit", body_then(0, lambda w: sys.exit(2)), SystemExit),
    ("None", body_then(None), TypeError),
    ("str", body_then("not a number"), TypeError),
    ("float", body_then(1.0), TypeError),
    ("writer", lambda w: w.append("x = 1"), TypeError),
    ("too large", body_then(2**40), OverflowError),
]


@pytest.mark.parametrize("body,raised", [c[1:] for c in FAILING_BODIES], ids=[c[0] for c in FAILING_BODIES])
def test_failing_body_sends_nothing(script_port, controller, monkeypatch, body, raised):
    reported = []
    monkeypatch.setattr(sys, "unraisablehook", lambda info: reported.append(info))
    client = connected(script_port)
    with pytest.raises(raised):
        client.send("prog", body)
    assert reported == []
    assert client.sendString("after = 1") == 0
    assert wait_for(lambda: controller.received("script"))
    assert controller.received("script") == ["after = 1"]


def test_events_reach_their_handlers(script_port):
    client = connected(script_port)
    updates, errors, errors2 = [], [], []
    assert client.subscribeVariableUpdate(lambda name, value: updates.append((name, value))) == 0
    assert client.subscribeScriptError(lambda data: errors.append(data)) == 0
    assert client.sendString("a = 5\nb = {1, 2.5}") == 0
    assert wait_for(lambda: len(updates) >= 2)
    assert updates[:2] == [("a", "5"), ("b", "{1, 2.5}")]
    assert client.sendString('error("boom")') == 0
    assert wait_for(lambda: errors)
    assert "boom" in errors[0]
    assert client.subscribeScriptError2(lambda data, traceback: errors2.append((data, traceback))) == 0
    assert client.sendString('error("again")') == 0
    assert wait_for(lambda: errors2)
    assert "again" in errors2[0][0] and len(errors) == 1


def test_events_fire_while_the_main_thread_blocks_and_raising_handlers_are_reported(start_controller, run_isolated):
    controller = start_controller({"rpc": {"methods": {
        "rob1.IoControl.getStandardDigitalInputNum": {"result": 16, "delay_ms": 1000}}}})
    if "script_port" not in controller.ports:
        pytest.skip("the fake controller executable serves no script channel")
    result = run_isolated("""
        import sys, threading, time, pyovra_sdk
        reported = []
        sys.unraisablehook = lambda info: reported.append(type(info.exc_value).__name__)
        rpc_port, script_port, log_path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
        rpc = pyovra_sdk.RpcClient()
        rpc.setRequestTimeout(5000)
        assert rpc.connect("127.0.0.1", rpc_port) == 0
        rpc.login("u", "p")
        io = rpc.getRobotInterface("rob1").getIoControl()
        script = pyovra_sdk.ScriptClient()
        script.setLogHandler(lambda *record: None)
        assert script.connect("127.0.0.1", script_port) == 0
        assert script.login("u", "p") == 0
        seen = []
        def update(name, value):
            seen.append((name, time.monotonic()))
            if name == "bad":
                raise ValueError("handler fails")
        script.subscribeVariableUpdate(update)
        def later():
            # Once the main thread's request waits at the controller.
            deadline = time.monotonic() + 10
            while time.monotonic() < deadline:
                with open(log_path) as log:
                    if "getStandardDigitalInputNum" in log.read():
                        break
                time.sleep(0.01)
            script.sendString("bad = 1\\ngood = 2")
        sender = threading.Thread(target=later)
        sender.start()
        start = time.monotonic()
        assert io.getStandardDigitalInputNum() == 16   # 1 s in a native call
        end = time.monotonic()
        sender.join()
        print(sorted(n for n, t in seen if start < t < end), sorted(set(reported)))
        del script
        print("done")
        """, controller.rpc_port, controller.ports["script_port"], controller.log_path)
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines() == ["['bad', 'good'] ['ValueError']", "done"]


def test_deleting_clients_with_handlers_set(script_port, run_isolated):
    result = run_isolated("""
        import os, sys, threading, time, pyovra_sdk
        port = int(sys.argv[1])
        for round in range(5):
            client = pyovra_sdk.ScriptClient()
            client.setLogHandler(lambda *record: None)
            assert client.connect("127.0.0.1", port) == 0
            assert client.login("u", "p") == 0
            seen = []
            def slow(name, value):
                seen.append(name)
                time.sleep(0.002)
            client.subscribeVariableUpdate(slow)
            client.subscribeScriptError2(lambda data, traceback: None)
            client.sendString("\\n".join("v%d = %d" % (i, i) for i in range(200)))
            while len(seen) < 5:
                time.sleep(0.005)
            del client   # joins a polling thread that may be waiting for this thread's lock
        # A handler that drops the last reference to its own client: the client's polling thread
        # ends on its own.
        threads = len(os.listdir("/proc/self/task"))
        holder = [pyovra_sdk.ScriptClient()]
        assert holder[0].connect("127.0.0.1", port) == 0
        assert holder[0].login("u", "p") == 0
        dropped = threading.Event()
        def drop_own_client(name, value):
            if holder:
                holder.clear()
                dropped.set()
        holder[0].subscribeVariableUpdate(drop_own_client)
        holder[0].sendString("a = 1\\nb = 2")
        assert dropped.wait(10)
        deadline = time.monotonic() + 10
        while len(os.listdir("/proc/self/task")) > threads and time.monotonic() < deadline:
            time.sleep(0.01)
        print("done", len(os.listdir("/proc/self/task")) - threads)
        """, script_port)
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == ["done", "0"]
