"""Clients whose Python objects go away while their streams run: owners whose finalizers tear them
down, owners that a finalizer revives, and subclasses of the client types. Once the collector has
found a client unreachable, or its deallocation has begun, no other thread calls its handlers;
clients that stay reachable lose no record. Each case runs in its own interpreter, with
sys.unraisablehook recording what Python would print."""

import pytest

# What every case shares. `late` collects handler calls on another thread than the collecting (main)
# one once an owner's finalizer began. `quieted` readies a drop: a handler left halfway holds its
# owner, and the collections of the case would miss it. Without forced switches a handler lets go of
# the lock only where it calls something that does (none of these handlers does, but for a rare
# flush of a file); once each stream has seen `quiet` (counted in its object's `quiet`), none is
# left from before. `settle` collects until the dropped objects are gone and the threads and
# descriptors are back.
IMPORTS = """
import gc, io, os, sys, threading, time, weakref
"""
BODY = """
rpc_port, rtde_port = int(sys.argv[1]), int(sys.argv[2])
reported = []
sys.unraisablehook = lambda info: reported.append(repr(info.exc_value))
gc.disable()  # only the script's own collections, all on this thread
main = threading.get_ident()
late = []
def on_time(began):
    if began and threading.get_ident() != main:
        late.append(1)
def state():
    return len(os.listdir("/proc/self/task")), len(os.listdir("/proc/self/fd"))
def wait_for(condition, timeout=20):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.002)
    return True
def rpc_client():
    client = pyovra_sdk.RpcClient()
    client.setRequestTimeout(2000)
    client.setLogHandler(lambda *record: None)
    assert client.connect("127.0.0.1", rpc_port) == 0
    assert client.login("u", "p") == 0
    return client
def streaming(client, subscriber):
    client.setLogHandler(lambda *record: None)
    assert client.connect("127.0.0.1", rtde_port) == 0
    assert client.login("u", "p") == 0
    client.subscribe(client.setTopic(False, ["timestamp"], 10000.0, 0), subscriber)
    return client
quiet = False
interval = sys.getswitchinterval()
def quieted(objects):
    global quiet
    for o in objects:
        o.quiet = 0
    sys.setswitchinterval(100)
    quiet = True
    assert wait_for(lambda: all(o.quiet > 0 for o in objects))
def unquieted():
    global quiet
    sys.setswitchinterval(interval)
    quiet = False
def settle(refs):
    for _ in range(3):
        gc.collect()
        if all(ref() is None for ref in refs):
            break
    unquieted()
    gone = all(ref() is None for ref in refs)
    return "gone" if gone and wait_for(lambda: state() == before) else "left: %s, was %s" % (state(), before)
def dropped(objects):
    quieted(objects)
    refs = [weakref.ref(o) for o in objects]
    objects.clear()
    return settle(refs)
gc.collect()
before = state()
"""
PROLOGUE = IMPORTS + "import pyovra_sdk\n" + BODY

# Owners in a cycle with their real-time client (it keeps their bound method), each with a
# finalizer that lets the interpreter lock go. OWNER_FIRST: the owner is made before its clients
# (the collector then runs its finalizer first); otherwise after them.
OWNER = """
class Owner:
    def __init__(self, clients=None):
        self.began = [False]
        self.records = self.quiet = 0
        self.file = io.StringIO()  # closed by a finalizer below; writing to it then fails
        self.rpc, self.rtde = clients or (rpc_client(), pyovra_sdk.RtdeClient())
        streaming(self.rtde, self.on_record)
        IN_INIT
    def on_record(self, parser):
        on_time(self.began[0])
        self.file.write("x")
        self.records += 1
        self.quiet += quiet
    METHOD
def make():
    return Owner() if OWNER_FIRST else Owner((rpc_client(), pyovra_sdk.RtdeClient()))
"""

# Finalizers, as a method of the owner or set up in its __init__; their first step marks `began`.
DEL_CLOSING = """
def __del__(self):
    self.began[0] = True
    self.file.close()
    self.rpc.logout()"""
DEL_SLEEPING = """
def __del__(self):
    self.began[0] = True
    time.sleep(0.03)"""
WEAKREF_FINALIZE = """
def finalizer(began, rpc):
    began[0] = True
    time.sleep(0.03)
    rpc.logout()
weakref.finalize(TARGET, finalizer, self.began, self.rpc)"""

# name: (method, in __init__, after the prologue)
FINALIZERS = {
    "__del__ closes its file, then logs out": (DEL_CLOSING, "", ""),
    "__del__ sleeps": (DEL_SLEEPING, "", ""),
    "weakref.finalize on the owner": ("", WEAKREF_FINALIZE.replace("TARGET", "self"), ""),
    "weakref.finalize on its client": ("", WEAKREF_FINALIZE.replace("TARGET", "self.rtde"), ""),
    "__del__ sleeps, gc.callbacks emptied": (DEL_SLEEPING, "", "gc.callbacks.clear()\n"),
}

DROP_OWNERS = """
owners = [make() for _ in range(5)]
assert wait_for(lambda: all(owner.records >= 10 for owner in owners))
print(dropped(owners), len(late), reported[:3])
"""


def placed(template, **parts):
    """The template with each placeholder line replaced by its part, at that line's indentation."""
    lines = []
    for line in template.splitlines():
        name = line.strip()
        if name in parts:
            indent = line[:len(line) - len(line.lstrip())]
            lines += [indent + part_line for part_line in parts[name].strip("\n").splitlines()]
        else:
            lines.append(line)
    return "\n".join(lines) + "\n"


@pytest.fixture
def printed(start_controller, run_isolated):
    """Runs a case's script against a fresh fake controller (its JSON-RPC and real-time ports as
    arguments) and returns what it printed."""

    def run(script):
        controller = start_controller()
        result = run_isolated(script, controller.rpc_port, controller.service_port("rtde_port"))
        assert result.returncode == 0, result.stderr
        return result.stdout.strip()

    return run


@pytest.mark.parametrize("owner_first", [True, False], ids=["owner first", "clients first"])
@pytest.mark.parametrize("finalizer", sorted(FINALIZERS))
def test_no_handler_runs_on_another_thread_once_an_owners_finalizer_began(printed, finalizer, owner_first):
    method, in_init, after = FINALIZERS[finalizer]
    owner = placed(OWNER, IN_INIT=in_init, METHOD=method).replace("OWNER_FIRST", str(owner_first))
    assert printed(PROLOGUE + after + owner + DROP_OWNERS) == "gone 0 []"


# Owners that a finalizer revives: by __del__ itself, or by the log handler that __del__'s logout
# calls on the collecting thread. Their streams flow again after that collection. Python runs a
# finalizer once, so the next collection that finds them unreachable runs only the finalizer of an
# attribute given to them after the revival, which marks `began` and sleeps: no handler may run
# on another thread from then on.
REVIVED = """
revived = []
class Marking:
    def __init__(self, began):
        self.began = began
    def __del__(self):
        self.began[0] = True
        time.sleep(0.03)
class Owner:
    def __init__(self):
        self.records = self.quiet = 0
        self.began = [False]
        self.ending = False
        self.rpc = rpc_client()
        self.rpc.setLogHandler(self.on_log)
        self.rtde = streaming(pyovra_sdk.RtdeClient(), self.on_record)
    def on_record(self, parser):
        on_time(self.began[0])
        self.records += 1
        self.quiet += quiet
    def on_log(self, *record):
        if self.ending and self not in revived:
            revived.append(self)
    def __del__(self):
        REVIVE
owners = [Owner() for _ in range(5)]
assert wait_for(lambda: all(owner.records >= 10 for owner in owners))
quieted(owners)
owners.clear()
gc.collect()
unquieted()
counts = [owner.records for owner in revived]
flowing = len(revived) == 5 and wait_for(lambda: all(o.records >= c + 10 for o, c in zip(revived, counts)))
for owner in revived:
    owner.marking = Marking(owner.began)
del owner  # the loop's name would keep the last one
print(flowing, dropped(revived), len(late), reported[:3])
"""

REVIVALS = {
    "by __del__": "revived.append(self)",
    "by a log handler of __del__'s logout": "self.ending = True\nself.rpc.logout()",
}


@pytest.mark.parametrize("revival", sorted(REVIVALS))
def test_a_revived_owner_streams_again_and_goes_away_cleanly_later(printed, revival):
    assert printed(PROLOGUE + placed(REVIVED, REVIVE=REVIVALS[revival])) == "True gone 0 []"


# Python subclasses of the real-time client that hold an RpcClient (whose teardown lets the
# interpreter lock go) and another attribute whose finalizer sleeps. In a cycle, they subscribe
# their own bound method; dropped by reference count, their handler holds them weakly.
SUBCLASS = """
class Slow:
    def __del__(self):
        time.sleep(0.03)
dead = []
class Sub(pyovra_sdk.RtdeClient):
    SLOTS
    def __init__(self):
        super().__init__()
        self.n = self.quiet = 0
        self.began = [False]
        self.rpc = rpc_client()
        self.slow = Slow()
        streaming(self, SUBSCRIBER)
    def on_record(self, parser):
        on_time(self.began[0])
        self.n += 1
        self.quiet += quiet
    DEL
def weakly(ref):
    def subscriber(parser):
        sub = ref()
        if sub is None:
            dead.append(1)
        else:
            sub.on_record(parser)
    return subscriber
subs = [Sub() for _ in range(5)]
assert wait_for(lambda: all(sub.n >= 10 for sub in subs))
print(dropped(subs), len(late), len(dead), reported[:3])
"""

CYCLE = "self.on_record"
WEAK = "weakly(weakref.ref(self))"
SLOTS = '__slots__ = ("n", "quiet", "began", "rpc", "slow")'
OWN_DEL = """
def __del__(self):
    self.began[0] = True
    time.sleep(0.03)"""
BASE_DEL = OWN_DEL + "\n    super().__del__()"

# name: (subscriber, __slots__, __del__)
SUBCLASSES = {
    "cycle, __del__ without the base's": (CYCLE, "", OWN_DEL),
    "cycle, __del__ calling the base's": (CYCLE, "", BASE_DEL),
    "cycle, no __del__": (CYCLE, "", ""),
    "cycle, __slots__": (CYCLE, SLOTS, OWN_DEL),
    "reference count, __del__ without the base's": (WEAK, "", OWN_DEL),
    "reference count, no __del__": (WEAK, "", ""),
    "reference count, __slots__": (WEAK, SLOTS, BASE_DEL),
}


@pytest.mark.parametrize("subclass", sorted(SUBCLASSES))
def test_a_subclass_calls_no_handler_once_it_is_going_away(printed, subclass):
    subscriber, slots, finalizer = SUBCLASSES[subclass]
    script = placed(SUBCLASS, SLOTS=slots, DEL=finalizer).replace("SUBSCRIBER", subscriber)
    assert printed(PROLOGUE + script) == "gone 0 0 []"


def test_a_client_that_stays_reachable_loses_no_record_while_others_are_collected(printed):
    outcome = printed(PROLOGUE + placed(OWNER, IN_INIT="", METHOD=DEL_SLEEPING).replace("OWNER_FIRST", "True") + """
seen = []
keeper = streaming(pyovra_sdk.RtdeClient(), lambda parser: seen.append(int(parser.popDouble())))
before = state()
owners = [make() for _ in range(5)]
assert wait_for(lambda: len(seen) >= 10 and all(owner.records >= 10 for owner in owners))
settled = dropped(owners)
count = len(seen)
assert wait_for(lambda: len(seen) >= count + 10)
received = list(seen)
print(settled, received == list(range(received[0], received[0] + len(received))), reported[:3])
""")
    assert outcome == "gone True []"


# The moment the module is imported, before the owners of the finalizer-order case above are made
# and dropped. A collection under way examines nothing made after it began: the first three rows
# import the module in one.
IMPORT_IN_DEL = """
class Importing:
    def __del__(self):
        global pyovra_sdk
        import pyovra_sdk
importing = Importing()
importing.cycle = importing
del importing
gc.collect()
"""
IMPORT_IN_WEAKREF_CALLBACK = """
class Cycle:
    pass
cycle = Cycle()
cycle.cycle = cycle
def importing(ref):
    global pyovra_sdk
    import pyovra_sdk
ref = weakref.ref(cycle, importing)
del cycle
gc.collect()
"""
IMPORT_WHILE_ANOTHER_THREAD_COLLECTS = """
tasks = len(os.listdir("/proc/self/task"))
collecting, imported = threading.Event(), threading.Event()
class Sleeping:
    def __del__(self):
        collecting.set()
        imported.wait(10)
sleeping = Sleeping()
sleeping.cycle = sleeping
del sleeping
collector = threading.Thread(target=gc.collect)
collector.start()
assert collecting.wait(10)
import pyovra_sdk
imported.set()
collector.join()
deadline = time.monotonic() + 20  # joined, the thread may still be ending
while len(os.listdir("/proc/self/task")) > tasks and time.monotonic() < deadline:
    time.sleep(0.002)
"""

IMPORT_MOMENTS = {
    "inside a __del__ the collector runs": IMPORT_IN_DEL,
    "inside a weakref callback of a collection": IMPORT_IN_WEAKREF_CALLBACK,
    "on a thread while another thread's finalizer sleeps": IMPORT_WHILE_ANOTHER_THREAD_COLLECTS,
    # What that collection's import left to learn is frozen before any client is made.
    "inside a __del__, then gc.freeze": IMPORT_IN_DEL + "gc.freeze()\n",
    "at the top of the script": "import pyovra_sdk\n",
    "with the collector disabled": "gc.disable()\nimport pyovra_sdk\n",
    "after gc.freeze": "gc.freeze()\nimport pyovra_sdk\n",
}


@pytest.mark.parametrize("moment", sorted(IMPORT_MOMENTS))
def test_the_guard_holds_whatever_the_moment_of_the_import(printed, moment):
    owner = placed(OWNER, IN_INIT="", METHOD=DEL_SLEEPING).replace("OWNER_FIRST", "True")
    script = IMPORTS + IMPORT_MOMENTS[moment] + "assert 'pyovra_sdk' in sys.modules\n" + BODY + owner + DROP_OWNERS
    assert printed(script) == "gone 0 []"


def test_the_import_fails_clearly_when_the_guard_cannot_be_set_up(run_isolated):
    # Without the collector's module the guard cannot learn how collections visit objects.
    result = run_isolated("""
import sys
sys.modules["gc"] = None
try:
    import pyovra_sdk
except ImportError as e:
    print(e)
""")
    assert result.returncode == 0, result.stderr
    assert result.stdout.startswith("pyovra_sdk cannot keep Python handlers from running while the garbage "
                                    "collector takes what they refer to away: ModuleNotFoundError")


# An owner that the collector keeps in gc.garbage (gc.DEBUG_SAVEALL) instead of freeing it: its
# client streams on, and once that collection is over its records reach the subscriber on the
# polling thread as before (no call on another thread while the collection ran). Dropped from
# gc.garbage later, it goes away cleanly. It holds no file: the collection finalizes all it keeps.
KEPT = """
gc.set_debug(gc.DEBUG_SAVEALL)
class Owner:
    def __init__(self):
        self.began = [False]
        self.records = self.quiet = 0
        self.rtde = streaming(pyovra_sdk.RtdeClient(), self.on_record)
    def on_record(self, parser):
        on_time(self.began[0])
        self.records += 1
        self.quiet += quiet
    METHOD
def rate(owner):
    count = owner.records
    time.sleep(0.5)
    return owner.records - count
owner = Owner()
assert wait_for(lambda: owner.records >= 10)
rate_before = rate(owner)
quieted([owner])
del owner
gc.collect()
kept = [o for o in gc.garbage if isinstance(o, Owner)]
kept[0].began[0] = False  # the collection is over: other threads may call it again
unquieted()
rate_after = rate(kept[0])
gc.set_debug(0)
gc.garbage.clear()
print(rate_after * 3 >= rate_before > 0, dropped(kept), len(late), reported[:3])
"""

KEPT_OWNERS = {
    "without a finalizer": "",
    "whose __del__ sleeps": DEL_SLEEPING,
}


@pytest.mark.parametrize("finalizer", sorted(KEPT_OWNERS))
def test_a_client_kept_in_gc_garbage_calls_its_handlers_again(printed, finalizer):
    assert printed(PROLOGUE + placed(KEPT, METHOD=KEPT_OWNERS[finalizer])) == "True gone 0 []"
