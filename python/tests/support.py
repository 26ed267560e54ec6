"""Helpers shared by the pyovra_sdk tests."""

import time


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
