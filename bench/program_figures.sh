#!/usr/bin/env bash
# Figures of the real programs under Xvfb, openbox and trayer: start-up
# times, resident memory, idle CPU, and the time from "on" in the files to the
# lock window on the screen.
#   bench/program_figures.sh [BUILD_DIR]     IDLE_SECONDS=60 by default
set -euo pipefail
project=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$project/build/default}" && pwd)
idle=${IDLE_SECONDS:-60}
source "$project/scripts/x11-session.sh"
trap x11_cleanup EXIT
room=$X11_TMP/room
mkdir -p "$room/data"

now_ms() { date +%s%3N; }
rss_kib() { awk '/VmRSS/ {print $2}' "/proc/$1/status"; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
tray_icon() { xwininfo -id "$(tray_window)" -tree | grep -q '"ニバラ　生徒用"'; }
lock_mapped() { mapped_window "$1" Form1; }

x11_start_display 1024x768
x11_start_desktop
for n in $(seq 0 20); do printf 'off\r\n' >"$room/data/order$n.ini"; done

start=$(now_ms)
(cd "$room" && exec "$build/seat/NivaraSeat") 2>/dev/null &
seat=$!
X11_PIDS+=("$seat")
wait_until 10 tray_icon
echo "seat: start to tray icon            $(($(now_ms) - start)) ms"
sleep 2
echo "seat: resident memory after start   $(rss_kib "$seat") KiB"

samples=()
for round in 1 2 3 4 5; do
    for n in $(seq 0 20); do printf 'on\r\n' >"$room/data/order$n.ini"; done
    start=$(now_ms)
    until lock_mapped "$seat" >/dev/null; do sleep 0.005; done
    samples+=($(($(now_ms) - start)))
    for n in $(seq 0 20); do printf 'off\r\n' >"$room/data/order$n.ini"; done
    wait_until 3 eval "! lock_mapped $seat"
    sleep 0.$((RANDOM % 5))
done
echo "seat: \"on\" in the files to mapped   ${samples[*]} ms (5 tries; the poll comes every 500 ms)"

before=$(cpu_ticks "$seat")
sleep "$idle"
after=$(cpu_ticks "$seat")
ticks_per_second=$(getconf CLK_TCK)
awk -v d=$((after - before)) -v hz="$ticks_per_second" -v s="$idle" \
    'BEGIN {printf "seat: idle CPU over %d s              %.2f %% of one core (%d ticks)\n", s, 100 * d / hz / s, d}'
echo "seat: resident memory after ${idle} s    $(rss_kib "$seat") KiB"
kill "$seat"

x11_start_display 800x600
x11_start_window_manager
start=$(now_ms)
(cd "$room" && exec "$build/desk/NivaraDesk") 2>/dev/null &
desk=$!
X11_PIDS+=("$desk")
wait_until 10 mapped_window "$desk" 'ニバラ　制御プログラム'
echo "desk: start to window mapped        $(($(now_ms) - start)) ms"
sleep 1
echo "desk: resident memory               $(rss_kib "$desk") KiB"
