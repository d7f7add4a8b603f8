#!/usr/bin/env bash
# The seat under Budgie (budgie-wm and budgie-daemon on Xvfb, two ordinary
# windows), as e2e.seat_budgie runs it: how long the Alt+Tab switcher stays
# on screen while locked (from Tab, Alt held, to the switcher's pixel black
# again), TRIES times, median and worst; and the seat's CPU while locked
# over IDLE_SECONDS, which includes its StopSwitcher every 0.1 s. The
# pixel at the screen's centre, where the switcher shows, is read from the
# X server every millisecond (bench/pixel_watch). Under Budgie 10.7 the
# drop-in keeps the switcher from opening at all, so only the CPU is shown.
#   bench/shell_views_budgie_figures.sh [BUILD_DIR]      TRIES=20 IDLE_SECONDS=30 by default
set -euo pipefail
project=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$project/build/default}" && pwd)
[[ -x $build/bench/pixel_watch ]] || { echo "no $build/bench/pixel_watch: build the benchmarks first" >&2; exit 1; }
tries=${TRIES:-20}
idle=${IDLE_SECONDS:-30}
source "$project/tests/e2e/budgie_lib.sh"

source "$project/bench/figures_lib.sh"

budgie_start_session "$build/seat/NivaraSeat"
in_session_spawn xterm -geometry 60x20 -bg "#3A6EA5" -e cat
in_session_spawn xterm -geometry 60x20+300+300 -bg "#A53A3A" -e cat
sleep 2
orders on
start_session_seat
wait_until 6 screen_black || fail "not black after on"
sleep 1

if [[ -z ${drop_in:-} ]]; then
    shown=() seen=0
    for ((try = 0; try < tries; try++)); do
        DISPLAY=$E2E_DISPLAY "$build/bench/pixel_watch" 512 384 2 >"$WL_DIR/switcher.txt" &
        watcher=$!
        sleep 0.4
        key=$(now_ns)
        DISPLAY=$E2E_DISPLAY xdotool keydown Alt_L key Tab
        wait "$watcher"
        DISPLAY=$E2E_DISPLAY xdotool keyup Alt_L
        ms=$(awk -v key="$key" '$1 > key && $2 == "lit" {lit = 1} lit && $2 == "black" {print int(($1 - key) / 1000000); exit}' \
            "$WL_DIR/switcher.txt")
        [[ -n $ms ]] && ((++seen)) || ms=0
        shown+=("$ms")
        screen_black || fail "the switcher stayed over the lock"
        sleep "0.$((RANDOM % 500))"
    done
    summary "Budgie $version: switcher on screen after Tab" "${shown[@]}"
    echo "    (seen on screen in $seen of $tries tries; 0 = no sample caught it)"
fi
before=$(cpu_ticks "$seat_pid")
sleep "$idle"
after=$(cpu_ticks "$seat_pid")
awk -v d=$((after - before)) -v hz="$(getconf CLK_TCK)" -v s="$idle" -v name="Budgie $version: seat CPU, locked" \
    'BEGIN {printf "%-44s %.2f %% of one core (%d ticks in %d s)\n", name, 100 * d / hz / s, d, s}'
orders shutdown
wait_seat
