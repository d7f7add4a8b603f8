#!/usr/bin/env bash
# NivaraSeat end to end in GNOME's compositor: mutter as a Wayland
# compositor with XWayland, nested in Xvfb so that the screen can be
# photographed, native Wayland windows (foot), and no tray host at all.
# The seat is started as a session's autostart starts it: no QT_QPA_PLATFORM,
# WAYLAND_DISPLAY and DISPLAY both set, XDG_SESSION_TYPE wayland.
# Usage: seat_mutter_e2e.sh NIVARA_SEAT
source "$(dirname "$0")/wayland_lib.sh"
require_tools test mutter

wl_prepare "$1"
e2e_start_display 1024x768
outer_display=$E2E_DISPLAY
wl_start_bus
# mutter runs this as its session's program: it hands over the environment
# and keeps the session alive while mutter lives.
cat >"$WL_DIR/session.sh" <<EOF
#!/bin/sh
env >"$WL_ENV.part" && mv "$WL_ENV.part" "$WL_ENV"
while kill -0 "\$PPID" 2>/dev/null; do sleep 1; done
EOF
chmod 755 "$WL_DIR/session.sh"
session_spawn "$WL_BUS" DISPLAY="$outer_display" XDG_SESSION_TYPE=wayland MUTTER_DEBUG_DUMMY_MODE_SPECS=1024x768 \
    mutter --nested --wayland -- "$WL_DIR/session.sh" 2>"$WL_DIR/compositor.log"
wl_wait_session 30
grep -q '^DISPLAY=' "$WL_ENV" || fail "mutter started no XWayland"

# The nested compositor's window fills the outer display.
shoot() {
    import -display "$outer_display" -window root "$WL_OUT/shot.png"
}
screen_lit() {
    shoot && [[ $(region_max "$WL_OUT/shot.png" 0 30 1024 738) -gt 0 ]]
}
# foot_window ID COLOUR [OPTION...]: a native terminal with its own background.
foot_window() {
    local id=$1 colour=$2
    shift 2
    in_session_spawn foot --app-id "$id" -o "colors.background=$colour" "$@" cat 2>>"$WL_DIR/foot.log"
}
# colour_at X Y: the colour of one pixel of the last screenshot, as rrggbb.
colour_at() {
    convert "$WL_OUT/shot.png" -crop "1x1+$1+$2" +repage -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | tr -d '#'
}
# Black but for the pointer: nested in Xvfb, mutter may keep drawing the
# shape of the window that the lock covered where the pointer stands still.
screen_black_but_pointer() {
    local X Y SCREEN WINDOW
    eval "$(DISPLAY=$outer_display xdotool getmouselocation --shell)"
    shoot && convert "$WL_OUT/shot.png" -fill black -draw "rectangle $((X - 24)),$((Y - 24)) $((X + 24)),$((Y + 24))" \
        "$WL_OUT/masked.png" && [[ $(region_max "$WL_OUT/masked.png" 0 30 1024 738) == 0 ]]
}
# colours_near RRGGBB RRGGBB: each channel of the two colours within 8 of
# the other's. A compositor may draw a window's colour a shade off (mutter 48
# shows foot's A53A3A as A53838): the test asks which window shows, and the
# other colours it meets (black, the other windows') lie far from each other.
colours_near() {
    local channel difference
    [[ $1 =~ ^[0-9A-F]{6}$ && $2 =~ ^[0-9A-F]{6}$ ]] || return 1
    for channel in 0 2 4; do
        difference=$((16#${1:channel:2} - 16#${2:channel:2}))
        ((difference >= -8 && difference <= 8)) || return 1
    done
}
shows_colour() {
    local colour
    shoot && colour=$(colour_at 512 400) && colours_near "$colour" "$1"
}

note "a focused native window"
foot_window native 3A6EA5
wait_until 15 eval 'shoot && [[ $(region_max "$WL_OUT/shot.png" 0 30 1024 738) -ge 165 ]]' || fail "foot does not show"

note "the seat starts hidden, without any tray host"
start_session_seat
sleep 1.5
process_gone "$seat_pid" && fail "the seat ended without a tray host"
screen_lit || fail "the screen is dark with no order files"

note "on: black over the focused native window, no pointer"
orders on
wait_until 6 screen_black || fail "not black within 3 s over a focused native window"
x11_lock_window_mapped || fail "the lock window is not an X11 window: the seat did not start on XWayland"
x11_lock_window_is_override_redirect || fail "the lock window is managed"
DISPLAY=$outer_display xdotool mousemove 500 400 mousemove 520 410
sleep 0.5
screen_black || fail "the pointer or a window shows over the lock"

note "a native window started and focused while locked stays below"
foot_window newcomer 7A7A2A
sleep 2
screen_black_but_pointer || fail "a newly started native window shows over the lock"

note "off: the native window shows again"
orders off
wait_until 6 screen_lit || fail "still black after off"

note "a native window started fullscreen and focused, then on"
foot_window fullscreen A53A3A --fullscreen
wait_until 15 shows_colour A53A3A || fail "the fullscreen foot does not show"
orders on
wait_until 6 screen_black_but_pointer || fail "not black within 3 s over a fullscreen native window"
sleep 1.2
screen_black_but_pointer || fail "the fullscreen window came back over the lock"

note "off, then shutdown: the seat ends with exit code 0"
orders off
wait_until 6 shows_colour A53A3A || fail "still black after off"
orders shutdown
wait_seat
[[ $seat_code == 0 ]] || fail "the seat ended with $seat_code on shutdown"

echo "PASS: seat end to end under mutter"
