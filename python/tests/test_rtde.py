"""The real-time client from Python against the fake controller: topics, records both ways,
callbacks on the polling thread while Python threads block in native calls, and lifetimes."""

import sys
import threading
import time
import weakref

import pytest

import pyovra_sdk
from support import logged_in, wait_for

OUTPUTS = ["R1_actual_q", "R1_robot_mode", "R1_safety_mode", "R1_runtime_state", "timestamp"]


@pytest.fixture
def rtde_port(controller):
    return controller.service_port("rtde_port")


def connected(port):
    return logged_in(pyovra_sdk.RtdeClient(), port)


def test_client_shape():
    client = pyovra_sdk.RtdeClient()
    assert not hasattr(client, "setEventHandler")
    assert not client.hasLogined()
    assert client.hasConnected1(lambda up: None) is False
    with pytest.raises(TypeError):
        pyovra_sdk.InputParser()
    with pytest.raises(TypeError):
        pyovra_sdk.OutputBuilder()


def test_greeting_and_topics(rtde_port):
    client = connected(rtde_port)
    assert client.connect("127.0.0.1", rtde_port) == 1  # already connected
    assert client.hasConnected()
    assert client.getProtocolVersion() == 2
    outputs = client.getOutputMaps()
    assert isinstance(outputs, dict) and outputs["R1_actual_q"] == 0
    assert "input_int_registers_0" in client.getInputMaps()
    chanel = client.setTopic(False, OUTPUTS, 50.0, 3)
    assert chanel == 3
    recipe = client.getRegisteredOutputRecipe()[chanel]
    assert type(recipe) is pyovra_sdk.RtdeRecipe
    assert (recipe.to_server, recipe.chanel, recipe.frequency, recipe.segments) == (False, 3, 50.0, OUTPUTS)
    assert client.setTopic(False, ["no_such_field"], 50.0, 4) == -1
    assert client.removeTopic(False, chanel) == 0
    assert client.getRegisteredOutputRecipe() == {}
    assert client.disconnect() == 0
    assert not client.hasConnected()


def test_subscriber_reads_the_records(rtde_port):
    client = connected(rtde_port)
    records = []
    kept = []

    def subscriber(parser):
        kept.append(parser)
        records.append((parser.popVectorDouble(), parser.popRobotModeType(), parser.popSafetyModeType(),
                        parser.popRuntimeState(), parser.popDouble()))

    chanel = client.setTopic(False, OUTPUTS, 100.0, 0)
    assert client.subscribe(chanel, subscriber) == 0
    assert wait_for(lambda: len(records) >= 3)
    client.logout()
    q, robot_mode, safety_mode, runtime_state, stamp = records[0]
    assert len(q) == 6 and q[1] - q[0] == 0.125
    assert robot_mode == pyovra_sdk.RobotModeType.Running
    assert safety_mode == pyovra_sdk.SafetyModeType.Normal
    assert runtime_state == pyovra_sdk.RuntimeState.Running
    assert stamp == q[0]
    # A reader kept past its callback fails cleanly.
    with pytest.raises(pyovra_sdk.OvraException):
        kept[0].popInt32()


def test_publish_writes_each_overload(rtde_port, controller):
    client = connected(rtde_port)
    chanel = client.setTopic(True, ["input_int_registers_0", "input_double_registers_0"], 0.0, 0)
    assert chanel >= 0
    recipe = pyovra_sdk.RtdeRecipe()
    recipe.segments = ["a"]
    kept = []

    def build(builder):
        kept.append(builder)
        same = builder.push(1)
        assert same is builder
        builder.push(1.0).push([1.0, 2.0]).push("x").push(recipe)

    assert client.publish(chanel, build) == 0
    with pytest.raises(pyovra_sdk.OvraException):
        kept[0].push(2)  # the record has been sent
    records = controller.rtde_records()
    assert wait_for(lambda: any(r[0] == chanel for r in controller.rtde_records()))
    record = [r for r in controller.rtde_records() if r[0] == chanel][-1]
    assert record[:5] == [chanel, 1, 1.0, [1.0, 2.0], "x"]
    assert isinstance(record[1], int) and isinstance(record[2], float)
    assert isinstance(records, list)


# What a publish body raises reaches the caller of publish, and nothing is sent.
RAISING_PUBLISHERS = [KeyError("half built"), KeyboardInterrupt(), SystemExit(3)]


@pytest.mark.parametrize("raised", RAISING_PUBLISHERS, ids=lambda e: type(e).__name__)
def test_publisher_that_raises_sends_nothing(rtde_port, controller, monkeypatch, raised):
    reported = []
    monkeypatch.setattr(sys, "unraisablehook", lambda info: reported.append(info))
    client = connected(rtde_port)
    chanel = client.setTopic(True, ["input_int_registers_0"], 0.0, 0)
    before = len([r for r in controller.rtde_records() if r[0] == chanel])

    def build(builder):
        builder.push(1)
        raise raised

    with pytest.raises(type(raised)) as failure:
        client.publish(chanel, build)
    assert failure.value is raised
    assert reported == []
    assert client.publish(chanel, lambda b: b.push(7)) == 0  # None returned: accepted
    assert wait_for(lambda: len([r for r in controller.rtde_records() if r[0] == chanel]) == before + 1)
    assert [r for r in controller.rtde_records() if r[0] == chanel][-1] == [chanel, 7]


def test_callbacks_fire_while_the_main_thread_blocks(start_controller, run_isolated):
    controller = start_controller({"rpc": {"methods": {
        "rob1.IoControl.getStandardDigitalInputNum": {"result": 16, "delay_ms": 1500}}}})
    if "rtde_port" not in controller.ports:
        pytest.skip("the fake controller executable serves no RTDE")
    result = run_isolated("""
        import sys, time, pyovra_sdk
        rpc_port, rtde_port = int(sys.argv[1]), int(sys.argv[2])
        rpc = pyovra_sdk.RpcClient()
        rpc.setRequestTimeout(5000)
        assert rpc.connect("127.0.0.1", rpc_port) == 0
        rpc.login("u", "p")
        io = rpc.getRobotInterface("rob1").getIoControl()
        rtde = pyovra_sdk.RtdeClient()
        logged = []
        rtde.setLogHandler(lambda *record: logged.append(record))
        assert rtde.connect("127.0.0.1", rtde_port) == 0
        assert rtde.login("u", "p") == 0
        times = []
        chanel = rtde.setTopic(False, ["timestamp"], 200.0, 0)
        rtde.subscribe(chanel, lambda parser: times.append(time.monotonic()))
        while not times:
            time.sleep(0.01)
        start = time.monotonic()
        assert io.getStandardDigitalInputNum() == 16   # 1.5 s in a native call
        end = time.monotonic()
        during = [t for t in times if start < t < end]
        print(len(during))
        # Log out and in again while records keep arriving: the hand-shake with the polling
        # thread must not wait for this thread's interpreter lock.
        for _ in range(5):
            assert rtde.logout() == 0
            assert rtde.login("u", "p") == 0
        del rtde
        print("done")
        """, controller.rpc_port, controller.ports["rtde_port"])
    assert result.returncode == 0, result.stderr
    during, done = result.stdout.split()
    assert int(during) >= 10 and done == "done"


def test_deleting_clients_mid_stream(rtde_port, run_isolated):
    result = run_isolated("""
        import os, sys, threading, time, pyovra_sdk
        port = int(sys.argv[1])
        for round in range(5):
            rtde = pyovra_sdk.RtdeClient()
            rtde.setLogHandler(lambda *record: None)
            rtde.hasConnected1(lambda up: None)
            assert rtde.connect("127.0.0.1", port) == 0
            assert rtde.login("u", "p") == 0
            seen = []
            def slow(parser):
                seen.append(parser.popDouble())
                time.sleep(0.002)
            chanel = rtde.setTopic(False, ["timestamp"], 500.0, 0)
            rtde.subscribe(chanel, slow)
            while len(seen) < 5:
                time.sleep(0.005)
            del rtde   # joins a polling thread that is waiting for this thread's lock
        # A subscriber that drops the last reference to its own client: the client's polling
        # thread ends on its own.
        threads = len(os.listdir("/proc/self/task"))
        holder = [pyovra_sdk.RtdeClient()]
        assert holder[0].connect("127.0.0.1", port) == 0
        assert holder[0].login("u", "p") == 0
        dropped = threading.Event()
        def drop_own_client(parser):
            if holder:
                holder.clear()
                dropped.set()
        chanel = holder[0].setTopic(False, ["timestamp"], 500.0, 0)
        holder[0].subscribe(chanel, drop_own_client)
        assert dropped.wait(10)
        deadline = time.monotonic() + 10
        while len(os.listdir("/proc/self/task")) > threads and time.monotonic() < deadline:
            time.sleep(0.01)
        print("done", len(os.listdir("/proc/self/task")) - threads)
        """, rtde_port)
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == ["done", "0"]


def test_raising_subscriber_is_reported_and_the_stream_goes_on(rtde_port, run_isolated):
    result = run_isolated("""
        import sys, time, pyovra_sdk
        reported = []
        sys.unraisablehook = lambda info: reported.append(type(info.exc_value).__name__)
        rtde = pyovra_sdk.RtdeClient()
        assert rtde.connect("127.0.0.1", int(sys.argv[1])) == 0
        assert rtde.login("u", "p") == 0
        calls = []
        def failing(parser):
            calls.append(1)
            raise ValueError("subscriber fails")
        chanel = rtde.setTopic(False, ["timestamp"], 200.0, 0)
        rtde.subscribe(chanel, failing)
        deadline = time.monotonic() + 10
        while len(calls) < 5 and time.monotonic() < deadline:
            time.sleep(0.01)
        del rtde
        print(len(calls) >= 5, set(reported))
        """, rtde_port)
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "True {'ValueError'}"


def test_interpreter_exits_with_a_streaming_client_alive(rtde_port, run_isolated):
    # Module globals are torn down by the exiting interpreter while records still arrive.
    result = run_isolated("""
        import sys, time, pyovra_sdk
        rtde = pyovra_sdk.RtdeClient()
        rtde.setLogHandler(lambda *record: None)
        assert rtde.connect("127.0.0.1", int(sys.argv[1])) == 0
        assert rtde.login("u", "p") == 0
        seen = []
        rtde.subscribe(rtde.setTopic(False, ["timestamp"], 500.0, 0), lambda parser: seen.append(parser.popDouble()))
        while len(seen) < 5:
            time.sleep(0.005)
        print("exiting")
        """, rtde_port)
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == ["exiting"]


def test_connect_failure_text_with_bytes_that_are_not_utf8_keeps_its_message(start_controller):
    # The greeting is no JSON; the parser quotes the first byte of "é" alone, which is no UTF-8.
    controller = start_controller({"rtde": {"greeting_text": "é}\n\n"}})
    client = pyovra_sdk.RtdeClient()
    client.setLogHandler(lambda *record: None)
    with pytest.raises(RuntimeError) as failure:
        client.connect("127.0.0.1", controller.service_port("rtde_port"))
    (text,) = failure.value.args
    assert str(failure.value) == text
    assert text.startswith("[json.exception.parse_error.101] ") and "\ufffd" in text


def test_a_link_lost_on_its_own_takes_its_topics_and_subscribers_with_it(start_controller):
    """A connect to another controller after the link was lost starts as a fresh client: the old
    subscriber is let go and gets none of the new controller's records, the channel is free again."""
    first, second = start_controller(), start_controller()
    logged = []
    client = pyovra_sdk.RtdeClient()
    client.setLogHandler(lambda level, file, line, message: logged.append(message))
    logged_in(client, first.service_port("rtde_port"))
    old_calls = []

    def old(parser):
        old_calls.append(parser.popVectorDouble())

    assert client.setTopic(False, ["R1_actual_q"], 100.0, 5) == 5
    assert client.subscribe(5, old) == 0
    assert wait_for(lambda: old_calls)
    let_go = weakref.ref(old)
    del old
    first.stop()
    assert wait_for(lambda: not client.hasConnected())
    assert client.getRegisteredOutputRecipe() != {}  # readable until the next connect

    assert client.connect("127.0.0.1", second.service_port("rtde_port")) == 0
    calls = len(old_calls)
    assert not client.hasLogined()
    assert client.getRegisteredOutputRecipe() == {}
    assert wait_for(lambda: let_go() is None)
    assert client.login("u", "p") == 0
    assert client.setTopic(False, ["R1_actual_q"], 100.0, 5) == 5
    assert wait_for(lambda: any(m.startswith("Cannot find chanel 5") for m in list(logged)))
    assert len(old_calls) == calls
