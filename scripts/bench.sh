#!/usr/bin/env bash
# Builds the benchmarks in Release, runs them and prints one table: each figure, the baseline
# measured beside it in the same run, their ratio, the goal and whether it was met.
#   scripts/bench.sh             three repetitions of each benchmark; the table shows their medians
#   scripts/bench.sh 1           one repetition (quicker, noisier)
# Raw results are kept in build-bench/bench-results/. Absolute times drift between runs and
# machines; only the ratios are comparable.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
source scripts/ccache-env.sh

repetitions=${1:-3}
dir=build-bench
out=$dir/bench-results
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DOVRA_WERROR=ON -DOVRA_BUILD_TESTS=OFF \
      -DOVRA_BUILD_PYTHON=ON -DOVRA_BUILD_BENCH=ON >/dev/null
cmake --build "$dir" --target ovra_bench_rpc ovra_bench_rtde ovra_bench_codec ovra_bench_rpc_peer pyovra_sdk
mkdir -p "$out"

for name in rpc rtde codec; do
  echo "bench: running ovra_bench_$name" >&2
  "$dir/bench/ovra_bench_$name" --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
      --benchmark_format=console --benchmark_out_format=json --benchmark_out="$out/$name.json" >&2
done
echo "bench: running python_call.py" >&2
module_dir=$(dirname "$(find "$dir/python" -maxdepth 1 -name 'pyovra_sdk*.so' | head -n 1)")
/usr/bin/python3 bench/python_call.py --peer "$dir/bench/ovra_bench_rpc_peer" --module-dir "$module_dir" \
    --rounds "$((repetitions < 3 ? 3 : repetitions + 2))" >"$out/python.json"

/usr/bin/python3 bench/report.py "$out"
