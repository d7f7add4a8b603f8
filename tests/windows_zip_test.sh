#!/usr/bin/env bash
# The zip for those who copy by hand: the three executables, stripped (no symbols,
# no debug sections), the licence, and a README with CR LF line ends only,
# with the documents it links to, every link whole (doc_check.py).
# Usage: windows_zip_test.sh BUILD_DIR VERSION
source "$(dirname "$0")/script_lib.sh"
build=$1
version=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
require_tools windows x86_64-w64-mingw32-objdump python3

(cd "$build" && cpack -B "$out" >"$out/cpack.log") || { cat "$out/cpack.log"; fail "cpack failed"; }
zip=$out/nivara-$version-windows-x64.zip
[[ -f $zip ]] || fail "no $zip"
(cd "$out" && cmake -E tar xf "$zip")
top=$out/nivara-$version-windows-x64
ls -l "$top"
[[ $(cd "$top" && ls | sort | tr '\n' ' ') == "LICENSE.txt NivaraCheck.exe NivaraDesk.exe NivaraSeat.exe README.txt docs " ]] ||
    fail "the zip holds: $(ls "$top")"
for exe in NivaraSeat.exe NivaraDesk.exe NivaraCheck.exe; do
    sections=$(x86_64-w64-mingw32-objdump -h "$top/$exe")
    ! grep -E '\.debug_|\.stab' <<<"$sections" || fail "$exe carries debug sections"
    x86_64-w64-mingw32-objdump -t "$top/$exe" | grep -q 'no symbols' || fail "$exe carries a symbol table"
done
for text in README.txt LICENSE.txt docs/admin-guide.md docs/network-folders.md docs/desktops.md docs/teachers.md; do
    grep -q $'\r$' "$top/$text" || fail "$text has no CR LF"
    ! grep -q $'[^\r]$\|^$' "$top/$text" || fail "$text has a line without CR"
done
grep -qF 'Permission is hereby granted' "$top/LICENSE.txt" || fail "LICENSE.txt is not the licence"
python3 "$(dirname "$0")/doc_check.py" links "$top" || fail "a link in the zip's documents is broken"
echo "PASS: Windows zip"
