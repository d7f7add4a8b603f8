#!/usr/bin/env bash
# The README's run command on a desktop and with bad input: on a display
# standing in for the user's desktop, each seat gets a window of its own
# (a nested X server), so a lock blackens those windows and leaves the user's
# screen as it was; bad arguments, a missing folder and a display that cannot
# be opened end with a message and a failure status, having changed nothing.
# Usage: run_desktop_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
project=$(cd "$(dirname "$0")/../.." && pwd)
require_tools test Xephyr
export NIVARA_BIN_DIR=$1

# A copy of the command in a project of its own: whatever it makes is seen there.
copy=$E2E_TMP/project
mkdir -p "$copy/scripts"
cp "$project/scripts/run.sh" "$project/scripts/x11-session.sh" "$project/scripts/utf8-locale.sh" "$copy/scripts/"
run() { bash "$copy/scripts/run.sh" "$@" >"$E2E_TMP/out" 2>"$E2E_TMP/err"; }
unchanged() { [[ ! -e $copy/demo && ! -e $E2E_TMP/fresh ]]; }

note "bad arguments: usage on standard error, status 2, nothing made"
# Each case is a word list; FRESH stands for a folder path, which may hold spaces.
for args in "--seats" "--seats x" "--seats 0" "--seats 21" "--unknown" "FRESH extra" "FRESH --seats"; do
    status=0
    read -ra words <<<"$args"
    words=("${words[@]/#FRESH/"$E2E_TMP/fresh"}")
    env -u DISPLAY bash "$copy/scripts/run.sh" "${words[@]}" >"$E2E_TMP/out" 2>"$E2E_TMP/err" || status=$?
    [[ $status == 2 ]] || fail "'$args' ended with $status, not 2"
    [[ ! -s $E2E_TMP/out ]] || fail "'$args' wrote to standard output: $(cat "$E2E_TMP/out")"
    grep -q '^usage: scripts/run.sh' "$E2E_TMP/err" || fail "'$args' gave no usage line: $(cat "$E2E_TMP/err")"
    unchanged || fail "'$args' made a folder"
done

note "a shared folder that does not exist is an error, and is not made"
status=0
env -u DISPLAY bash "$copy/scripts/run.sh" "$E2E_TMP/fresh" >"$E2E_TMP/out" 2>"$E2E_TMP/err" || status=$?
((status != 0)) || fail "a missing folder ended with status 0"
grep -qF "the shared folder '$E2E_TMP/fresh' does not exist" "$E2E_TMP/err" || fail "no clear message: $(cat "$E2E_TMP/err")"
unchanged || fail "the missing folder was made"

note "a display that cannot be opened: a message and a failure status"
for number in $(seq 1599 -1 1500); do
    [[ -e /tmp/.X11-unix/X$number || -e /tmp/.X$number-lock ]] || break
done
mkdir -p "$E2E_TMP/room"
status=0
DISPLAY=:$number bash "$copy/scripts/run.sh" "$E2E_TMP/room" >"$E2E_TMP/out" 2>"$E2E_TMP/err" || status=$?
((status != 0)) || fail "an unopenable display ended with status 0"
grep -q "cannot open the display ':$number'" "$E2E_TMP/err" || fail "no clear message: $(cat "$E2E_TMP/err")"

note "on a desktop a lock blackens the seats' windows only"
e2e_start_display 1024x768
x11_start_window_manager || fail "openbox did not start"
xsetroot -solid '#3a6ea5'
user_display=$E2E_DISPLAY
bash "$copy/scripts/run.sh" "$E2E_TMP/room" --seats 2 >"$E2E_TMP/run.out" 2>&1 &
runner=$!
X11_PIDS+=("$runner")
# The user's display is this test's own: the console's window is found by its title alone.
console() { shown_window 'ニバラ　制御プログラム'; }
seat_windows() { [[ $(window_search --name '^NivaraSeat [12] \(demo seat\)$' | wc -l) == 2 ]]; }
wait_until 20 console || { cat "$E2E_TMP/run.out"; fail "the console did not show on the desktop"; }
wait_until 20 seat_windows || { cat "$E2E_TMP/run.out"; fail "the seats got no windows of their own"; }
nested_displays() { sed -n 's/^  seat [0-9]* on \(:[0-9]*\), in the window.*/\1/p' "$E2E_TMP/run.out"; }
wait_until 10 eval '[[ $(nested_displays | wc -l) == 2 ]]' ||
    { cat "$E2E_TMP/run.out"; fail "the command did not name the seats' displays"; }
mapfile -t nested < <(nested_displays)
locked_in() {
    local window
    window=$(DISPLAY=$1 shown_window Form1) && DISPLAY=$1 has_geometry "$window" "0 0 800 600"
}
both_locked() { locked_in "${nested[0]}" && locked_in "${nested[1]}"; }
sleep 1 # the tray icons settle
click() {
    local window x y
    window=$(console) || fail "the console's window is gone"
    read -r x y _ < <(geometry "$window")
    xdotool mousemove $((x + 70)) $((y + $1 + 12)) click 1
}
click 8
wait_until 10 both_locked || fail "the seats did not lock in their windows"
sleep 0.5
import -window root "$E2E_TMP/desktop-locked.png"
[[ -n ${E2E_SHOTS:-} ]] && cp "$E2E_TMP/desktop-locked.png" "$E2E_SHOTS/"
read -r x y w h < <(geometry "$(console)")
[[ $(convert "$E2E_TMP/desktop-locked.png" -crop "${w}x${h}+$x+$y" +repage -format '%[fx:int(255*maxima)]' info:) -gt 0 ]] ||
    fail "the console is black after the lock"
# The desktop's own colour still shows around the seats' windows.
desktop_pixels=$(convert "$E2E_TMP/desktop-locked.png" -fill white -opaque '#3a6ea5' -fill black +opaque white \
    -format '%[fx:int(w*h*mean)]' info:)
((desktop_pixels > 10000)) || fail "the desktop is covered after the lock ($desktop_pixels pixels of its colour)"

note "the seats end on the console's third button; closing the console ends the command"
click 104
question() { shown_window 確認; }
wait_until 5 question || fail "no question box"
x11_activate "$(question)" key Return
# A seat's windows go with it; closing the console before both are gone would
# write off over the shutdown.
seats_gone() { ! DISPLAY=${nested[0]} window_search --name '^Form1$' && ! DISPLAY=${nested[1]} window_search --name '^Form1$'; }
wait_until 10 seats_gone || fail "the seats did not end on the third button"
x11_activate "$(console)" key alt+F4
wait_until 15 process_gone "$runner" || fail "the command did not end with its programs"
wait "$runner" || fail "the command ended with status $?"
for display in "${nested[@]}"; do
    ! xdpyinfo -display "$display" >/dev/null 2>&1 || fail "the seat's X server $display is still running"
done
echo "PASS: run command on a desktop and with bad input"
