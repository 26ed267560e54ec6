"""connect refuses a port outside 0-65535 from Python as from C++, before anything is opened: cut to
its low 16 bits the port would reach another service, here the fake controller's."""

import pytest

import pyovra_sdk

INT_MAX, INT_MIN = 2**31 - 1, -2**31

# client, the fake controller's port it is tried against, the refusal result, the Error record
# (file, line, text before the reason)
CLIENTS = [
    ("RpcClient", "rpc_port", -8, "connector_asio", 106, "Connect to 127.0.0.1:%d FAILED: "),
    ("RtdeClient", "rtde_port", -1, "connector_rtde_tcp", 41, "RTDE client connect info FAILED: "),
    ("ScriptClient", "script_port", -1, "connector_script_tcp", 131, "SCRIPT client connected FAILED: "),
]


def refused_ports(service):
    """Ports a caller mistypes, and ports whose low 16 bits are the service's."""
    return [-1, 65536, 70000, INT_MAX, INT_MIN,
            service + 65536, service - 65536, service + 65536 * 32767, service + INT_MIN]


@pytest.mark.parametrize("name,key,refused,file,line,text", CLIENTS, ids=[c[0] for c in CLIENTS])
def test_a_port_outside_16_bits_is_refused(controller, name, key, refused, file, line, text):
    service = controller.service_port(key)
    for port in refused_ports(service):
        records = []
        client = getattr(pyovra_sdk, name)()
        client.setLogHandler(lambda *record: records.append(record))
        assert client.connect("127.0.0.1", port) == refused, port
        reason = "port %d is outside 0-65535" % port
        assert records == [(1, file, line, (text % port if "%d" in text else text) + reason)]
        assert not client.hasConnected()
    assert controller.received() == []  # no version request, script or record reached the controller

    # A Python int that no C int holds is refused by the argument conversion.
    client = getattr(pyovra_sdk, name)()
    for port in (2**31, -2**31 - 1, 2**64 + service):
        with pytest.raises(TypeError):
            client.connect("127.0.0.1", port)
    assert not client.hasConnected()
