#!/usr/bin/env bash
# The Debian packages and the desktop entries: the packages build, carry the
# version and descriptions, depend on run-time packages only, and every
# desktop entry and the example unit parse.
# Usage: packaging_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

command -v dpkg-deb >/dev/null || { echo "SKIP: no dpkg-deb"; exit 77; }
(cd "$build" && cpack -B "$out" >"$out/cpack.log") || { cat "$out/cpack.log"; fail "cpack failed"; }

check_package() {
    local deb=$out/$1_1.1.0.0_amd64.deb summary=$2 program=$3
    [[ -f $deb ]] || fail "no $deb"
    dpkg-deb --info "$deb"
    [[ $(dpkg-deb --field "$deb" Version) == 1.1.0.0 ]] || fail "$1: version"
    [[ $(dpkg-deb --field "$deb" Description | head -n 1) == "$summary" ]] || fail "$1: summary"
    local depends contents
    depends=$(dpkg-deb --field "$deb" Depends)
    contents=$(dpkg-deb --contents "$deb")
    [[ $depends != *-dev* ]] || fail "$1 depends on a -dev package"
    [[ $depends == *libqt6widgets6* ]] || fail "$1 does not name its Qt libraries"
    grep -q "usr/bin/$program\$" <<<"$contents" || fail "$1 lacks $program"
}
check_package nivara-seat "生徒機制御プログラム　ニバラ" NivaraSeat
check_package nivara-desk "先生用制御プログラム　ニバラ" NivaraDesk

if command -v desktop-file-validate >/dev/null; then
    for entry in "$source"/packaging/*.desktop; do
        desktop-file-validate "$entry" || fail "$entry does not validate"
    done
else
    echo "note: desktop-file-validate is missing; desktop entries not checked"
fi
grep -q '^Path=/' "$source/packaging/nivara-seat-autostart.desktop" || fail "the autostart entry names no working folder"
if command -v systemd-analyze >/dev/null; then
    unit=$out/nivara-seat.service
    sed "s|/usr/bin/NivaraSeat|$build/seat/NivaraSeat|; s|/srv/nivara|$out|" "$source/packaging/nivara-seat.service" >"$unit"
    systemd-analyze verify "$unit" 2>&1 | grep -E 'Unknown|Invalid|Missing|bad|Failed to parse' && fail "the example unit does not parse"
else
    grep -q '^WorkingDirectory=/' "$source/packaging/nivara-seat.service" || fail "the unit names no working folder"
fi
echo "PASS: packaging"
