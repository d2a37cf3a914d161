#!/usr/bin/env bash
# A skinned clip imported by the whole program under a virtual X server: it opens in Animations,
# its first job runs on the animations worker, and app.status reports it on its own rig, settled.
. "$(dirname "$0")/program_preamble.sh" "$1"
need_tools "$python"
"$python" "$(dirname "$0")/make_skinned_clip.py" "$work/walk.glb" || { echo "FAIL: could not write the fixture"; exit 1; }

out=$(cd "$work" && VANTOLIN_COMMANDS="app.import $work/walk.glb; app.wait; app.status" \
  VANTOLIN_SCREENSHOT="$work/shot.png" VANTOLIN_SIZE=1280x800 timeout 90 "$xrun" "$exe")
rc=$?
[ $rc -eq 0 ] || fail "the run exited $rc:"$'\n'"$out"
has_line "Opened walk.glb. The Animations workspace is showing."
has_line "Idle."
has_line "showing: Animations"
has_line "anims:   1 clip file, 1 animation, rig walk.glb"
grep -q "optimizing" <<<"$out" && fail "still optimizing after app.wait:"$'\n'"$out"
[ -f "$work/shot.png" ] || fail "no screenshot"
[ -z "${VANTOLIN_KEEP_SHOT:-}" ] || cp "$work/shot.png" "$VANTOLIN_KEEP_SHOT"
[ $failures -eq 0 ] || exit 1
echo "ok"
