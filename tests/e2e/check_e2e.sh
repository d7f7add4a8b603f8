#!/usr/bin/env bash
# NivaraCheck against real folders, run as an unprivileged seat's account
# (nivara-e2e) on a room that root, the teacher here, owns: a healthy room on
# a share with a real NivaraSeat polling it, data writable by the seat's
# account, an order file and a data folder the seats cannot read, data a
# link to another folder, a symbolic and a hard link at an order file, a
# stopped broadcast, a room just written, seats started in another folder
# and one whose folder the account may not see, other accounts' processes
# hidden (hidepid), a share without locks, one whose lock manager does not
# answer, a share that is not mounted, a 2 ms share, one that stops
# answering and a folder made and removed while the check runs. After every
# run, root's too, nothing in the share has changed: names, kinds, sizes,
# modes, owners, link counts, contents, and the modification and change
# times, to the nanosecond; and no lock is left.
# Usage: check_e2e.sh NIVARA_CHECK NIVARA_SEAT SLOW_SHARE
source "$(dirname "$0")/lib.sh"
CHECK_BUILT=$1
SEAT_BUILT=$2
SLOW_SHARE=$3

[[ $(id -u) -eq 0 ]] || skip "needs root: the room belongs to root (the teacher) and the check runs as an unprivileged account"
require_tools test setpriv unshare
# The check reports every seat of the machine, and other tests run seats of
# their own: this one runs in a process namespace of its own, with its own
# /proc, as on a machine of its own (its mounts, too, end with it).
# unshare makes every mount private from "/" down, which the kernel refuses
# where "/" is no mount point (in a chroot: "cannot change root filesystem
# propagation"); there it leaves the propagation as it is, and the test makes
# private the two mounts it mounts on: /proc (unshare's --mount-proc does)
# and /tmp, where its shares are mounted, when that is a mount of its own.
if [[ -z ${CHECK_E2E_ALONE:-} ]]; then
    propagation=()
    if ! mountpoint -q /; then
        echo "--- / is no mount point (a chroot?): only /proc and /tmp are made private to the test"
        propagation=(--propagation unchanged)
    fi
    exec unshare --pid --fork --mount-proc "${propagation[@]}" --kill-child env CHECK_E2E_ALONE=1 bash "$0" "$@"
fi
if ! mountpoint -q /; then
    ! mountpoint -q /tmp || mount --make-rprivate /tmp || fail "cannot make /tmp private to the test"
fi
source "$(dirname "$0")/slow_share_lib.sh"

# The room and the test's start entries lie in a folder of their own, which
# root owns and the seat's account may read.
# In /tmp: $TMPDIR may be private to the caller.
work=$(mktemp -d /tmp/nivara-check-e2e.XXXXXX)
chmod 755 "$work"
mounts=()
servers=()
cleanup() {
    local pid mount
    for pid in "${servers[@]}"; do
        kill -USR2 "$pid" 2>/dev/null || true
    done
    x11_cleanup
    for mount in "${mounts[@]}"; do
        fusermount3 -u "$mount" 2>/dev/null || umount -l "$mount" 2>/dev/null || true
    done
    for pid in "${servers[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

# The seat's account, its folder and copies of the programs (lib.sh's as_user).
as_user_prepare "$CHECK_BUILT" "$SEAT_BUILT"
SEAT_USER=$AS_USER
check=${AS_USER_FILES[0]}
seat=${AS_USER_FILES[1]}
mkdir -p "$work/xdg/autostart" "$work/room" "$work/other"

# The seat's account, with a bare environment whose start entries are the
# test's own; and root, the teacher, with the same.
bare_env=(env -i PATH=/usr/bin:/bin LANG=C.UTF-8 XDG_CONFIG_DIRS="$work/xdg" XDG_CONFIG_HOME=/nonexistent
    HOME=/nonexistent "${AS_USER_SANITIZER_ENV[@]}")
as_seat=("${AS_USER_PREFIX[@]}" "${bare_env[@]}")
as_root=("${bare_env[@]}")

# start_seat FOLDER: a real NivaraSeat as the seat's account, working in
# FOLDER, on the test's X server; seat_pid is its process.
start_seat() {
    (cd "$1" && exec "${as_seat[@]}" DISPLAY="$DISPLAY" "$seat") >>"$work/seat.log" 2>&1 &
    seat_pid=$!
    X11_PIDS+=("$seat_pid")
    wait_until 10 works_in "$seat_pid" "$1" || fail "the seat did not start in $1: $(cat "$work/seat.log")"
}
works_in() {
    [[ $(readlink "/proc/$1/cwd") == "$2" ]]
}

# The seat's account with /proc mounted hidepid=invisible in a mount
# namespace of its own: other accounts' processes are hidden from it. Where
# "/" is no mount point the propagation stays as it is, as above: /proc is
# private to the test already, so the new one goes no further.
hidden_propagation=(--propagation private)
mountpoint -q / || hidden_propagation=(--propagation unchanged)
as_hidden=(unshare --mount "${hidden_propagation[@]}" -- bash -c 'mount -t proc -o hidepid=invisible proc /proc && exec "$@"'
    _ "${as_seat[@]}")

# no_lock_left DIR: no lock of the kernel's table on an order file of DIR
# (a seat's poll takes one for a moment: looked at a few times).
no_lock_left() {
    local path id left dev
    for _ in 1 2 3 4 5; do
        left=
        for path in "$1"/data/order{0..20}.ini; do
            [[ -f $path && ! -L $path ]] || continue
            # /proc/locks names a file MAJOR:MINOR:INODE, the numbers in hex but the inode.
            dev=$(stat -c %d "$path")
            id=$(printf '%02x:%02x:%s' $(((dev >> 8) & 0xfff)) $(((dev & 0xff) | ((dev >> 12) & 0xfff00))) \
                "$(stat -c %i "$path")")
            if grep -q " $id " /proc/locks; then
                left=$path
            fi
        done
        [[ -z $left ]] && return 0
        sleep 0.2
    done
    fail "a lock was left on $left"
}

# run_check WHO EXPECTED FOLDER ARGS...: NivaraCheck as WHO (seat, hidden or root)
# in FOLDER, bounded by 10 s; its status must be EXPECTED and the
# room (the backing folder of a share) must be as it was. Output in $out.
# EXPECTED "ready" is a room with nothing wrong: 0, or 1 when the only WARN
# is the timed speed (check_only_speed_warns).
out=$work/check.out
run_check() {
    local who=$1 expected=$2 folder=$3 before after status=0
    shift 3
    before=$(check_room_snapshot "$work/room")
    local -n command=as_$who
    (cd "$folder" && exec timeout 10 "${command[@]}" "$check" "$@") >"$out" 2>&1 || status=$?
    cat "$out"
    after=$(check_room_snapshot "$work/room")
    if [[ $expected == ready ]]; then
        [[ $status -eq 0 ]] || { [[ $status -eq 1 ]] && check_only_speed_warns "$out"; } ||
            fail "NivaraCheck $* ended with $status, not 0 (or 1 for the speed alone)"
    else
        [[ $status -eq $expected ]] || fail "NivaraCheck $* ended with $status, not $expected"
    fi
    [[ $before == "$after" ]] || fail "the run changed the share: $(diff <(echo "$before") <(echo "$after"))"
    no_lock_left "$work/room"
}

says() {
    grep -qE "$1" "$out" || fail "no line matching '$1'"
}

# serve DELAY_US MOUNTPOINT [OPTIONS...]: slow_share serving the room; the
# kernel checks the rights as it would on a real share.
serve() {
    local delay=$1 mount=$2
    shift 2
    mkdir -p "$mount"
    "$SLOW_SHARE" --delay-us "$delay" "$@" "$work/room" "$mount" -o default_permissions >>"$work/share.log" 2>&1 &
    servers+=($!)
    mounts+=("$mount")
    wait_until 10 mountpoint -q "$mount" || fail "slow_share did not mount: $(cat "$work/share.log")"
}

share=$work/share
check_room_holds "$work/room" off
serve 0 "$share" --no-cache # a change on the server is seen at once
printf '[Desktop Entry]\nType=Application\nName=NivaraSeat\nExec=NivaraSeat\nPath=%s\n' "$share" \
    >"$work/xdg/autostart/nivara-seat.desktop"
chmod -R a+rX "$work/xdg"

note "a healthy room: a seat polling the share, everything OK"
e2e_start_display
start_seat "$share"
home_seat=$seat_pid
run_check seat ready "$share" --seat
says "^OK   .* is on fuse \(slow_share"
says "^OK   A shared lock on .*order0.ini was taken and released"
says "^OK   This account \($SEAT_USER\) may write neither"
says "^OK   All 21 off\.$"
says "^OK   NivaraSeat \(pid $home_seat, account $SEAT_USER\) runs in $share\.$"
says "^OK   The start entry .* starts the seat in $share\.$"
says "^(OK  |WARN) 20 polls: median"
says "^${CHECK_READY}this seat works with $share(, read the WARNs)?$"

note "the same as JSON"
run_check seat ready "$share" --seat --json
grep -qE '"status": [01],' "$out" || fail "the JSON document has no status 0 (or 1 for the speed)"
[[ $(grep -c '"topic":' "$out") -eq 7 ]] || fail "the JSON document does not hold the 7 findings"

note "root, as the teacher, changes nothing either"
run_check root ready "$share" --teacher
says "^OK   This account \(root\) may create and write the order files"

note "root as a seat: says it cannot judge a student's rights"
run_check root 1 "$share" --seat
says "^WARN Run as root, who may write everything"

note "seats started in another folder: one finding with their count"
start_seat "$work/other"
stray_pid=$seat_pid
start_seat "$work/other"
stray2_pid=$seat_pid
(cd "$share" && exec "${as_root[@]}" DISPLAY="$DISPLAY" "$seat") >>"$work/seat.log" 2>&1 &
root_seat=$!
X11_PIDS+=("$root_seat")
wait_until 10 works_in "$root_seat" "$share" || fail "root's seat did not start"
run_check seat 2 "$share" --seat
says "^OK   NivaraSeat \(pid $home_seat, account $SEAT_USER\) runs in $share\.$"
says "^FAIL 2 NivaraSeat processes \(pids ($stray_pid, $stray2_pid|$stray2_pid, $stray_pid); account $SEAT_USER\) run in $work/other, not in $share\."
says "^WARN NivaraSeat \(pid $root_seat, account root\) runs; the system hides its working folder from this account\."
kill "$stray_pid" "$stray2_pid" "$home_seat"
wait "$stray_pid" "$stray2_pid" "$home_seat" 2>/dev/null || true

note "other accounts' processes hidden (hidepid): whether a seat runs cannot be told"
run_check hidden 1 "$share" --seat
says "^WARN Whether a NivaraSeat runs on this machine cannot be told: other accounts' processes are hidden from this one \(hidepid=[a-z0-9]+ on /proc\)\."
grep -q "No NivaraSeat runs" "$out" && fail "hidden processes were reported as no seat"
# From here on no seat runs: each run alone must leave the share as it was.
kill "$root_seat"
wait "$root_seat" 2>/dev/null || true

note "data writable by the seat's account"
chmod o+w "$work/room/data"
run_check seat 2 "$share" --seat
says "^FAIL This account \($SEAT_USER\) may write data\."
chmod o-w "$work/room/data"

note "an order file the seats cannot read: a FAIL with its number and error"
chmod 600 "$work/room/data/order7.ini"
run_check seat 2 "$share" --seat
says "^FAIL data/order7.ini cannot be read by this account \($SEAT_USER\): error 5, access denied\. A seat that draws it fails its poll"
chmod 644 "$work/room/data/order7.ini"

note "data the seats cannot enter: one FAIL naming data, no advice for the files"
chmod 700 "$work/room/data"
run_check seat 2 "$share" --seat
says "^FAIL This account \($SEAT_USER\) may not enter \(x\) or list \(r\) data\."
grep -q "data/order" "$out" && fail "a finding for the files in a data folder that cannot be entered"
chmod 755 "$work/room/data"

note "data a link an administrator made: judged through it, named with its target"
mkdir -m 777 "$work/open"
mkdir -m 755 "$work/linked"
ln -s "$work/open" "$work/linked/data"
write_orders "$work/linked" off
run_check seat 2 "$work/linked" --seat
says "^OK   Data is a symbolic link to $work/open: its rights are judged there\.$"
says "^FAIL This account \($SEAT_USER\) may write data\."
run_check root 1 "$work/linked" --teacher
says "^OK   This account \(root\) may create and write the order files\."

note "a link planted at an order file"
rm "$work/room/data/order7.ini"
ln -s /etc/hostname "$work/room/data/order7.ini"
run_check seat 2 "$share" --seat
says "^FAIL data/order7.ini is a symbolic link to /etc/hostname\."
says "^WARN Off in 0–6, not a file in 7, off in 8–20\."
rm "$work/room/data/order7.ini"

note "a hard link at an order file: a FAIL naming it"
printf 'a teacher'"'"'s file\n' >"$work/precious"
rm "$work/room/data/order3.ini"
ln "$work/precious" "$work/room/data/order3.ini"
run_check seat 2 "$share" --seat
says "^FAIL data/order3.ini is a hard link \(one of 2 names of the same file\)\."
rm "$work/room/data/order3.ini"

note "a broadcast that stopped at file 7"
check_room_holds "$work/room" off
write_orders "$work/room" on 0 6
sleep 0.05
cat "$work/room/data"/*.ini >/dev/null
run_check seat 1 "$share" --seat
says "^WARN On in 0–6, off from 7: the last click stopped at file 7; click again\."

note "a room just written is read as a seat reads it, whoever runs the check"
write_orders "$work/room" off
# Read last two days ago: any read moves the access time (the local folder's
# relatime rule), a seat's as well.
touch -a -d '2 days ago' "$work/room/data"/order*.ini
run_check seat 1 "$work/room" --seat
says "^OK   All 21 off\.$"
says "^(OK  |WARN) 20 polls: median"
check_room_holds "$work/room" off

note "a FUSE share whose locks stay on this machine"
serve 0 "$work/nolocks" --no-locks
run_check seat 2 "$work/nolocks" --seat
says "^FAIL .* its locks stay in this machine's kernel"

note "a share whose lock manager does not answer (ENOLCK)"
serve 0 "$work/nolockd" --lock-fails
run_check seat 2 "$work/nolockd" --seat
says "^FAIL No lock could be had on .*order0.ini \(ENOLCK: the lock manager does not answer\)"

note "a local folder, as a seat: no teacher reaches it"
run_check seat 1 "$work/room" --seat
says "^WARN .*: a local file system\."

note "a seat's folder on the local disk without data: the share is not mounted"
mkdir -p "$work/unmounted"
run_check seat 2 "$work/unmounted" --seat
says "^FAIL .*: the share is not mounted here \(no data in a folder on the local disk\)\."
says "x-systemd\.automount"

note "a 2 ms share: the speed is a WARN"
serve 2000 "$work/slow"
slow_pid=${servers[-1]}
run_check seat 1 "$work/slow" --seat
says "^WARN 20 polls: median [0-9.]+ ms, worst [0-9.]+ ms, [0-9.]+ ms per operation; predicted failed clicks"

note "the share stops answering: a FAIL within the 10 s bound, no hang"
kill -USR1 "$slow_pid"
# Named on the command line, not entered: a cd into the share that stopped
# answering waits as long as it does, outside the check's bound, unless the
# kernel still holds the share's attributes from the last run.
run_check seat 2 "$work" --seat "$work/slow"
says "^FAIL The share stopped answering"
kill -USR2 "$slow_pid"

note "a folder made and removed while the check runs: always a report, a verdict and a status 0-2"
flap=$work/flap
(for _ in $(seq 3000); do mkdir -p "$flap/data" && rmdir "$flap/data" "$flap" 2>/dev/null; done) &
flapper=$!
runs=0
while kill -0 "$flapper" 2>/dev/null && ((runs < 300)); do
    status=0
    "${as_seat[@]}" "$check" --seat "$flap" >"$out" 2>&1 || status=$?
    ((status <= 2)) || fail "NivaraCheck ended with $status on a folder made and removed: $(cat "$out")"
    grep -qE "^(READY|NOT READY)" "$out" || fail "no verdict: $(cat "$out")"
    runs=$((runs + 1))
done
wait "$flapper" 2>/dev/null || true
note "$runs runs"

note "bad arguments: the usage line and 64"
run_check seat 64 "$share" --seat --teacher
says "^usage: NivaraCheck \[--seat \| --teacher\] \[--json\] \[FOLDER\]$"

echo "PASS: check_e2e"
