#!/usr/bin/env bash
# The seat under GNOME Shell 43, X11 mode (Xvfb) and headless Wayland (the
# seat through XWayland), over two ordinary windows, the drop-in of
# packaging/dconf in place: "on" to a black screen, how long the overview
# stays on screen after the Super key while locked (from the key to black
# again), "off" to the screen lit, each TRIES times (median and worst); and
# the seat's CPU while locked over IDLE_SECONDS, beside the same on bare
# X11 (Xvfb and openbox). One pixel is watched: on X11 read from the X
# server every millisecond (bench/pixel_watch), under Wayland through the
# shell's ScreenshotArea as fast as it answers.
#   bench/shell_views_figures.sh [BUILD_DIR]      TRIES=20 IDLE_SECONDS=30 by default
set -euo pipefail
project=$(cd "$(dirname "$0")/.." && pwd)
if [[ ${1:-} != --mode ]]; then
    build=$(cd "${1:-$project/build/default}" && pwd)
    [[ -x $build/bench/pixel_watch ]] || { echo "no $build/bench/pixel_watch: build the benchmarks first" >&2; exit 1; }
    for mode in x11 wayland bare; do
        "$0" --mode "$mode" "$build"
    done
    exit 0
fi
mode=$2
build=$3
tries=${TRIES:-20}
idle=${IDLE_SECONDS:-30}
source "$project/tests/e2e/gnome_lib.sh"

source "$project/bench/figures_lib.sh"
idle_cpu() {
    local before after
    before=$(cpu_ticks "$1")
    sleep "$idle"
    after=$(cpu_ticks "$1")
    awk -v d=$((after - before)) -v hz="$(getconf CLK_TCK)" -v s="$idle" -v name="$2" \
        'BEGIN {printf "%-44s %.2f %% of one core (%d ticks in %d s)\n", name, 100 * d / hz / s, d, s}'
}

if [[ $mode == bare ]]; then
    e2e_start_display 1024x768
    x11_start_desktop || fail "the X11 desktop did not start"
    room=$E2E_TMP/room
    write_orders "$room" on
    (cd "$room" && exec "$build/seat/NivaraSeat") 2>/dev/null &
    seat=$!
    X11_PIDS+=("$seat")
    wait_until 10 mapped_window "$seat" Form1 || fail "the seat did not lock on bare X11"
    sleep 2
    idle_cpu "$seat" "bare X11 (Xvfb + openbox): seat CPU, locked"
    write_orders "$room" shutdown
    exit 0
fi

gnome_start_session "$mode" "$build/seat/NivaraSeat"
if [[ $mode == x11 ]]; then
    watch_pixel() { DISPLAY=$E2E_DISPLAY "$build/bench/pixel_watch" 600 400 "$@"; }
    key_super_at() { now_ns && DISPLAY=$E2E_DISPLAY xdotool key super; }
else
    watch_pixel() { in_session "$WL_DIR/gnome_session.py" watch "$WL_OUT/pixel.png" 600 400 "$@"; }
    key_super_at() { in_session "$WL_DIR/gnome_session.py" keys Super_L; }
fi
ordinary_window 3A6EA5
ordinary_window A53A3A
sleep 2
set_overview false
orders off
start_session_seat
sleep 2

# watched_ms UNTIL COMMAND...: from COMMAND to the pixel being UNTIL.
watched_ms() {
    local until=$1 start
    shift
    watch_pixel 6 "$until" >"$WL_DIR/watch.txt" &
    local watcher=$!
    sleep 0.4
    start=$(now_ns)
    "$@"
    wait "$watcher" || fail "the pixel was not $until within 6 s"
    echo $((($(tail -n 1 "$WL_DIR/watch.txt" | cut -d ' ' -f 1) - start) / 1000000))
}

lock=() release=() shown=()
seen=0
for ((try = 0; try < tries; try++)); do
    sleep "0.$((RANDOM % 500))"
    lock+=($(watched_ms black orders on))
    sleep 0.5
    # The overview, opened by its key while locked: from the key to black
    # again; 0 when no sample caught it on screen.
    watch_pixel 2 >"$WL_DIR/overview.txt" &
    watcher=$!
    sleep 0.4
    key=$(key_super_at | tail -n 1)
    wait "$watcher"
    ms=$(awk -v key="$key" '$1 > key && $2 == "lit" {lit = 1} lit && $2 == "black" {print int(($1 - key) / 1000000); exit}' \
        "$WL_DIR/overview.txt")
    [[ -n $ms ]] && ((++seen)) || ms=0
    shown+=("$ms")
    overview_is false || fail "the overview stayed open under the lock"
    sleep "0.$((RANDOM % 500))"
    release+=($(watched_ms lit orders off))
    sleep 0.5
done
summary "GNOME $mode: \"on\" to black" "${lock[@]}"
summary "GNOME $mode: overview on screen after Super" "${shown[@]}"
echo "    (seen on screen in $seen of $tries tries; 0 = no sample caught it)"
summary "GNOME $mode: \"off\" to lit" "${release[@]}"
orders on
sleep 2
idle_cpu "$seat_pid" "GNOME $mode: seat CPU, locked"
orders shutdown
wait_seat
