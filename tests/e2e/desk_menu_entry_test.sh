#!/usr/bin/env bash
# The installed console package, started from its menu entry as a desktop's
# launcher does (dex: the entry's Exec= in its Path=), writes its orders under
# /srv/nivara, not in the user's home. Installs the package on this machine
# and removes it afterwards, so it runs only as root and only where neither
# the package nor /srv/nivara is there already.
# Usage: desk_menu_entry_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
build=$1
share=/srv/nivara
entry=/usr/share/applications/nivara-desk.desktop

[[ $(id -u) == 0 ]] || e2e_skip "installing a package needs root"
command -v dex >/dev/null || e2e_skip "dex is not installed (scripts/install-deps.sh extra)"
dpkg-query -W -f='${Status}' nivara-desk 2>/dev/null | grep -q 'install ok' &&
    e2e_skip "nivara-desk is installed on this machine already: not touching it"
[[ ! -e $share ]] || e2e_skip "$share exists on this machine: not touching it"

(cd "$build" && cpack -B "$E2E_TMP/debs" >"$E2E_TMP/cpack.log") || fail "cpack failed"
deb=$(ls "$E2E_TMP"/debs/nivara-desk_*_amd64.deb)
apt_get=(env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 -q -y)
cleanup() {
    "${apt_get[@]}" purge nivara-desk >"$E2E_TMP/purge.log" 2>&1 || cat "$E2E_TMP/purge.log" >&2
    rm -rf "$share"
    x11_cleanup
}
trap cleanup EXIT
# The share, as the administrator's fstab would mount it.
mkdir -p "$share"
"${apt_get[@]}" install "$deb" >"$E2E_TMP/install.log" 2>&1 || { cat "$E2E_TMP/install.log"; fail "the package did not install"; }
[[ -f $entry ]] || fail "the package installed no $entry"

e2e_start_display 800x600
x11_start_window_manager || fail "openbox did not start"
export HOME=$E2E_TMP/home
mkdir -p "$HOME"
cd "$HOME"
dex "$entry" >"$E2E_TMP/dex.log" 2>&1 || { cat "$E2E_TMP/dex.log"; fail "dex could not start the entry"; }

console() { xdotool search --name '^ニバラ　制御プログラム$' | head -n 1 | grep .; }
all_off() {
    local n
    for n in $(seq 0 20); do
        [[ $(od -An -c "$share/data/order$n.ini" 2>/dev/null | tr -d ' \n') == 'off\r\n' ]] || return 1
    done
}
wait_until 15 console || fail "the console did not start from its menu entry"
pid=$(xdotool getwindowpid "$(console)")
X11_PIDS+=("$pid")
[[ $(readlink "/proc/$pid/exe") == /usr/bin/NivaraDesk ]] || fail "the entry started $(readlink "/proc/$pid/exe")"
[[ $(readlink "/proc/$pid/cwd") == "$share" ]] || fail "the console works in $(readlink "/proc/$pid/cwd")"
wait_until 5 all_off || fail "the console wrote no orders under $share"
[[ ! -e $HOME/data ]] || fail "the console wrote into the user's home"
xdotool windowactivate --sync "$(console)" key alt+F4
wait_until 10 process_gone "$pid" || fail "the console did not close"
echo "PASS: the console's menu entry works in $share"
