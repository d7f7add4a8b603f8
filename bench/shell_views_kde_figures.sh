#!/usr/bin/env bash
# The seat under KDE Plasma (5.27 or 6) on X11 (KWin compositing on
# llvmpipe, plasmashell, Xvfb), as the end-to-end test runs it: "on" to a
# black screen, how long a view stays over the lock after its key (the key
# to the screen black again, each view's key in turn), "off" to the windows
# shown again, 20 tries each; with the seat locked before KWin comes (KWin
# killed and started again), the time from KWin's name on the session bus to
# the first view closed, the Overview asked for over D-Bus about every
# 0.1 s from KWin's start (RESTARTS tries); then the CPU time of the seat and of
# KWin over a locked minute, beside the seat locked on bare X11 (Xvfb and
# openbox).
#   bench/shell_views_kde_figures.sh [BUILD_DIR]     TRIES=20 RESTARTS=5 IDLE_SECONDS=60 by default
# (TRIES=0 RESTARTS=0: the CPU figures alone, for a seat built without the shell views, say)
set -euo pipefail
project=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$project/build/default}" && pwd)
tries=${TRIES:-20}
restarts=${RESTARTS:-5}
idle=${IDLE_SECONDS:-60}
source "$project/tests/e2e/kde_lib.sh"
for tool in pixel_watch screen_trace; do
    [[ -x $build/bench/$tool ]] || fail "no $build/bench/$tool: build the benchmarks first"
done

source "$project/bench/figures_lib.sh"
# black_at: the moment (nanoseconds since the epoch) the X screen's pixel at
# 600,400 turns black, read every millisecond for at most 5 s.
black_at() { "$build/bench/pixel_watch" 600 400 5 black | tail -n 1 | cut -d' ' -f1; }
ms_since() { echo $((($2 - $1) / 1000000)); }

# cpu_percent PID SECONDS: its CPU over the next SECONDS, in % of one core.
cpu_percent() {
    local before after hz
    hz=$(getconf CLK_TCK)
    before=$(cpu_ticks "$1")
    sleep "$2"
    after=$(cpu_ticks "$1")
    awk -v t=$((after - before)) -v hz="$hz" -v s="$2" 'BEGIN {printf "%.2f", 100 * t / hz / s}'
}

kde_prepare "$build/seat/NivaraSeat"
kde_start_x11_session
# KWin's name on the bus and the seat's unloads, with the bus's times.
in_session_spawn dbus-monitor --session "type='signal',member='NameOwnerChanged',arg0='org.kde.KWin'" \
    "type='method_call',interface='org.kde.kwin.Effects',member='unloadEffect'" >"$WL_DIR/effects.log"
trace() {
    "$build/bench/screen_trace" "$@"
}

orders off
start_session_seat
sleep 2

lock=() release=() view=() reaction=() onscreen=() shown=0
for ((try = 0; try < tries; try++)); do
    orders off
    trace 5 lit >/dev/null || fail "not released"
    sleep "0.$((RANDOM % 500))"
    start=$(now_ns)
    orders on
    black=$(black_at) || fail "not black within 5 s"
    lock+=("$(ms_since "$start" "$black")")

    # One of the views' keys: from the key to the screen black again.
    kde_view $((try % ${#KDE_VIEWS[@]}))
    keys=$view_keys
    sleep "0.$((RANDOM % 500))"
    trace 3 >"$WL_OUT/trace" &
    tracer=$!
    sleep 0.1
    start=$(now_ns)
    xdotool key "$keys"
    wait "$tracer"
    first_lit=$(awk '$2 == "lit" {print $1; exit}' "$WL_OUT/trace")
    if [[ -n $first_lit ]]; then
        shown=$((shown + 1))
        reaction+=("$(ms_since "$start" "$first_lit")")
    fi
    last_black=$(awk '$2 == "black" {t = $1} END {print t}' "$WL_OUT/trace")
    [[ $(tail -n 1 "$WL_OUT/trace") == *black ]] || fail "$keys: the view stayed over the lock"
    if ((last_black > start)); then
        view+=("$(ms_since "$start" "$last_black")")
        [[ -z $first_lit ]] || onscreen+=("$(ms_since "$first_lit" "$last_black")")
    else
        view+=(0)
    fi

    sleep "0.$((RANDOM % 500))"
    start=$(now_ns)
    orders off
    lit=$(trace 5 lit | awk 'END {print $1}') || fail "not released within 5 s"
    release+=("$(ms_since "$start" "$lit")")
done

# bus_ms: the time= of a dbus-monitor line, in milliseconds since the epoch.
bus_ms() { sed -n 's/.*time=\([0-9]*\)\.\([0-9]\{3\}\).*/\1\2/p'; }
orders on
trace 5 black >/dev/null || fail "not black within 5 s"
appear=()
for ((try = 0; try < restarts; try++)); do
    kill -KILL "$KWIN_PID"
    wait_until 10 eval '! kwin /Effects' || fail "KWin did not go"
    sleep 1
    seen=$(wc -l <"$WL_DIR/effects.log")
    in_session_spawn kwin_x11 --replace 2>>"$WL_DIR/compositor.log"
    KWIN_PID=$!
    wait_until 30 eval 'kwin_shortcuts | grep -qx Overview' || fail "KWin's shortcuts are not registered"
    since() { tail -n +$((seen + 1)) "$WL_DIR/effects.log" | grep -m1 "member=$1"; }
    wait_until 10 eval 'invoke_shortcut Overview; sleep 0.05; since unloadEffect' ||
        fail "the seat did not close the Overview of the new KWin"
    appeared=$(since NameOwnerChanged | bus_ms)
    closed=$(since unloadEffect | bus_ms)
    appear+=($((closed - appeared)))
    kde_wait_shortcuts
    trace 5 black >/dev/null || fail "the Overview stayed over the lock"
done
sleep 2
seat_kde=$(cpu_percent "$seat_pid" "$idle")
kwin_locked=$(cpu_percent "$KWIN_PID" "$idle")
orders off
trace 5 lit >/dev/null || fail "not released"
sleep 2
kwin_released=$(cpu_percent "$KWIN_PID" "$idle")
orders shutdown
wait_seat

# Bare X11 beside it: Xvfb and openbox, the same seat.
e2e_start_display 1024x768
x11_start_window_manager || fail "openbox did not start"
x11_room=$E2E_TMP/x11-room
mkdir -p "$x11_room"
write_orders "$x11_room" on
(cd "$x11_room" && exec "$build/seat/NivaraSeat") 2>/dev/null &
x11_seat=$!
X11_PIDS+=("$x11_seat")
black_at >/dev/null || fail "not black on bare X11"
sleep 2
seat_bare=$(cpu_percent "$x11_seat" "$idle")
write_orders "$x11_room" shutdown

echo "KDE Plasma $PLASMA_VERSION on X11 (kwin_x11, OpenGL on llvmpipe, plasmashell, Xvfb 1024x768)"
summary "\"on\" to black" "${lock[@]}"
summary "a view's key to black again (while locked)" "${view[@]}"
echo "    (the view drew at least one frame over the lock in $shown of $tries tries; 0 = never seen)"
((shown == 0)) || summary "    KWin's own reaction: key to its first frame" "${reaction[@]}"
((shown == 0)) || summary "    the view on screen: first frame to black" "${onscreen[@]}"
summary "\"off\" to the windows shown again" "${release[@]}"
summary "seat first: KWin's name to the first view closed" "${appear[@]}"
echo "seat's CPU while locked, ${idle} s: KWin $seat_kde %, bare X11 (Xvfb + openbox) $seat_bare % of one core"
echo "KWin's CPU over ${idle} s: locked (the seat polling) $kwin_locked %, released $kwin_released %"
