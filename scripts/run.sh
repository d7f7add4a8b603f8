#!/usr/bin/env bash
# Nivara in one command: installs what is missing, builds, and starts the
# teacher console and seat agents in a shared folder.
#
#   scripts/run.sh [SHARED_FOLDER] [--seats N]
#
# SHARED_FOLDER must exist; without one, demo/room inside the project is
# used (and made). N is 1 to 20 seats (default 1). The programs read no
# command line: they are only started with the folder as their current
# directory.
#
# With a display (DISPLAY set) the console opens on it and each seat in a
# window of its own, a nested X server (Xephyr), as another machine's screen
# would be: a lock blackens only those windows. The command ends when the
# console and every seat have ended (close the console, and end the seats
# with its third button or their tray menu).
# Without a display each program gets a virtual display of its own (Xvfb,
# openbox, trayer), as separate machines would; the command clicks through a
# lock and a release, saves screenshots into screenshots/ (or
# NIVARA_SCREENSHOTS), prints where they are, and stops everything it started.
set -euo pipefail
project=$(cd "$(dirname "$0")/.." && pwd)

usage() {
    echo "usage: scripts/run.sh [SHARED_FOLDER] [--seats N]   (N from 1 to 20; --help for more)" >&2
    exit 2
}

# Everything is checked before anything is made, built or started.
room=
seats=1
while (($#)); do
    case $1 in
        --seats)
            (($# >= 2)) && [[ $2 =~ ^([1-9]|1[0-9]|20)$ ]] || usage
            seats=$2
            shift 2
            ;;
        -h | --help) sed -n '2,20s/^# \{0,1\}//p' "$0"; exit 0 ;;
        -*) usage ;;
        *)
            [[ -z $room ]] || usage
            room=$1
            shift
            ;;
    esac
done
if [[ -n $room ]]; then
    [[ -d $room ]] || { echo "run: the shared folder '$room' does not exist (make it, or mount the share)" >&2; exit 1; }
else
    room=$project/demo/room
    mkdir -p "$room"
fi
room=$(cd "$room" && pwd)

if [[ -z ${NIVARA_BIN_DIR:-} ]]; then
    "$project/scripts/install-deps.sh" build test
fi
if [[ -n ${DISPLAY:-} ]] && ! xdpyinfo -display "$DISPLAY" >/dev/null 2>&1; then
    echo "run: cannot open the display '$DISPLAY' (unset DISPLAY for the headless demo)" >&2
    exit 1
fi
if [[ -z ${NIVARA_BIN_DIR:-} ]]; then
    cmake --preset default -S "$project" >/dev/null
    cmake --build --preset default -j "$(nproc)" --target NivaraSeat NivaraDesk >/dev/null
    NIVARA_BIN_DIR=$project/build/default
fi
NIVARA_BIN_DIR=$(cd "$NIVARA_BIN_DIR" && pwd)
desk=$NIVARA_BIN_DIR/desk/NivaraDesk
seat=$NIVARA_BIN_DIR/seat/NivaraSeat

source "$project/scripts/x11-session.sh"
trap x11_cleanup EXIT

# start PROGRAM DISPLAY: starts PROGRAM in the shared folder; sets started_pid.
start() {
    (cd "$room" && DISPLAY=$2 exec "$1") >>"$X11_TMP/programs.log" 2>&1 &
    started_pid=$!
    X11_PIDS+=("$started_pid")
}

if [[ -n ${DISPLAY:-} ]]; then
    user_display=$DISPLAY
    echo "Nivara: the console on $user_display, shared folder $room"
    start "$desk" "$user_display"
    programs=("$started_pid")
    for i in $(seq "$seats"); do
        DISPLAY=$user_display x11_start_nested_display 800x600 "NivaraSeat $i (demo seat)" ||
            { echo "run: no nested X server (Xephyr) could be started on $user_display" >&2; exit 1; }
        x11_start_desktop || { echo "run: no window manager or tray host in the seat's window" >&2; exit 1; }
        echo "  seat $i on $X11_DISPLAY, in the window \"NivaraSeat $i (demo seat)\""
        start "$seat" "$X11_DISPLAY"
        programs+=("$started_pid")
    done
    export DISPLAY=$user_display
    for pid in "${programs[@]}"; do
        wait "$pid" || true
    done
    exit 0
fi

shots=${NIVARA_SCREENSHOTS:-$project/screenshots}
mkdir -p "$shots"
shots=$(cd "$shots" && pwd)

# Each seat on a display of its own, as another machine would be.
seat_displays=()
seat_pids=()
for i in $(seq "$seats"); do
    x11_start_display 1024x768
    x11_start_desktop
    x11_spawn xlogo -geometry 300x240+360+260 # a student's work under the lock
    seat_displays+=("$X11_DISPLAY")
    start "$seat" "$X11_DISPLAY"
    seat_pids+=("$started_pid")
done
x11_start_display 800x600
x11_start_window_manager
xsetroot -solid '#3a6ea5'
console_display=$X11_DISPLAY
start "$desk" "$console_display"
desk_pid=$started_pid

console_window() {
    DISPLAY=$console_display mapped_window "$desk_pid" 'ニバラ　制御プログラム'
}

# The console's window, asked for again for at most 5 s: a search that meets a
# window being destroyed (the question box just answered) fails and finds none.
console_now() {
    local window
    for _ in $(seq 50); do
        window=$(console_window) && echo "$window" && return 0
        sleep 0.1
    done
    return 1
}

# seat_locked I: seat number I shows its lock window.
seat_locked() {
    DISPLAY=${seat_displays[$1]} mapped_window "${seat_pids[$1]}" Form1 >/dev/null
}

all_seats() {
    local want=$1 i
    for i in "${!seat_pids[@]}"; do
        if [[ $want == locked ]]; then seat_locked "$i" || return 1; else ! seat_locked "$i" || return 1; fi
    done
}

click_console() {
    local x y
    read -r x y _ < <(DISPLAY=$console_display geometry "$(console_now)")
    DISPLAY=$console_display xdotool mousemove $((x + 70)) $((y + $1 + 12)) click 1
}

die() {
    echo "run: $*; what the programs said:" >&2
    sed 's/^/  /' "$X11_TMP/programs.log" >&2
    exit 1
}

shoot() {
    DISPLAY=$1 import -window root "$shots/$2"
    echo "  $shots/$2"
}

wait_until 15 console_window || die "the console did not start"
wait_until 5 all_seats released || die "a seat did not start released"
sleep 1 # the tray icons settle
echo "Nivara demo: shared folder $room, $seats seat(s); screenshots:"
shoot "$console_display" console.png
shoot "${seat_displays[0]}" seat-released-before.png

echo "clicking ニバラにする"
click_console 8
wait_until 5 all_seats locked || die "the seats did not lock"
shoot "${seat_displays[0]}" seat-locked.png

echo "clicking 解除"
click_console 56
wait_until 5 all_seats released || die "the seats were not released"
shoot "${seat_displays[0]}" seat-released.png

echo "clicking 生徒機プログラムを終了 and answering いいえ"
click_console 104
question() { DISPLAY=$console_display mapped_window "$desk_pid" 確認; }
wait_until 5 question || die "no question box"
sleep 0.3
shoot "$console_display" question.png
DISPLAY=$console_display x11_activate "$(question)" key alt+n

echo "closing the console (the seats stay released)"
window=$(console_now) || die "the console's window is gone"
DISPLAY=$console_display x11_activate "$window" key alt+F4
wait_until 5 eval '! kill -0 $desk_pid' || die "the console did not close"
tr -d '\r' <"$room/data/order0.ini" | sed 's/^/  the order files now hold: /'

echo "what a teacher sees when a write fails: a console in a folder whose data folder cannot be made"
broken=$X11_TMP/broken-room
mkdir -p "$broken"
echo "a file where the data folder should be" >"$broken/data"
(cd "$broken" && DISPLAY=$console_display exec "$desk") >>"$X11_TMP/programs.log" 2>&1 &
desk_pid=$!
X11_PIDS+=("$desk_pid")
error_box() { DISPLAY=$console_display mapped_window "$desk_pid" ニバラ制御; }
wait_until 10 error_box || die "no error box"
sleep 0.3
shoot "$console_display" error.png
DISPLAY=$console_display x11_activate "$(error_box)" key Return
wait_until 5 console_window || die "the console did not open after its error"
kill "$desk_pid"
echo "done; everything started here is stopped"
