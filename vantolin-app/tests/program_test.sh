#!/usr/bin/env bash
# The whole program under a virtual X server: the unattended script, the screenshot hook,
# the window size, least size and title, the exit without a display, an idle window's CPU use,
# and input that once crashed or hung it (a huge size, a long line, a pipe, a failed picture).
# The second argument picks one part, so that each runs as a test of its own; with none, all run.
set -uo pipefail
exe=$(realpath "$1")
parts=${2:-script screenshots large-screenshots images window}
xrun=$(cd "$(dirname "$0")/../.." && pwd)/scripts/with-xvfb.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}'; }

# Screenshots at each "VANTOLIN_SIZE want" case given: the PNG's size must be the wanted one.
screenshots_at() {
  for case in "$@"; do
    set -- $case
    rm -f "$work/shot.png"
    VANTOLIN_SCREENSHOT="$work/shot.png" VANTOLIN_SIZE="$1" timeout 60 "$xrun" "$exe" >/dev/null
    rc=$?
    [ $rc -eq 0 ] || fail "screenshot with VANTOLIN_SIZE=$1 exited $rc"
    [ -f "$work/shot.png" ] || { fail "no screenshot for VANTOLIN_SIZE=$1"; continue; }
    [ "$(png_size "$work/shot.png")" = "$2" ] || fail "VANTOLIN_SIZE=$1 gave $(png_size "$work/shot.png"), not $2"
  done
}

part_script() {
  # The script's lines in their order; a line that names no command makes the run end with 3.
  out=$(cd "$work" && VANTOLIN_COMMANDS='help help; nosuch.cmd; echo hello   world' timeout 60 "$xrun" "$exe")
  rc=$?
  expected=$'> help help\nhelp [--command]\n  List available commands, or show details for one.\n  - command (string, optional): Command to describe.\n> nosuch.cmd\nUnknown command.\n> echo hello   world\nhello world'
  [ $rc -eq 3 ] || fail "script run with an unknown command exited $rc"
  [ "$out" = "$expected" ] || fail "script output was:"$'\n'"$out"

  # Every command succeeded: a clean exit. A failed command or refused arguments: 3, each answer
  # in script order.
  (cd "$work" && VANTOLIN_COMMANDS='echo one; help echo' timeout 60 "$xrun" "$exe" >/dev/null)
  rc=$?
  [ $rc -eq 0 ] || fail "a script that succeeded exited $rc"
  out=$(cd "$work" && VANTOLIN_COMMANDS='echo one; image.info; image.select; echo two' timeout 60 "$xrun" "$exe")
  rc=$?
  [ $rc -eq 3 ] || fail "a script with failed commands exited $rc"
  expected=$'> echo one\none\n> image.info\nERROR image.info: no image selected — specify one by name or index\n> image.select\nERROR image.select: missing required argument "target"\n> echo two\ntwo'
  [ "$out" = "$expected" ] || fail "failed commands answered:"$'\n'"$out"

  # A path on the command line that does not open is reported before the first line, and fails the run.
  printf 'hi' >"$work/notes.txt"
  out=$(cd "$work" && VANTOLIN_COMMANDS='echo a' timeout 60 "$xrun" "$exe" "$work/missing.png" "$work/notes.txt")
  rc=$?
  [ $rc -eq 3 ] || fail "a run whose paths did not open exited $rc"
  expected="ERROR $work/missing.png did not open: No such file or directory"$'\n'"ERROR $work/notes.txt did not open: notes.txt is not a file Vantolin opens — PNG, TGA, JPEG, WebP, .zorb, .glb, a scene or a .zip of one."$'\n> echo a\na'
  [ "$out" = "$expected" ] || fail "paths that did not open answered:"$'\n'"$out"

  # A script that is not UTF-8 does not run, the run says so and ends, failed (no screenshot asked).
  VANTOLIN_COMMANDS=$'echo \xff' timeout 60 "$xrun" "$exe" >"$work/out" 2>"$work/err"
  rc=$?
  [ $rc -eq 1 ] || fail "a script that is not UTF-8 exited $rc"
  [ "$(cat "$work/err")" = "VANTOLIN_COMMANDS is not valid UTF-8; no script runs." ] || fail "not UTF-8: $(cat "$work/err")"
  [ ! -s "$work/out" ] || fail "a script that is not UTF-8 ran: $(cat "$work/out")"

  # A line longer than a draw list holds is drawn cut: the window goes on, the output keeps it whole.
  long="/nonexistent/$(head -c 16400 /dev/zero | tr '\0' a)"
  out=$(cd "$work" && VANTOLIN_COMMANDS="app.import $long" VANTOLIN_SCREENSHOT="$work/long.png" timeout 60 "$xrun" "$exe")
  rc=$?
  [ $rc -eq 3 ] || fail "a long line (a failed import) exited $rc"
  [ "$(head -n1 <<<"$out")" = "> app.import $long" ] || fail "a long line was not echoed whole"
  [ -f "$work/long.png" ] || fail "no screenshot after a long line"

  # A named pipe and a link to /dev/zero are refused at once, never read.
  mkfifo "$work/pipe.png"
  ln -s /dev/zero "$work/zero.png"
  out=$(cd "$work" && VANTOLIN_COMMANDS="app.import $work/pipe.png; app.import $work/zero.png" timeout -k 5 30 "$xrun" "$exe")
  rc=$?
  [ $rc -eq 3 ] || fail "importing a pipe and a device exited $rc"
  grep -qx "ERROR app.import: not a regular file (a named pipe)" <<<"$out" || fail "pipe import: $out"
  grep -qx "ERROR app.import: not a regular file (a character device)" <<<"$out" || fail "device import: $out"
}

# The screenshot hook writes a PNG of the window at the asked size; a bad size falls back.
part_screenshots() {
  screenshots_at "1280x800 1280x800" "abc 1440x900" "1920X1080 1440x900"
  # A picture that cannot be written (a folder is in its place) fails the run, saying why.
  mkdir -p "$work/taken.png"
  VANTOLIN_SCREENSHOT="$work/taken.png" timeout 60 "$xrun" "$exe" >/dev/null 2>"$work/err"
  rc=$?
  [ $rc -eq 1 ] || fail "a screenshot that cannot be written exited $rc"
  grep -qF "screenshot not written to $work/taken.png: Is a directory" "$work/err" || fail "screenshot failure: $(cat "$work/err")"
}

# A size past the display (1920x1080 here) is brought within it.
part_large_screenshots() {
  screenshots_at "32767x32767 1920x1080" "1e30x1e30 1920x1080" "5000x600 1920x600"
}

part_images() {
  # An image opened by path is in Images, and the wait ends once the pipeline worker's result is in.
  if command -v convert >/dev/null; then
    convert -size 64x48 gradient:red-blue "$work/p.png"
    out=$(cd "$work" && VANTOLIN_COMMANDS="app.import $work/p.png; app.wait; app.status" timeout 60 "$xrun" "$exe")
    rc=$?
    [ $rc -eq 0 ] || fail "importing an image exited $rc"
    for line in "Opened p.png. The Images workspace is showing." "Idle." "showing: Images" "images:  1" "busy:    no"; do
      grep -qxF "$line" <<<"$out" || fail "importing an image: no line '$line' in:"$'\n'"$out"
    done
    # Paths on the command line open before the script runs; a file of no known kind and a missing
    # one are reported, and fail the run.
    convert -size 32x32 xc:green "$work/b.tga"
    echo notes >"$work/notes.txt"
    out=$(cd "$work" && VANTOLIN_COMMANDS="app.wait; app.status" VANTOLIN_SCREENSHOT="$work/args.png" \
      timeout 60 "$xrun" "$exe" p.png b.tga notes.txt missing.png)
    rc=$?
    [ $rc -eq 3 ] || fail "opening command-line paths, two of which did not open, exited $rc"
    for line in "showing: Images" "images:  2" "ERROR missing.png did not open: No such file or directory" \
      "ERROR notes.txt did not open: notes.txt is not a file Vantolin opens — PNG, TGA, JPEG, WebP, .zorb, .glb, a scene or a .zip of one."; do
      grep -qxF "$line" <<<"$out" || fail "command-line paths: no line '$line' in:"$'\n'"$out"
    done
    [ -f "$work/args.png" ] || fail "no screenshot after opening command-line paths"
  else
    fail "ImageMagick's convert is missing (scripts/install-deps.sh installs it)"
  fi

  # Three loose images packed into one sheet while the Sheets workspace shows, in a real window.
  if command -v convert >/dev/null; then
    convert -size 48x48 xc:none -fill '#e0483c' -draw 'circle 24,24 24,6' "$work/s1.png"
    convert -size 64x32 xc:none -fill '#3cb4e0' -draw 'roundrectangle 4,4 59,27 8,8' "$work/s2.png"
    convert -size 40x56 gradient:yellow-green "$work/s3.png"
    out=$(VANTOLIN_COMMANDS="app.import $work/s1.png; app.import $work/s2.png; app.import $work/s3.png; app.workspace sheets; app.wait; app.status" \
      VANTOLIN_SCREENSHOT="$work/sheets.png" timeout 60 "$xrun" "$exe")
    rc=$?
    [ $rc -eq 0 ] || fail "the Sheets workspace run exited $rc"
    grep -qxF "showing: Sheets" <<<"$out" || fail "the Sheets workspace did not show:"$'\n'"$out"
    [ -f "$work/sheets.png" ] || fail "no screenshot of the Sheets workspace"
  fi
}

part_window() {
  # With no display: one error line, nothing on the standard output, exit code 1.
  env -u DISPLAY -u WAYLAND_DISPLAY "$exe" >"$work/out" 2>"$work/err"
  rc=$?
  [ $rc -eq 1 ] || fail "no display exited $rc"
  [ ! -s "$work/out" ] || fail "no display wrote to the standard output"
  grep -q '^Error: ' "$work/err" || fail "no display: no 'Error: ' line: $(cat "$work/err")"

  # The title and class, and an idle window that sleeps: once it has settled (a window that never
  # does is still measured, after settle gives up), two seconds of its processor time.
  cat "$(dirname "$0")/settle.sh" - >"$work/idle.sh" <<'INNER'
"$1" >/dev/null 2>&1 &
pid=$!
for _ in $(seq 600); do xprop -name "Vantolin 3.10.0" WM_NAME >/dev/null 2>&1 && break; sleep 0.1; done
xprop -name "Vantolin 3.10.0" WM_NAME WM_CLASS
settle $pid
t0=$(awk '{print $14+$15}' /proc/$pid/stat)
sleep 2
t1=$(awk '{print $14+$15}' /proc/$pid/stat)
echo "ticks $((t1 - t0))"
kill $pid
wait $pid 2>/dev/null
INNER
  props=$(timeout 180 "$xrun" bash "$work/idle.sh" "$exe")
  grep -q 'WM_NAME(STRING) = "Vantolin 3.10.0"\|WM_NAME(UTF8_STRING) = "Vantolin 3.10.0"' <<<"$props" || fail "title: $props"
  grep -q 'WM_CLASS(STRING) = "vantolin", "vantolin"' <<<"$props" || fail "class: $props"
  ticks=$(echo "$props" | awk '/^ticks/ {print $2}')
  # Two idle seconds may cost a few clock ticks (1/100 s each), not a busy loop's 200.
  [ -n "$ticks" ] && [ "$ticks" -le 10 ] || fail "idle window used $ticks ticks in 2 s"
  echo "idle ticks: $ticks"

  # The screens are laid out down to 800 × 600: the window is held there, or at the size it opened
  # at when that is smaller.
  cat >"$work/least.sh" <<'INNER'
"$1" >/dev/null 2>&1 &
pid=$!
for _ in $(seq 600); do xprop -name "Vantolin 3.10.0" WM_NORMAL_HINTS 2>/dev/null | grep minimum && break; sleep 0.1; done
kill $pid
wait $pid 2>/dev/null
INNER
  for case in "1440x900 800 by 600" "640x700 640 by 600"; do
    least=$(VANTOLIN_SIZE=${case%% *} timeout 120 "$xrun" bash "$work/least.sh" "$exe")
    grep -q "program specified minimum size: ${case#* }\$" <<<"$least" || fail "least size at ${case%% *}: $least"
  done
}

for part in $parts; do
  declare -F "part_${part//-/_}" >/dev/null || { fail "no part named $part"; continue; }
  "part_${part//-/_}"
done
if [ $failures -eq 0 ]; then echo "program tests passed: $parts"; else exit 1; fi
