"""Helpers shared by the pyovra_sdk tests."""

import sys
import time


def interpreter():
    """The command that starts another interpreter like this one: the same executable, development
    mode and warning options, so that a run under `-X dev -W error` holds its isolated scripts to
    the same rules."""
    flags = ["-X", "dev"] if sys.flags.dev_mode else []
    return [sys.executable] + flags + ["-W" + option for option in sys.warnoptions]


def logged_in(client, port):
    """Connects a real-time or script client to the fake on loopback and logs it in."""
    assert client.connect("127.0.0.1", port) == 0
    assert client.login("user", "password") == 0
    return client


def wait_for(condition, timeout=10.0):
    """Polls the condition until it holds (True) or the time-out passes (False)."""
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.01)
    return True
