"""A process forks while its three clients are logged in and busy: its real-time subscriber runs
Python code at the fork, its script client waits for events. In the child the inherited clients
answer as clients without a link and send nothing, whichever way the child ends; its end waits for
no thread of the parent; its own clients work; and the parent's links go on carrying requests,
records, publishes, scripts and events. Each case runs in its own interpreter."""

import pytest

FORK = """
import gc, os, sys, threading, time, warnings, pyovra_sdk
rpc_port, rtde_port, script_port, ending = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
silent = lambda *record: None

def wait_for(condition):
    deadline = time.monotonic() + 10
    while not condition() and time.monotonic() < deadline:
        time.sleep(0.005)
    return condition()

class Clients:
    def __init__(self, subscriber=None):
        self.records, self.events = [], []
        self.rpc, self.rtde, self.script = pyovra_sdk.RpcClient(), pyovra_sdk.RtdeClient(), pyovra_sdk.ScriptClient()
        self.rpc.setRequestTimeout(5000)
        results = []
        for client, port in ((self.rpc, rpc_port), (self.rtde, rtde_port), (self.script, script_port)):
            client.setLogHandler(silent)
            results += [client.connect("127.0.0.1", port), client.login("u", "p")]
        def on_record(parser):
            self.records.append(1)
            if subscriber:
                subscriber()
        self.rtde.subscribe(0, on_record)
        results.append(self.rtde.setTopic(False, ["timestamp"], 200.0, 0))
        self.script.subscribeVariableUpdate(lambda name, value: self.events.append(name))
        self.results = " ".join(map(str, results))

    def request(self):
        try:
            return self.rpc.getSystemInfo().getControlSoftwareVersionCode()
        except pyovra_sdk.OvraException as e:
            return str(e)

    def records_flow(self):
        before = len(self.records)
        return wait_for(lambda: len(self.records) >= before + 5)

    def event_came(self, name):
        return wait_for(lambda: name in self.events)

# The parent's subscriber runs Python code at the fork: it waits there until the child has ended.
inside, child_ended = threading.Event(), threading.Event()
def busy():
    if not inside.is_set():
        inside.set()
        child_ended.wait(20)
parent = Clients(busy)
print("parent clients:", parent.results, flush=True)
assert inside.wait(10)
read_end, write_end = os.pipe()
with warnings.catch_warnings():
    warnings.simplefilter("ignore", DeprecationWarning)  # forking a process with threads
    pid = os.fork()

def child_lines():
    c = parent
    lines = ["child inherited rpc: %s %s %s %r" % (c.rpc.hasConnected(), c.rpc.hasLogined(),
                                                   c.rpc.getRobotNames(), c.request()),
             "child inherited rtde: %s %s %s %s" % (c.rtde.hasConnected(), c.rtde.hasLogined(),
                                                    c.rtde.getProtocolVersion(),
                                                    c.rtde.publish(0, lambda builder: builder.push(1.0))),
             "child inherited script: %s %s %s" % (c.script.hasConnected(), c.script.hasLogined(),
                                                   c.script.sendString("inherited = 1"))]
    own = Clients()
    lines += ["child own: %s %r %s %s %s" % (own.results, own.rpc.getSystemInfo().getControlSoftwareBuildDate(),
                                            own.records_flow(), own.script.sendString("child = 1"),
                                            own.event_came("child"))]
    if ending == "logout and disconnect":
        lines.append("child logout %s disconnect %s" % ([x.logout() for x in (c.rpc, c.rtde, c.script)],
                                                       [x.disconnect() for x in (c.rpc, c.rtde, c.script)]))
    return lines

if pid == 0:
    os.close(read_end)
    os.write(write_end, ("\\n".join(child_lines()) + "\\n").encode())
    os.close(write_end)
    if ending == "sys.exit":
        sys.exit(0)
    elif ending == "del":
        # A collection while the child runs on: it frees the child's own clients (their subscriber
        # refers to its owner) and goes over the inherited ones.
        del parent
        gc.collect()
        time.sleep(0.2)
    elif ending == "os._exit":
        os._exit(0)
    elif ending == "kept to the end":
        # Only the interpreter's last collection, as it finalizes, frees them.
        gc.disable()
        keeper = [parent]
        keeper.append(keeper)
        del parent, keeper
    # "end of script", "logout and disconnect": the clients stay in the globals to the end.
else:
    os.close(write_end)
    with os.fdopen(read_end) as report:
        print(report.read(), end="", flush=True)
    left = time.monotonic()
    ended = []  # waitpid reaps the child once: its status is kept
    def reaped():
        if not ended:
            waited, status = os.waitpid(pid, os.WNOHANG)
            if waited == pid:
                ended.append(os.waitstatus_to_exitcode(status))
        return bool(ended)
    wait_for(reaped)
    print("parent: child ended %s, in time %s" % (ended, time.monotonic() - left < 3.0))
    child_ended.set()
    p = parent
    print("parent rpc: %s %r" % (p.rpc.hasLogined(), p.request()))
    print("parent rtde: %s %s %s %s" % (p.rtde.hasConnected(), p.rtde.hasLogined(), p.records_flow(),
                                        p.rtde.publish(1, lambda builder: builder.push(2.0))))
    print("parent script: %s %s %s" % (p.script.hasConnected(), p.script.sendString("parent = 1"),
                                       p.event_came("parent")))
"""

ENDINGS = ["sys.exit", "end of script", "del", "os._exit", "kept to the end", "logout and disconnect"]


@pytest.mark.parametrize("ending", ENDINGS)
def test_a_forked_child_never_acts_on_the_parents_links(start_controller, run_isolated, ending):
    controller = start_controller({"rpc": {"methods": {"SystemInfo.getControlSoftwareVersionCode": {"result": 7},
                                                       "SystemInfo.getControlSoftwareBuildDate": {"result": "2024"}}}})
    result = run_isolated(FORK, controller.rpc_port, controller.service_port("rtde_port"),
                          controller.service_port("script_port"), ending, timeout=60)
    assert result.returncode == 0, result.stderr
    logout = ["child logout [0, 0, 0] disconnect [0, 0, 0]"] if ending == "logout and disconnect" else []
    assert result.stdout.splitlines() == [
        "parent clients: 0 0 0 0 0 0 0",
        "child inherited rpc: False False [] 'getControlSoftwareVersionCode-RPC client has not connected'",
        "child inherited rtde: False False -1 -1",
        "child inherited script: False False -1",
        "child own: 0 0 0 0 0 0 0 '2024' True 0 True",
    ] + logout + [
        "parent: child ended [0], in time True",
        "parent rpc: True 7",
        "parent rtde: True True True 0",
        "parent script: True 0 True",
    ], result.stderr
    # Nothing of the inherited clients' calls reached the controller.
    requests = [p for p in controller.received("rpc") if "getControlSoftwareVersionCode" in p]
    assert len(requests) == 1  # the parent's, after the child ended
    assert [r for r in controller.rtde_records() if r[0] in (0, 1)] == [[1, 2.0]]
    assert sorted(controller.received("script")) == ["child = 1", "parent = 1"]
