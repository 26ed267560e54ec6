"""How long a script with live clients takes to exit. Each run is its own interpreter; its handlers
call their client, so at the end some of them are inside a client call, which the exit hook must
not wait for (only for handlers that run Python code)."""

import concurrent.futures
import subprocess
import textwrap
import time

import pytest

from support import interpreter

# A real-time client whose subscriber calls it at 10 kHz; the script ends 0.2 s after the first
# record, in the way the row says. It prints the monotonic clock (one clock for all processes)
# where it ends.
EXIT_SCRIPT = """
    import gc, sys, threading, time, pyovra_sdk
    reported = []
    sys.unraisablehook = lambda info: reported.append(info)
    rtde = pyovra_sdk.RtdeClient()
    rtde.setLogHandler(lambda *record: rtde.hasLogined())
    assert rtde.connect("127.0.0.1", int(sys.argv[1])) == 0
    assert rtde.login("u", "p") == 0
    first = threading.Event()
    def subscriber(parser):
        first.set()
        rtde.hasLogined()
        SUBSCRIBER
    rtde.subscribe(rtde.setTopic(False, ["timestamp"], 10000.0, 0), subscriber)
    assert first.wait(10)
    ENDING
    """

ENDINGS = {
    "the script ends": ("pass", """
        time.sleep(0.2)
        print(time.monotonic(), len(reported))""", 0),
    "sys.exit": ("pass", """
        time.sleep(0.2)
        print(time.monotonic(), len(reported))
        sys.exit(3)""", 3),
    "SystemExit from a log handler": ("pass", """
        time.sleep(0.2)
        def stopping(*record):
            raise SystemExit(4)
        rtde.setLogHandler(stopping)
        print(time.monotonic(), len(reported), flush=True)
        rtde.disconnect()  # logs on this thread: disconnect raises the handler's SystemExit""", 4),
    # Reported (a polling thread has no caller), so the script goes on to its end.
    "SystemExit from a subscriber": ("raise SystemExit(5)", """
        time.sleep(0.2)
        print(time.monotonic(), min(len(reported), 1))""", 0),
    "a daemon thread collecting": ("pass", """
        def collecting():
            while True:
                gc.collect()
        threading.Thread(target=collecting, daemon=True).start()
        time.sleep(0.2)
        print(time.monotonic(), len(reported))""", 0),
}

RUNS = 20


@pytest.mark.parametrize("ending", sorted(ENDINGS))
def test_a_script_whose_handlers_call_their_client_exits_at_once(controller, tmp_path, ending):
    subscriber, end, code = ENDINGS[ending]
    script = tmp_path / "exiting.py"
    script.write_text(textwrap.dedent(EXIT_SCRIPT).replace("SUBSCRIBER", subscriber)
                      .replace("ENDING", textwrap.dedent(end).strip()))
    port = str(controller.service_port("rtde_port"))

    def run(_):
        result = subprocess.run(interpreter() + [str(script), port], capture_output=True, text=True,
                                timeout=30)
        return result, time.monotonic()

    # The runs overlap, two at a time, to keep the test short; each stands on its own.
    with concurrent.futures.ThreadPoolExecutor(2) as pool:
        runs = list(pool.map(run, range(RUNS)))
    late = []
    for result, exited in runs:
        assert result.returncode == code, result.stderr
        ended, reported = result.stdout.split()
        assert reported == ("1" if "subscriber" in ending else "0"), result.stderr
        if exited - float(ended) > 2.0:  # a stall is the exit hook's 5 s
            late.append(round(exited - float(ended), 2))
    assert late == []


# An exit function that logs its clients out and disconnects them, registered with atexit or
# weakref.finalize, before or after the module is imported (the module's own exit hook runs after
# those registered after it, before those registered before it). What the three calls log on the
# exiting thread reaches the handlers there (the polling threads log too until the hook has run).
EXIT_FUNCTION_SCRIPT = """
    import atexit, sys, threading, weakref
    rpc_port, rtde_port, script_port = map(int, sys.argv[1:4])
    lines = {}
    class Holder:
        pass
    holder = Holder()
    def ending():
        for name, client, action in (("rpc", rpc, "logout"), ("rtde", rtde, "disconnect"),
                                     ("script", script, "disconnect")):
            lines[name] = []
            getattr(client, action)()
        main = threading.main_thread().ident
        print(sorted((name, main in seen) for name, seen in lines.items()), flush=True)
    def register():
        REGISTER
    BEFORE
    import pyovra_sdk
    AFTER
    def handler(name):
        return lambda *record: lines.get(name, []).append(threading.get_ident())
    rpc, rtde, script = pyovra_sdk.RpcClient(), pyovra_sdk.RtdeClient(), pyovra_sdk.ScriptClient()
    rpc.setRequestTimeout(2000)
    for name, client, port in (("rpc", rpc, rpc_port), ("rtde", rtde, rtde_port), ("script", script, script_port)):
        client.setLogHandler(handler(name))
        assert client.connect("127.0.0.1", port) == 0
        assert client.login("u", "p") == 0
    """

EXIT_FUNCTIONS = {"atexit": "atexit.register(ending)", "weakref.finalize": "weakref.finalize(holder, ending)"}


@pytest.mark.parametrize("registered", ["before the import", "after the import"])
@pytest.mark.parametrize("kind", sorted(EXIT_FUNCTIONS))
def test_an_exit_function_logs_to_the_handlers_whatever_the_order_of_registration(controller, run_isolated,
                                                                                  kind, registered):
    before = "register()" if registered == "before the import" else ""
    after = "register()" if registered == "after the import" else ""
    script = (textwrap.dedent(EXIT_FUNCTION_SCRIPT).replace("REGISTER", EXIT_FUNCTIONS[kind])
              .replace("BEFORE", before).replace("AFTER", after))
    result = run_isolated(script, controller.rpc_port, controller.service_port("rtde_port"),
                          controller.service_port("script_port"), timeout=30)
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "[('rpc', True), ('rtde', True), ('script', True)]"
