#!/usr/bin/env bash
# The Windows executables as built: their version resources, their icons,
# and the DLLs they import (system DLLs only: nothing else to install).
# Usage: windows_resources_test.sh NIVARA_SEAT_EXE NIVARA_DESK_EXE
set -euo pipefail
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
for tool in wrestool iconv x86_64-w64-mingw32-objdump; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

# version_strings EXE: the version resource's text, one value a line.
version_strings() {
    wrestool -x --raw --type=16 "$1" | iconv -f UTF-16LE -t UTF-8 -c | tr '\0' '\n' | tr -s '\n'
}

check() {
    local exe=$1 description=$2 internal=$3 strings dlls
    strings=$(version_strings "$exe")
    for want in "FileDescription" "$description" "InternalName" "$internal" "FileVersion" "1.1.0.0" "ProductVersion"; do
        grep -qF "$want" <<<"$strings" || fail "$exe: version resource lacks '$want'"
    done
    wrestool -l "$exe" | grep -q 'type=icon' || fail "$exe has no icon"
    dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ {print toupper($3)}')
    echo "$exe imports: $(tr '\n' ' ' <<<"$dlls")"
    while read -r dll; do
        case $dll in
            KERNEL32.DLL | USER32.DLL | GDI32.DLL | SHELL32.DLL | MSVCRT.DLL | ADVAPI32.DLL | COMCTL32.DLL) ;;
            *) fail "$exe imports $dll, which Windows does not ship" ;;
        esac
    done <<<"$dlls"
}

check "$1" "生徒機制御プログラム　ニバラ" NivaraSeat
check "$2" "先生用制御プログラム　ニバラ" "ニバラ制御"
# The seat's icon is 16 x 16, the console's 32 x 32, both 8 bits a pixel
# (256 colours): width, height and bit count of the icon group's one entry.
icon_entry() {
    wrestool -x --raw --type=14 "$1" | od -An -tu1 -j6 -N8 | awk '{print $1, $2, $7}'
}
[[ $(icon_entry "$1") == "16 16 8" ]] || fail "the seat's icon is $(icon_entry "$1"), not 16 16 8"
[[ $(icon_entry "$2") == "32 32 8" ]] || fail "the console's icon is $(icon_entry "$2"), not 32 32 8"
echo "PASS: Windows resources"
