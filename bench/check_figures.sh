#!/usr/bin/env bash
# NivaraCheck's figures: its run time on a local folder and on slow shares
# (bench/slow_share at 0.5, 2 and 5 ms per operation, the kernel's cache on),
# the failed-click share it predicts for 40 seats on each, and the size of
# its executable (as built and stripped, as the package carries it).
#   bench/check_figures.sh [BUILD_DIR]     RUNS=5 by default; as root (FUSE for every account)
set -euo pipefail
project=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$project/build/default}" && pwd)
runs=${RUNS:-5}
check=$build/check/NivaraCheck
work=$(mktemp -d)
mounts=()
servers=()
cleanup() {
    local mount pid
    for mount in "${mounts[@]}"; do fusermount3 -u "$mount" 2>/dev/null || true; done
    for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/room/data"
for n in $(seq 0 20); do printf 'off\r\n' >"$work/room/data/order$n.ini"; done
sleep 0.05
cat "$work/room/data"/*.ini >/dev/null

now_ns() { date +%s%N; }

# figures FOLDER LABEL: the run times (ms) of RUNS runs and the prediction at 40 seats.
figures() {
    local folder=$1 label=$2 times=() predictions=() start
    for _ in $(seq "$runs"); do
        start=$(now_ns)
        (cd "$folder" && "$check" --teacher --json >"$work/out.json") || true
        times+=($((($(now_ns) - start) / 1000000)))
        predictions+=("$(grep -o '[0-9.]* % at 40' "$work/out.json" | head -n 1 | cut -d' ' -f1)")
    done
    printf '%-14s run time %s ms; predicted failed clicks at 40 seats %s %% (%d runs)\n' "$label" "${times[*]}" \
        "${predictions[*]}" "$runs"
}

figures "$work/room" "local folder"
for delay in 500 2000 5000; do
    mount=$work/share$delay
    mkdir -p "$mount"
    "$build/bench/slow_share" --delay-us "$delay" "$work/room" "$mount" >"$work/share$delay.log" 2>&1 &
    servers+=($!)
    mounts+=("$mount")
    for _ in $(seq 100); do mountpoint -q "$mount" && break; sleep 0.1; done
    figures "$mount" "$(awk -v d="$delay" 'BEGIN {print d / 1000}') ms share"
done

cp "$check" "$work/stripped"
strip "$work/stripped"
echo "executable     $(stat -c %s "$check") bytes as built, $(stat -c %s "$work/stripped") bytes stripped"
