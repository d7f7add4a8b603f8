#!/usr/bin/env bash
# NivaraDesk as a desktop ends it: SIGTERM, SIGINT and SIGHUP release the
# seats and end the console, also when the release fails and while a box is
# up; and its boxes belong to its window. And what it makes of a link or
# another object at an order file's name: the error box, nothing written
# through it.
# Usage: desk_end_e2e.sh NIVARA_DESK ORDER_FILE_HELPER
source "$(dirname "$0")/lib.sh"
DESK=$1
HELPER=$2

room=$E2E_TMP/room
mkdir -p "$room"
e2e_start_display 800x600
x11_start_window_manager || fail "openbox did not start"

start_desk() {
    : >"$E2E_TMP/desk.err"
    (cd "$1" && exec "$DESK") >>"$E2E_TMP/desk.log" 2>"$E2E_TMP/desk.err" &
    desk_pid=$!
    X11_PIDS+=("$desk_pid")
}

# files FIRST LAST WORD: order files FIRST ... LAST hold WORD and CR LF.
files() { files_hold "$room" "$3" "$1" "$2"; }

# ended_with STATUS: the console ended within 5 s; its exit status was STATUS
# ("non-zero" for any but 0).
ended_with() {
    local status=0
    wait_until 5 process_gone "$desk_pid" || fail "the console did not end"
    wait "$desk_pid" || status=$?
    if [[ $1 == non-zero ]]; then
        [[ $status != 0 ]] || fail "the failed release ended with status 0"
    else
        [[ $status == "$1" ]] || fail "exit status $status, not $1"
    fi
}

# A seat reading order7.ini, as the helper holds it: the console's broadcast
# stops there with the sharing violation.
hold_file7() {
    # The last hold's "ready" goes first: the helper's output is emptied only
    # once it runs, after this shell has begun to look for its "ready".
    rm -f "$E2E_TMP/hold.fifo" "$E2E_TMP/hold.out"
    mkfifo "$E2E_TMP/hold.fifo"
    "$HELPER" hold-read "$room/data/order7.ini" <"$E2E_TMP/hold.fifo" >"$E2E_TMP/hold.out" 2>&1 &
    holder=$!
    X11_PIDS+=("$holder")
    exec 7>"$E2E_TMP/hold.fifo"
    wait_until 5 grep -q ready "$E2E_TMP/hold.out" || fail "the helper did not hold the file"
}

release_file7() {
    exec 7>&-
    wait_until 5 process_gone "$holder" || fail "the helper did not let the file go"
}

# locked_console: a console whose last broadcast was "on".
locked_console() {
    start_desk "$room"
    wait_until 10 console_window || fail "the console window did not show"
    click_button 8
    wait_until 5 files 0 20 on || fail "the lock button did not write on"
}

for signal in TERM INT HUP; do
    note "SIG$signal: the console writes off and ends with status 0"
    locked_console
    kill -s "$signal" "$desk_pid"
    ended_with 0
    files 0 20 off || fail "SIG$signal did not write off"
    ! grep -q 'ニバラ制御:' "$E2E_TMP/desk.err" || fail "SIG$signal reported: $(cat "$E2E_TMP/desk.err")"

    note "SIG$signal with a held file: the console still ends, the failure on standard error"
    locked_console
    hold_file7
    kill -s "$signal" "$desk_pid"
    ended_with non-zero
    grep -q 'I/O エラー (32)' "$E2E_TMP/desk.err" || fail "standard error: $(cat "$E2E_TMP/desk.err")"
    files 0 6 off || fail "the files before the held one do not hold off"
    files 8 20 on || fail "the files after the held one changed"
    release_file7
done

note "the question is the console's: transient for it, modal; a signal while it is up writes off, not shutdown"
locked_console
console=$(console_window)
click_button 104
wait_until 5 box_window 確認 || fail "no question box"
question=$(box_window 確認)
xprop -id "$question" WM_TRANSIENT_FOR | grep -q "window id # $(printf '0x%x' "$console")$" ||
    fail "the question is not transient for the console: $(xprop -id "$question" WM_TRANSIENT_FOR)"
xprop -id "$question" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL || fail "the question is not modal"
kill -s TERM "$desk_pid"
ended_with 0
files 0 20 off || fail "a signal during the question did not write off"

note "the error box is the console's too; a signal while it is up ends the console"
locked_console
console=$(console_window)
hold_file7
click_button 56
wait_until 5 box_window ニバラ制御 || fail "no error box"
box=$(box_window ニバラ制御)
xprop -id "$box" WM_TRANSIENT_FOR | grep -q "window id # $(printf '0x%x' "$console")$" ||
    fail "the error box is not transient for the console: $(xprop -id "$box" WM_TRANSIENT_FOR)"
xprop -id "$box" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL || fail "the error box is not modal"
kill -s TERM "$desk_pid"
ended_with non-zero
grep -q 'I/O エラー (32)' "$E2E_TMP/desk.err" || fail "standard error: $(cat "$E2E_TMP/desk.err")"
release_file7

note "the first broadcast's error box, before the window shows: transient for it; a signal ends the console"
broken=$E2E_TMP/broken
mkdir -p "$broken"
echo "not a folder" >"$broken/data"
start_desk "$broken"
wait_until 10 box_window ニバラ制御 || fail "no error box at the start"
box=$(box_window ニバラ制御)
console=$(xdotool search --all --pid "$desk_pid" --name '^ニバラ　制御プログラム$' | head -n 1)
[[ -n $console ]] || fail "no console window behind the first error box"
xprop -id "$box" WM_TRANSIENT_FOR | grep -q "window id # $(printf '0x%x' "$console")$" ||
    fail "the first error box is not transient for the console: $(xprop -id "$box" WM_TRANSIENT_FOR)"
kill -s TERM "$desk_pid"
ended_with non-zero
grep -q 'ファイル名の指定が間違っています.' "$E2E_TMP/desk.err" || fail "standard error: $(cat "$E2E_TMP/desk.err")"

# stamp FILE: the bytes, size and modification time of FILE.
stamp() { echo "$(md5sum <"$1") $(stat -c '%s %y' "$1")"; }

# The console writes only a plain file at an order file's name: a link
# planted at data/order3.ini (say by a student who can write the share) is
# refused, and so are a hard link (to a teacher's file, or to another order
# file), a FIFO with a reader and a folder. The files before it
# hold the new word, those after it the old, the link and its target stay as
# they were; once the object is gone the console writes all 21 files. Qt's
# box copies its text only on Windows, so the text is read where the console
# reports the same failure without a box: ended by a signal while the box is
# up, its release fails at the same file.
for kind in relative absolute dangling hardlink hardlink-to-order4 fifo folder; do
    note "a $kind object at data/order3.ini: the error box at the start, nothing written through it"
    linked=$E2E_TMP/linked-$kind
    mkdir -p "$linked/teacher"
    write_orders "$linked" on
    printf 'the teacher%ss grades\r\n' "'" >"$linked/teacher/grades.txt"
    touch -d '2001-02-03 04:05:06' "$linked/teacher/grades.txt"
    target_before=$(stamp "$linked/teacher/grades.txt")
    order3=$linked/data/order3.ini
    rm "$order3"
    link=""
    hard="" # the other name of a hard link at the name
    case $kind in
        relative) link=../teacher/grades.txt ;;
        absolute) link=$linked/teacher/grades.txt ;;
        dangling) link=../teacher/new.txt ;;
        hardlink) hard=$linked/teacher/grades.txt ;;
        hardlink-to-order4) hard=$linked/data/order4.ini ;;
        fifo)
            mkfifo "$order3"
            exec 8<>"$order3" # a reader, as a program on the share would be
            ;;
        folder) mkdir "$order3" ;;
    esac
    [[ -z $link ]] || ln -s "$link" "$order3"
    [[ -z $hard ]] || ln "$hard" "$order3"
    want='I/O エラー (1920)'
    [[ $kind != folder ]] || want='ファイルへのアクセスが拒否されました.'

    start_desk "$linked"
    wait_until 10 box_window ニバラ制御 || fail "$kind: no error box at the start"
    files_hold "$linked" off 0 2 || fail "$kind: files 0-2 do not hold off"
    files_hold "$linked" on 4 20 || fail "$kind: the files after order3.ini changed"
    [[ $(stamp "$linked/teacher/grades.txt") == "$target_before" ]] || fail "$kind: the link's target changed"
    [[ ! -e $linked/teacher/new.txt ]] || fail "$kind: the dangling link's target was created"
    if [[ -n $link ]]; then
        [[ -L $order3 && $(readlink "$order3") == "$link" ]] || fail "$kind: the link was replaced"
    fi
    if [[ -n $hard ]]; then
        [[ $order3 -ef $hard ]] || fail "$kind: the hard link was replaced"
    fi
    kill -s TERM "$desk_pid"
    ended_with non-zero
    grep -qxF "ニバラ制御: $want" "$E2E_TMP/desk.err" || fail "$kind: standard error: $(cat "$E2E_TMP/desk.err")"
    [[ $(stamp "$linked/teacher/grades.txt") == "$target_before" ]] || fail "$kind: the link's target changed"
    if [[ $kind == fifo ]]; then
        ! read -r -t 0.1 -u 8 line || fail "fifo: the console wrote into it: $line"
        exec 8<&-
    fi

    note "the $kind object removed: the console writes all 21 files"
    rm -rf "$order3"
    start_desk "$linked"
    wait_until 10 console_window || fail "$kind: the window did not show"
    ! box_window ニバラ制御 || fail "$kind: an error box after the removal"
    files_hold "$linked" off || fail "$kind: the start did not write off into all files"
    click_button 8
    wait_until 5 files_hold "$linked" on || fail "$kind: the click did not write on into all files"
    [[ $(stamp "$linked/teacher/grades.txt") == "$target_before" ]] || fail "$kind: the link's target changed"
    kill -s TERM "$desk_pid"
    ended_with 0
done

echo "PASS: console ended by the desktop"
