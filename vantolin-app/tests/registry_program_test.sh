#!/usr/bin/env bash
# The registry in the whole program under a virtual X server: the help listing in name order with its
# neighbours, and script lines whose paths have spaces in them. With --whole, also the figures and
# lines that need every command family in the registry.
set -uo pipefail
exe=$(realpath "$1")
whole=${2:-}
xrun=$(cd "$(dirname "$0")/../.." && pwd)/scripts/with-xvfb.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

command -v convert >/dev/null || { echo "FAIL: ImageMagick's convert is missing (scripts/install-deps.sh installs it)"; exit 1; }
mkdir -p "$work/my folder"
convert -size 8x6 xc:orange "$work/my folder/a b.png"

lines="help; app.import $work/my folder/a b.png; profile.export $work/my texture-256 extra"
[ "$whole" = --whole ] && lines="$lines; camera.set 1 2; scene.save"
out=$(cd "$work" && VANTOLIN_COMMANDS="$lines" timeout 60 "$xrun" "$exe" 2>"$work/err")
rc=$?
# The two refused lines of the whole run make it end with the script's failure status.
want=0
[ "$whole" = --whole ] && want=3
[ $rc -eq $want ] || fail "the run exited $rc: $(cat "$work/err")"

# The listing: one line per command, from the line after "> help" up to the next script line.
echo "$out" | awk '/^> /{on = ($0 == "> help"); next} on' >"$work/help"
awk '{print $1}' "$work/help" >"$work/names"
[ "$(head -n1 "$work/names")" = adjust.get ] || fail "the listing begins with $(head -n1 "$work/names")"
LC_ALL=C sort -c -u "$work/names" 2>/dev/null || fail "the listing is not in byte order, or has a name twice"
for triple in "channels.set clear crop.get" "dither.set echo env.info" "export.zorb help image.combine" \
              "model.split model.texture model.textures" "scene.split scene.texture scene.textures"; do
  set -- $triple
  [ "$(grep -xF -B1 -A1 "$2" "$work/names" | tr '\n' ' ')" = "$1 $2 $3 " ] ||
    fail "around $2: $(grep -xF -B1 -A1 "$2" "$work/names" | tr '\n' ' ')"
done
if [ "$whole" = --whole ]; then
  [ "$(wc -l <"$work/names")" -eq 139 ] || fail "help lists $(wc -l <"$work/names") commands"
fi

# A rest-of-line path reaches the command whole; another takes only its first word, the next word
# goes to the next argument and a third is dropped.
echo "$out" | grep -qxF "Opened a b.png. The Images workspace is showing." || fail "app.import: $out"
echo "$out" | grep -qxF "Wrote 1 profile to $work/my." || fail "profile.export: $out"
[ -f "$work/my" ] || fail "profile.export wrote no $work/my"
if [ "$whole" = --whole ]; then
  echo "$out" | grep -A1 -xF "> camera.set 1 2" | grep -qxF 'ERROR camera.set: missing required argument "pz"' ||
    fail "camera.set: $out"
  echo "$out" | grep -A1 -xF "> scene.save" | grep -qxF 'ERROR scene.save: missing required argument "dir"' ||
    fail "scene.save: $out"
fi

if [ $failures -eq 0 ]; then echo "registry program tests passed ${whole}"; else exit 1; fi
