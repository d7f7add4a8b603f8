#!/usr/bin/env bash
# NivaraDesk.exe and NivaraSeat.exe end to end under Wine: the console on one
# X server, the seat on another (as another machine), both in one folder and
# one Wine prefix, driven with xdotool as a person would.
# Usage: wine_e2e.sh NIVARA_DESK_EXE NIVARA_SEAT_EXE ORDER_FILE_HELPER_EXE [CURSOR_PROBE]
source "$(dirname "$0")/lib.sh"
DESK=$1
SEAT=$2
HELPER=$3
CURSOR_PROBE=${4:-}
command -v wine >/dev/null || e2e_skip "wine is not installed (scripts/install-deps.sh windows)"
# A prefix and server of its own: Wine's tray lives on the display its
# session starts on, which must be the seat's, and the unit tests' session
# must not be disturbed.
unset WINE_SESSION
export WINEPREFIX=${NIVARA_E2E_WINEPREFIX:-$HOME/.cache/nivara-wine-e2e}
source "$(dirname "$0")/../../scripts/wine-session.sh"

room=$E2E_TMP/room
mkdir -p "$room"
e2e_start_display 1024x768
e2e_start_desktop
xsetroot -solid '#3a6ea5'
seat_display=$E2E_DISPLAY
e2e_start_display 800x600
x11_start_window_manager || fail "openbox did not start"
xsetroot -solid '#3a6ea5'
desk_display=$E2E_DISPLAY

trap 'wine_stop; x11_cleanup' EXIT
DISPLAY=$seat_display wine_start

# run_wine DISPLAY FOLDER PROGRAM [ARGS...]: a Windows program in FOLDER; sets started_pid.
run_wine() {
    local display=$1 folder=$2
    shift 2
    # Descriptor 7 is the held file's release line: no program may inherit it.
    (cd "$folder" && DISPLAY=$display exec wine "$@") </dev/null >>"$E2E_TMP/wine.log" 2>&1 7>&- &
    started_pid=$!
    X11_PIDS+=("$started_pid")
}

on_seat() { DISPLAY=$seat_display "$@"; }
on_desk() { DISPLAY=$desk_display "$@"; }

# A window of the display by exact title, viewable and larger than a dot.
shown_window() {
    local window w
    for window in $(xdotool search --name "^$1\$"); do
        mapped "$window" || continue
        read -r _ _ w _ < <(geometry "$window")
        ((w > 8)) && echo "$window" && return 0
    done
    return 1
}

seat_locked() {
    local window
    window=$(on_seat shown_window Form1) || return 1
    [[ $(on_seat geometry "$window") == "0 0 1024 768" ]]
}
seat_windowed() {
    local window
    window=$(on_seat shown_window Form1) && [[ $(on_seat geometry "$window") == "0 0 800 500" ]]
}
seat_released() { ! on_seat shown_window Form1 >/dev/null; }
console() { on_desk shown_window 'ニバラ　制御プログラム'; }
# Whole outputs are read before they are searched: a reader that stops early
# would fail the pipeline under pipefail.
tray_icon() {
    local tree
    tree=$(on_seat xwininfo -id "$(on_seat tray_window)" -tree) || return 1
    awk '/explorer.exe/ {print $1; exit}' <<<"$tree" | grep .
}

click_button() {
    local x y
    read -r x y _ < <(on_desk geometry "$(console)")
    on_desk xdotool mousemove $((x + 70)) $((y + $1 + 12)) click 1
}

press_in() {
    on_desk xdotool windowactivate --sync "$1" 2>/dev/null || on_desk xdotool windowfocus --sync "$1"
    on_desk xdotool key "$2"
}

all_files() {
    local n
    for n in $(seq 0 20); do
        [[ $(od -An -c "$room/data/order$n.ini" 2>/dev/null | tr -d ' \n') == "$1\r\n" ]] || return 1
    done
}

shot() {
    DISPLAY=$1 import -window root "$E2E_TMP/$2"
    [[ -n ${E2E_SHOTS:-} ]] && cp "$E2E_TMP/$2" "$E2E_SHOTS/$2"
    return 0
}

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
mkfifo "$E2E_TMP/hold.fifo"
(cd "$room" && exec wine "$HELPER" hold-read 'data\order5.ini') <"$E2E_TMP/hold.fifo" >"$E2E_TMP/hold.out" 2>&1 &
holder=$!
exec 7>"$E2E_TMP/hold.fifo"
wait_until 15 grep -q ready "$E2E_TMP/hold.out" || fail "the helper did not hold the file"
run_wine "$desk_display" "$room" "$DESK"
desk_pid=$started_pid
wait_until 15 on_desk shown_window ニバラ制御 || fail "no error box"
sleep 0.5
shot "$desk_display" wine-error.png
[[ $(tr -d '\r\n' <"$room/data/order4.ini") == off && ! -s $room/data/order5.ini || $(tr -d '\r\n' <"$room/data/order5.ini") == off ]] ||
    fail "the files around the held one changed unexpectedly"
press_in "$(on_desk shown_window ニバラ制御)" Return
wait_until 10 console || fail "the console did not open after its error"
exec 7>&-
wait_until 15 process_gone "$holder" || fail "the helper did not let the file go"
click_button 56
wait_until 6 all_files off || fail "the release after the error did not write off"
press_in "$(console)" alt+F4
wait_until 10 process_gone "$desk_pid" || fail "the console did not close"

echo "PASS: Windows programs end to end under Wine"
