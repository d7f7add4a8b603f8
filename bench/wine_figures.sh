#!/usr/bin/env bash
# Figures of the Windows executables: their sizes as built and as the zip
# and the MSIs carry them (stripped), under Wine NivaraCheck.exe's run time on
# a local folder, and under Wine (Xvfb, openbox, trayer) the seat's resident
# memory and the time from its start to its first poll (the lock window
# shown on files that hold "on").
#   bench/wine_figures.sh [WINDOWS_BUILD_DIR]
set -euo pipefail
project=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$project/build/windows}" && pwd)
export WINEPREFIX=${WINEPREFIX:-$HOME/.cache/nivara-wine-e2e}
source "$project/scripts/x11-session.sh"
source "$project/scripts/wine-session.sh"
trap 'wine_stop; x11_cleanup' EXIT

ls -l "$build/seat/NivaraSeat.exe" "$build/desk/NivaraDesk.exe" "$build/check/NivaraCheck.exe" \
    "$build"/packaging/Nivara{Seat,Desk,Check}.exe | awk '{printf "%-28s %8d bytes\n", $NF, $5}' | sed "s|$build/||"
x11_start_display 1024x768
x11_start_desktop
wine_start
room=$X11_TMP/room
mkdir -p "$room/data"
for n in $(seq 0 20); do printf 'off\r\n' >"$room/data/order$n.ini"; done
sleep 0.05
cat "$room"/data/*.ini >/dev/null # read once, as polling seats have read them
samples=()
for round in 1 2 3 4 5; do
    start=$(date +%s%3N)
    (cd "$room" && exec wine "$build/check/NivaraCheck.exe" --teacher) </dev/null >/dev/null 2>&1 || true
    samples+=($(($(date +%s%3N) - start)))
done
echo "NivaraCheck.exe --teacher under Wine on a local folder: ${samples[*]} ms (a run of its own Wine process each)"
for n in $(seq 0 20); do printf 'on\r\n' >"$room/data/order$n.ini"; done
locked() {
    local window
    for window in $(xdotool search --name '^Form1$'); do
        mapped "$window" && return 0
    done
    return 1
}
samples=()
for round in 1 2 3; do
    start=$(date +%s%3N)
    (cd "$room" && exec wine "$build/seat/NivaraSeat.exe") </dev/null >/dev/null 2>&1 &
    until locked; do sleep 0.01; done
    samples+=($(($(date +%s%3N) - start)))
    sleep 2
    pid=$(pgrep -f 'NivaraSeat.exe' | head -n 1)
    rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
    for n in $(seq 0 20); do printf 'shutdown\r\n' >"$room/data/order$n.ini"; done
    wait_until 10 eval '! pgrep -f NivaraSeat.exe'
    for n in $(seq 0 20); do printf 'on\r\n' >"$room/data/order$n.ini"; done
done
echo "seat under Wine: start to the first poll's lock window ${samples[*]} ms (the first poll comes 500 ms after start)"
echo "seat under Wine: resident memory ${rss} KiB"
