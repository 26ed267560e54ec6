#!/usr/bin/python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

Each seed is a small valid message (or a short stream of them) behind the target's control
prefix; see the comment at the top of each target for its input layout. Run it again after a
layout changes: it replaces the seeds it writes and leaves other files alone.
"""

import json
import os
import struct

import cbor2

HERE = os.path.dirname(os.path.abspath(__file__))
ID = "fuzzfuzz-0000-0001"


def text(value):
    return json.dumps(value, separators=(",", ":")).encode()


def frame(payload, kind=1):
    if kind == 1:
        return b"SOF\x01" + struct.pack(">I", len(payload)) + payload
    if kind == 0:
        return b"SOF\x00" + struct.pack(">H", len(payload)) + payload
    return b"SOF" + bytes([kind])


def write(target, seeds):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def reply(result, rid=ID):
    return text({"id": rid, "jsonrpc": "2.0", "result": result})


RECORD = [1, [0.1, -0.2, 0.3, 1.5, -1.5, 3.0], [1, 2, 3, 4, 5, 6], 7]
MESSAGE = {"level": "WARNING", "timestamp": 1700000000123, "code": 12, "source": "rob1", "args": ["a", "b"]}

write("fuzz_frame_parser", {
    "rpc_reply": b"\x00\x00" + frame(reply([1, 2, 3])),
    "record": b"\x07\x01" + frame(cbor2.dumps(RECORD), 0),
    "hello_split": b"\x2a\x00" + b"SOF\x01\x00\x00\x00\x05hello",
    "garbage_then_two": b"\x03\x02" + b"xyz" + frame(b"abc", 0) + frame(b"{}"),
    "other_kind": b"\x01\x00" + frame(b"", 2) + frame(b"ok"),
    "over_limit": b"\x05\x03" + frame(b"0123456789abcdefghijklmnop"),
})

write("fuzz_rpc_reply", {
    "int": b"\x00" + reply(22003),
    "vector": b"\x08" + reply([0.1, 0.2, 0.3, 0.4, 0.5, 0.6]),
    "tuple": b"\x0e" + reply([[1.0, 2.0, 3.0], 0]),
    "string": b"\x04" + reply("rob1"),
    "messages": b"\x19" + reply([MESSAGE]),
    "enum": b"\x1d" + reply("Running"),
    "map": b"\x18" + reply({"q": [1, 2], "qd": [3]}),
    "payload": b"\x14" + reply([1.5, [0, 0, 0.1], [0, 0, 0], [0.01, 0, 0, 0.01, 0, 0.01]]),
    "error": b"\x00" + text({"error": {"code": -32601, "message": "Method not found", "data": [1]},
                             "id": ID, "jsonrpc": "2.0"}),
    "error_text": b"\x00" + text({"error": "failed", "id": ID, "jsonrpc": "2.0"}),
    "late_then_ours": b"\x01" + reply(False, "aaaaaaaa-bbbb-cccc") + b"\x1e" + reply(True),
    "ours_then_late": b"\x01" + reply(True) + b"\x1e" + reply(False, "aaaaaaaa-bbbb-cccc"),
    "not_json": b"\x00}",
})

write("fuzz_rtde_record", {
    "joints": bytes([4, 1, 9, 9, 2]) + cbor2.dumps(RECORD),
    "scalars": bytes([6, 0, 4, 3, 5, 1, 2]) + cbor2.dumps([3, True, 2.5, -7, 65, 70000, -1]),
    "messages": bytes([2, 15, 15]) + cbor2.dumps([2, [MESSAGE], []]),
    "modes": bytes([5, 14, 12, 13, 11, 10]) + cbor2.dumps([5, "Running", "Automatic", "Normal", "Idle",
                                                           ["Running", "Fault"]]),
    "nested": bytes([3, 9, 7, 6]) + cbor2.dumps([6, [[1, 2], [3.5]], [1, -2, 70000], [4, 5]]),
    "json_text": bytes([2, 1, 16]) + b"[7, 1, 2]",
})

GREETING = {
    "protocol": "RTDE", "version": 2,
    "input": {"input_int_registers_0": 1, "R1_speed_slider_fraction": 3},
    "output": {"R1_actual_q": 0, "R1_actual_TCP_pose": 5, "R1_message": 9, "timestamp": 14},
}
write("fuzz_rtde_greeting", {
    "stream": b"\x00" + text(GREETING) + b"\n\n",
    "stream_with_record": b"\x02" + text(GREETING) + b"\n\n" + frame(cbor2.dumps(RECORD), 0),
    "datagram": b"\x01" + text(GREETING) + b"\n\n",
    "empty_maps": b"\x80" + text({"protocol": "RTDE", "version": 1, "input": {}, "output": {}}) + b"\n\n",
})


def event(value):
    return text(value) + b"\r\n\r\n"


UPDATE = {"event": "updateVariable", "name": "a", "type": "number", "value": 1.5}
write("fuzz_script_events", {
    "update": b"\x00\x07" + event(UPDATE),
    "table": b"\x11\x1f" + event({"event": "updateVariable", "name": "t", "type": "table", "value": [1, 2, 3]}),
    "string_nil": b"\x05\x1f" + event({"event": "updateVariable", "name": "s", "type": "string", "value": "x"})
                  + event({"event": "updateVariable", "name": "n", "type": "nil", "value": None}),
    "error": b"\x09\x1e" + event({"event": "error", "data": "boom", "traceback": "stack traceback:\n\tin main"}),
    "joined": b"\x02\x17" + text(UPDATE) + b"\n" + text({"event": "error", "data": [1]}) + b"\r\n\r\n",
    "lost_opening": b"\x03\x1f" + b'event":"updateVariable","name":"b","type":"boolean","value":true}\r\n\r\n',
})
