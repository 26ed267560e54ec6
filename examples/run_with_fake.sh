#!/usr/bin/env bash
# Starts the fake controller (with a simulated robot "rob1") on loopback, runs a command with the
# arguments 127.0.0.1 <rpc_port> <rtde_port> <script_port> appended, stops the controller and
# exits with the command's status (or 1 when the controller itself did not end cleanly).
# With --legacy, the controller also serves a legacy base port and the command gets
# 127.0.0.1 <legacy_port> instead.
#   run_with_fake.sh [--legacy] <fake_controller> <command> [args...]
set -euo pipefail
legacy=false
if [ "$1" = "--legacy" ]; then
  legacy=true
  shift
fi
fake=$1
shift
fake_args=(--robots rob1)
if $legacy; then
  fake_args+=(--legacy-port 0)
fi

# The fake controller ends when the pipe on its standard input closes, even if we are killed.
coproc FAKE { exec "$fake" "${fake_args[@]}"; }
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
if $legacy; then
  "$@" 127.0.0.1 "$(port legacy_port)" || status=$?
else
  "$@" 127.0.0.1 "$(port rpc_port)" "$(port rtde_port)" "$(port script_port)" || status=$?
fi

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
