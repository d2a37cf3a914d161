#!/usr/bin/env bash
# The whole program under an address-space limit of 4,000,000 KB (ulimit -v) with files that are
# small on disk and huge once decoded: a 16384×16384 PNG of zeros, a run-length TGA and a
# run-length .hdr of that size, and a sparse 1.5 GB file. Opened from the command line and through
# app.import and image.import, each is refused or fails with words naming it, and the program
# ends as asked. GNU time's peak resident size of each run is printed for the record. Last, the
# peak of opening and previewing a large picture is held to a few times its size.
source "$(dirname "$0")/program_preamble.sh"
need_tools Xvfb /usr/bin/time truncate

# The files, made by Debian's Python from rows, never whole in memory.
"$python" - "$work" <<'PY'
import struct, sys, zlib
work = sys.argv[1]
side = 16384

def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

z = zlib.compressobj(9)
row = b"\0" * (1 + side * 4)
idat = b"".join(z.compress(row) for _ in range(side)) + z.flush()
with open(f"{work}/zeros.png", "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", idat) + chunk(b"IEND", b""))

with open(f"{work}/runs.tga", "wb") as f:
    f.write(bytes([0, 0, 10]) + bytes(9) + struct.pack("<HH", side, side) + bytes([32, 8]))
    packet = bytes([0xFF, 10, 20, 30, 255])
    f.write(packet * (side * side // 128))

with open(f"{work}/runs.hdr", "wb") as f:
    f.write(b"#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y %d +X %d\n" % (side, side))
    runs = []
    left = side
    while left:
        n = min(127, left)
        runs.append(bytes([128 + n, 100]))
        left -= n
    line = bytes([2, 2, side >> 8, side & 255]) + b"".join(runs) * 4
    for _ in range(side):
        f.write(line)
PY
truncate -s 1500M "$work/sparse.png"

# The program alone under the limit (not the X server), measured by GNU time.
limited=(/usr/bin/time -v -o "$work/time" bash -c 'ulimit -v 4000000; exec "$0" "$@"')
peak() { awk -F': ' '/Maximum resident set size/ {printf "%.0f MB", $2 / 1024}' "$work/time"; }

for name in zeros.png runs.tga runs.hdr sparse.png; do
  file="$work/$name"
  # From the command line: the run says why before the script, the script runs, and the run ends
  # with the script's failure status.
  out=$(cd "$work" && VANTOLIN_COMMANDS="app.wait; echo done" timeout -k 5 120 "$xrun" "${limited[@]}" "$exe" "$file" 2>&1)
  rc=$?
  echo "$name from the command line: exit $rc, peak $(peak)"
  [ $rc -eq 3 ] || fail "$name from the command line exited $rc: $out"
  grep -qxF "done" <<<"$out" || fail "$name from the command line: the script did not end: $out"
  grep -qF "ERROR $file did not open: " <<<"$out" || fail "$name from the command line: no refusal said: $out"

  for command in app.import image.import; do
    out=$(cd "$work" && VANTOLIN_COMMANDS="$command $file; app.wait; echo done" \
          timeout -k 5 120 "$xrun" "${limited[@]}" "$exe" 2>&1)
    rc=$?
    echo "$name through $command: exit $rc, peak $(peak)"
    # The refused import is a failed command: the run ends with the script's failure status.
    [ $rc -eq 3 ] || fail "$name through $command exited $rc: $out"
    grep -qxF "done" <<<"$out" || fail "$name through $command: the script did not end: $out"
    grep -q "std::bad_alloc" <<<"$out" && fail "$name through $command answered in a library's words: $out"
    grep -qE "needs [0-9.]+ MB of memory|not enough free memory|Could not import|did not open" <<<"$out" ||
      fail "$name through $command: no failure said: $out"
  done
done

# Opening and previewing a 4096² picture with a soft edge at the default settings: the peak grows
# over the idle program's by a few times the picture's RGBA8 size (the source, the preview and its
# palette indices, and the two textures, which the virtual X server's renderer keeps in the process).
"$python" - "$work/soft.png" <<'PY'
import sys
import numpy as np
from PIL import Image
n = 4096
y, x = np.mgrid[0:n, 0:n].astype(np.float32)
d = np.hypot(x - n / 2, y - n / 2) - n * 0.45
rgba = np.stack([128 + 100 * np.sin(x / 97), 128 + 100 * np.cos(y / 71), (x + y) / (2 * n) * 255,
                 255 * np.exp(-np.maximum(d, 0) ** 2 / 200 ** 2)], -1)
Image.fromarray(rgba.clip(0, 255).astype(np.uint8), "RGBA").save(sys.argv[1])
PY
measured=(/usr/bin/time -v -o "$work/time")
kb() { awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time"; }
out=$(cd "$work" && VANTOLIN_COMMANDS="app.wait; echo done" timeout -k 5 120 "$xrun" "${measured[@]}" "$exe" 2>&1)
idle=$(kb)
out=$(cd "$work" && VANTOLIN_COMMANDS="app.wait; echo done" timeout -k 5 120 "$xrun" "${measured[@]}" "$exe" "$work/soft.png" 2>&1)
rc=$?
opened=$(kb)
grep -qxF "done" <<<"$out" || fail "the 4096² picture: the script did not end (exit $rc): $out"
times=$(awk -v a="$opened" -v b="$idle" 'BEGIN {printf "%.2f", (a - b) * 1024 / (4096 * 4096 * 4)}')
echo "4096² picture opened and previewed: peak $((opened / 1024)) MB, idle $((idle / 1024)) MB, growth ${times}× its RGBA8 size"
awk -v t="$times" 'BEGIN {exit !(t <= 6)}' || fail "the 4096² picture grew the peak by ${times}× its RGBA8 size (at most 6)"

[ $failures -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "all passed"
