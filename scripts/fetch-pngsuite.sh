#!/usr/bin/env bash
# Fetches the PngSuite images (and the other PNG test files) that Debian's Go source package ships into .deps/pngsuite (once).
set -euo pipefail
cd "$(dirname "$0")/.."

dest=.deps/pngsuite
if [ -f "$dest/basn0g01.png" ]; then exit 0; fi
echo "fetch-pngsuite: downloading golang-1.19-src for its PngSuite images"
work=$(pwd)/.deps/pngsuite.tmp
rm -rf "$work" && mkdir -p "$work/download" "$work/root"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
(cd "$work/download" && apt-get download -qq golang-1.19-src >/dev/null 2>&1) || {
  $SUDO apt-get update -qq
  (cd "$work/download" && apt-get download -qq golang-1.19-src)
}
dpkg -x "$work"/download/golang-1.19-src_*.deb "$work/root"
testdata=$(find "$work/root" -type d -path '*image/png/testdata' -print -quit)
if [ -z "$testdata" ]; then
  echo "fetch-pngsuite: image/png/testdata not found in the package" >&2
  exit 1
fi
rm -rf "$dest" && mkdir -p "$dest"
cp "$testdata"/pngsuite/*.png "$dest"/
cp "$testdata"/*.png "$dest"/
rm -rf "$work"
echo "fetch-pngsuite: $(ls "$dest" | wc -l) files in $dest"
