#!/usr/bin/env bash
# Starts the fake controller (with a simulated robot "rob1") on loopback, runs a command with the
# arguments 127.0.0.1 <rpc_port> <rtde_port> <script_port> appended, stops the controller and
# exits with the command's status (or 1 when the controller itself did not end cleanly).
#   run_with_fake.sh <fake_controller> <command> [args...]
set -euo pipefail
fake=$1
shift

# The fake controller ends when the pipe on its standard input closes, even if we are killed.
coproc FAKE { exec "$fake" --robots rob1; }
fake_pid=$FAKE_PID
fake_in=${FAKE[1]}
trap 'kill "$fake_pid" 2>/dev/null || true; wait "$fake_pid" 2>/dev/null || true' EXIT
if ! read -r -t 20 ports <&"${FAKE[0]}"; then
  echo "run_with_fake: the fake controller printed no ports" >&2
  exit 1
fi
# {"rpc_port":N,"rtde_port":N,"rtde_udp_port":N,"script_port":N}
port() { sed -E "s/.*\"$1\":([0-9]+).*/\1/" <<<"$ports"; }

status=0
"$@" 127.0.0.1 "$(port rpc_port)" "$(port rtde_port)" "$(port script_port)" || status=$?

# A clean stop, so that a sanitizer build of the controller reports what it found.
eval "exec $fake_in>&-"
fake_status=0
wait "$fake_pid" || fake_status=$?
trap - EXIT
if [ "$fake_status" -ne 0 ]; then
  echo "run_with_fake: the fake controller ended with status $fake_status" >&2
  [ "$status" -ne 0 ] || status=1
fi
exit $status
