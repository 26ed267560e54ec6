#!/usr/bin/env bash
# The main job: sets up the machine, builds, starts the fake controller (a simulated robot
# "rob1") on loopback and runs the demonstration against it, from C++ and from Python.
# Exits 0 when both passes worked.
#   scripts/demo.sh                 builds in build/
#   OVRA_BUILD_DIR=dir scripts/demo.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
source scripts/ccache-env.sh

dir=${OVRA_BUILD_DIR:-build}
cmake -S . -B "$dir" -G Ninja -DOVRA_WERROR=ON >/dev/null
cmake --build "$dir" --target fake_controller_exe example_demo pyovra_sdk

# The fake controller lives as long as the pipe on its standard input.
coproc FAKE { exec "$dir/tests/fake_controller" --robots rob1; }
trap 'kill "$FAKE_PID" 2>/dev/null || true; wait "$FAKE_PID" 2>/dev/null || true' EXIT
if ! read -r -t 20 ports <&"${FAKE[0]}"; then
  echo "demo: the fake controller did not start" >&2
  exit 1
fi
port() { sed -E "s/.*\"$1\":([0-9]+).*/\1/" <<<"$ports"; }
args=(127.0.0.1 "$(port rpc_port)" "$(port rtde_port)" "$(port script_port)")
echo "== fake controller on 127.0.0.1: $ports"

# The SDK's own log records go to standard error; keep them apart from the demonstration.
log="$dir/demo.log"
: >"$log"
echo "== C++ (examples/cpp/demo.cpp; the SDK's log in $log)"
"$dir/examples/demo" "${args[@]}" 2>>"$log" || { tail -n 20 "$log" >&2; echo "demo: the C++ pass failed" >&2; exit 1; }
echo "== Python (examples/python/demo.py with pyovra_sdk)"
PYTHONPATH="$dir/python" PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 examples/python/demo.py "${args[@]}" 2>>"$log" \
  || { tail -n 20 "$log" >&2; echo "demo: the Python pass failed" >&2; exit 1; }
echo "== demo passed"
