#!/usr/bin/env bash
# NivaraSeat on a share that stops answering: the real seat on a real X
# server, its folder served by slow_share (a FUSE passthrough). While the
# server answers nothing the seat must hide its lock within about 2 s, open
# its tray menu, and end at once from it or at SIGTERM; once the server
# answers again it must lock again by itself.
# Usage: dead_share_e2e.sh NIVARA_SEAT SLOW_SHARE
source "$(dirname "$0")/lib.sh"
SEAT=$1
SLOW_SHARE=$2

source "$(dirname "$0")/slow_share_lib.sh"
trap 'share_stop; x11_cleanup' EXIT
share_start

e2e_start_display 1024x768
e2e_start_desktop

tray_icon() {
    local tray tree
    # No tray host window, no xwininfo: without a window it waits for a click.
    tray=$(tray_window) || return 1
    tree=$(xwininfo -id "$tray" -tree) || return 1
    awk '/"ニバラ　生徒用"/ {print $1; exit}' <<<"$tree" | grep .
}

locked() {
    mapped_window "$seat_pid" Form1 >/dev/null
}

unlocked() {
    ! locked
}

# The seat's own windows other than its tray icon: an open menu.
menu_window() {
    xdotool search --onlyvisible --pid "$seat_pid" | grep -v "^$(printf '%d' "$(tray_icon)")$" | head -n 1 | grep .
}

open_tray_menu() {
    eval "$(xdotool getwindowgeometry --shell "$(tray_icon)")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
    wait_until 3 menu_window
}

note "the share answers: the seat locks"
# LeakSanitizer's check at exit stops every thread with ptrace, and waits for
# ever on the one in the hanging file call: left out here.
e2e_start_seat "$share" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
wait_until 10 tray_icon || fail "no tray icon"
wait_until 6 locked || fail "not locked on the share"

note "the share stops answering: the lock hides within about 2 s"
share_stops_answering
stopped_at=$SECONDS
wait_until 5 unlocked || fail "still locked 5 s after the share stopped answering"
echo "hidden after $((SECONDS - stopped_at)) s (whole seconds)"
sleep 1
unlocked || fail "locked again while the share answers nothing"

note "the tray menu opens while a poll hangs"
open_tray_menu || fail "no tray menu while the share answers nothing"
xdotool key Escape
wait_until 3 bash -c "! xdotool search --onlyvisible --pid $seat_pid | grep -qv '^$(printf '%d' "$(tray_icon)")$'" ||
    fail "the menu did not close"

note "the share answers again: the seat locks again by itself"
share_answers
wait_until 6 locked || fail "not locked again once the share answered"

# Each way a seat is ended, tried while its poll hangs: the process must be
# gone within 5 s, with status 0. A seat that waited for its poll at exit
# would stay until the share answered.
quit_from_tray_menu() {
    open_tray_menu || fail "no tray menu while a poll hangs"
    eval "$(xdotool getwindowgeometry --shell "$(menu_window)")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
}
end_signal() { kill -TERM "$seat_pid"; }

for way in "ニバラの終了:quit_from_tray_menu" "SIGTERM:end_signal"; do
    name=${way%%:*}
    if process_gone "$seat_pid"; then
        note "a new seat on the share: it locks"
        share_answers
        e2e_start_seat "$share" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
        wait_until 10 tray_icon || fail "no tray icon"
        wait_until 6 locked || fail "not locked on the share"
    fi
    note "the share stops again: $name ends the seat at once"
    share_stops_answering
    wait_until 5 unlocked || fail "still locked after the share stopped answering"
    "${way#*:}"
    wait_until 5 process_gone "$seat_pid" || fail "the seat did not end within 5 s of $name while a poll hung"
    wait "$seat_pid" || fail "exit code $? after $name"
done
share_running

echo "PASS: a share that stops answering freezes no seat"
