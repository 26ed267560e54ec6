#!/usr/bin/env bash
# Sets up a fresh machine, builds, and runs every test (C++ and Python) through ctest.
#   scripts/test.sh           the normal build in build/
#   scripts/test.sh --asan    the C++ tests under AddressSanitizer and UndefinedBehaviorSanitizer
#   scripts/test.sh --tsan    the threaded and wire tests under ThreadSanitizer
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

dir=build
flags=()
select=()
case "${1:-}" in
  "") ;;
  --asan) dir=build-asan; flags=(-DOVRA_SANITIZE="address;undefined" -DOVRA_BUILD_PYTHON=OFF -DOVRA_BUILD_BENCH=OFF) ;;
  --tsan) dir=build-tsan; flags=(-DOVRA_SANITIZE=thread -DOVRA_BUILD_PYTHON=OFF -DOVRA_BUILD_BENCH=OFF)
          select=(-L 'wire|legacy') ;;
  *) echo "usage: $0 [--asan|--tsan]" >&2; exit 2 ;;
esac

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

cmake -S . -B "$dir" -G Ninja -DOVRA_WERROR=ON "${flags[@]}" >/dev/null
cmake --build "$dir"
ctest --test-dir "$dir" -j "$(nproc)" --output-on-failure "${select[@]}"
