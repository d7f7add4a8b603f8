#!/usr/bin/env bash
# NivaraSeat as a desktop meets it: windows that raise themselves with no
# window manager to stack them, a primary monitor that moves, and the
# signals by which a session or a terminal ends the agent.
# Usage: seat_desktop_e2e.sh NIVARA_SEAT
source "$(dirname "$0")/lib.sh"
SEAT=$1
require_tools test xrandr

# One X screen, two monitors side by side: A (1024 x 768) and B (800 x 600).
e2e_start_display 1824x768
monitor_a=1024/270x768/203+0+0
monitor_b=800/211x600/159+1024+0
# make_primary NAME: NAME becomes the primary monitor. RandR changes a
# monitor only by deleting and adding it again.
make_primary() {
    local name
    for name in A B; do
        xrandr --delmonitor "$name" >/dev/null 2>&1 || true
    done
    if [[ $1 == A ]]; then
        xrandr --setmonitor '*A' "$monitor_a" none && xrandr --setmonitor B "$monitor_b" none
    else
        xrandr --setmonitor A "$monitor_a" none && xrandr --setmonitor '*B' "$monitor_b" none
    fi
}
make_primary A || fail "xrandr could not make the two monitors"
# No window manager: nothing but the seat itself keeps the lock on top.
e2e_start_tray
room=$E2E_TMP/room
mkdir -p "$room"

lock_window() {
    mapped_window "$seat_pid" Form1
}

lock_on() {
    local window
    window=$(lock_window) && has_geometry "$window" "$1"
}

# region_black X Y W H: every pixel of the region is black.
region_black() {
    import -window root "$E2E_TMP/shot.png"
    [[ $(convert "$E2E_TMP/shot.png" -crop "$3x$4+$1+$2" +repage -format '%[fx:int(255*maxima)]' info:) == 0 ]]
}

note "locked on the primary monitor A"
write_orders "$room" on
e2e_start_seat "$room"
wait_until 10 tray_icon || fail "no tray icon in the tray host"
wait_until 6 lock_on "0 0 1024 768" || fail "the lock is not on monitor A: $(geometry "$(lock_window)")"

note "no window manager: a window that raises itself is covered again at the next poll"
x11_spawn xlogo -geometry 300x300+200+200
wait_until 5 xdotool search --onlyvisible --class xlogo || fail "xlogo did not start"
logo=$(xdotool search --onlyvisible --class xlogo | head -n 1)
for round in 1 2 3; do
    xdotool windowraise "$logo"
    # One poll is 500 ms; the rest is the screenshot's own time.
    wait_until 2 region_black 200 200 300 300 || fail "round $round: the raised window stayed over the lock"
done

note "the primary monitor moves to B: the lock follows at the next poll, and back"
make_primary B || fail "xrandr could not move the primary monitor"
wait_until 3 lock_on "1024 0 800 600" || fail "the lock did not follow to B: $(geometry "$(lock_window)")"
make_primary A || fail "xrandr could not move the primary monitor back"
wait_until 3 lock_on "0 0 1024 768" || fail "the lock did not come back to A: $(geometry "$(lock_window)")"

note "SIGTERM, SIGINT and SIGHUP end the agent with status 0 and take its tray icon"
for signal in TERM INT HUP; do
    if [[ $signal != TERM ]]; then
        e2e_start_seat "$room"
        wait_until 10 tray_icon || fail "SIG$signal: no tray icon after the restart"
        wait_until 6 lock_window || fail "SIG$signal: not locked after the restart"
    fi
    kill -s "$signal" "$seat_pid"
    wait_until 5 process_gone "$seat_pid" || fail "SIG$signal: the agent did not end"
    status=0
    wait "$seat_pid" || status=$?
    [[ $status == 0 ]] || fail "SIG$signal: exit status $status"
    wait_until 5 eval '! tray_icon' || fail "SIG$signal: the tray icon stayed"
done

echo "PASS: seat on the desktop"
