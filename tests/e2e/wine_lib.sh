# Shared helpers of the end-to-end tests under Wine: sourced, not run.
# Two X servers, as two machines: the seat's (1024 x 768, window manager and
# tray host) and the console's (800 x 600, window manager), both in one
# folder, $room, each with a Wine prefix and server of its own, as the two
# machines have: one server's windows on two displays do not mix (Wine 10
# unmaps a window one display made through the other display's connection,
# and the program there dies of BadWindow).
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require_tools windows wine
# Prefixes and servers of their own, so the unit tests' session is not
# disturbed. Wine's tray lives on the display its session starts on: the
# seat's session starts on the seat's display. A plain `wine` runs on the
# seat's machine.
unset WINE_SESSION
export WINEPREFIX=${NIVARA_E2E_WINEPREFIX:-$HOME/.cache/nivara-wine-e2e}
seat_prefix=$WINEPREFIX
desk_prefix=$WINEPREFIX-desk
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-session.sh"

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

# Both sessions end with the test (each stop in a subshell: wine_stop forgets
# the session it ended).
wine_stop_both() {
    (WINEPREFIX=$desk_prefix wine_stop)
    wine_stop
}
trap 'wine_stop_both; x11_cleanup' EXIT
DISPLAY=$seat_display wine_start
(
    unset WINE_SESSION
    DISPLAY=$desk_display WINEPREFIX=$desk_prefix wine_start
)

# wine_prefix_of DISPLAY: the prefix of the machine that DISPLAY stands for.
wine_prefix_of() {
    if [[ $1 == "$desk_display" ]]; then echo "$desk_prefix"; else echo "$seat_prefix"; fi
}

# run_wine DISPLAY FOLDER PROGRAM [ARGS...]: a Windows program in FOLDER; sets started_pid.
run_wine() {
    local display=$1 folder=$2
    shift 2
    # Descriptor 7 is the held file's release line: no program may inherit it.
    (cd "$folder" && DISPLAY=$display WINEPREFIX=$(wine_prefix_of "$display") exec wine "$@") </dev/null >>"$E2E_TMP/wine.log" 2>&1 7>&- &
    started_pid=$!
    X11_PIDS+=("$started_pid")
}

on_seat() { DISPLAY=$seat_display "$@"; }
on_desk() { DISPLAY=$desk_display "$@"; }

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
# The seat's icon in the seat's tray host (Wine docks it as explorer.exe's).
# Whole outputs are read before they are searched: a reader that stops early
# would fail the pipeline under pipefail.
tray_icon() {
    local tray tree
    # No tray host window, no xwininfo: without a window it waits for a click.
    tray=$(on_seat tray_window) || return 1
    tree=$(on_seat xwininfo -id "$tray" -tree) || return 1
    awk '/explorer.exe/ {print $1; exit}' <<<"$tree" | grep .
}
console() { on_desk shown_window 'ニバラ　制御プログラム'; }
error_box() { on_desk shown_window ニバラ制御; }

# console_at: "X Y WIDTH HEIGHT" of the console's client area (xwininfo
# without a window would wait for a click).
console_at() {
    local window
    window=$(console) || fail "no console window"
    on_desk geometry "$window"
}

# click_button TOP: a click on the console's button whose top is TOP.
click_button() {
    local x y
    read -r x y _ < <(console_at)
    # The pointer comes onto the button from beside it, as a hand brings it:
    # under Wine a click at the very spot where a box just closed, with no
    # move in between, was seen lost.
    on_desk xdotool mousemove $((x + 60)) $((y + $1 + 10)) mousemove $((x + 70)) $((y + $1 + 12)) click 1
}

press_in() {
    on_desk x11_activate "$1" 2>/dev/null || on_desk timeout 10 xdotool windowfocus --sync "$1"
    on_desk xdotool key "$2"
}

# all_files WORD: every one of the 21 order files holds WORD and CR LF.
all_files() { files_hold "$room" "$1"; }
# file_holds N WORD: order file N holds WORD and CR LF.
file_holds() { files_hold "$room" "$2" "$1" "$1"; }

shot() {
    DISPLAY=$1 import -window root "$E2E_TMP/$2"
    [[ -n ${E2E_SHOTS:-} ]] && cp "$E2E_TMP/$2" "$E2E_SHOTS/$2"
    return 0
}

# hold_file HELPER N: another Windows program holds order file N open for
# reading until release_file; the console's broadcast fails on it. A held
# file blocks only the programs of the same Wine server: the console's.
hold_file() {
    rm -f "$E2E_TMP/hold.fifo" "$E2E_TMP/hold.out"
    mkfifo "$E2E_TMP/hold.fifo"
    (cd "$room" && DISPLAY=$desk_display WINEPREFIX=$desk_prefix exec wine "$1" hold-read "data\\order$2.ini") <"$E2E_TMP/hold.fifo" >"$E2E_TMP/hold.out" 2>&1 &
    holder=$!
    exec 7>"$E2E_TMP/hold.fifo"
    wait_until 15 grep -q ready "$E2E_TMP/hold.out" || fail "the helper did not hold the file"
}
release_file() {
    exec 7>&-
    wait_until 15 process_gone "$holder" || fail "the helper did not let the file go"
}
