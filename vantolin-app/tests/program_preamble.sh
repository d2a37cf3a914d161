# The start of every whole-program test script, sourced with the program as its argument: the
# program, the virtual X server runner, Debian's Python, a scratch folder gone on exit, failures
# counted by fail, and need_tools for the independent tools the script reads its results with.
set -uo pipefail
exe=$(realpath "$1")
xrun=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/with-xvfb.sh
python=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# Fails unless the last run's output ($out) has this exact line.
has_line() { echo "$out" | grep -qxF -- "$1" || fail "no line '$1' in:"$'\n'"$out"; }
need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh installs it)"; exit 1; }
  done
}
# Writes Debian's textured box as a scene bundle into the folder $1 with the program itself, its
# texture made ZORB by the "Texture 256" profile; stops the test when it cannot.
box_bundle() {
  local box=/usr/share/assimp/models/glTF2/BoxTextured-glTF-Binary/BoxTextured.glb
  [ -f "$box" ] || { echo "FAIL: $box is missing (assimp-testmodels, scripts/install-deps.sh)"; exit 1; }
  (cd "$work" && VANTOLIN_COMMANDS="app.import $box; model.texture 1; profile.load texture-256; app.wait; model.bundle $1" \
    timeout 120 "$xrun" "$exe" >/dev/null 2>&1)
  [ -s "$1/scene.json" ] || { echo "FAIL: model.bundle wrote no bundle: $(ls "$1" 2>&1)"; exit 1; }
}
