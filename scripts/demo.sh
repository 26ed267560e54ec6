#!/usr/bin/env bash
# The main job: sets up, builds, starts the fake controller on loopback and runs the
# demonstration against it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build

# The fake controller lives as long as the pipe on its standard input.
coproc FAKE { exec build/tests/fake_controller; }
read -r ports <&"${FAKE[0]}"
rpc_port=$(/usr/bin/python3 -c 'import json,sys; print(json.loads(sys.argv[1])["rpc_port"])' "$ports")
echo "fake controller: $ports"

status=0
build/examples/connect_and_read 127.0.0.1 "$rpc_port" || status=$?

kill "$FAKE_PID" 2>/dev/null || true
wait "$FAKE_PID" 2>/dev/null || true
exit $status
