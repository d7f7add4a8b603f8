#!/usr/bin/env bash
# NivaraSeat in a Wayland session without XWayland (sway with it turned
# off): no X11 display can be opened, so the seat must end at once with a
# clear message and a non-zero status, not show a window that cannot lock.
# An administrator's QT_QPA_PLATFORM is kept, with a warning.
# Usage: seat_no_x11_e2e.sh NIVARA_SEAT
source "$(dirname "$0")/wayland_lib.sh"
require_tools test sway

wl_prepare "$1"
printf '#!/bin/sh\nenv >"%s.part" && mv "%s.part" "%s"\n' "$WL_ENV" "$WL_ENV" "$WL_ENV" >"$WL_DIR/dump-env.sh"
chmod 755 "$WL_DIR/dump-env.sh"
printf 'output HEADLESS-1 mode 1024x768\nxwayland disable\nexec %s\n' "$WL_DIR/dump-env.sh" >"$WL_DIR/sway.config"
session_spawn XDG_SESSION_TYPE=wayland WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway -c "$WL_DIR/sway.config" 2>"$WL_DIR/compositor.log"
wl_wait_session 20
! grep -q '^DISPLAY=' "$WL_ENV" || fail "sway started an XWayland"
orders on

# refused [VAR=VALUE...] TEXT: the seat ends within 10 s with status 1 and
# says TEXT on standard error.
refused() {
    local text=${*: -1}
    : >"$WL_DIR/seat.log"
    start_session_seat "${@:1:$#-1}"
    wait_seat
    [[ $seat_code == 1 ]] || fail "status $seat_code, not 1"
    grep -qF "$text" "$WL_DIR/seat.log" || fail "no \"$text\" on standard error: $(cat "$WL_DIR/seat.log")"
}

note "no DISPLAY at all"
refused "NivaraSeat: cannot open an X11 display (DISPLAY is not set); the lock window needs X11"

note "DISPLAY names a display without a server"
number=1
while [[ -e /tmp/.X11-unix/X$number || -e /tmp/.X$number-lock ]]; do number=$((number + 1)); done
refused DISPLAY=":$number" "NivaraSeat: cannot open the X11 display \":$number\""

note "QT_QPA_PLATFORM=wayland set by an administrator: kept, with a warning"
: >"$WL_DIR/seat.log"
# Qt's Wayland plugin, unloaded at exit, leaves allocations that a
# sanitizer build cannot name or suppress; the seat's own code is checked
# for leaks by every other run.
start_session_seat QT_QPA_PLATFORM=wayland ASAN_OPTIONS=detect_leaks=0
wait_until 10 grep -qF "NivaraSeat: QT_QPA_PLATFORM=wayland is kept as set" "$WL_DIR/seat.log" ||
    fail "no warning: $(cat "$WL_DIR/seat.log")"
sleep 1.5
process_gone "$seat_pid" && fail "the seat did not run on the platform the administrator set"
orders shutdown
wait_seat
[[ $seat_code == 0 ]] || fail "the seat ended with $seat_code on shutdown"

echo "PASS: seat without an X11 display"
