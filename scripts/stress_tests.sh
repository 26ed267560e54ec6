#!/usr/bin/env bash
# Runs the whole ctest several times with every core busy: one busy loop per core beside
# `ctest -j$(nproc)`. A test that passes only when its threads are scheduled promptly fails here.
#   scripts/stress_tests.sh [runs] [--tsan]
#     runs     how many ctest runs (default 10)
#     --tsan   the ThreadSanitizer run's tests (wire and legacy, in build-tsan/) instead of every test
# Builds first, as scripts/test.sh does. Prints each run's result and failed tests, then how many runs
# passed; exits non-zero when one failed. Each run's output is kept in <build dir>/stress-logs/.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=10
mode=""
for arg in "$@"; do
  case "$arg" in
    --tsan) mode=--tsan ;;
    [0-9]*) runs=$arg ;;
    *) echo "usage: $0 [runs] [--tsan]" >&2; exit 2 ;;
  esac
done

scripts/setup.sh
source scripts/ccache-env.sh
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

if [ "$mode" = --tsan ]; then
  dir=build-tsan
  cmake -S . -B "$dir" -G Ninja -DOVRA_WERROR=ON -DOVRA_SANITIZE=thread -DOVRA_BUILD_PYTHON=OFF \
        -DOVRA_BUILD_BENCH=OFF -DOVRA_BUILD_EXAMPLES=OFF -DOVRA_BUILD_DOCS=OFF >/dev/null
  cmake --build "$dir" --target tests_wire tests_legacy
  selection=(-L '^(wire|legacy)$')
else
  dir=build
  cmake -S . -B "$dir" -G Ninja -DOVRA_WERROR=ON >/dev/null
  cmake --build "$dir"
  selection=()
fi

cores=$(nproc)
busy=()
stop_busy() {
  for pid in "${busy[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  wait "${busy[@]}" 2>/dev/null || true
}
trap stop_busy EXIT
trap 'exit 130' INT TERM
for _ in $(seq "$cores"); do
  (while :; do :; done) &
  busy+=($!)
done

logs=$dir/stress-logs
mkdir -p "$logs"
passed=0
for run in $(seq "$runs"); do
  log=$logs/run-$run.log
  start=$(date +%s)
  if ctest --test-dir "$dir" -j "$cores" --output-on-failure "${selection[@]}" >"$log" 2>&1; then
    passed=$((passed + 1))
    echo "run $run: passed ($(($(date +%s) - start)) s)"
  else
    echo "run $run: FAILED ($(($(date +%s) - start)) s), see $log"
    sed -n '/^The following tests FAILED:/,$p' "$log" | grep -E '^[[:space:]]+[0-9]+ - ' || true
  fi
done
echo "stress: $passed of $runs runs passed with $cores busy loops beside ctest -j$cores${mode:+ ($mode)}"
[ "$passed" -eq "$runs" ]
