#!/usr/bin/env bash
# The admin guide's sample outputs of NivaraCheck, from real runs: a seat
# of the account ACCOUNT whose share (bench/slow_share, 0.2 ms per
# operation) is mounted at /srv/nivara, with a real NivaraSeat polling it
# under Xvfb and the seat's start entry in /etc/xdg/autostart: healthy, with
# data writable by the account, and after a click that stopped at file 7;
# each in English and Japanese. /srv, /etc/xdg/autostart and the process
# list are the run's own (a mount and process namespace): the machine's
# stay as they are. ACCOUNT is made for the run when missing, and removed.
#   bench/check_samples.sh [BUILD_DIR [ACCOUNT]]     as root
set -euo pipefail
project=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$project/build/default}" && pwd)
account=${2:-student01}

if [[ -z ${CHECK_SAMPLES_INSIDE:-} ]]; then
    made=
    if ! id "$account" >/dev/null 2>&1; then
        useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$account"
        made=yes
    fi
    status=0
    unshare --mount --pid --fork --mount-proc --kill-child env CHECK_SAMPLES_INSIDE=1 bash "$0" "$build" "$account" || status=$?
    [[ -z $made ]] || userdel "$account"
    exit "$status"
fi

source "$project/scripts/x11-session.sh"
work=$(mktemp -d)
chmod 755 "$work"
trap 'x11_cleanup; fusermount3 -u /srv/nivara 2>/dev/null || true; rm -rf "$work"' EXIT
mount -t tmpfs tmpfs /srv
mkdir -p /srv/nivara "$work/autostart" "$work/bin" "$work/room/data"
printf '[Desktop Entry]\nType=Application\nName=NivaraSeat\nExec=NivaraSeat\nPath=/srv/nivara\n' \
    >"$work/autostart/nivara-seat.desktop"
mount --bind "$work/autostart" /etc/xdg/autostart
cp "$build/check/NivaraCheck" "$build/seat/NivaraSeat" "$work/bin/"
chmod 755 "$work/bin" "$work/bin"/*

# orders WORD [FIRST LAST]: written as the console writes them, then read
# once as polling seats read them, and the share's cached times let expire.
orders() {
    local n
    for ((n = ${2:-0}; n <= ${3:-20}; n++)); do printf '%s\r\n' "$1" >"$work/room/data/order$n.ini"; done
    chmod 755 "$work/room" "$work/room/data"
    chmod 644 "$work/room/data"/*.ini
    sleep 0.05
    cat "$work/room/data"/*.ini >/dev/null
    sleep 1.2
}
orders off
"$build/bench/slow_share" --delay-us 200 "$work/room" /srv/nivara -o default_permissions >"$work/share.log" 2>&1 &
until mountpoint -q /srv/nivara; do sleep 0.1; done

as_account=(setpriv --reuid="$account" --regid="$account" --clear-groups --reset-env env -i HOME=/nonexistent)
x11_start_display
(cd /srv/nivara && exec "${as_account[@]}" PATH=/usr/bin:/bin DISPLAY="$DISPLAY" "$work/bin/NivaraSeat") \
    >"$work/seat.log" 2>&1 &
X11_PIDS+=($!)
sleep 2

sample() {
    local language
    for language in C.UTF-8 ja_JP.UTF-8; do
        echo "=== $1, LANG=$language"
        echo '$ cd /srv/nivara && NivaraCheck'
        "${as_account[@]}" PATH="$work/bin:/usr/bin:/bin" LANG=$language sh -c 'cd /srv/nivara && NivaraCheck' ||
            echo "(exit status $?)"
    done
}
sample "a healthy seat"
chmod o+w "$work/room/data"
sleep 1.2
sample "data writable by the seat's account"
chmod o-w "$work/room/data"
orders on 0 6
sample "a click that stopped at file 7"
