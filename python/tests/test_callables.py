"""Python callables held by the clients: exceptions that must stop the program, and cycles through
the callables a client keeps."""

import sys

import pytest

import pyovra_sdk

STOPPING = [KeyboardInterrupt, SystemExit]


@pytest.mark.parametrize("raised", STOPPING, ids=lambda e: e.__name__)
def test_stop_raised_by_a_handler_on_the_callers_thread_reaches_the_caller(monkeypatch, raised):
    reported = []
    monkeypatch.setattr(sys, "unraisablehook", lambda info: reported.append(info))
    calls = []

    def handler(level, file, line, message):
        calls.append(message)
        raise raised()

    client = pyovra_sdk.RpcClient()
    client.setLogHandler(handler)
    with pytest.raises(raised):
        client.connect("/nonexistent/rpc.socket", 0)  # logs on this thread
    assert calls and reported == []
    # The exception was delivered once: the next call is not disturbed by it.
    client.setLogHandler(lambda *record: None)
    assert client.connect("/nonexistent/rpc.socket", 0) == -8


def test_stop_raised_on_a_polling_thread_is_reported_and_interrupts_the_main_thread(start_controller,
                                                                                  run_isolated):
    controller = start_controller()
    result = run_isolated("""
        import sys, time, pyovra_sdk
        reported = []
        sys.unraisablehook = lambda info: reported.append(type(info.exc_value).__name__)
        rtde = pyovra_sdk.RtdeClient()
        rtde.setLogHandler(lambda *record: None)
        assert rtde.connect("127.0.0.1", int(sys.argv[1])) == 0
        assert rtde.login("u", "p") == 0
        calls = []
        def subscriber(parser):
            calls.append(1)
            if len(calls) < 5:
                raise SystemExit(4)
            if len(calls) == 5:
                raise KeyboardInterrupt()
        rtde.subscribe(rtde.setTopic(False, ["timestamp"], 200.0, 0), subscriber)
        try:
            deadline = time.monotonic() + 20
            while time.monotonic() < deadline:
                time.sleep(0.01)
            print("not interrupted")
        except KeyboardInterrupt:
            print("interrupted")
        rtde.logout()
        print(len(calls) >= 5, reported[:5])
        """, controller.service_port("rtde_port"))
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    assert lines[0] == "interrupted"
    assert lines[1] == "True " + str(["SystemExit"] * 4 + ["KeyboardInterrupt"])


# Each client kind, with callables that refer to the client they are handed to.
CYCLES = {
    "RpcClient": """
        def make():
            client = pyovra_sdk.RpcClient()
            client.setLogHandler(lambda *record: calls.append(client is not None))
            client.setRequestTimeout(2000)
            assert client.connect("127.0.0.1", rpc_port) == 0
            return client
        """,
    "RtdeClient": """
        def make():
            client = pyovra_sdk.RtdeClient()
            client.setLogHandler(lambda *record: client.hasLogined())
            client.hasConnected1(lambda up: client)
            assert client.connect("127.0.0.1", rtde_port) == 0
            assert client.login("u", "p") == 0
            client.subscribe(client.setTopic(False, ["timestamp"], 200.0, 0),
                             lambda parser: calls.append(client is not None))
            return client
        """,
    "ScriptClient": """
        def make():
            client = pyovra_sdk.ScriptClient()
            client.setLogHandler(lambda *record: client.hasLogined())
            client.subscribeScriptError(lambda data: client)
            client.subscribeScriptError2(lambda data, traceback: client)
            client.subscribeVariableUpdate(lambda name, value: calls.append(client is not None))
            assert client.connect("127.0.0.1", script_port) == 0
            assert client.login("u", "p") == 0
            assert client.sendString("\\n".join("v%d = %d" % (i, i) for i in range(3))) == 0
            return client
        """,
}


@pytest.mark.parametrize("kind", sorted(CYCLES))
def test_clients_in_cycles_with_their_callables_are_collected(start_controller, run_isolated, kind):
    controller = start_controller()
    result = run_isolated("""
        import gc, os, sys, time, weakref, pyovra_sdk
        rpc_port, rtde_port, script_port = (int(a) for a in sys.argv[1:4])
        calls = []
        def tasks():
            return len(os.listdir("/proc/self/task"))
        def descriptors():
            return len(os.listdir("/proc/self/fd"))
        """ + CYCLES[kind] + """
        gc.collect()
        before = (tasks(), descriptors())
        refs = [weakref.ref(make()) for _ in range(20)]
        if "KIND" != "RpcClient":
            deadline = time.monotonic() + 10
            while len(calls) < 20 and time.monotonic() < deadline:
                time.sleep(0.01)
        # A callable running on a polling thread holds its client for that moment: collect again
        # until every client is gone (generously: a loaded machine runs the threads late).
        deadline = time.monotonic() + 30
        while True:
            gc.collect()
            if (tasks(), descriptors()) == before or time.monotonic() > deadline:
                break
            time.sleep(0.01)
        print(sum(r() is not None for r in refs), tasks() - before[0], descriptors() - before[1])
        calls.clear()
        time.sleep(0.2)
        print(len(calls))
        """.replace("KIND", kind), controller.rpc_port, controller.service_port("rtde_port"),
        controller.service_port("script_port"))
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == ["0", "0", "0", "0"]
