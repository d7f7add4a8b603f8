#!/usr/bin/env bash
# NivaraDesk.exe and NivaraSeat.exe end to end under Wine: the console on one
# X server, the seat on another (as another machine), both in one folder and
# one Wine prefix, driven with xdotool as a person would.
# Usage: wine_e2e.sh NIVARA_DESK_EXE NIVARA_SEAT_EXE ORDER_FILE_HELPER_EXE [CURSOR_PROBE]
source "$(dirname "$0")/wine_lib.sh"
DESK=$1
SEAT=$2
HELPER=$3
CURSOR_PROBE=${4:-}


note "the console writes off at start and releases a locked seat"
write_orders "$room" on
run_wine "$seat_display" "$room" "$SEAT"
seat_pid=$started_pid
wait_until 15 seat_locked || fail "the seat did not lock on the old orders"
wait_until 10 tray_icon || fail "no tray icon"
if [[ -n $CURSOR_PROBE ]]; then
    on_seat xdotool mousemove 500 400
    sleep 0.3
    [[ $(on_seat "$CURSOR_PROBE") == 0 ]] || fail "the pointer shows over the lock window"
    on_seat xdotool mousemove 14 12
    sleep 0.3
    [[ $(on_seat "$CURSOR_PROBE") == 0 ]] || fail "the pointer shows over the label"
fi
shot "$seat_display" wine-seat-locked.png
run_wine "$desk_display" "$room" "$DESK"
desk_pid=$started_pid
wait_until 15 console || fail "the console window did not show"
all_files off || fail "the files did not all hold off when the window showed"
wait_until 6 seat_released || fail "the console's start did not release the seat"
shot "$desk_display" wine-console.png

note "window on: the seat shows 800 x 500"
write_orders "$room" "window on"
wait_until 6 seat_windowed || fail "the seat did not show 800 x 500"
write_orders "$room" off
wait_until 6 seat_released || fail "off did not hide the seat"

note "ニバラにする locks the seat; 解除 releases it"
click_button 8
wait_until 6 all_files on || fail "the lock button did not write on"
wait_until 6 seat_locked || fail "the seat did not lock"
click_button 56
wait_until 6 all_files off || fail "the release button did not write off"
wait_until 6 seat_released || fail "the seat was not released"

note "生徒機プログラムを終了: No changes nothing, Yes ends the seat"
click_button 104
wait_until 5 on_desk shown_window 確認 || fail "no question box"
shot "$desk_display" wine-question.png
press_in "$(on_desk shown_window 確認)" n
wait_until 6 eval '! on_desk shown_window 確認' || fail "the question stayed after No"
all_files off || fail "No changed the files"
kill -0 "$seat_pid" || fail "the seat ended after No"
sleep 0.5 # the box's window goes a moment before its modal loop ends; a click then starts nothing
click_button 104
wait_until 5 on_desk shown_window 確認 || fail "no question box the second time"
press_in "$(on_desk shown_window 確認)" Return
wait_until 6 all_files shutdown || fail "Yes did not write shutdown"
wait_until 5 process_gone "$seat_pid" || fail "the seat did not end on shutdown"
wait "$seat_pid" || fail "the seat ended with exit code $?"

note "closing the console writes off"
press_in "$(console)" alt+F4
wait_until 10 process_gone "$desk_pid" || fail "the console did not close"
all_files off || fail "closing did not write off"

note "the seat's tray menu ends it"
run_wine "$seat_display" "$room" "$SEAT"
seat_pid=$started_pid
wait_until 10 tray_icon || fail "no tray icon after the restart"
eval "$(on_seat xdotool getwindowgeometry --shell "$(tray_icon)")"
on_seat xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
menu() {
    local tree
    tree=$(on_seat xwininfo -root -tree) || return 1
    awk '/"nivaraseat.exe"\)/ && $0 !~ /"Form1"|IME/ {print $1; exit}' <<<"$tree" | grep .
}
wait_until 5 menu || fail "no tray menu"
eval "$(on_seat xdotool getwindowgeometry --shell "$(menu)")"
on_seat xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
wait_until 5 process_gone "$seat_pid" || fail "ニバラの終了 did not end the seat"
wait "$seat_pid" || fail "the seat ended with exit code $?"

note "a file held by another Windows program: the console shows I/O エラー (32), then opens"
hold_file "$HELPER" 5
run_wine "$desk_display" "$room" "$DESK"
desk_pid=$started_pid
wait_until 15 on_desk shown_window ニバラ制御 || fail "no error box"
sleep 0.5
shot "$desk_display" wine-error.png
[[ $(tr -d '\r\n' <"$room/data/order4.ini") == off && ! -s $room/data/order5.ini || $(tr -d '\r\n' <"$room/data/order5.ini") == off ]] ||
    fail "the files around the held one changed unexpectedly"
press_in "$(on_desk shown_window ニバラ制御)" Return
wait_until 10 console || fail "the console did not open after its error"
release_file
click_button 56
wait_until 6 all_files off || fail "the release after the error did not write off"
press_in "$(console)" alt+F4
wait_until 10 process_gone "$desk_pid" || fail "the console did not close"

echo "PASS: Windows programs end to end under Wine"
