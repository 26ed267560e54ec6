#!/usr/bin/python3
"""Prints the benchmark table from the results scripts/bench.sh leaves in one directory.

Each row: the figure, its value, the baseline measured in the same run, their ratio, the goal and
whether it is met. With repetitions, the median aggregate of each counter is used; given several
directories (separate runs), the median of each counter over them.

    report.py build-bench/bench-results
    report.py run1 run2 run3
"""

import json
import operator
import os
import statistics
import sys


def counters(path):
    """{benchmark name: {counter: value}} from a Google Benchmark JSON file, medians preferred."""
    with open(path) as f:
        data = json.load(f)
    found = {}
    for run in data.get("benchmarks", []):
        name = run.get("run_name", run["name"])
        aggregate = run.get("aggregate_name")
        if aggregate not in (None, "median"):
            continue
        if run.get("error_occurred"):
            found[name] = {"error": run.get("error_message", "failed")}
            continue
        values = {k: v for k, v in run.items() if isinstance(v, (int, float)) and not isinstance(v, bool)}
        # A median replaces a single run's figures; a single run never replaces a median.
        if aggregate == "median" or name not in found:
            found[name] = values
    return found


def lookup(results, prefix):
    for name, values in results.items():
        if name.startswith(prefix):
            return values
    return None


CHECKS = {"<=": operator.le, ">=": operator.ge, "<": operator.lt, "==": operator.eq}


def load(folder):
    results = {}
    for name in ("rpc", "rtde", "codec"):
        path = os.path.join(folder, name + ".json")
        if os.path.exists(path):
            results[name] = counters(path)
    python = None
    path = os.path.join(folder, "python.json")
    if os.path.exists(path):
        with open(path) as f:
            python = json.load(f)
    return results, python


def merge(runs):
    """The median of every counter over several runs; a figure that failed in any run fails."""
    if len(runs) == 1:
        return runs[0]
    results = {}
    for source in {s for r in runs for s in r}:
        names = {n for r in runs for n in r.get(source, {})}
        for name in names:
            all_values = [r.get(source, {}).get(name) for r in runs]
            failed = [v for v in all_values if v is None or "error" in v]
            if failed:
                results.setdefault(source, {})[name] = failed[0] or {"error": "not run"}
                continue
            keys = set.intersection(*(set(v) for v in all_values))
            results.setdefault(source, {})[name] = {k: statistics.median(v[k] for v in all_values) for k in keys}
    return results


def main():
    folders = sys.argv[1:] or ["build-bench/bench-results"]
    loaded = [load(folder) for folder in folders]
    results = merge([r for r, _ in loaded])
    pythons = [p for _, p in loaded if p is not None]
    python = None
    if len(pythons) == len(loaded):
        python = {k: statistics.median(p[k] for p in pythons) for k in ("py_p50_us", "cpp_p50_us", "ratio_p50")}

    # figure, unit, source, benchmark, value key, baseline key, ratio key, goal key, goal (op, limit)
    rows = [
        ("RPC call round trip, TCP (p50)", "us", "rpc", "BM_RpcRoundTripTcp", "call_p50_us", "raw_p50_us",
         "call_ratio", "ratio", ("<=", 1.3)),
        ("RPC call round trip, local socket (p50)", "us", "rpc", "BM_RpcRoundTripLocal", "call_p50_us",
         "raw_p50_us", "call_ratio", "ratio", ("<=", 1.3)),
        ("RPC poll-then-read floor, TCP (p50)", "us", "rpc", "BM_RpcRoundTripTcp", "polled_p50_us", "raw_p50_us",
         "polled_ratio", None, None),
        ("RTDE 1 kHz for 5 s: records lost", "", "rtde", "BM_RtdeLatency1kHz", "sdk_lost", "raw_lost", None,
         "value", ("==", 0)),
        ("RTDE 1 kHz: send-to-callback delay p50", "us", "rtde", "BM_RtdeLatency1kHz", "sdk_p50_us", "raw_p50_us",
         "ratio_p50", None, None),
        ("RTDE 1 kHz: send-to-callback delay p99", "us", "rtde", "BM_RtdeLatency1kHz", "sdk_p99_us", "raw_p99_us",
         None, "extra", ("<", 200.0)),
        ("RTDE 1 kHz: reading thread CPU", "%", "rtde", "BM_RtdeLatency1kHz", "sdk_cpu_pct", "raw_cpu_pct", None,
         None, None),
        ("RTDE records/s to a subscriber (TCP)", "M/s", "rtde", "BM_RtdeThroughput", "sdk_Mrec_s", "raw_Mrec_s",
         "ratio", None, None),
        ("Frame parser throughput", "GB/s", "codec", "BM_FrameParser", "parser_GB_s", "memcpy_GB_s", "ratio",
         "value", (">=", 5.0)),
        ("CBOR record decode", "M/s", "codec", "BM_RecordDecode", "sdk_Mrec_s", "from_cbor_Mrec_s", "ratio",
         "value", (">=", 1.0)),
        ("CBOR record decode + dispatch", "M/s", "codec", "BM_RecordDispatch", "sdk_Mrec_s", "from_cbor_Mrec_s",
         "ratio", "value", (">=", 1.0)),
    ]

    table = [("figure", "value", "baseline", "ratio", "goal", "met?")]
    failed = False
    for figure, unit, source, bench, value_key, base_key, ratio_key, goal_key, goal in rows:
        values = lookup(results.get(source, {}), bench)
        if values is None or "error" in values:
            table.append((figure, "n/a", "", "", "", (values or {}).get("error", "not run")))
            failed = True
            continue
        value = values.get(value_key)
        base = values.get(base_key)
        ratio = values.get(ratio_key) if ratio_key else None
        goal_text, met = "", ""
        if goal:
            op, limit = goal
            subject = {"value": value, "ratio": ratio, "extra": (value - base) if None not in (value, base) else None}[
                goal_key]
            goal_text = "%s %s%g%s" % ({"extra": "extra", "ratio": "ratio", "value": "value"}[goal_key], op, limit,
                                       "" if goal_key == "ratio" else (" " + unit if unit else ""))
            met = "yes" if subject is not None and CHECKS[op](subject, limit) else "NO"
        table.append((figure, fmt(value, unit), fmt(base, unit), "%.2fx" % ratio if ratio is not None else "",
                      goal_text, met))

    # The engine's work per call without a link, against building and parsing the two texts alone.
    engine = lookup(results.get("rpc", {}), "BM_RpcEngineNoLink")
    texts = lookup(results.get("rpc", {}), "BM_RpcJsonOnly")
    if engine and texts and "error" not in engine and "error" not in texts:
        table.append(("RPC engine per call, no link (vs JSON texts)", fmt(engine["real_time"], "us"),
                      fmt(texts["real_time"], "us"), "%.2fx" % (engine["real_time"] / texts["real_time"]), "", ""))

    if python is not None:
        ratio = python["ratio_p50"]
        table.append(("Python call vs C++ call (p50)", fmt(python["py_p50_us"], "us"),
                      fmt(python["cpp_p50_us"], "us"), "%.2fx" % ratio, "ratio <=2", "yes" if ratio <= 2 else "NO"))
    else:
        table.append(("Python call vs C++ call (p50)", "n/a", "", "", "", "not run"))
        failed = True

    widths = [max(len(str(row[i])) for row in table) for i in range(len(table[0]))]
    for n, row in enumerate(table):
        print("  ".join(str(cell).ljust(widths[i]) for i, cell in enumerate(row)).rstrip())
        if n == 0:
            print("  ".join("-" * w for w in widths))
    return 1 if failed else 0


def fmt(value, unit):
    if value is None:
        return "n/a"
    if unit == "":
        return "%d" % value
    return "%.3g %s" % (value, unit) if abs(value) < 100 else "%.0f %s" % (value, unit)


if __name__ == "__main__":
    sys.exit(main())
