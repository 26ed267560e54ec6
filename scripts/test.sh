#!/usr/bin/env bash
# Sets up a fresh machine, builds, and runs the tests (C++ and Python) through ctest.
#   scripts/test.sh           every test, in the normal build in build/
#   scripts/test.sh --asan    the unit, wire and legacy tests with the SDK under AddressSanitizer and
#                             UndefinedBehaviorSanitizer, in build-asan/
#   scripts/test.sh --tsan    the wire and legacy tests (the threaded ones) under ThreadSanitizer, in
#                             build-tsan/
# A sanitizer run builds only the test groups it runs. Parallel jobs: CMAKE_BUILD_PARALLEL_LEVEL for
# the build (default: every core), CTEST_PARALLEL_LEVEL for the tests (default: twice the cores, as
# most tests spend their time waiting on sockets and timers).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
source scripts/ccache-env.sh

only_tests=(-DOVRA_BUILD_PYTHON=OFF -DOVRA_BUILD_BENCH=OFF -DOVRA_BUILD_EXAMPLES=OFF -DOVRA_BUILD_DOCS=OFF)
case "${1:-}" in
  "") dir=build; flags=(); labels=() ;;
  --asan) dir=build-asan; flags=(-DOVRA_SANITIZE="address;undefined" "${only_tests[@]}"); labels=(unit wire legacy) ;;
  --tsan) dir=build-tsan; flags=(-DOVRA_SANITIZE=thread "${only_tests[@]}"); labels=(wire legacy) ;;
  *) echo "usage: $0 [--asan|--tsan]" >&2; exit 2 ;;
esac

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

jobs=${CTEST_PARALLEL_LEVEL:-$((2 * $(nproc)))}
cmake -S . -B "$dir" -G Ninja -DOVRA_WERROR=ON "${flags[@]}" >/dev/null
if [ ${#labels[@]} -eq 0 ]; then
  cmake --build "$dir"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure
else
  cmake --build "$dir" --target "${labels[@]/#/tests_}"
  selection=$(IFS='|'; echo "${labels[*]}")
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure -L "^($selection)\$"
fi
