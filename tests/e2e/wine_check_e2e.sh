#!/usr/bin/env bash
# NivaraCheck.exe under Wine on real folders, its output redirected to a file
# as an administrator's script would take it: a healthy room (status 0, and
# the same as a JSON document that parses), the same in Japanese, redirected
# and on a terminal, a stopped broadcast (1), order files the teacher cannot
# write (2), data that others may write (2), a folder at an order file's name
# (2), a hard link at one (2), a room with a Japanese name (0), a missing folder (2), a running
# NivaraSeat.exe, whose working folder Windows does not show, and bad
# arguments (64). After every run nothing in the room has changed.
# Wine shows a Unix symbolic link as the file it leads to and makes no links
# of its own, so a planted link is left to the Linux test.
# Usage: wine_check_e2e.sh NIVARA_CHECK_EXE NIVARA_SEAT_EXE
# A prefix of its own, made afresh: the check lists every NivaraSeat.exe
# that its Wine server runs, and other tests run seats of their own.
prefix_home=$(mktemp -d "${TMPDIR:-/tmp}/nivara-wine-check.XXXXXX")
export NIVARA_E2E_WINEPREFIX=$prefix_home/prefix
source "$(dirname "$0")/wine_lib.sh"
trap 'wine_stop_both; x11_cleanup; rm -rf "$prefix_home"' EXIT
CHECK=$1
SEAT=$2
require_tools windows localedef python3 iconv script

room_win=$(wine winepath -w "$room" 2>/dev/null </dev/null)
[[ $room_win == Z:* ]] || fail "no Windows path for $room ($room_win)"

# The Japanese locale, made for this test where the machine has none: Wine
# takes the user's interface language from the Unix locale it runs in. Set
# as LC_ALL, which outweighs the LC_ALL=C.UTF-8 that a shell without a
# locale gets from utf8-locale.sh.
japanese_env=(LC_ALL=ja_JP.UTF-8)
if ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf-\?8'; then
    localedef -i ja_JP -f UTF-8 "$E2E_TMP/ja_JP.UTF-8" 2>>"$E2E_TMP/localedef.log" ||
        skip "no Japanese locale could be made (the locales package: scripts/install-deps.sh windows)"
    japanese_env+=(LOCPATH="$E2E_TMP")
fi

# run_check EXPECTED ARGS...: NivaraCheck.exe, bounded, output and errors
# redirected to files ($out, $err); its status must be EXPECTED and the room
# as it was. ENV=... words before the arguments go to its environment.
# EXPECTED "ready" is a room with nothing wrong: 0, or 1 when the only WARN
# is the timed speed (check_only_speed_warns).
out=$E2E_TMP/check.out
err=$E2E_TMP/check.err
run_check() {
    local expected=$1 before after status=0 environment=()
    shift
    while [[ ${1:-} == *=* && ${1:-} != -* ]]; do
        environment+=("$1")
        shift
    done
    before=$(check_room_snapshot "$room")
    (cd "$room" && exec env "${environment[@]}" timeout 30 wine "$CHECK" "$@") </dev/null >"$out" 2>"$err" ||
        status=$?
    cat "$out"
    after=$(check_room_snapshot "$room")
    if [[ $expected == ready ]]; then
        [[ $status -eq 0 ]] || { [[ $status -eq 1 ]] && check_only_speed_warns "$out"; } ||
            fail "NivaraCheck.exe $* ended with $status, not 0 (or 1 for the speed alone): $(cat "$err")"
    else
        [[ $status -eq $expected ]] || fail "NivaraCheck.exe $* ended with $status, not $expected: $(cat "$err")"
    fi
    [[ $before == "$after" ]] || fail "the run changed the room: $(diff <(echo "$before") <(echo "$after"))"
    iconv -f UTF-8 -t UTF-8 "$out" >/dev/null || fail "the redirected output is not UTF-8"
    ! grep -q $'\r' "$out" || fail "the redirected output has CR line ends"
}
says() {
    grep -qE "$1" "$out" || fail "no line matching '$1'"
}

check_room_holds "$room" off

note "a healthy room, as the teacher: everything OK"
run_check ready --teacher "$room_win"
says "^OK   .* is on [A-Za-z0-9]+ \(Z:\\\\"
says "^OK   A shared lock on .*order0\.ini was taken and released"
says "^OK   This account \(.*\) may create and write the order files\.$"
says "^OK   All 21 off\.$"
says "^(OK  |WARN) 20 polls: median"
says "^${CHECK_READY}this teacher's machine works with "

note "the same as JSON, which parses"
run_check ready --teacher --json "$room_win"
python3 -m json.tool "$out" >/dev/null || fail "the JSON document does not parse"
[[ $(python3 -c 'import json, sys; d = json.load(open(sys.argv[1])); print(d["status"], len(d["findings"]))' "$out") == [01]" 5" ]] ||
    fail "the JSON document does not hold status 0 (or 1 for the speed) and the 5 findings"

note "in Japanese under a Japanese locale, UTF-8 when redirected"
run_check ready "${japanese_env[@]}" --teacher "$room_win"
says "^OK   21 個すべて off[.。]$"
says "^${CHECK_READY}"

note "in Japanese on a terminal (a pseudo-terminal of script's), through the console"
status=0
(cd "$room" && env "${japanese_env[@]}" timeout 30 script -qec "wine '$CHECK' --teacher '$room_win'" /dev/null) \
    </dev/null >"$out" 2>&1 || status=$?
[[ $status -eq 0 ]] || { [[ $status -eq 1 ]] && check_only_speed_warns "$out"; } ||
    fail "the check on a terminal ended with $status: $(cat "$out")"
grep -qE "^(注意付きで)?準備できています：" "$out" || fail "no Japanese verdict on the terminal: $(cat "$out")"

note "the folder from the working folder, as the console's shortcut starts it"
run_check ready --teacher
says "^${CHECK_READY}this teacher's machine works with $(sed 's/\\/\\\\/g' <<<"$room_win")(, read the WARNs)?$"

note "a broadcast that stopped at file 7"
write_orders "$room" on 0 6
sleep 0.05
cat "$room/data"/*.ini >/dev/null
run_check 1 --teacher "$room_win"
says "^WARN On in 0–6, off from 7: the last click stopped at file 7; click again\. "
says "^READY WITH WARNINGS: "
check_room_holds "$room" off

note "order files the teacher's account cannot write"
chmod 444 "$room/data"/order{3,4}.ini
cat "$room"/data/order{3,4}.ini >/dev/null # read again since the change, as the seats read them
run_check 2 --teacher "$room_win"
says "^FAIL This account \(.*\) cannot write data/order3\.ini, data/order4\.ini\. "
says "^NOT READY: "
check_room_holds "$room" off

note "data that everyone may write: a student could write the orders"
chmod o+w "$room/data"
run_check 2 --seat "$room_win"
says "^FAIL .*may write data\. "
chmod o-w "$room/data"
check_room_holds "$room" off

note "a folder at an order file's name"
rm "$room/data/order5.ini"
mkdir "$room/data/order5.ini"
run_check 2 --teacher "$room_win"
says "^FAIL .*order5\.ini is a folder\."
rmdir "$room/data/order5.ini"
check_room_holds "$room" off

note "a hard link at an order file's name, told by its count of names"
printf 'a teacher'"'"'s file\r\n' >"$E2E_TMP/precious"
rm "$room/data/order3.ini"
ln "$E2E_TMP/precious" "$room/data/order3.ini"
run_check 2 --teacher "$room_win"
says "^FAIL data/order3\.ini is a hard link \(one of 2 names of the same file\)\."
rm "$room/data/order3.ini"
check_room_holds "$room" off

note "a room whose name is Japanese, given on the command line"
named=$E2E_TMP/ニバラ教室
write_orders "$named" off
sleep 0.05
cat "$named"/data/*.ini >/dev/null
run_check ready --teacher "$(wine winepath -w "$named" 2>/dev/null </dev/null)"
says "^${CHECK_READY}this teacher's machine works with Z:.*\\ニバラ教室(, read the WARNs)?$"

note "a folder that is not there"
run_check 2 --teacher 'Z:\nonexistent\room'
says "^FAIL Z:\\\\nonexistent\\\\room is not a folder that can be looked at\."

note "bad arguments: the usage line on standard error and 64"
run_check 64 --seat --teacher "$room_win"
grep -qx 'usage: NivaraCheck \[--seat | --teacher\] \[--json\] \[FOLDER\]' "$err" || fail "no usage line: $(cat "$err")"

note "a seat running in the room: found, its working folder said to be hidden"
run_wine "$seat_display" "$room" "$SEAT"
found_seat() {
    (cd "$room" && timeout 30 wine "$CHECK" --seat "$room_win") </dev/null >"$out" 2>/dev/null || true
    grep -qE "^WARN NivaraSeat \(pid [0-9]+, account [^)]+\) runs; the system hides its working folder" "$out"
}
wait_until 30 found_seat || fail "the check did not find the running seat: $(cat "$out")"
cat "$out"
! grep -q "No NivaraSeat runs" "$out" || fail "the check said no seat runs while one does"

echo "PASS: wine_check_e2e"
