#!/usr/bin/env bash
# The Windows executables as built: their version resources (the project's
# version, Japanese), their icons (the two windowed programs), their
# manifests, the DLLs they import (system DLLs only: nothing else to
# install), their subsystem (NivaraCheck a console program) and the PE
# marks for ASLR with high entropy and for DEP.
# Usage: windows_resources_test.sh NIVARA_SEAT_EXE NIVARA_DESK_EXE NIVARA_CHECK_EXE PROJECT_VERSION
source "$(dirname "$0")/script_lib.sh"
require_tools windows wrestool iconv x86_64-w64-mingw32-objdump

# version_strings EXE: the version resource's text, one value a line.
version_strings() {
    wrestool -x --raw --type=16 "$1" | iconv -f UTF-16LE -t UTF-8 -c | tr '\0' '\n' | tr -s '\n'
}

version=$4
# The fixed part's file and product version: four 16-bit numbers each.
IFS=. read -r major minor patch tweak <<<"$version"
fixed_version=$(printf '%d %d %d %d' "$minor" "$major" "$tweak" "$patch")

# check EXE DESCRIPTION INTERNAL_NAME SUBSYSTEM [icon]
check() {
    local exe=$1 description=$2 internal=$3 subsystem=$4 icon=${5:-} strings dlls resources manifest header types
    strings=$(version_strings "$exe")
    for want in "FileDescription" "$description" "InternalName" "$internal" "FileVersion" "$version" "ProductVersion"; do
        grep -qF "$want" <<<"$strings" || fail "$exe: version resource lacks '$want'"
    done
    # VS_FIXEDFILEINFO, in 16-bit words from its signature FEEF04BD: the
    # structure's version, then the file version at 4 and the product
    # version at 8 (each: minor, major, tweak, patch).
    for at in 4 8; do
        [[ $(wrestool -x --raw --type=16 "$exe" | od -An -tu2 -v | tr -s ' \n' ' ' |
            awk -v at=$at '{for (i = 1; i <= NF; i++) if ($i == 1213 && $(i + 1) == 65263) {
                s = i + at; print $s, $(s + 1), $(s + 2), $(s + 3); exit}}') == "$fixed_version" ]] ||
            fail "$exe: the fixed version numbers are not $version"
    done
    resources=$(wrestool -l "$exe")
    types=16
    if [[ $icon == icon ]]; then
        grep -q 'type=icon' <<<"$resources" || fail "$exe has no icon"
        types="3 14 16"
    fi
    # The icon and the version are Japanese (1041), the manifest neutral.
    for type in $types; do
        grep -q -- "--type=$type --name=1 --language=1041" <<<"$resources" || fail "$exe: resource type $type is not Japanese"
    done
    grep -q -- "--type=24 --name=1 --language=0" <<<"$resources" || fail "$exe has no application manifest"
    manifest=$(wrestool -x --raw --type=24 --name=1 "$exe" | tr -s ' \n' ' ')
    for want in 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' \
        '{35138b9a-5d96-4fbd-8e2d-a2440225f93a}' '{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}' \
        '{1f676c76-80e1-4239-95bb-83d0f6d0da78}' '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}' \
        'requestedExecutionLevel level="asInvoker"' '>true</dpiAware>' '>system</dpiAwareness>' \
        "version=\"$version\""; do
        grep -qF -- "$want" <<<"$manifest" || fail "$exe: the manifest lacks $want"
    done
    dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ {print toupper($3)}')
    echo "$exe imports: $(tr '\n' ' ' <<<"$dlls")"
    while read -r dll; do
        case $dll in
            KERNEL32.DLL | USER32.DLL | GDI32.DLL | SHELL32.DLL | MSVCRT.DLL | ADVAPI32.DLL | COMCTL32.DLL | \
                OLE32.DLL | MPR.DLL) ;;
            *) fail "$exe imports $dll, which Windows does not ship" ;;
        esac
    done <<<"$dlls"
    header=$(x86_64-w64-mingw32-objdump -p "$exe")
    grep -qE "^Subsystem[[:space:]].*\($subsystem\)" <<<"$header" || fail "$exe is not a $subsystem program"
    for mark in HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT; do
        grep -qE "^[[:space:]]+$mark\$" <<<"$header" || fail "$exe lacks the PE mark $mark"
    done
}

check "$1" "生徒機制御プログラム　ニバラ" NivaraSeat "Windows GUI" icon
check "$2" "先生用制御プログラム　ニバラ" "ニバラ制御" "Windows GUI" icon
check "$3" "教室点検プログラム　ニバラ" NivaraCheck "Windows CUI"
# The seat's icon is 16 x 16, the console's 32 x 32, both 8 bits a pixel
# (256 colours): width, height and bit count of the icon group's one entry.
icon_entry() {
    wrestool -x --raw --type=14 "$1" | od -An -tu1 -j6 -N8 | awk '{print $1, $2, $7}'
}
[[ $(icon_entry "$1") == "16 16 8" ]] || fail "the seat's icon is $(icon_entry "$1"), not 16 16 8"
[[ $(icon_entry "$2") == "32 32 8" ]] || fail "the console's icon is $(icon_entry "$2"), not 32 32 8"
echo "PASS: Windows resources"
