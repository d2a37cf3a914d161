#!/usr/bin/env bash
# A display that takes the connection and never answers: the program gives up after its bounded
# wait, says so, and ends with status 1 (not the outer time-out's 124 or 137). Run in a network namespace
# of its own, so that the display's port 6000 is free.
source "$(dirname "$0")/program_preamble.sh"
$python - "$work/accepted" >"$work/listener.log" 2>&1 <<'PY' &
import socket, sys, time
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", 6000))
s.listen(4)
held = []
while True:
    c, _ = s.accept()
    held.append(c)  # never read, never answered
    open(sys.argv[1], "a").write("accepted\n")
PY
listener=$!
trap 'kill $listener 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do
  $python -c 'import socket; socket.create_connection(("127.0.0.1", 6000)).close()' 2>/dev/null && break
  sleep 0.1
done
rm -f "$work/accepted"
status=0
err=$(cd "$work" && DISPLAY=127.0.0.1:0 VANTOLIN_COMMANDS="app.version" timeout -k 5 60 "$exe" 2>&1 >/dev/null) || status=$?
[ "$status" -eq 1 ] || fail "status $status, not 1"
[ -s "$work/accepted" ] || fail "the program never reached the display: $(cat "$work/listener.log")"
[ "$err" = 'Error: Could not open the window: the display "127.0.0.1:0" did not answer within 20 seconds.' ] ||
  fail "message: $err"
[ "$failures" -eq 0 ] && echo "display wait: ok"
exit $((failures > 0))
