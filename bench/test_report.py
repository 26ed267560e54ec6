"""The benchmark table: each row shows the figures of its own benchmark and the figure it judges."""

import json
import os
import subprocess
import sys

import pytest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import report  # noqa: E402

REPORT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "report.py")


def run(name, **counters):
    return dict({"name": name, "run_name": name, "run_type": "iteration"}, **counters)


def write(folder, source, *runs):
    with open(os.path.join(folder, source + ".json"), "w") as f:
        json.dump({"benchmarks": list(runs)}, f)


# A benchmark whose name starts with another's comes first, as a set may well order them.
CODEC = [
    run("BM_RecordDispatchVsSax/layout:0", payload_bytes=69, sdk_us=0.3, sax_us=0.2, ratio=1.5),
    run("BM_RecordDispatch", sdk_Mrec_s=2.44, from_cbor_Mrec_s=1.06, ratio=2.30),
    run("BM_RecordDecode", sdk_Mrec_s=2.97, from_cbor_Mrec_s=1.16, ratio=2.62),
    run("BM_FrameParser", parser_GB_s=10.4, memcpy_GB_s=50.7, ratio=0.21),
]

FAKE = [
    run("BM_FakeControllerCalls/iterations:1/real_time", calls=1e6, rss_growth_MiB=0.5, rss_warm_MiB=6.0,
        fake_p99_us=60.0, peer_p99_us=50.0, fake_p999_us=90.0, peer_p999_us=80.0, fake_tail=1.5, peer_tail=1.6,
        tail_ratio=0.94, fake_excess_max_us=900.0, peer_excess_max_us=800.0, fake_stalls=3, peer_stalls=4),
    run("BM_FakeControllerStream/iterations:1/real_time", rss_growth_MiB=0.25, rss_warm_MiB=7.0),
    run("BM_FakeControllerLargeAnswers/100/iterations:1/real_time", fake_MBps=2000.0, peer_MBps=4000.0, ratio=0.5),
    run("BM_FakeControllerLargeAnswers/1000/iterations:1/real_time", fake_MBps=3000.0, peer_MBps=4000.0,
        ratio=0.75),
    run("BM_FakeControllerFairness/iterations:1/real_time", during_p99_us=60000.0, alone_p99_us=500.0,
        p99_ratio=120.0),
]


def table(folder, seed="0"):
    """The report's rows by figure, and its exit status."""
    done = subprocess.run([sys.executable, REPORT, str(folder)], capture_output=True, text=True,
                          env=dict(os.environ, PYTHONHASHSEED=seed))
    rows = {}
    for line in done.stdout.splitlines()[2:]:
        cells = [c for c in line.split("  ") if c.strip()]
        rows[cells[0].strip()] = [c.strip() for c in cells[1:]]
    return rows, done.returncode


def test_lookup_takes_the_named_benchmark_not_one_that_starts_alike():
    results = {r["name"]: r for r in CODEC}
    assert report.lookup(results, "BM_RecordDispatch")["sdk_Mrec_s"] == 2.44
    with_arguments = {"BM_RtdeCpu1kHz/layout:0/iterations:1/real_time": {"ratio_raw": 1.1}}
    assert report.lookup(with_arguments, "BM_RtdeCpu1kHz/layout:0") == {"ratio_raw": 1.1}
    assert report.lookup(with_arguments, "BM_RtdeCpu1kHz/layout:") is None


@pytest.mark.parametrize("seed", [str(n) for n in range(4)])
def test_a_row_shows_the_figure_it_judges(tmp_path, seed):
    write(tmp_path, "codec", *CODEC)
    rows, _ = table(tmp_path, seed)
    assert rows["CBOR record decode + dispatch"] == ["2.44 M/s", "1.06 M/s", "2.30x", "value >=1 M/s", "yes"]
    assert rows["CBOR record decode"] == ["2.97 M/s", "1.16 M/s", "2.62x", "value >=1 M/s", "yes"]


@pytest.mark.parametrize("parser, memcpy, ratio, shown", [
    (10.4, 50.7, 0.21, ["10.4 GB/s", "50.7 GB/s", "0.21x", "ratio >=0.3", "NO"]),
    (4.0, 8.0, 0.5, ["4 GB/s", "8 GB/s", "0.50x", "ratio >=0.3", "yes"]),
])
def test_the_frame_parser_is_judged_by_its_ratio_to_memcpy_not_its_speed(tmp_path, parser, memcpy, ratio, shown):
    write(tmp_path, "codec", run("BM_FrameParser", parser_GB_s=parser, memcpy_GB_s=memcpy, ratio=ratio))
    rows, _ = table(tmp_path)
    assert rows["Frame parser throughput (baseline: memcpy of each payload)"] == shown


def test_a_missing_figure_is_named_not_judged(tmp_path):
    write(tmp_path, "codec", run("BM_RecordDispatch", from_cbor_Mrec_s=1.06, ratio=2.30))
    rows, status = table(tmp_path)
    assert rows["CBOR record decode + dispatch"] == ["n/a", "1.06 M/s", "2.30x", "value >=1 M/s",
                                                     "no figure sdk_Mrec_s"]
    assert status == 1


def test_the_fake_controller_rows_appear_with_their_run(tmp_path):
    write(tmp_path, "codec", *CODEC)
    rows, _ = table(tmp_path)
    assert not [figure for figure in rows if figure.startswith("Fake controller")]

    write(tmp_path, "fake", *FAKE)
    rows, _ = table(tmp_path)
    assert rows["Fake controller, small calls: memory growth after warm-up (baseline: at warm-up)"] == [
        "0.5 MiB", "6 MiB", "value <=4 MiB", "yes"]
    assert rows["Fake controller, small calls: p99.9 / p99 (baseline: RPC peer's)"] == [
        "1.50x", "1.60x", "0.94x", "ratio <=1.5", "yes"]
    assert rows["Fake controller, small calls: calls 10 ms over their pair (baseline: RPC peer's)"] == ["3", "4"]
    assert rows["Fake controller, 1 kHz both ways: memory growth after warm-up (baseline: at warm-up)"] == [
        "0.25 MiB", "7 MiB", "value <=4 MiB", "yes"]
    assert rows["Fake controller, 100 answers of 64 KiB to a reading client (baseline: RPC peer)"] == [
        "2000 MB/s", "4000 MB/s", "0.50x"]
    assert rows["Fake controller, 1,000 answers of 64 KiB to a reading client (baseline: RPC peer)"] == [
        "3000 MB/s", "4000 MB/s", "0.75x"]
    assert rows["Fake controller, a call's p99 while 100 clients that do not read are filled (baseline: alone)"] == [
        "60000 us", "500 us", "120.00x", "value <50000 us", "NO"]
