#!/usr/bin/env bash
# The Debian packages and the desktop entries: the packages build, carry the
# version and descriptions, depend on run-time packages only, pass lintian
# without errors or warnings, carry their manual pages (rendered without a
# warning) and the seat's autostart entry as a conffile; both programs carry
# Debian's hardening (hardening-check, and no hardening tag from lintian even
# when pedantic); every desktop entry validates and the example unit parses.
# Every package carries the documents with every link between them whole,
# and the console's error texts, read from its code, are the same in its
# manual pages, the guide and the network-folders page (doc_check.py).
# Usage: packaging_test.sh BUILD_DIR SOURCE_DIR [HARDENED]
# HARDENED is OFF for a build that does not take Debian's hardening flags
# (the sanitizer build, a Debug build): its programs are not checked for them.
source "$(dirname "$0")/script_lib.sh"
# cpack (libarchive) cannot name a file outside ASCII in the C locale: a
# build folder or TMPDIR below Japanese folders needs a UTF-8 one.
source "$(dirname "$0")/../scripts/utf8-locale.sh"
build=$1
source=$2
hardened=${3:-ON}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

require_tools extra dpkg-deb lintian man desktop-file-validate hardening-check python3
version=$(sed -n 's/^project(Nivara$//; s/^ *VERSION \([0-9.]*\)$/\1/p' "$source/CMakeLists.txt" | head -n 1)
[[ -n $version ]] || fail "no version in CMakeLists.txt"
(cd "$build" && cpack -B "$out" >"$out/cpack.log") || { cat "$out/cpack.log"; fail "cpack failed"; }

echo "--- lintian"
# WORKAROUND: lintian 2.116 encodes a non-ASCII TMPDIR twice and then cannot
# open the files it unpacked there: its scratch folder is a plain one.
lintian_tmp=(env TMPDIR=/tmp)
"${lintian_tmp[@]}" lintian --fail-on error,warning --info "$out"/*.deb 2>&1 | grep -v 'running with root privileges' |
    tee "$out/lintian.log" || true
"${lintian_tmp[@]}" lintian --fail-on error,warning "$out"/*.deb >/dev/null 2>&1 ||
    fail "lintian reports errors or warnings"
"${lintian_tmp[@]}" lintian --pedantic --info "$out"/*.deb >"$out/pedantic.log" 2>&1 ||
    { cat "$out/pedantic.log"; fail "lintian --pedantic failed"; }
[[ $hardened != ON ]] || ! grep ' hardening-' "$out/pedantic.log" || fail "lintian finds the programs' hardening lacking"

# check_hardening EXECUTABLE: every feature hardening-check knows, but
# control-flow protection: no program linked on Debian 12 or 13 can show it,
# as the C runtime's start files (Scrt1.o, crti.o, crtn.o) carry no IBT/SHSTK
# property and the linker marks a program only when every object has it. And
# branch protection (BTI, PAC) only on arm64: it is AArch64's, dpkg-buildflags
# gives -mbranch-protection=standard there alone, yet Debian 13's
# hardening-check asks for it on every architecture.
hardening_skips=(--nocfprotection)
if [[ $(dpkg --print-architecture) != arm64 && $(hardening-check --help 2>&1) == *--nobranchprotection* ]]; then
    hardening_skips+=(--nobranchprotection)
fi
check_hardening() {
    if [[ $hardened != ON ]]; then
        echo "--- $1: no hardening check, the build does not take Debian's hardening flags"
        return 0
    fi
    hardening-check "${hardening_skips[@]}" "$1" >"$out/hardening.txt" 2>&1 ||
        { cat "$out/hardening.txt"; fail "hardening-check fails $1"; }
    cat "$out/hardening.txt"
    ! grep ': no' "$out/hardening.txt" | grep -v '(ignored)$' ||
        fail "hardening-check finds a feature missing in $1"
}

# check_japanese_spacing RENDERED PAGE: no space between two Japanese
# characters or after a Japanese comma or full stop (a line break of the
# source read as a word space); a tag that fits in its indent is spaced
# from its text on purpose.
check_japanese_spacing() {
    ! sed -E 's/^ {7}[^ ]{1,3} //' "$1" | grep -nP '[\x{3000}-\x{ffef}] [\x{3000}-\x{ffef}]|[、。] ' ||
        fail "$2 renders a stray space in Japanese"
}

# check_package PACKAGE SUMMARY PROGRAM: fields, contents, manual pages and desktop entries of one package.
check_package() {
    local deb=$out/$1_${version}_amd64.deb summary=$2 program=$3 root=$out/$1
    [[ -f $deb ]] || fail "no $deb"
    dpkg-deb --info "$deb"
    [[ $(dpkg-deb --field "$deb" Version) == "$version" ]] || fail "$1: version"
    [[ $(dpkg-deb --field "$deb" Description | head -n 1) == "$summary" ]] || fail "$1: summary"
    local depends contents page entry
    depends=$(dpkg-deb --field "$deb" Depends)
    contents=$(dpkg-deb --contents "$deb")
    [[ $depends != *-dev* ]] || fail "$1 depends on a -dev package"
    [[ $depends == *libqt6widgets6* ]] || fail "$1 does not name its Qt libraries"
    grep -q "usr/bin/$program\$" <<<"$contents" || fail "$1 lacks $program"
    dpkg-deb --extract "$deb" "$root"
    check_hardening "$root/usr/bin/$program"
    grep -qF 'Permission is hereby granted' "$root/usr/share/doc/$1/copyright" || fail "$1 carries no licence"
    for page in usr/share/man/man1/$program.1.gz usr/share/man/ja/man1/$program.1.gz; do
        [[ -f $root/$page ]] || fail "$1 lacks $page"
        # Japanese needs a UTF-8 locale, as Debian's default one is.
        LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/$page" >"$out/page.txt" 2>"$out/page.err" ||
            fail "man cannot render $page"
        [[ ! -s $out/page.err ]] || { cat "$out/page.err"; fail "man warns on $page"; }
        grep -q "$program" "$out/page.txt" || fail "$page does not name $program"
        [[ $page != */ja/* ]] || check_japanese_spacing "$out/page.txt" "$page"
    done
    while IFS= read -r entry; do
        desktop-file-validate "$entry" || fail "$entry does not validate"
        grep -qx 'Path=/srv/nivara' "$entry" || fail "$entry does not start in /srv/nivara"
        grep -qx "Exec=$program" "$entry" || fail "$entry does not start $program"
    done < <(find "$root" -name '*.desktop')
}
check_package nivara-seat "生徒機制御プログラム　ニバラ" NivaraSeat
check_package nivara-desk "先生用制御プログラム　ニバラ" NivaraDesk
dpkg-deb --extract "$out/nivara-check_${version}_amd64.deb" "$out/nivara-check"

echo "--- the documents each package carries"
for package in nivara-seat nivara-desk nivara-check; do
    doc=$out/$package/usr/share/doc/$package
    for document in README.md docs/admin-guide.md docs/desktops.md docs/network-folders.md; do
        [[ -f $doc/$document ]] || fail "$package lacks $document"
    done
    python3 "$source/tests/doc_check.py" links "$doc" || fail "a link in $package's documents is broken"
    # The paths the manual pages name under /usr/share/doc are in the package.
    while IFS= read -r named; do
        [[ -e $out/$package$named ]] || fail "a manual page of $package names $named, which it lacks"
    done < <(gzip -dc "$out/$package"/usr/share/man/{,ja/}man1/*.1.gz | sed 's/\\-/-/g' |
        grep -oE '/usr/share/doc/[^ ]*[a-z]' | sort -u)
done
desk_pages=$out/nivara-desk/usr/share/man
LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$desk_pages/ja/man1/NivaraDesk.1.gz" >"$out/desk-ja.txt"
LC_ALL=C MANWIDTH=200 man -l "$desk_pages/man1/NivaraDesk.1.gz" >"$out/desk-en.txt"
python3 "$source/tests/doc_check.py" error-texts "$source/desk/error_text.cpp" \
    "$out/nivara-desk/usr/share/doc/nivara-desk/docs/admin-guide.md" \
    "$out/nivara-desk/usr/share/doc/nivara-desk/docs/network-folders.md" "$out/desk-ja.txt" "$out/desk-en.txt" ||
    fail "the console's error texts differ between its code, its manual pages and the documents"

autostart=etc/xdg/autostart/nivara-seat.desktop
[[ -f $out/nivara-seat/$autostart ]] || fail "the seat package has no autostart entry"
dpkg-deb --ctrl-tarfile "$out/nivara-seat_${version}_amd64.deb" | tar -xO ./conffiles | grep -qx "/$autostart" ||
    fail "the autostart entry is not a conffile"
cmp -s "$source/packaging/kde/kwinrc" "$out/nivara-seat/usr/share/doc/nivara-seat/examples/kde/kwinrc" ||
    fail "the seat package lacks the KDE example kwinrc"
[[ $(gzip -dc "$out/nivara-seat/usr/share/doc/nivara-seat/changelog.gz" | head -n 1) == "nivara ($version) "* ]] ||
    fail "the changelog's top entry is not $version"

for entry in "$source"/packaging/*.desktop; do
    desktop-file-validate "$entry" || fail "$entry does not validate"
done
if command -v systemd-analyze >/dev/null; then
    # A folder of its own: systemd-analyze also reads what lies beside the unit.
    mkdir "$out/unit"
    unit=$out/unit/nivara-seat.service
    # systemd splits a command line at spaces and expands %: the build's
    # program (its path may hold both) goes in quoted, each % doubled.
    unit_text=$(<"$source/packaging/nivara-seat.service")
    unit_program=$build/seat/NivaraSeat
    unit_text=${unit_text//\/usr\/bin\/NivaraSeat/"\"${unit_program//%/%%}\""}
    unit_text=${unit_text//\/srv\/nivara/"${out//%/%%}"}
    printf '%s\n' "$unit_text" >"$unit"
    verdict=$(systemd-analyze verify "$unit" 2>&1) || true
    ! grep -E 'Unknown|Invalid|Missing|bad|Failed to parse|not executable' <<<"$verdict" ||
        fail "the example unit does not parse or names no program"
else
    grep -q '^WorkingDirectory=/' "$source/packaging/nivara-seat.service" || fail "the unit names no working folder"
fi
# The check: its own package, window-free, which both programs depend on at
# their own version.
check_deb=$out/nivara-check_${version}_amd64.deb
[[ -f $check_deb ]] || fail "no $check_deb"
[[ $(dpkg-deb --field "$check_deb" Version) == "$version" ]] || fail "nivara-check: version"
[[ $(dpkg-deb --field "$check_deb" Description | head -n 1) == "read-only check of a Nivara computer room and its shared folder" ]] ||
    fail "nivara-check: summary"
check_depends=$(dpkg-deb --field "$check_deb" Depends)
[[ $check_depends != *qt6* && $check_depends != *-dev* ]] || fail "nivara-check depends on $check_depends"
[[ -x $out/nivara-check/usr/bin/NivaraCheck ]] || fail "nivara-check lacks usr/bin/NivaraCheck"
check_hardening "$out/nivara-check/usr/bin/NivaraCheck"
grep -qF 'Permission is hereby granted' "$out/nivara-check/usr/share/doc/nivara-check/copyright" ||
    fail "nivara-check carries no licence"
for check_page in man1/NivaraCheck.1.gz ja/man1/NivaraCheck.1.gz; do
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$out/nivara-check/usr/share/man/$check_page" \
        >"$out/page.txt" 2>"$out/page.err" || fail "man cannot render $check_page"
    [[ ! -s $out/page.err ]] || { cat "$out/page.err"; fail "man warns on $check_page"; }
    grep -q NivaraCheck "$out/page.txt" || fail "$check_page does not name NivaraCheck"
    [[ $check_page != ja/* ]] || check_japanese_spacing "$out/page.txt" "$check_page"
done
! LC_ALL=C grep -qP '[^\x00-\x7F]' <(gzip -dc "$out/nivara-check/usr/share/man/man1/NivaraCheck.1.gz") ||
    fail "the English page of NivaraCheck holds characters outside ASCII"
check_status=0
"$out/nivara-check/usr/bin/NivaraCheck" --no-such-option 2>/dev/null || check_status=$?
((check_status == 64)) || fail "NivaraCheck ended with $check_status on a bad option, not 64"
for program_deb in nivara-seat nivara-desk; do
    dpkg-deb --field "$out/${program_deb}_${version}_amd64.deb" Depends | grep -qF "nivara-check (= $version)" ||
        fail "$program_deb does not depend on nivara-check $version"
done

# The English pages read in any locale: a terminal in the C locale (ssh,
# cron mail, servers) has no Japanese glyphs, troff drops each with a warning
# and leaves its quotes empty, so these pages give the programs' texts in
# English.
english_pages=("$out"/nivara-*/usr/share/man/man1/*.1.gz)
[[ ${#english_pages[@]} == 3 && -f ${english_pages[0]} ]] || fail "not three English pages: ${english_pages[*]}"
for page in "${english_pages[@]}"; do
    for locale in C C.UTF-8; do
        LC_ALL=$locale MANWIDTH=80 man --warnings -l "$page" >"$out/page.txt" 2>"$out/page.err" ||
            fail "man cannot render $page under LC_ALL=$locale"
        [[ ! -s $out/page.err ]] || { cat "$out/page.err"; fail "man warns on $page under LC_ALL=$locale"; }
        ! grep -nE '""|“”' "$out/page.txt" || fail "an empty quote in $page under LC_ALL=$locale"
    done
done

echo "PASS: packaging"
