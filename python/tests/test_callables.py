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
        client.connect("127.0.0.1", 0)  # a refused connect logs on this thread
    assert calls and reported == []
    # The exception was delivered once: the next call is not disturbed by it.
    client.setLogHandler(lambda *record: None)
    assert client.connect("127.0.0.1", 0) == -8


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


# Owners that hand their clients bound methods, their attributes set before the clients, so that
# the collector empties an owner while its clients still run. Once `quiet` is set, no subscriber
# lets go of the interpreter lock halfway (calling its client does), so a collection finds none
# of them running; settled() tells that every stream of an owner has seen it. "RtdeClient pair":
# an owner of two clients, the teardown of one lets the other one's polling thread run while the
# owner is being emptied (five owners: enough to meet that every time).
OWNERS = {
    "RpcClient": (20, """
        class Owner:
            def __init__(self):
                self.lines = []
                self.client = pyovra_sdk.RpcClient()
                self.client.setRequestTimeout(2000)
                self.client.setLogHandler(self.on_log)
                assert self.client.connect("127.0.0.1", rpc_port) == 0
                assert self.client.login("u", "p") == 0
            def on_log(self, level, file, line, message):
                self.lines.append(message)
            def ready(self):
                return len(self.lines) > 0
            def settled(self):
                return True
        """),
    "RtdeClient": (20, """
        class Owner:
            def __init__(self):
                self.lines = []
                self.records = self.quiet = 0
                self.client = pyovra_sdk.RtdeClient()
                self.client.setLogHandler(self.on_log)
                self.client.hasConnected1(self.on_link)
                assert self.client.connect("127.0.0.1", rtde_port) == 0
                assert self.client.login("u", "p") == 0
                self.client.subscribe(self.client.setTopic(False, ["timestamp"], 500.0, 0),
                                      self.on_record)
            def on_log(self, level, file, line, message):
                self.lines.append(message)
            def on_link(self, up):
                self.lines.append(up)
            def on_record(self, parser):
                if quiet:
                    self.quiet += 1
                else:
                    self.records += self.client.hasLogined()
            def ready(self):
                return len(self.lines) > 0 and self.records >= 3
            def settled(self):
                return self.quiet > 0
        """),
    "RtdeClient pair": (5, """
        class Owner:
            def __init__(self):
                self.records = [0, 0]
                self.quiet = [0, 0]
                self.first = self.subscribed(0)
                self.second = self.subscribed(1)
            def subscribed(self, index):
                client = pyovra_sdk.RtdeClient()
                assert client.connect("127.0.0.1", rtde_port) == 0
                assert client.login("u", "p") == 0
                client.subscribe(client.setTopic(False, ["timestamp"], 500.0, 0),
                                 lambda parser: self.count(index))
                return client
            def count(self, index):
                (self.quiet if quiet else self.records)[index] += 1
            def ready(self):
                return min(self.records) >= 3
            def settled(self):
                return min(self.quiet) > 0
        """),
    "ScriptClient": (20, """
        class Owner:
            def __init__(self):
                self.lines = []
                self.client = pyovra_sdk.ScriptClient()
                self.client.setLogHandler(self.on_log)
                self.client.subscribeVariableUpdate(self.on_update)
                assert self.client.connect("127.0.0.1", script_port) == 0
                assert self.client.login("u", "p") == 0
                assert self.client.sendString("v = 1") == 0
            def on_log(self, level, file, line, message):
                self.lines.append(message)
            def on_update(self, name, value):
                self.lines.append(name)
            def ready(self):
                return "v" in self.lines
            def settled(self):
                return True
        """),
}


@pytest.mark.parametrize("kind", sorted(OWNERS))
def test_dropped_owners_get_no_call_from_their_clients(start_controller, run_isolated, kind):
    controller = start_controller()
    count, owner = OWNERS[kind]
    hold = 0.02 if "Rtde" in kind else 0  # ten record periods
    result = run_isolated(("""
        import gc, os, sys, time, weakref, pyovra_sdk
        rpc_port, rtde_port, script_port = (int(a) for a in sys.argv[1:4])
        reported = []
        sys.unraisablehook = lambda info: reported.append(repr(info.exc_value))
        gc.disable()  # only the test's own collections
        quiet = False
        def state():
            return len(os.listdir("/proc/self/task")), len(os.listdir("/proc/self/fd"))
        def wait_for(condition):
            deadline = time.monotonic() + 10
            while not condition():
                if time.monotonic() > deadline:
                    return False
                time.sleep(0.005)
            return True
        def held():
            # Keeps the interpreter lock: every stream's next record waits for it, and gets it
            # where the collection lets go of it.
            end = time.monotonic() + HOLD
            while time.monotonic() < end:
                pass
        """ + owner + """
        gc.collect()
        before = state()
        interval = sys.getswitchinterval()
        def dropped(drop):
            global quiet
            quiet = False
            sys.setswitchinterval(interval)
            owners = [Owner() for _ in range(COUNT)]
            assert wait_for(lambda: all(owner.ready() for owner in owners))
            left = [weakref.ref(owner) for owner in owners]
            sys.setswitchinterval(100)  # no forced switch: only the main thread lets go of the lock
            drop(owners)  # ends with a collection
            # A subscriber running at a collection keeps its owner for that one; once all have
            # seen `quiet`, none is left running halfway (calling its client lets go of the lock).
            quiet = True
            for collections in range(1, 4):
                left = [ref for ref in left if ref() is not None]
                if not left:
                    break
                if collections == 3:
                    return "%d owners left" % len(left)
                assert wait_for(lambda: all(ref() is None or ref().settled() for ref in left))
                gc.collect()
            return "back" if wait_for(lambda: state() == before) else "not back: %s, was %s" % (state(), before)
        def one_by_one(owners):
            while owners:
                held()
                del owners[0]
                gc.collect()
        def together(owners):
            held()
            owners.clear()
            gc.collect()
        print(dropped(one_by_one), dropped(together), reported[:3], len(reported))
        """).replace("COUNT", str(count)).replace("HOLD", str(hold)),
        controller.rpc_port, controller.service_port("rtde_port"), controller.service_port("script_port"))
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "back back [] 0"


# What logout() and disconnect() log on the caller's thread.
EXPLICIT_RECORDS = {
    "RpcClient": ["RPC Client logout", "RPC client disconnected."],
    "RtdeClient": ["RTDE client disconnected."],
    "ScriptClient": ["Script Tcp Client logout", "SCRIPT Tcp client disconnected."],
}


def test_disconnects_before_the_drop_or_in_a_finalizer_still_log_and_the_teardown_does_not(start_controller,
                                                                                          run_isolated):
    controller = start_controller()
    result = run_isolated("""
        import gc, sys, weakref, pyovra_sdk
        ports = dict(zip(["RpcClient", "RtdeClient", "ScriptClient"], (int(a) for a in sys.argv[1:4])))
        reported = []
        sys.unraisablehook = lambda info: reported.append(repr(info.exc_value))
        gc.disable()  # only the script's own collections
        # Each log handler marks what the client logs once it is ending (no longer referenced).
        def logged_in(kind):
            client = getattr(pyovra_sdk, kind)()
            if kind == "RpcClient":
                client.setRequestTimeout(2000)
            assert client.connect("127.0.0.1", ports[kind]) == 0
            assert client.login("u", "p") == 0
            return client
        class Owner:
            # In a cycle with its client (a bound method), which it disconnects in its finalizer.
            def __init__(self, client, lines):
                self.lines = lines
                self.alive = weakref.ref(client)
                self.client = client
                client.setLogHandler(self.on_log)
            def on_log(self, level, file, line, message):
                self.lines.append((message, self.alive() is None))
            def __del__(self):
                self.client.logout()
                self.client.disconnect()
        def shown(lines):
            return [message for message, ended in lines if ended or message in EXPECTED[kind]]
        for kind in ports:
            # A handler that refers to its client only weakly: the client ends with its last reference.
            client = logged_in(kind)
            alive = weakref.ref(client)
            lines = []
            client.setLogHandler(lambda level, file, line, message: lines.append((message, alive() is None)))
            client.logout()
            client.disconnect()
            del client
            gc.collect()
            print(kind, "dropped", shown(lines))
            lines = []
            Owner(logged_in(kind), lines)
            gc.collect()
            print(kind, "finalized", shown(lines))
        print(reported)
        """.replace("EXPECTED", repr(EXPLICIT_RECORDS)), controller.rpc_port,
        controller.service_port("rtde_port"), controller.service_port("script_port"))
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines() == ["%s %s %s" % (kind, how, records)
                                          for kind, records in EXPLICIT_RECORDS.items()
                                          for how in ("dropped", "finalized")] + ["[]"]
