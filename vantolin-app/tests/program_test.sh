#!/usr/bin/env bash
# The whole program under a virtual X server: the unattended script, the screenshot hook,
# the window size and title, the exit without a display, and an idle window's CPU use.
set -uo pipefail
exe=$(realpath "$1")
xrun=$(cd "$(dirname "$0")/../.." && pwd)/scripts/with-xvfb.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}'; }

# The script's lines in their order, then a clean exit.
out=$(cd "$work" && VANTOLIN_COMMANDS='help help; nosuch.cmd; echo hello   world' timeout 60 "$xrun" "$exe")
rc=$?
expected=$'> nosuch.cmd\nUnknown command.\n> help help\nhelp [--command]\n  List available commands, or show details for one.\n  - command (string, optional): Command to describe.\n> echo hello   world\nhello world'
[ $rc -eq 0 ] || fail "script run exited $rc"
[ "$out" = "$expected" ] || fail "script output was:"$'\n'"$out"

# The screenshot hook writes a PNG of the window at the asked size; a bad size falls back.
for case in "1280x800 1280x800" "abc 1440x900" "1920X1080 1440x900"; do
  set -- $case
  rm -f "$work/shot.png"
  VANTOLIN_SCREENSHOT="$work/shot.png" VANTOLIN_SIZE="$1" timeout 60 "$xrun" "$exe" >/dev/null
  rc=$?
  [ $rc -eq 0 ] || fail "screenshot with VANTOLIN_SIZE=$1 exited $rc"
  [ -f "$work/shot.png" ] || { fail "no screenshot for VANTOLIN_SIZE=$1"; continue; }
  [ "$(png_size "$work/shot.png")" = "$2" ] || fail "VANTOLIN_SIZE=$1 gave $(png_size "$work/shot.png"), not $2"
done

# With no display: one error line, nothing on the standard output, exit code 1.
env -u DISPLAY -u WAYLAND_DISPLAY "$exe" >"$work/out" 2>"$work/err"
rc=$?
[ $rc -eq 1 ] || fail "no display exited $rc"
[ ! -s "$work/out" ] || fail "no display wrote to the standard output"
grep -q '^Error: ' "$work/err" || fail "no display: no 'Error: ' line: $(cat "$work/err")"

# The title and class, and an idle window that sleeps.
cat >"$work/idle.sh" <<'INNER'
"$1" >/dev/null 2>&1 &
pid=$!
for _ in $(seq 50); do xprop -name "Vantolin 3.10.0" WM_NAME >/dev/null 2>&1 && break; sleep 0.1; done
xprop -name "Vantolin 3.10.0" WM_NAME WM_CLASS
sleep 1
t0=$(awk '{print $14+$15}' /proc/$pid/stat)
sleep 2
t1=$(awk '{print $14+$15}' /proc/$pid/stat)
echo "ticks $((t1 - t0))"
kill $pid
wait $pid 2>/dev/null
INNER
props=$(timeout 60 "$xrun" bash "$work/idle.sh" "$exe")
echo "$props" | grep -q 'WM_NAME(STRING) = "Vantolin 3.10.0"\|WM_NAME(UTF8_STRING) = "Vantolin 3.10.0"' || fail "title: $props"
echo "$props" | grep -q 'WM_CLASS(STRING) = "vantolin", "vantolin"' || fail "class: $props"
ticks=$(echo "$props" | awk '/^ticks/ {print $2}')
# Two idle seconds may cost a few clock ticks (1/100 s each), not a busy loop's 200.
[ -n "$ticks" ] && [ "$ticks" -le 10 ] || fail "idle window used $ticks ticks in 2 s"

echo "idle ticks: $ticks"
if [ $failures -eq 0 ]; then echo "program tests passed"; else exit 1; fi
