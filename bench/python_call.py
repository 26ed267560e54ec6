#!/usr/bin/python3
"""A remote call from Python against the same call made from C++, on the same peer.

Starts the round-trip peer (ovra_bench_rpc_peer serve), then alternates rounds: the C++ program
makes N calls of SystemInfo.getControlSoftwareVersionCode and reports its timings, and this
interpreter makes the same N calls through pyovra_sdk. Each side connects its own client; the
peer answers both alike. Prints one JSON line: medians over the rounds of each side's per-call
median and mean, and their ratios.

    python_call.py --peer build/bench/ovra_bench_rpc_peer --module-dir build/python
"""

import argparse
import json
import statistics
import subprocess
import sys
import time


def python_round(info, calls):
    """Per-call median and the mean over the whole loop, in microseconds."""
    samples = []
    clock = time.perf_counter_ns
    call = info.getControlSoftwareVersionCode
    start = clock()
    for _ in range(calls):
        t0 = clock()
        call()
        samples.append(clock() - t0)
    total = clock() - start
    return statistics.median(samples) / 1000.0, total / calls / 1000.0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--peer", required=True, help="the ovra_bench_rpc_peer executable")
    parser.add_argument("--module-dir", required=True, help="the directory holding the built pyovra_sdk")
    parser.add_argument("--calls", type=int, default=5000, help="calls per round and side")
    parser.add_argument("--rounds", type=int, default=5)
    args = parser.parse_args()

    sys.path.insert(0, args.module_dir)
    import pyovra_sdk  # noqa: E402  (found only through --module-dir)

    peer = subprocess.Popen([args.peer, "serve"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    try:
        port = json.loads(peer.stdout.readline())["port"]
        client = pyovra_sdk.RpcClient()
        client.setLogHandler(lambda level, file, line, message: None)
        client.setRequestTimeout(2000)
        if client.connect("127.0.0.1", port) != 0:
            raise SystemExit("python client: connect failed")
        client.login("user", "")
        info = client.getSystemInfo()
        python_round(info, args.calls // 10 + 1)  # warm-up

        rounds = []
        for _ in range(args.rounds):
            out = subprocess.run([args.peer, "calls", str(port), str(args.calls)], check=True,
                                 capture_output=True, text=True).stdout
            cpp = json.loads(out)
            py_p50, py_mean = python_round(info, args.calls)
            rounds.append((cpp["p50_us"], cpp["mean_us"], py_p50, py_mean))
        client.disconnect()
    finally:
        peer.stdin.close()
        peer.wait(timeout=10)

    median = statistics.median
    result = {
        "cpp_p50_us": median(r[0] for r in rounds),
        "cpp_mean_us": median(r[1] for r in rounds),
        "py_p50_us": median(r[2] for r in rounds),
        "py_mean_us": median(r[3] for r in rounds),
        "ratio_p50": median(r[2] / r[0] for r in rounds),
        "ratio_mean": median(r[3] / r[1] for r in rounds),
        "rounds": len(rounds),
        "calls": args.calls,
    }
    print(json.dumps(result))


if __name__ == "__main__":
    main()
