"""Fixtures of the pyovra_sdk tests: the fake controller executable and isolated interpreters."""

import json
import os
import select
import subprocess
import textwrap

import pytest

from support import interpreter

FAKE_CONTROLLER = os.environ.get("OVRA_FAKE_CONTROLLER", "")
START_TIMEOUT_S = 20


class FakeController:
    """One fake controller process; it ends when its standard input closes."""

    def __init__(self, tmp_path, scenario=None):
        if not FAKE_CONTROLLER or not os.path.exists(FAKE_CONTROLLER):
            pytest.fail("OVRA_FAKE_CONTROLLER does not name the fake controller executable")
        self.log_path = tmp_path / "received.jsonl"
        args = [FAKE_CONTROLLER, "--log", str(self.log_path)]
        if scenario is not None:
            scenario_path = tmp_path / "scenario.json"
            scenario_path.write_text(json.dumps(scenario))
            args += ["--scenario", str(scenario_path)]
        self.process = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        ready, _, _ = select.select([self.process.stdout], [], [], START_TIMEOUT_S)
        if not ready:
            self.stop()
            pytest.fail("the fake controller printed no ports")
        line = self.process.stdout.readline()
        if not line:
            self.stop()
            pytest.fail("the fake controller ended before printing its ports")
        self.ports = json.loads(line)

    @property
    def rpc_port(self):
        return self.ports["rpc_port"]

    def service_port(self, key):
        """The port of an optional service; the test is skipped when the executable lacks it."""
        port = self.ports.get(key)
        if port is None:
            pytest.skip("the fake controller executable serves no %s" % key)
        return port

    def received(self, service=None):
        """Payloads received so far, in order, optionally of one service."""
        if not self.log_path.exists():
            return []
        records = [json.loads(line) for line in self.log_path.read_text().splitlines() if line]
        return [r["payload"] for r in records if service is None or r["service"] == service]

    def rtde_records(self):
        """The real-time records received so far, decoded, in order."""
        return [p if not isinstance(p, str) else json.loads(p) for p in self.received("rtde")]

    def stop(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process.stdout.close()


@pytest.fixture
def start_controller(tmp_path):
    """Starts a fake controller with an optional scenario; stopped at the end of the test."""
    started = []

    def start(scenario=None):
        controller = FakeController(tmp_path, scenario)
        started.append(controller)
        return controller

    yield start
    for controller in started:
        controller.stop()


@pytest.fixture
def controller(start_controller):
    return start_controller()


@pytest.fixture
def rpc(controller):
    """A client connected and logged in to the fake controller (robot "rob1")."""
    import pyovra_sdk

    client = pyovra_sdk.RpcClient()
    client.setRequestTimeout(2000)
    assert client.connect("127.0.0.1", controller.rpc_port) == 0
    assert client.login("user", "password") == 0
    yield client
    client.logout()
    client.disconnect()


@pytest.fixture
def run_isolated(tmp_path):
    """Runs a script in a fresh interpreter with a time-out, so that a deadlock or a crash fails the
    test instead of hanging or ending the test run. The arguments reach the script as sys.argv[1:].
    Returns the completed process."""

    def run(code, *args, timeout=60):
        script = tmp_path / "isolated.py"
        script.write_text(textwrap.dedent(code))
        try:
            return subprocess.run(interpreter() + [str(script)] + [str(a) for a in args],
                                  capture_output=True, text=True,
                                  timeout=timeout, env=dict(os.environ))
        except subprocess.TimeoutExpired as expired:
            pytest.fail("timed out (deadlock?) after %ss; output so far:\n%s\n%s"
                        % (timeout, expired.stdout, expired.stderr))

    return run
