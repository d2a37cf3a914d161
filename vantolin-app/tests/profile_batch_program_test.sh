#!/usr/bin/env bash
# The whole program under a virtual X server: profiles by command in a fresh configuration folder,
# kept from run to run, exported and imported; a profiles file that does not read is never
# replaced; recipes saved and loaded by command; batch runs over a folder; and the Profiles menu
# opened by a click. The second argument picks one part, so that each runs as a test of its own;
# with none, both run.
. "$(dirname "$0")/program_preamble.sh" "$1"
parts=${2:-profiles batches}
need_tools xdotool import convert identify pngcheck node sha256sum "$python"
# One run of the script in $1 with the configuration folder $2; its output.
run() { (cd "$work" && XDG_CONFIG_HOME="$2" APPDATA= VANTOLIN_COMMANDS="$1" timeout 120 "$xrun" "$exe" 2>&1); }
has_line() { grep -qxF -- "$2" <<<"$1" || fail "no line '$2' in:"$'\n'"$1"; }

cfg="$work/cfg"
mkdir -p "$cfg"

# Profiles by command, a broken and a doubled profiles file, and the menu of the imported list.
part_profiles() {
  # Profiles by command, starting with nothing configured.
  out=$(run 'profile.list; profile.show default; profile.show ""; profile.save Foo' "$cfg")
  listed=$(sed -n '/^> profile.list$/,/^> /p' <<<"$out" | grep -v '^> ')
  [ "$(wc -l <<<"$listed")" -eq 5 ] || fail "profile.list gave:"$'\n'"$listed"
  [ "$(head -n1 <<<"$listed")" = "  default        Default — 256 colours, Floyd–Steinberg  (built in)" ] ||
    fail "first profile line: $(head -n1 <<<"$listed")"
  shown=$(sed -n '/^> profile.show default$/,/^> /p' <<<"$out" | grep -v '^> ')
  [ "$(wc -l <<<"$shown")" -eq 9 ] || fail "profile.show default gave:"$'\n'"$shown"
  has_line "$out" 'ERROR profile.show: "" matches 5 profiles — be more specific'
  has_line "$out" 'Saved profile "foo".'
  out=$(run 'profile.list; profile.rename foo Bar; profile.export '"$work/p.json"'; profile.export '"$work/p.ron" "$cfg")
  has_line "$out" "  foo            Foo"
  has_line "$out" 'Renamed "foo" to “Bar”.'
  has_line "$out" "Wrote 1 profile to $work/p.json as JSON."
  "$python" -m json.tool "$work/p.json" >/dev/null || fail "p.json is not JSON: $(head -c 300 "$work/p.json")"
  keys=$(node -e 'const p = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8")); console.log(Object.keys(p[0]).join(","))' "$work/p.json")
  [ "$keys" = "id,name,settings" ] || fail "p.json keys: $keys"
  mkdir -p "$work/fresh"
  out=$(run "profile.import $work/p.ron; profile.list" "$work/fresh")
  has_line "$out" "Imported 1: Bar."
  has_line "$out" "  foo            Bar"

  # A profiles file that does not read is left as it is; id-less entries of one name keep apart.
  mkdir -p "$work/broken/Vantolin" "$work/twins/Vantolin"
  printf '[(name: "Mine", settings: (palette: (bogus: 1)))]\n' >"$work/broken/Vantolin/vantolin-profiles.ron"
  cp "$work/broken/Vantolin/vantolin-profiles.ron" "$work/broken.keep"
  out=$(run "profile.save X" "$work/broken")
  grep -q '^ERROR profile.save: Could not save the profiles: ' <<<"$out" || fail "saving over a broken file: $out"
  cmp -s "$work/broken.keep" "$work/broken/Vantolin/vantolin-profiles.ron" || fail "the broken profiles file was changed"
  # A profile the file could not take is not listed either: "Vantolin" is a file, not a folder.
  mkdir -p "$work/blocked"
  : >"$work/blocked/Vantolin"
  out=$(run "profile.save X; profile.list" "$work/blocked")
  grep -q '^ERROR profile.save: Could not save the profiles: ' <<<"$out" || fail "saving with no folder: $out"
  if grep -q '^  x  ' <<<"$out"; then fail "the profile that was not saved is listed:"$'\n'"$out"; fi
  printf '[(name: "Props"), (name: "Props", settings: (palette: (size: 8.0)))]\n' >"$work/twins/Vantolin/vantolin-profiles.ron"
  out=$(run "profile.list; profile.delete props; profile.list" "$work/twins")
  has_line "$out" "  props-2        Props"
  [ "$(grep -c '^  props-2  ' <<<"$out")" -eq 2 ] || fail "deleting props took props-2 too:"$'\n'"$out"

  # A click on "Profiles" opens the list under it; at this width it ends the bar's second line.
  cat "$(dirname "$0")/settle.sh" - >"$work/click.sh" <<'INNER'
"$1" >/dev/null 2>&1 &
pid=$!
window=$(xdotool search --sync --name "Vantolin" | head -n1)
settle $pid
import -window root "$2/before.png"
xdotool mousemove --window "$window" 1243 60
settle $pid
click_held $pid
import -window root "$2/after.png"
kill $pid
wait $pid 2>/dev/null
INNER
  XDG_CONFIG_HOME="$work/fresh" VANTOLIN_SIZE=1280x800 timeout 120 "$xrun" bash "$work/click.sh" "$exe" "$work"
  changed=$("$python" - "$work/before.png" "$work/after.png" <<'PY' 2>&1
import sys
from PIL import Image, ImageChops
before, after = (Image.open(p).convert("L").crop((900, 50, 1275, 220)) for p in sys.argv[1:])
diff = ImageChops.difference(before, after)
print(sum(1 for v in diff.getdata() if v > 40))
PY
  )
  # The six rows' texts and the field: thousands of pixels change under the button.
  [ "$changed" -gt 2000 ] 2>/dev/null || fail "the Profiles menu did not open ($changed pixels changed)"
}

# Recipes by command and batch runs over folders.
part_batches() {
  # A recipe saved after a palette change holds only the size; the next run loads it back.
  convert -size 16x16 xc:red "$work/a.png"
  out=$(run "app.import $work/a.png; palette.set --size 8; recipe.save" "$cfg")
  has_line "$out" "Wrote $work/a.png.recipe.ron."
  grep -qxF "        palette: (size: 8.0)," "$work/a.png.recipe.ron" || fail "the recipe: $(cat "$work/a.png.recipe.ron")"
  [ "$(grep -c ': (' "$work/a.png.recipe.ron")" -eq 2 ] || fail "the recipe holds more: $(cat "$work/a.png.recipe.ron")"
  out=$(run "app.import $work/a.png; palette.set --size 200; recipe.load; palette.get" "$cfg")
  grep -q '^a.png: in its recipe, a.png.recipe.ron' <<<"$out" || fail "recipe.load: $out"
  grep -q '^size:        8 ' <<<"$out" || fail "the size after recipe.load: $out"

  # A batch run takes the images of the folder alone, in byte order, and never touches them.
  src="$work/src"
  mkdir -p "$src/e.png"
  convert -size 40x30 gradient:red-blue "$src/b.png"
  convert -size 20x20 xc:green "PNG:$src/A.PNG"
  convert -size 64x48 -seed 4 plasma:fractal -quality 90 "$src/a.jpeg"
  convert -size 8x8 xc:white "$src/c.tif"
  echo plain >"$src/d"
  convert -size 8x8 xc:white "$src/e.png/inner.png"
  sums=$(cd "$src" && sha256sum b.png A.PNG a.jpeg c.tif d)
  out=$(run "batch.run $src default" "$cfg")
  oks=$(grep -o '^ok    [^ ]*' <<<"$out" | sed 's/^ok    //' | tr '\n' ' ')
  [ "$oks" = "A.PNG a.jpeg b.png " ] || fail "batch.run took: $oks"$'\n'"$out"
  outputs=$(find "$src/optimized" -type f | sort)
  [ "$(wc -l <<<"$outputs")" -eq 3 ] || fail "batch outputs: $outputs"
  while read -r f; do
    identify "$f" >/dev/null 2>&1 || fail "identify cannot read $f"
    case "$f" in *.png) pngcheck -q "$f" >/dev/null || fail "pngcheck: $f" ;; esac
  done <<<"$outputs"
  [ "$(cd "$src" && sha256sum b.png A.PNG a.jpeg c.tif d)" = "$sums" ] || fail "a source changed"

  # A photo larger than ZORB holds is a skip line; with nothing else to write, the run fails.
  mkdir -p "$work/photo"
  convert -size 320x240 -seed 5 plasma:fractal -quality 90 "$work/photo/a.jpeg"
  out=$(run "batch.run $work/photo default --format zorb --outDir $work/zorb" "$cfg")
  grep -q '^ERROR batch.run: skip  a.jpeg — cannot be written as ' <<<"$out" || fail "zorb of a photo: $out"

  # An output folder that is the folder itself, however named, writes nothing.
  ln -s "$src" "$work/link"
  before=$(find "$src" | sort)
  for outdir in "$src" "$src/." "$work/link"; do
    out=$(run "batch.run $src default --outDir $outdir" "$cfg")
    grep -q "^ERROR batch.run: $outdir is the folder being processed" <<<"$out" || fail "--outDir $outdir: $out"
  done
  [ "$(find "$src" | sort)" = "$before" ] || fail "a refused batch wrote something"

  # Each file through its folder's recipe: eight colours at most.
  mkdir -p "$work/rec"
  convert -size 64x64 -seed 7 plasma:fractal "$work/rec/photo.png"
  printf '(settings: (palette: (size: 8.0)))\n' >"$work/rec/folder.recipe.ron"
  out=$(run "batch.run $work/rec default --recipes --outDir $work/rec-out" "$cfg")
  colours=$("$python" -c 'import sys; from PIL import Image; print(len(Image.open(sys.argv[1]).convert("RGBA").getcolors(1 << 24)))' "$work/rec-out/photo.png" 2>&1)
  [ "$colours" -le 8 ] 2>/dev/null || fail "the recipe batch gave $colours colours:"$'\n'"$out"
}

for part in $parts; do
  declare -F "part_$part" >/dev/null || { fail "no part named $part"; continue; }
  "part_$part"
done
if [ $failures -eq 0 ]; then echo "profile and batch program tests passed: $parts"; else exit 1; fi
