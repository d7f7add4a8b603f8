#!/usr/bin/env bash
# The installed packages, started from their desktop entries as a session
# does (dex: the entry's Exec= in its Path=): the console from its menu entry
# writes its orders under /srv/nivara, not in the user's home, and the seat
# from its autostart entry polls there and locks. Installs both packages on
# this machine and removes them afterwards, so it runs only as root and only
# where neither the packages nor /srv/nivara are there already.
# Usage: installed_entries_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
build=$1
share=/srv/nivara
menu_entry=/usr/share/applications/nivara-desk.desktop
autostart_entry=/etc/xdg/autostart/nivara-seat.desktop

[[ $(id -u) == 0 ]] || skip "installing a package needs root"
require_tools extra dex
# The packages, /srv/nivara and its order files are the machine's, not the
# run's: two runs at once (two builds tested side by side) purge each
# other's packages, remove each other's share and end each other's seat with
# their orders, or one skips, finding the other's. One run holds them at a
# time; another waits for it, then finds the machine as it was.
exec {machine_lock}>/run/lock/nivara-installed-entries.lock
flock -w 120 "$machine_lock" || fail "another run has held the installed packages for 120 s"
for package in nivara-seat nivara-desk nivara-check; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok' &&
        skip "$package is installed on this machine already: not touching it"
done
[[ ! -e $share ]] || skip "$share exists on this machine: not touching it"

(cd "$build" && cpack -B "$E2E_TMP/debs" >"$E2E_TMP/cpack.log") || fail "cpack failed"
apt_get=(env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 -q -y)
cleanup() {
    # One at a time: apt refuses the whole list when one of them is not installed.
    local package
    for package in nivara-seat nivara-desk nivara-check; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok' || continue
        "${apt_get[@]}" purge "$package" >"$E2E_TMP/purge.log" 2>&1 || cat "$E2E_TMP/purge.log" >&2
    done
    rm -rf "$share"
    x11_cleanup
}
trap cleanup EXIT
# The share, as the administrator's fstab would mount it. Both programs
# depend on the check, installed beside them as the README's lines do.
mkdir -p "$share"
"${apt_get[@]}" install "$E2E_TMP"/debs/nivara-check_*_amd64.deb "$E2E_TMP"/debs/nivara-seat_*_amd64.deb \
    "$E2E_TMP"/debs/nivara-desk_*_amd64.deb >"$E2E_TMP/install.log" 2>&1 ||
    { cat "$E2E_TMP/install.log"; fail "the packages did not install"; }
[[ -x /usr/bin/NivaraCheck ]] || fail "nivara-check installed no /usr/bin/NivaraCheck"
[[ -f $menu_entry && -f $autostart_entry ]] || fail "the packages installed no $menu_entry or $autostart_entry"

e2e_start_display 800x600
e2e_start_desktop
export HOME=$E2E_TMP/home
mkdir -p "$HOME"
cd "$HOME"

# installed PROGRAM: the process of /usr/bin/PROGRAM (tests of the build's programs may run beside).
installed() {
    local pid
    for pid in $(pgrep -x "$1"); do
        [[ $(readlink "/proc/$pid/exe") == "/usr/bin/$1" ]] && echo "$pid" && return 0
    done
    return 1
}
# start_entry ENTRY PROGRAM: starts ENTRY as a launcher does; sets pid to its process.
start_entry() {
    dex "$1" >"$E2E_TMP/dex.log" 2>&1 || { cat "$E2E_TMP/dex.log"; fail "dex could not start $1"; }
    wait_until 15 installed "$2" || fail "$1 started no /usr/bin/$2"
    pid=$(installed "$2")
    X11_PIDS+=("$pid")
    [[ $(readlink "/proc/$pid/cwd") == "$share" ]] || fail "$2 works in $(readlink "/proc/$pid/cwd")"
}
all_files() { files_hold "$share" "$1"; }

note "the console from its menu entry writes under $share"
start_entry "$menu_entry" NivaraDesk
console() { shown_window 'ニバラ　制御プログラム'; }
wait_until 15 console || fail "the console's window did not show"
wait_until 5 all_files off || fail "the console wrote no orders under $share"
[[ ! -e $HOME/data ]] || fail "the console wrote into the user's home"
x11_activate "$(console)" key alt+F4
wait_until 10 process_gone "$pid" || fail "the console did not close"

note "the seat from its autostart entry locks on an on under $share"
start_entry "$autostart_entry" NivaraSeat
locked() {
    local window
    window=$(shown_window Form1) && has_geometry "$window" "0 0 800 600"
}
write_orders "$share" on
wait_until 10 locked || fail "the seat did not lock on the orders under $share"
write_orders "$share" shutdown
wait_until 10 process_gone "$pid" || fail "the seat did not end on shutdown"
echo "PASS: the installed entries start both programs in $share"
