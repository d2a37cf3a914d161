#!/usr/bin/env bash
# Runs a command under a fresh virtual X server, whatever display the caller has; a TERM or INT
# given to this script is passed on to the command, and the server goes with it.
set -uo pipefail
unset DISPLAY WAYLAND_DISPLAY
dir=$(mktemp -d)
# Held keys never repeat: a test holds a key until the program has drawn it, and repeats would keep
# the program busy for as long.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -ardelay 2000000000 3>"$dir/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$dir"' EXIT
for _ in $(seq 200); do
  [ -s "$dir/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || { echo "with-xvfb: the virtual X server did not start" >&2; exit 1; }
  sleep 0.05
done
[ -s "$dir/display" ] || { echo "with-xvfb: the virtual X server did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$dir/display")"
"$@" &
child=$!
trap 'kill -TERM "$child" 2>/dev/null' TERM INT
rc=0
while :; do
  wait "$child"
  rc=$?
  kill -0 "$child" 2>/dev/null || break
done
exit "$rc"
