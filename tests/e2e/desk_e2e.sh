#!/usr/bin/env bash
# NivaraDesk end to end, with a real NivaraSeat: the console on one X server,
# the seat on another, as it would be another machine, both in one folder.
# Usage: desk_e2e.sh NIVARA_DESK NIVARA_SEAT
source "$(dirname "$0")/lib.sh"
DESK=$1
SEAT=$2

room=$E2E_TMP/room
mkdir -p "$room"

e2e_start_display 1024x768
e2e_start_desktop
seat_display=$E2E_DISPLAY
e2e_start_display 800x600
x11_start_window_manager || fail "openbox did not start"
desk_display=$E2E_DISPLAY

start_desk() {
    (cd "$1" && DISPLAY=$desk_display exec "$DESK") >>"$E2E_TMP/desk.log" 2>&1 &
    desk_pid=$!
    X11_PIDS+=("$desk_pid")
}

seat_locked() {
    DISPLAY=$seat_display mapped_window "$seat_pid" Form1 >/dev/null
}

seat_released() {
    ! seat_locked
}

# all_files WORD: every one of the 21 order files holds WORD and CR LF.
all_files() { files_hold "$room" "$1"; }

note "the console releases every seat before its window shows"
write_orders "$room" on
e2e_start_seat "$room" DISPLAY="$seat_display"
wait_until 5 seat_locked || fail "the seat did not lock on the old orders"
start_desk "$room"
wait_until 10 console_window || fail "the console window did not show"
all_files off || fail "the files did not all hold off when the window showed"
wait_until 6 seat_released || fail "the seat was not released by the console's start"
import -window root "$E2E_TMP/console.png"

note "ニバラにする locks the seat; 解除 releases it"
click_button 8
wait_until 5 all_files on || fail "the lock button did not write on"
wait_until 6 seat_locked || fail "the seat did not lock"
click_button 56
wait_until 5 all_files off || fail "the release button did not write off"
wait_until 6 seat_released || fail "the seat was not released"

note "生徒機プログラムを終了: No changes nothing, Yes ends the seat"
click_button 104
wait_until 5 box_window 確認 || fail "no question box"
import -window root "$E2E_TMP/question.png"
x11_activate "$(box_window 確認)" key alt+n
wait_until 6 eval '! box_window 確認' || fail "the question box stayed after No"
all_files off || fail "No changed the files"
kill -0 "$seat_pid" || fail "the seat ended after No"
click_button 104
wait_until 5 box_window 確認 || fail "no question box the second time"
x11_activate "$(box_window 確認)" key Return
wait_until 6 all_files shutdown || fail "Yes did not write shutdown"
wait_until 6 process_gone "$seat_pid" || fail "the seat did not end on shutdown"
wait "$seat_pid" || fail "the seat ended with exit code $?"

note "closing the console writes off"
x11_activate "$(console_window)" key alt+F4
wait_until 5 process_gone "$desk_pid" || fail "the console did not close"
wait "$desk_pid" || fail "the console ended with exit code $?"
all_files off || fail "closing did not write off"

note "a data folder that cannot be created: the error box, then the window"
broken=$E2E_TMP/broken
mkdir -p "$broken"
echo "not a folder" >"$broken/data"
start_desk "$broken"
wait_until 10 box_window ニバラ制御 || fail "no error box"
console_window && fail "the window showed before the error box was dismissed"
import -window root "$E2E_TMP/error.png"
x11_activate "$(box_window ニバラ制御)" key Return
wait_until 5 console_window || fail "the window did not open after the error"

if [[ -n ${E2E_SHOTS:-} ]]; then
    cp "$E2E_TMP"/{console,question,error}.png "$E2E_SHOTS/"
fi
echo "PASS: console end to end"
