#!/usr/bin/env bash
# Builds the API reference of the public headers with Doxygen; any Doxygen warning (an
# undocumented public class or method, a broken reference) fails the build.
#   scripts/docs.sh [build-dir]     (default build-docs; the pages land in <build-dir>/docs/html)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh docs
source scripts/ccache-env.sh

dir=${1:-build-docs}
cmake -S . -B "$dir" -G Ninja -DOVRA_BUILD_TESTS=OFF -DOVRA_BUILD_PYTHON=OFF -DOVRA_BUILD_BENCH=OFF \
      -DOVRA_BUILD_EXAMPLES=OFF >/dev/null
cmake --build "$dir" --target docs
echo "docs: $dir/docs/html/index.html"
