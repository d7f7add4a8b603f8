#!/usr/bin/env bash
# NivaraSeat.exe under Wine on a share that stops answering: its folder is
# served by slow_share (a FUSE passthrough). While the server answers
# nothing the seat must hide its lock within about 2 s and end at once from
# its tray menu; once the server answers again it must lock again.
# Usage: wine_dead_share_e2e.sh NIVARA_SEAT_EXE SLOW_SHARE
source "$(dirname "$0")/lib.sh"
SEAT=$1
SLOW_SHARE=$2
require_tools windows wine
# A prefix and server of its own, on the seat's display (Wine's tray lives there).
unset WINE_SESSION
export WINEPREFIX=${NIVARA_E2E_WINEPREFIX:-${WINEPREFIX:-$HOME/.cache/nivara-wine}-dead-share}
source "$(dirname "$0")/../../scripts/wine-session.sh"

source "$(dirname "$0")/slow_share_lib.sh"
trap 'share_stop wine_stop; x11_cleanup' EXIT
share_start

e2e_start_display 1024x768
e2e_start_desktop
wine_start

(cd "$share" && exec wine "$SEAT") </dev/null >>"$E2E_TMP/wine.log" 2>&1 &
seat_pid=$!
X11_PIDS+=("$seat_pid")

locked() { shown_window Form1 >/dev/null; }
unlocked() { ! locked; }
tray_icon() {
    local tray tree
    # No tray host window, no xwininfo: without a window it waits for a click.
    tray=$(tray_window) || return 1
    tree=$(xwininfo -id "$tray" -tree) || return 1
    awk '/explorer.exe/ {print $1; exit}' <<<"$tree" | grep .
}
menu() {
    local tree
    tree=$(xwininfo -root -tree) || return 1
    awk '/"nivaraseat.exe"\)/ && $0 !~ /"Form1"|IME/ {print $1; exit}' <<<"$tree" | grep .
}

note "the share answers: the seat locks"
wait_until 20 tray_icon || fail "no tray icon"
wait_until 10 locked || fail "not locked on the share"

note "the share stops answering: the lock hides within about 2 s"
share_stops_answering
stopped_at=$SECONDS
wait_until 6 unlocked || fail "still locked 6 s after the share stopped answering"
echo "hidden after $((SECONDS - stopped_at)) s (whole seconds)"

note "the share answers again: the seat locks again"
share_answers
wait_until 8 locked || fail "not locked again once the share answered"

note "the share stops again: the tray menu opens and ends the seat at once"
share_stops_answering
wait_until 6 unlocked || fail "still locked after the share stopped again"
eval "$(xdotool getwindowgeometry --shell "$(tray_icon)")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
wait_until 5 menu || fail "no tray menu while a poll hangs"
eval "$(xdotool getwindowgeometry --shell "$(menu)")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
wait_until 8 process_gone "$seat_pid" || fail "the seat did not end within 8 s of ニバラの終了 while a poll hung"
share_running

echo "PASS: a share that stops answering freezes no Windows seat"
