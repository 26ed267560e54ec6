#!/usr/bin/python3
"""Prints the benchmark table from the results scripts/bench.sh leaves in one directory.

Each row: the figure, its value, the baseline measured in the same run, their ratio, the spread
of the ratio (or of the value) over the repetitions, the goal and whether it is met. Values are
medians over every repetition found: the single runs of a file written with all repetitions
(--benchmark_report_aggregates_only=false), else its median aggregate; given several directories
(separate runs), the repetitions of all of them. A fake.json beside them (the output of
ovra_bench_fake_controller, run apart: see README.md) adds the fake controller program's rows.

    report.py build-bench/bench-results
    report.py run1 run2 run3
"""

import json
import operator
import os
import statistics
import sys


def numbers(run):
    return {k: v for k, v in run.items() if isinstance(v, (int, float)) and not isinstance(v, bool)}


def counters(path):
    """{benchmark name: [{counter: value}, one per repetition]} from a Google Benchmark JSON file.

    A benchmark that failed in any repetition maps to {"error": message}."""
    with open(path) as f:
        data = json.load(f)
    singles, medians, failed = {}, {}, {}
    for run in data.get("benchmarks", []):
        name = run.get("run_name", run["name"])
        if run.get("error_occurred"):
            failed[name] = {"error": run.get("error_message", "failed")}
        elif run.get("run_type") == "aggregate":
            if run.get("aggregate_name") == "median":
                medians[name] = numbers(run)
        else:
            singles.setdefault(name, []).append(numbers(run))
    found = {name: [values] for name, values in medians.items()}
    found.update(singles)  # the single runs, where the file has them, say more than their median
    found.update(failed)
    return found


def lookup(results, bench):
    """The figures of benchmark `bench`, named alone or with its arguments ("bench/..."): never
    those of another benchmark whose name merely starts the same way."""
    for name, values in results.items():
        if name == bench or name.startswith(bench + "/"):
            return values
    return None


CHECKS = {"<=": operator.le, ">=": operator.ge, "<": operator.lt, "==": operator.eq}

# Result files of runs made apart (not by scripts/bench.sh): their rows appear when they are there.
OPTIONAL_SOURCES = {"fake"}


def load(folder):
    results = {}
    for name in ("rpc", "rtde", "codec", "fake"):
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
    """{source: {name: {counter: median}}} over every repetition of every run, with the range of
    each counter under "spread" as {counter: (lowest, highest)}; a figure that failed in any run
    fails."""
    results = {}
    for source in {s for r in runs for s in r}:
        names = {n for r in runs for n in r.get(source, {})}
        for name in names:
            found = [r.get(source, {}).get(name) for r in runs]
            failed = [v for v in found if v is None or isinstance(v, dict)]
            if failed:
                results.setdefault(source, {})[name] = failed[0] or {"error": "not run"}
                continue
            samples = [values for repetitions in found for values in repetitions]
            keys = set.intersection(*(set(v) for v in samples))
            merged = {k: statistics.median(v[k] for v in samples) for k in keys}
            merged["spread"] = {k: (min(v[k] for v in samples), max(v[k] for v in samples)) for k in keys}
            results.setdefault(source, {})[name] = merged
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
         "call_ratio", "ratio", ("<=", 1.15)),
        ("RPC call round trip, local socket (p50)", "us", "rpc", "BM_RpcRoundTripLocal", "call_p50_us",
         "raw_p50_us", "call_ratio", "ratio", ("<=", 1.15)),
        ("RPC poll-then-read floor, TCP (p50)", "us", "rpc", "BM_RpcRoundTripTcp", "polled_p50_us", "raw_p50_us",
         "polled_ratio", None, None),
        ("RPC poll-then-read floor, local socket (p50)", "us", "rpc", "BM_RpcRoundTripLocal", "polled_p50_us",
         "raw_p50_us", "polled_ratio", None, None),
        ("RPC call, 64 KiB reply (p50; baseline: raw + parse)", "us", "rpc", "BM_RpcLargeReply/65536",
         "call_p50_us", "base_p50_us", "call_ratio", "ratio", ("<=", 1.3)),
        ("RPC call, 1 MiB reply (p50; baseline: raw + parse)", "us", "rpc", "BM_RpcLargeReply/1048576",
         "call_p50_us", "base_p50_us", "call_ratio", "ratio", ("<=", 1.3)),
        ("RTDE 1 kHz for 5 s: records lost", "", "rtde", "BM_RtdeLatency1kHz", "sdk_lost", "raw_lost", None,
         "value", ("==", 0)),
        ("RTDE 1 kHz: send-to-callback delay p50", "us", "rtde", "BM_RtdeLatency1kHz", "sdk_p50_us", "raw_p50_us",
         "ratio_p50", None, None),
        ("RTDE 1 kHz: send-to-callback delay p99", "us", "rtde", "BM_RtdeLatency1kHz", "sdk_p99_us", "raw_p99_us",
         None, "extra", ("<", 200.0)),
        ("RTDE 1 kHz: reading thread CPU", "%", "rtde", "BM_RtdeLatency1kHz", "sdk_cpu_pct", "raw_cpu_pct", None,
         None, None),
        ("RTDE 1 kHz, 69 B records: CPU per record (vs raw reader)", "us", "rtde", "BM_RtdeCpu1kHz/layout:0",
         "sdk_cpu_us", "raw_cpu_us", "ratio_raw", "ratio", ("<=", 1.3)),
        ("RTDE 1 kHz, 1.5 KB records: CPU per record (vs reader + SAX decode)", "us", "rtde",
         "BM_RtdeCpu1kHz/layout:1", "sdk_cpu_us", "sax_cpu_us", "ratio_sax", "ratio", ("<=", 2.0)),
        ("RTDE 1 kHz, 15 KB records: CPU per record (vs reader + SAX decode)", "us", "rtde",
         "BM_RtdeCpu1kHz/layout:2", "sdk_cpu_us", "sax_cpu_us", "ratio_sax", "ratio", ("<=", 2.0)),
        ("RTDE records/s to a subscriber (TCP)", "M/s", "rtde", "BM_RtdeThroughput", "sdk_Mrec_s", "raw_Mrec_s",
         "ratio", None, None),
        ("Frame parser throughput (baseline: memcpy of each payload)", "GB/s", "codec", "BM_FrameParser",
         "parser_GB_s", "memcpy_GB_s", "ratio", "ratio", (">=", 0.3)),
        ("CBOR record decode", "M/s", "codec", "BM_RecordDecode", "sdk_Mrec_s", "from_cbor_Mrec_s", "ratio",
         "value", (">=", 1.0)),
        ("CBOR record decode + dispatch", "M/s", "codec", "BM_RecordDispatch", "sdk_Mrec_s", "from_cbor_Mrec_s",
         "ratio", "value", (">=", 1.0)),
        # The fake controller program's long session (a run of its own, see README.md).
        ("Fake controller, small calls: memory growth after warm-up (baseline: at warm-up)", "MiB", "fake",
         "BM_FakeControllerCalls", "rss_growth_MiB", "rss_warm_MiB", None, "value", ("<=", 4.0)),
        ("Fake controller, small calls: round trip p99 (baseline: RPC peer)", "us", "fake",
         "BM_FakeControllerCalls", "fake_p99_us", "peer_p99_us", None, None, None),
        ("Fake controller, small calls: round trip p99.9 (baseline: RPC peer)", "us", "fake",
         "BM_FakeControllerCalls", "fake_p999_us", "peer_p999_us", None, None, None),
        ("Fake controller, small calls: p99.9 / p99 (baseline: RPC peer's)", "x", "fake",
         "BM_FakeControllerCalls", "fake_tail", "peer_tail", "tail_ratio", "ratio", ("<=", 1.5)),
        ("Fake controller, small calls: most a call took over its pair (baseline: RPC peer's)", "us", "fake",
         "BM_FakeControllerCalls", "fake_excess_max_us", "peer_excess_max_us", None, None, None),
        ("Fake controller, small calls: calls 10 ms over their pair (baseline: RPC peer's)", "", "fake",
         "BM_FakeControllerCalls", "fake_stalls", "peer_stalls", None, None, None),
        ("Fake controller, 1 kHz both ways: memory growth after warm-up (baseline: at warm-up)", "MiB", "fake",
         "BM_FakeControllerStream", "rss_growth_MiB", "rss_warm_MiB", None, "value", ("<=", 4.0)),
        ("Fake controller, 100 answers of 64 KiB to a reading client (baseline: RPC peer)", "MB/s", "fake",
         "BM_FakeControllerLargeAnswers/100", "fake_MBps", "peer_MBps", "ratio", None, None),
        ("Fake controller, 1,000 answers of 64 KiB to a reading client (baseline: RPC peer)", "MB/s", "fake",
         "BM_FakeControllerLargeAnswers/1000", "fake_MBps", "peer_MBps", "ratio", None, None),
        ("Fake controller, a call's p99 while 100 clients that do not read are filled (baseline: alone)", "us",
         "fake", "BM_FakeControllerFairness", "during_p99_us", "alone_p99_us", "p99_ratio", "value", ("<", 50000.0)),
    ]

    table = [("figure", "value", "baseline", "ratio", "spread", "goal", "met?")]
    failed = False
    for figure, unit, source, bench, value_key, base_key, ratio_key, goal_key, goal in rows:
        if source in OPTIONAL_SOURCES and source not in results:
            continue
        values = lookup(results.get(source, {}), bench)
        if values is None or "error" in values:
            table.append((figure, "n/a", "", "", "", "", (values or {}).get("error", "not run")))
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
            if subject is None:
                # Nothing to judge: say which figure is missing rather than judge an absent one.
                met = "no figure %s" % {"value": value_key, "ratio": ratio_key, "extra": value_key + " - " + base_key}[
                    goal_key]
                failed = True
            else:
                met = "yes" if CHECKS[op](subject, limit) else "NO"
                if goal_key == "extra":
                    met += " (extra %s)" % fmt(subject, unit)
        table.append((figure, fmt(value, unit), fmt(base, unit), "%.2fx" % ratio if ratio is not None else "",
                      spread(values, ratio_key, value_key, unit), goal_text, met))

    # The engine's work per call without a link, against building and parsing the two texts alone.
    engine = lookup(results.get("rpc", {}), "BM_RpcEngineNoLink")
    texts = lookup(results.get("rpc", {}), "BM_RpcJsonOnly")
    if engine and texts and "error" not in engine and "error" not in texts:
        table.append(("RPC engine per call, no link (vs JSON texts)", fmt(engine["real_time"], "us"),
                      fmt(texts["real_time"], "us"), "%.2fx" % (engine["real_time"] / texts["real_time"]), "", "",
                      ""))

    if python is not None:
        ratio = python["ratio_p50"]
        table.append(("Python call vs C++ call (p50)", fmt(python["py_p50_us"], "us"),
                      fmt(python["cpp_p50_us"], "us"), "%.2fx" % ratio, "", "ratio <=2", "yes" if ratio <= 2 else "NO"))
    else:
        table.append(("Python call vs C++ call (p50)", "n/a", "", "", "", "", "not run"))
        failed = True

    widths = [max(len(str(row[i])) for row in table) for i in range(len(table[0]))]
    for n, row in enumerate(table):
        print("  ".join(str(cell).ljust(widths[i]) for i, cell in enumerate(row)).rstrip())
        if n == 0:
            print("  ".join("-" * w for w in widths))
    return 1 if failed else 0


def spread(values, ratio_key, value_key, unit):
    """The range over the repetitions of the ratio, or of the value where there is no ratio."""
    low_high = values.get("spread", {}).get(ratio_key or value_key)
    if low_high is None or low_high[0] == low_high[1]:
        return ""
    if ratio_key:
        return "%.2f-%.2fx" % low_high
    return "%s-%s" % (fmt(low_high[0], unit), fmt(low_high[1], unit))


def fmt(value, unit):
    if value is None:
        return "n/a"
    if unit == "":
        return "%d" % value
    if unit == "x":
        return "%.2fx" % value
    return "%.3g %s" % (value, unit) if abs(value) < 100 else "%.0f %s" % (value, unit)


if __name__ == "__main__":
    sys.exit(main())
