#!/usr/bin/env bash
# The MSI packages under Wine, installed by msiexec in a fresh prefix as on a
# Windows machine: a silent install with SHAREDIR puts the programs into
# Program Files and their shortcuts where they belong, starting the installed
# executable in SHAREDIR; the seat started from its Startup shortcut locks on
# an "on" in that folder; Programs and Features shows version and publisher;
# an install without SHAREDIR fails and leaves nothing; a newer build replaces
# the older one, and an older one does not replace a newer; a silent uninstall
# removes files and shortcuts. A repair with a new SHAREDIR moves the
# shortcuts to it; the UpgradeCodes the guide gives find the installed
# product, whose ProductCode uninstalls it without the file. NivaraCheck.exe, which both packages share,
# comes with either, stays while either is installed, and goes with the last;
# installed beside the seat alone it checks as a seat and finds the seat's
# Startup shortcut starting it in SHAREDIR.
# Usage: msi_wine_test.sh SEAT_MSI DESK_MSI NEWER_SEAT_MSI VERSION NEWER_VERSION NEWEST_SEAT_MSI NEWEST_VERSION
source "$(dirname "$0")/lib.sh"
SEAT_MSI=$1
DESK_MSI=$2
NEWER_MSI=$3
VERSION=$4
NEWER_VERSION=$5
NEWEST_MSI=$6
NEWEST_VERSION=$7
require_tools windows wine msiinfo lnkinfo

# A prefix made for this test alone: nothing installed before. Its user's
# folders (Desktop and the rest) are links into HOME: a home of its own too.
unset WINE_SESSION
export WINEPREFIX=$E2E_TMP/prefix HOME=$E2E_TMP/home
mkdir -p "$HOME/Desktop"
source "$(dirname "$0")/../../scripts/wine-session.sh"
# No menu entries on the Linux desktop for the shortcuts made here.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"

e2e_start_display 1024x768
e2e_start_desktop
xsetroot -solid '#3a6ea5'
# On a failure the installer's own words go with it.
msi_cleanup() {
    local status=$?
    ((status == 0)) || tail -n 20 "$E2E_TMP/msiexec.log" 2>/dev/null | sed 's/^/msiexec: /' >&2
    wine_stop
    x11_cleanup
}
trap msi_cleanup EXIT
wine_start

room=$E2E_TMP/room
mkdir -p "$room"
# win_path PATH: PATH as the prefix's programs name it, through its drive Z:,
# which Wine maps to "/".
# WORKAROUND: named here rather than by `wine winepath`, which under the
# suite's parallel Wine tests failed now and then (status 1, at a different
# step each time) and ended the test at a step that was not under test.
[[ $(readlink "$WINEPREFIX/dosdevices/z:") == / ]] || fail "the prefix's Z: is not /"
win_path() {
    local path
    path=$(realpath -ms "$1")
    printf 'Z:%s\n' "${path//\//\\}"
}
room_win=$(win_path "$room")
drive_c=$WINEPREFIX/drive_c

# msiexec ARGS...: Windows Installer's exit code (Wine passes it modulo 256).
msiexec() {
    local status=0
    # Bounded: an installer waiting on something unseen fails the test, not CI.
    timeout 120 wine msiexec "$@" </dev/null >>"$E2E_TMP/msiexec.log" 2>&1 || status=$?
    return "$status"
}
readonly kInstallFailure=$((1603 % 256))

# Uninstall entries of Programs and Features, as "name|version|publisher" lines.
arp_entries() {
    wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s </dev/null 2>/dev/null | tr -d '\r' |
        awk '/^HKEY/ {if (n != "") print n "|" v "|" p; n = v = p = ""}
             $1 == "DisplayName" {n = $3} $1 == "DisplayVersion" {v = $3}
             $1 == "Publisher" {sub(/.*REG_SZ +/, ""); p = $0}
             END {if (n != "") print n "|" v "|" p}' | grep '^Nivara' || true
}
# shortcut NAME.lnk FOLDER: the shortcut anywhere in the prefix under FOLDER
# (per machine on Windows; Wine puts per-machine shortcuts in the user's folders).
shortcut() {
    find -L "$drive_c" -path "*/$2/$1" -print -quit | grep .
}
# lnk_field LNK FIELD: one field of lnkinfo's report. The lnkinfo of Debian
# 13 (liblnk 20240423) doubles every backslash of a path, Debian 12's
# (20181227) prints it as it is: a value whose backslashes all come in pairs
# is taken back to single ones.
lnk_field() {
    local value
    value=$(lnkinfo "$1" | sed -n "s/^\t$2[[:space:]]*: //p")
    if [[ $value == *\\* ]] && ! sed 's/\\\\//g' <<<"$value" | grep -qF '\'; then
        value=$(sed 's/\\\\/\\/g' <<<"$value")
    fi
    printf '%s\n' "$value"
}
# The prefix's profile folder bears the user's name, which may hold "nivara"
# too: it is no leftover.
nivara_leftovers() {
    find -L "$drive_c" "$HOME" -iname '*nivara*' ! -path "$drive_c/users/$(id -un)" | grep . && return 0
    arp_entries | grep .
}

# table MSI TABLE: one table of the package, as text (msiinfo ends lines with CR LF).
table() { msiinfo export "$1" "$2" | tr -d '\r'; }

note "the packages' tables: per machine, a launch condition on SHAREDIR, shortcuts working in SHAREDIR"
for msi in "$SEAT_MSI" "$DESK_MSI"; do
    table "$msi" Property | grep -qx $'ALLUSERS\t1' || fail "$msi is not per machine"
    table "$msi" LaunchCondition | grep -q $'^Installed OR SHAREDIR\tSHAREDIR is required' ||
        fail "$msi does not require SHAREDIR"
    table "$msi" Upgrade | grep -q OLDERFOUND || fail "$msi has no major upgrade"
done
shortcuts() { table "$1" Shortcut | awk -F '\t' 'NR > 3 {print $2, $5, $12}' | sort; }
[[ $(shortcuts "$SEAT_MSI") == "StartupFolder [#NivaraSeatExe] SHAREDIR" ]] ||
    fail "the seat's shortcut table: $(shortcuts "$SEAT_MSI")"
[[ $(shortcuts "$DESK_MSI") == $'DesktopFolder [#NivaraDeskExe] SHAREDIR\nProgramMenuFolder [#NivaraDeskExe] SHAREDIR' ]] ||
    fail "the console's shortcut table: $(shortcuts "$DESK_MSI")"

note "without SHAREDIR the install fails, says why and leaves nothing"
for msi in "$SEAT_MSI" "$DESK_MSI"; do
    status=0
    msiexec /i "$(win_path "$msi")" /qn || status=$?
    [[ $status == "$kInstallFailure" ]] || fail "$msi without SHAREDIR ended with $status, not 1603"
done
# With a basic UI the launch condition's message shows in a box.
(msiexec /i "$(win_path "$SEAT_MSI")" /qb) &
installer=$!
# The box is looked for mapped: Wine names it before it maps it, and a box
# that is not mapped yet takes no focus and no key.
box() { shown_window 'Install Failed'; }
wait_until 30 box || fail "no message box without SHAREDIR"
# Return on the box until the installer ends: a key sent while the box was
# still taking the focus is lost.
installer_ended() {
    kill -0 "$installer" 2>/dev/null || return 0
    local window
    window=$(box) && x11_activate "$window" key Return
    return 1
}
wait_until 30 installer_ended || fail "the box without SHAREDIR did not close on Return"
wait "$installer" && fail "the install without SHAREDIR succeeded"
! nivara_leftovers || fail "an install without SHAREDIR left something behind"

note "silent installs with SHAREDIR"
start=$(date +%s%N)
msiexec /i "$(win_path "$SEAT_MSI")" /qn "SHAREDIR=$room_win" || fail "the seat's silent install failed ($?)"
echo "silent install of the seat: $((($(date +%s%N) - start) / 1000000)) ms"
check_exe="$drive_c/Program Files/Nivara/NivaraCheck.exe"
[[ -f $check_exe ]] || fail "the seat's package did not install Program Files/Nivara/NivaraCheck.exe"

note "the installed check, beside the seat alone: a seat's check, the Startup shortcut in SHAREDIR"
write_orders "$room" off
cat "$room"/data/*.ini >/dev/null # read once, as polling seats have read them
status=0
timeout 30 wine "$check_exe" "$room_win" </dev/null >"$E2E_TMP/check.out" 2>/dev/null || status=$?
cat "$E2E_TMP/check.out"
[[ $status == 1 || $status == 2 ]] || fail "the check ended with $status on a seat with no seat running"
grep -q "this seat" "$E2E_TMP/check.out" || fail "the check beside the seat alone did not check as a seat"
grep -qF "OK   The start entry " "$E2E_TMP/check.out" || fail "the check did not find the Startup shortcut"
grep -qF "NivaraSeat.lnk starts the seat in $room_win." "$E2E_TMP/check.out" ||
    fail "the check did not read the shortcut's folder as $room_win"
msiexec /i "$(win_path "$DESK_MSI")" /qn "SHAREDIR=$room_win" || fail "the console's silent install failed ($?)"
for file in "NivaraSeat/NivaraSeat.exe" "NivaraSeat/LICENSE.txt" "NivaraDesk/NivaraDesk.exe" "NivaraDesk/LICENSE.txt" \
    "Nivara/NivaraCheck.exe"; do
    [[ -f "$drive_c/Program Files/$file" ]] || fail "no Program Files/$file"
done

# check_link LNK EXE [FOLDER]: the shortcut starts EXE in FOLDER, the room's folder unless given.
check_link() {
    local folder=${3:-$room_win}
    [[ $(lnk_field "$1" 'Local path') == "$2" ]] || fail "$1 points at $(lnk_field "$1" 'Local path')"
    [[ $(lnk_field "$1" 'Working directory') == "$folder\\" ]] ||
        fail "$1 works in '$(lnk_field "$1" 'Working directory')', not $folder"
}
seat_link=$(shortcut NivaraSeat.lnk 'Start Menu/Programs/StartUp') || fail "no NivaraSeat.lnk in a Startup folder"
check_link "$seat_link" 'C:\Program Files\NivaraSeat\NivaraSeat.exe'
desk_menu=$(shortcut NivaraDesk.lnk 'Start Menu/Programs') || fail "no NivaraDesk.lnk in the Start menu"
check_link "$desk_menu" 'C:\Program Files\NivaraDesk\NivaraDesk.exe'
desk_desktop=$(shortcut NivaraDesk.lnk Desktop) || fail "no NivaraDesk.lnk on a desktop"
check_link "$desk_desktop" 'C:\Program Files\NivaraDesk\NivaraDesk.exe'

note "a repair with a new SHAREDIR, as the guide gives it, moves the shortcuts there"
room2=$E2E_TMP/room2
mkdir -p "$room2"
room2_win=$(win_path "$room2")
msiexec /i "$(win_path "$DESK_MSI")" /qn "SHAREDIR=$room2_win" REINSTALL=ALL REINSTALLMODE=vamus ||
    fail "the console's repair with a new SHAREDIR failed ($?)"
check_link "$desk_menu" 'C:\Program Files\NivaraDesk\NivaraDesk.exe' "$room2_win"
check_link "$desk_desktop" 'C:\Program Files\NivaraDesk\NivaraDesk.exe' "$room2_win"
msiexec /i "$(win_path "$DESK_MSI")" /qn "SHAREDIR=$room_win" REINSTALL=ALL REINSTALLMODE=vamus ||
    fail "the console's repair back to the room failed ($?)"
check_link "$desk_menu" 'C:\Program Files\NivaraDesk\NivaraDesk.exe'

note "the UpgradeCodes in the guide find the installed products"
# packed_guid GUID: Windows Installer's registry form of a GUID, as in
# HKLM\Software\Classes\Installer\UpgradeCodes: each of the first three
# groups reversed, each byte of the last two with its digits swapped.
packed_guid() {
    local hex=${1//[\{\}-]/} out="" i
    for i in 7 6 5 4 3 2 1 0 11 10 9 8 15 14 13 12; do out+=${hex:i:1}; done
    for ((i = 16; i < 32; i += 2)); do out+=${hex:i+1:1}${hex:i:1}; done
    echo "$out"
}
guide=$(dirname "$0")/../../docs/admin-guide.md
for msi in "$SEAT_MSI" "$DESK_MSI"; do
    code=$(table "$msi" Property | awk -F'\t' '$1 == "UpgradeCode" {print $2}')
    [[ -n $code ]] || fail "$msi has no UpgradeCode"
    grep -qF "$code" "$guide" || fail "the guide does not give the UpgradeCode $code of $(basename "$msi")"
    packed=$(packed_guid "$code")
    grep -qF "$packed" "$guide" || fail "the guide does not give $code's registry form $packed"
    wine reg query "HKLM\\Software\\Classes\\Installer\\UpgradeCodes\\$packed" </dev/null 2>/dev/null | grep -q REG_SZ ||
        fail "no installed product under the UpgradeCode $code"
done

note "Programs and Features lists both with version and publisher"
entries=$(arp_entries)
echo "$entries"
[[ $entries == *"NivaraSeat|$VERSION|The Nivara developers"* ]] || fail "no entry for NivaraSeat $VERSION"
[[ $entries == *"NivaraDesk|$VERSION|The Nivara developers"* ]] || fail "no entry for NivaraDesk $VERSION"

note "the seat started from its Startup shortcut locks on an on in SHAREDIR"
seat_locked() {
    local window
    window=$(shown_window Form1) && has_geometry "$window" "0 0 1024 768"
}
(exec wine start /unix "$seat_link") </dev/null >>"$E2E_TMP/seat.log" 2>&1 &
seat_process() { pgrep -f 'Program Files.NivaraSeat.NivaraSeat.exe' | head -n 1 | grep .; }
wait_until 20 seat_process || fail "the shortcut started no NivaraSeat.exe"
write_orders "$room" on
wait_until 15 seat_locked || fail "the seat did not lock on the room's orders"
write_orders "$room" shutdown
wait_until 10 eval '! seat_process' || fail "the seat did not end on shutdown"

note "a newer build ($NEWER_VERSION) replaces the older one"
msiexec /i "$(win_path "$NEWER_MSI")" /qn "SHAREDIR=$room_win" || fail "the upgrade failed ($?)"
entries=$(arp_entries)
echo "$entries"
[[ $(grep -c '^NivaraSeat|' <<<"$entries") == 1 ]] || fail "not one NivaraSeat entry after the upgrade"
[[ $entries == *"NivaraSeat|$NEWER_VERSION|"* ]] || fail "the entry does not show $NEWER_VERSION"
[[ -f "$drive_c/Program Files/NivaraSeat/NivaraSeat.exe" ]] || fail "the upgrade lost the executable"
[[ -f $check_exe ]] || fail "the upgrade lost the shared NivaraCheck.exe"
seat_link=$(shortcut NivaraSeat.lnk 'Start Menu/Programs/StartUp') || fail "the upgrade lost the Startup shortcut"
check_link "$seat_link" 'C:\Program Files\NivaraSeat\NivaraSeat.exe'

note "$NEWEST_VERSION replaces $NEWER_VERSION; $VERSION does not replace $NEWEST_VERSION"
msiexec /i "$(win_path "$NEWEST_MSI")" /qn "SHAREDIR=$room_win" || fail "the upgrade to $NEWEST_VERSION failed ($?)"
status=0
msiexec /i "$(win_path "$SEAT_MSI")" /qn "SHAREDIR=$room_win" || status=$?
[[ $status == "$kInstallFailure" ]] || fail "$VERSION over $NEWEST_VERSION ended with $status, not 1603"
entries=$(arp_entries)
echo "$entries"
[[ $(grep -c '^NivaraSeat|' <<<"$entries") == 1 && $entries == *"NivaraSeat|$NEWEST_VERSION|"* ]] ||
    fail "not one NivaraSeat entry of $NEWEST_VERSION"

note "silent uninstalls remove files, shortcuts and entries"
# Without the file: the ProductCode found under the seat's UpgradeCode.
seat_upgrade=$(table "$NEWEST_MSI" Property | awk -F'\t' '$1 == "UpgradeCode" {print $2}')
packed_product=$(wine reg query "HKLM\\Software\\Classes\\Installer\\UpgradeCodes\\$(packed_guid "$seat_upgrade")" \
    </dev/null 2>/dev/null | tr -d '\r' | awk '$2 == "REG_SZ" {print $1}')
[[ ${#packed_product} == 32 ]] || fail "no ProductCode under the seat's UpgradeCode ($packed_product)"
product=$(packed_guid "$packed_product")
product="{${product:0:8}-${product:8:4}-${product:12:4}-${product:16:4}-${product:20}}"
[[ $(table "$NEWEST_MSI" Property | awk -F'\t' '$1 == "ProductCode" {print $2}') == "$product" ]] ||
    fail "the UpgradeCode's product $product is not the installed $NEWEST_VERSION"
msiexec /x "$product" /qn || fail "the seat's silent uninstall by its ProductCode failed ($?)"
[[ ! -e "$drive_c/Program Files/NivaraSeat/NivaraSeat.exe" ]] || fail "the seat's uninstall left NivaraSeat.exe"
[[ -f $check_exe ]] || fail "the seat's uninstall removed NivaraCheck.exe, which the console's package still holds"
msiexec /x "$(win_path "$DESK_MSI")" /qn || fail "the console's silent uninstall failed ($?)"
! nivara_leftovers || fail "the uninstalls left something behind"

echo "PASS: MSI packages under Wine"
