#!/usr/bin/env bash
# The README's run command without a display: it must click through a lock
# and a release and leave screenshots that show them.
# Usage: run_headless_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
project=$(cd "$(dirname "$0")/../.." && pwd)
shots=$E2E_TMP/shots
mkdir -p "$E2E_TMP/room"

env -u DISPLAY NIVARA_BIN_DIR="$1" NIVARA_SCREENSHOTS="$shots" \
    bash "$project/scripts/run.sh" "$E2E_TMP/room" || fail "the run command failed"

for shot in console question error seat-locked seat-released; do
    [[ -s $shots/$shot.png ]] || fail "no $shot.png"
done
# brightest_outside_label SHOT: the brightest value below the lock notice.
brightest() {
    convert "$shots/$1" -crop 1024x700+0+40 +repage -format '%[fx:int(255*maxima)]' info:
}
[[ $(brightest seat-locked.png) == 0 ]] || fail "the locked seat is not black where the lock window is"
[[ $(brightest seat-released.png) -gt 0 ]] || fail "the released seat is black"
[[ $(tr -d '\r\n' <"$E2E_TMP/room/data/order0.ini") == off ]] || fail "the console did not release on closing"
echo "PASS: run command, headless"
