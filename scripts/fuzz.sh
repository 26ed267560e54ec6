#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer) and
# runs each for a set time, several at once. Fails when any target finds a crash, a hang, a leak
# or an excessive allocation; its reproducer (crash-*, leak-*, timeout-*, oom-*) is left in
# build-fuzz/fuzz-run/<target>/.
#   scripts/fuzz.sh                 every target for 30 s (what CI runs)
#   scripts/fuzz.sh 3600            every target for an hour
#   scripts/fuzz.sh 600 fuzz_rpc_reply fuzz_rtde_record
# Environment: FUZZ_PARALLEL targets run at once (default: the number of cores), FUZZ_WORKERS
# processes per target sharing its corpus (default 1), FUZZ_RUNS executions per process at most
# (default: no limit, only the time).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh fuzz
source scripts/ccache-env.sh

seconds=${1:-30}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_frame_parser fuzz_rpc_reply fuzz_rtde_record fuzz_rtde_greeting fuzz_script_events)
parallel=${FUZZ_PARALLEL:-$(nproc)}
workers=${FUZZ_WORKERS:-1}
runs=${FUZZ_RUNS:--1}

dir=build-fuzz
root=$PWD
cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DOVRA_FUZZ=ON -DOVRA_WERROR=ON \
      -DOVRA_BUILD_TESTS=OFF -DOVRA_BUILD_PYTHON=OFF -DOVRA_BUILD_BENCH=OFF -DOVRA_BUILD_EXAMPLES=OFF \
      -DOVRA_BUILD_DOCS=OFF >/dev/null
cmake --build "$dir" --target fuzz_targets

# Largest input per target: a few frames for the parser, well above any real message for the rest
# (longer inputs only slow the search down; nesting and length limits are reached far below).
max_len() {
  case "$1" in
    fuzz_frame_parser) echo 4096 ;;
    *) echo 16384 ;;
  esac
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

run() {
  local target=$1 work="$dir/fuzz-run/$1"
  mkdir -p "$work/corpus"
  rm -f "$work"/log "$work"/fuzz-*.log
  local mode=()
  [ "$workers" -gt 1 ] && mode=(-jobs="$workers" -workers="$workers")
  # The first corpus directory collects what the run finds; the seeds are read only. With several
  # workers libFuzzer writes each one's output to fuzz-<n>.log in the working directory.
  (cd "$work" && "$root/$dir/fuzz/$target" "${mode[@]}" -runs="$runs" -max_total_time="$seconds" \
      -max_len="$(max_len "$target")" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=256 \
      -print_final_stats=1 -artifact_prefix=./ corpus "$root/fuzz/corpus/$target" >log 2>&1)
}

# Executions of a finished run, summed over its workers (whose logs the main log repeats).
executions() {
  local logs=("$dir/fuzz-run/$1"/fuzz-*.log)
  [ -e "${logs[0]}" ] || logs=("$dir/fuzz-run/$1/log")
  sed -n 's/^stat::number_of_executed_units: *//p' "${logs[@]}" | awk '{n += $1} END {print n + 0}'
}

pids=() names=() failed=()
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do sleep 1; done
  echo "fuzz: $target for ${seconds}s"
  run "$target" &
  pids+=($!) names+=("$target")
done
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz: ${names[$i]} clean, $(executions "${names[$i]}") executions"
  else
    failed+=("${names[$i]}")
    echo "fuzz: ${names[$i]} FAILED (log: $dir/fuzz-run/${names[$i]}/log)" >&2
    tail -n 40 "$dir/fuzz-run/${names[$i]}"/log "$dir/fuzz-run/${names[$i]}"/fuzz-*.log >&2 2>/dev/null || true
  fi
done
[ ${#failed[@]} -eq 0 ] || { echo "fuzz: failures in ${failed[*]}" >&2; exit 1; }
