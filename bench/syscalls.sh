#!/usr/bin/env bash
# System calls per poll and per broadcast, counted with strace -c over many
# operations, less the program's own start and end.
#   bench/syscalls.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build/default}
driver=$build/bench/order_driver
room=$(mktemp -d)
trap 'rm -rf "$room"' EXIT
mkdir -p "$room/data"
"$driver" broadcast "$room" 1

# calls WHAT COUNT: the total of system calls of one run.
calls() {
    strace -f -c -o "$room/strace.txt" "$driver" "$1" "$room" "$2" >/dev/null
    awk '$NF == "total" {print $(NF-2)}' "$room/strace.txt"
}
count=1000
for what in poll broadcast; do
    base=$(calls "$what" 0)
    total=$(calls "$what" "$count")
    per=$(awk -v t="$total" -v b="$base" -v n="$count" 'BEGIN {printf "%.1f", (t - b) / n}')
    echo "$what: $per system calls each"
    strace -f -c -o "$room/strace.txt" "$driver" "$what" "$room" "$count" >/dev/null
    awk 'NR > 2 && $NF != "total" && $0 !~ /^-/ {printf "    %-12s %s\n", $NF, $(NF-1) == "" ? $4 : $4}' "$room/strace.txt" |
        sort -k2 -n -r | head -n 8
done
echo "plain work: poll 4 (stat, open, read, close); broadcast 63 (21 x open, write, close)"
echo "a poll: open, lock, read, close (the open is the existence test); a file: open, lock, fstat (one name, a plain file), truncate, write, close"
