#!/usr/bin/env bash
# The system calls of a poll and of a broadcast, traced with strace: between
# an order file's open and its close only what the file's use needs, so that
# on a network folder no round trip is spent on anything else.
#   poll:      open, lock (fcntl), read, close
#   broadcast: open, lock (fcntl), fstat (a plain file with one name only),
#              truncate, write, close, for each file
# fstat is newfstatat on the C libraries that make it one.
# Usage: order_syscalls_test.sh ORDER_DRIVER
source "$(dirname "$0")/../script_lib.sh"
driver=$1
require_tools extra strace
room=$(mktemp -d)
trap 'rm -rf "$room"' EXIT
mkdir -p "$room/data"
strace -o /dev/null true 2>/dev/null || skip "strace cannot trace here"
"$driver" broadcast "$room" 1

# check WHAT COUNT ALLOWED CALLS_PER_FILE FILES_PER_OPERATION
check() {
    local what=$1 count=$2 allowed=$3 per_file=$4 files=$5
    # LeakSanitizer cannot run under ptrace: the sanitizer build's check at
    # exit is left out here.
    ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
        strace -o "$room/$what.trace" "$driver" "$what" "$room" "$count" >/dev/null
    # From each open of an order file to its close: every call must be on that
    # descriptor and among the allowed ones.
    awk -v allowed="$allowed" -v per_file="$per_file" -v want_files=$((count * files)) '
        BEGIN { n = split(allowed, list, ","); for (i = 1; i <= n; i++) ok[list[i]] = 1 }
        /^openat\(.*\/data\/order[0-9]+\.ini"/ {
            if (fd != "") { print "FAIL: open within an open file: " $0; bad = 1 }
            split($0, parts, "= "); fd = parts[length(parts)] + 0; calls = 1; next
        }
        fd != "" {
            name = $0; sub(/\(.*/, "", name)
            if (name == "close" && $0 ~ "^close\\(" fd "\\)") {
                calls++
                if (calls != per_file) { print "FAIL: " calls " calls on one file, want " per_file; bad = 1 }
                files++; fd = ""; next
            }
            calls++
            if (!(name in ok) || $0 !~ "^" name "\\(" fd "[,)]") { print "FAIL: between open and close: " $0; bad = 1 }
        }
        END {
            if (files != want_files) { print "FAIL: " files " order files opened and closed, want " want_files; bad = 1 }
            exit bad
        }' "$room/$what.trace" || { echo "--- $what trace, last lines:"; tail -n 12 "$room/$what.trace"; exit 1; }
    echo "$what: $count operations, each file: $(grep -m1 -A$((per_file - 1)) '/data/order' "$room/$what.trace" |
        sed 's/(.*//' | paste -sd' ')"
}
check poll 50 fcntl,read 4 1
check broadcast 5 fcntl,fstat,newfstatat,ftruncate,write 6 21
echo "PASS: nothing between open and close but the file's own work"
