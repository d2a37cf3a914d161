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
has_line() { grep -qxF -- "$1" <<<"$out" || fail "no line '$1' in:"$'\n'"$out"; }
need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh installs it)"; exit 1; }
  done
}
